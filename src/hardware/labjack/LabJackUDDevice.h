#pragma once
// What the LabJack UE9 and U3 share on the UD library: the device opened at every run start
// by its address (an IP address, recognised by its ".", opens it over Ethernet, anything else
// is a USB local ID), the settings keys "Name" and "ADDRESS", the timers and counters with the
// lines they take, and a step that queues every request, runs them together and then reads
// the results.

#include "hardware/transport/VendorLibraryDevice.h"

#include <array>
#include <optional>
#include <set>

// Pin settings of the LabJack lines: Params[4] disables a channel, Params[5] marks a line a
// timer or counter took for this run.
inline bool PinDisabled(const TPin& pin)
{
    return pin.Params[4] != 0;
}
inline bool PinReserved(const TPin& pin)
{
    return pin.Params[5] != 0;
}

// A port whose pins the device reads and writes through queued requests.
class TLJPort : public TDriverPort {
public:
    TV_CLASS_NAME(TLJPort)
    int32_t Handle = 0; // the opened device, copied at run start

    // Queues this port's requests of a step.
    virtual void AddRequests() {}
    void SetPinReserved(size_t index, bool reserved);

protected:
    static bool Ready();
    // One request of the step; false (told) when it could not be queued.
    bool Queue(int32_t ioType, int32_t channel, double value = 0.0, int32_t extra = 0);
    // The result of an executed request; nothing (told) when the library has none.
    std::optional<double> Result(int32_t ioType, int32_t channel);
    // A single immediate write.
    void Put(int32_t ioType, int32_t channel, double value, int32_t extra = 0);
};

class TLabJackUDDevice : public TVendorLibraryDevice {
public:
    TLabJackUDDevice();

    QString DeviceAddress = QStringLiteral("0"); // local ID (USB) or IP address (Ethernet)
    int32_t Handle = 0;
    int32_t TimerCount = 0;
    int32_t ClockBase = 0;
    int32_t Divisor = 1;
    std::array<bool, 2> CounterEnabled{};
    std::array<int32_t, 6> TimerMode{10, 10, 10, 10, 10, 10};

    int32_t ExecuteDialog() override;
    void ApplySettings() override;
    void PropagateAddress() override;
    void MachEsJetzt() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

    // The connection type the address stands for.
    static int32_t ConnectionOf(const QString& address);
    // The timer mode names (the index is the mode sent) and the English captions of the
    // timer and counter rows.
    static const QStringList& TimerModeNames();

protected:
    // Opens the device of the type; the handle reaches every port.
    void OpenDevice(int32_t deviceType);
    void Put(int32_t ioType, int32_t channel, double value);
    void Queue(int32_t ioType, int32_t channel, double value = 0.0);
    void RunQueued();
    // Clears every line's reservation, then reserves the lines of the enabled timers (from
    // firstLine on) and counters; LinePin gives the pin of a line index (nullptr: none).
    void ReserveLines(int32_t firstLine);
    virtual TPin* LinePin(int32_t line) const = 0;
    // The timer and counter port (nullptr: none) and the timer modes that take a value.
    TLJPort* TimerPort = nullptr;
    std::set<int32_t> ValueModes;
    // A counter reset also zeroes the value of a timer in quadrature mode (U3).
    bool ResetQuadrature = false;
    // Forgets the reset pins' last states (at run start).
    void ClearResetEdges() { m_lastReset = {}; }
    // The address rows of the settings dialog, after a caption row.
    void AddAddressRows(const QString& caption);

private:
    void TimerCounterRequests();
    void TimerCounterResults();
    TPin* TimerPin(const QString& name) const;
    std::array<bool, 2> m_lastReset{};
};

// A result rounded (halves to even) and taken as an unsigned 32-bit number.
Extended WholeCount(double value);
