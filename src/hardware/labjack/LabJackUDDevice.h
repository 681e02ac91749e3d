#pragma once
// What the LabJack UE9 and U3 share on the UD library: the device opened at every run start
// by its address (an IP address, recognised by its ".", opens it over Ethernet, anything else
// is a USB local ID), the settings keys "Name" and "ADDRESS", the timers and counters with the
// lines they take, and a step that queues every request, runs them together and then reads
// the results.

#include "hardware/transport/VendorLibraryDevice.h"

class TPropScrollbox;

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

// The UD library's calls for one opened device; a failed call is told to the device (once per
// run) and the caller keeps its pins as they are.
namespace lj {
// Queues one request; false when it could not be queued.
bool Queue(TDriverDevice* device, int32_t handle, int32_t ioType, int32_t channel,
           double value = 0.0, int32_t extra = 0);
// Runs every queued request of the device.
void Run(TDriverDevice* device, int32_t handle);
// The result of an executed request; nothing when the library has none.
std::optional<double> Result(TDriverDevice* device, int32_t handle, int32_t ioType,
                             int32_t channel);
// A single immediate write.
void Put(TDriverDevice* device, int32_t handle, int32_t ioType, int32_t channel, double value,
         int32_t extra = 0);
} // namespace lj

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
    bool Queue(int32_t ioType, int32_t channel, double value = 0.0, int32_t extra = 0)
    {
        return lj::Queue(Device, Handle, ioType, channel, value, extra);
    }
    std::optional<double> Result(int32_t ioType, int32_t channel)
    {
        return lj::Result(Device, Handle, ioType, channel);
    }
    void Put(int32_t ioType, int32_t channel, double value, int32_t extra = 0)
    {
        lj::Put(Device, Handle, ioType, channel, value, extra);
    }
};

class TLabJackUDDevice : public TVendorLibraryDevice {
public:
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
    // Opens the module, configures its timers and counters, reserves their lines, then starts
    // the ports.
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

    // The connection type the address stands for.
    static int32_t ConnectionOf(const QString& address);
    // The timer mode names (the index is the mode sent) and the English captions of the
    // timer and counter rows.
    static const QStringList& TimerModeNames();

protected:
    explicit TLabJackUDDevice(int32_t deviceType);

    // Run start, after the pin configuration is reset and before the timers and counters are
    // queued (the U3 queues its pin offset here).
    virtual void QueueLineSettings() {}
    // The line index of the first timer; the value sent for the clock base.
    virtual int32_t FirstTimerLine() const { return 0; }
    virtual int32_t ClockBaseValue() const { return ClockBase; }
    // The pin of a line index (nullptr: none).
    virtual TPin* LinePin(int32_t line) const = 0;

    void Put(int32_t ioType, int32_t channel, double value)
    {
        lj::Put(this, Handle, ioType, channel, value);
    }
    void Queue(int32_t ioType, int32_t channel, double value = 0.0)
    {
        lj::Queue(this, Handle, ioType, channel, value);
    }
    // The address rows of the settings dialog, after a caption row.
    void AddAddressRows(const QString& caption);
    // The drop-down of a timer's mode, wide enough to show the longest mode name whole.
    void AddTimerModeRow(TPropScrollbox& rows, int32_t timer);
    // The dialog of a digital line: its direction and "Kanal deaktivieren"; on OK the pin's
    // IsOutput and Params[4]. True on OK.
    static bool ExecuteLineDialog(TPin& pin);

    // The timer and counter port (nullptr: none) and the timer modes that take a value.
    TLJPort* TimerPort = nullptr;
    std::set<int32_t> ValueModes;
    // A counter reset also zeroes the value of a timer in quadrature mode (U3).
    bool ResetQuadrature = false;

private:
    // Clears every line's reservation, then reserves the lines of the enabled timers (from
    // FirstTimerLine on) and counters.
    void ReserveLines();
    void TimerCounterRequests();
    void TimerCounterResults();
    TPin* TimerPin(const QString& name) const;
    // The timer port's pins by channel (nullptr: none), looked up once at run start so the
    // step builds no names.
    void FindTimerPins();
    struct TTimerPins {
        std::array<TPin*, 2> CounterRead{}, CounterReset{};
        std::array<TPin*, 6> TimerRead{}, TimerValue{};
    } m_timerPins;
    const int32_t m_deviceType;
    std::array<bool, 2> m_lastReset{};
};

// A result rounded (halves to even) and taken as an unsigned 32-bit number.
Extended WholeCount(double value);
