#pragma once
// How a module on a COM port tells the user that it fails: silent (no answer within the
// exchange's time-out, and the request goes out again) or garbled (answers that are no answer
// of the module, which change no pin). Each kind is told once per run, after the current step;
// the device's hint shows the last text.

#include <QString>
#include <cstdint>

class TModuleFaults {
public:
    enum : uint8_t { kSilent = 1, kGarbled = 2 };
    static constexpr double kTimeoutMs = 1000.0;

    // Remembers a fault; tells it when it is new in this run.
    void Note(uint8_t fault, const QString& deviceName, int32_t com);
    // At run start: every fault may be told again.
    void Clear();
    const QString& Status() const { return m_status; }

private:
    uint8_t m_told = 0;
    QString m_status;
};
