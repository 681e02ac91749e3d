/*
 * Drives a LabJack module through the UD library, from opening it at run start to exchanging
 * values in every step. SimStart resets the line setup, queues the timer and counter
 * configuration, runs it and reserves the lines taken before the base class goes on. Each step in
 * MachEsJetzt then has three phases: requests are queued by the ports and the device, one GoOne
 * executes them, and the results are fetched into the pins. The lj functions carry these calls and
 * pass every error code to TDriverDevice::Succeeded. The ports work on a copy of the device's
 * handle, so PropagateAddress must follow each change of it.
 */
#include "hardware/labjack/LabJackUDDevice.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/labjack/LabJackUDLibrary.h"
#include "platform/Types.h"
#include "ui/PropertySheet.h"

#include <QFontMetrics>

#include <algorithm>

TLabJackUDLibrary& LabJackUDLib()
{
    // Built on the first call rather than at program start, so its construction does not depend on
    // the initialisation order of other static objects.
    static TLabJackUDLibrary library;
    return library;
}

// The rounded value goes through 64 bits and then keeps its low 32, so a count past the 32-bit
// range wraps: 2.5 gives 2, 3.5 gives 4, and 4294967297 gives 1.
Extended WholeCount(double value)
{
    return Extended(uint32_t(uint64_t(RoundHalfEven(Extended(value)))));
}

// --- Calls --------------------------------------------------------------------------------------

bool lj::Queue(TDriverDevice* device, int32_t handle, int32_t ioType, int32_t channel,
               double value, int32_t extra)
{
    const auto result =
        LabJackUDLib().AddRequest.Call(handle, ioType, channel, value, extra, 0.0);
    return TDriverDevice::Succeeded(device, "AddRequest", result);
}

void lj::Run(TDriverDevice* device, int32_t handle)
{
    TDriverDevice::Succeeded(device, "GoOne", LabJackUDLib().GoOne.Call(handle));
}

std::optional<double> lj::Result(TDriverDevice* device, int32_t handle, int32_t ioType,
                                 int32_t channel)
{
    // The library writes through this pointer. The number is passed on only when the call
    // succeeded, so a caller cannot mistake the initial 0.0 for a reading.
    double value = 0.0;
    if (!TDriverDevice::Succeeded(device, "GetResult",
                                  LabJackUDLib().GetResult.Call(handle, ioType, channel, &value)))
        return std::nullopt;
    return value;
}

void lj::Put(TDriverDevice* device, int32_t handle, int32_t ioType, int32_t channel,
             double value, int32_t extra)
{
    TDriverDevice::Succeeded(device, "ePut",
                             LabJackUDLib().ePut.Call(handle, ioType, channel, value, extra));
}

// --- Ports ---------------------------------------------------------------------------------------

bool TLJPort::Ready()
{
    return LabJackUDLib().IsLoaded();
}

void TLJPort::SetPinReserved(size_t index, bool reserved)
{
    // An index past the port's pins is ignored, so callers need not know how many pins the port
    // has.
    if (index < Pins.size())
        Pins[index]->Params[5] = reserved ? 1 : 0;
}

// --- Device --------------------------------------------------------------------------------------

TLabJackUDDevice::TLabJackUDDevice(int32_t deviceType)
    : TVendorLibraryDevice(LabJackUDLib()), m_deviceType(deviceType)
{
    LibraryReady();
}

int32_t TLabJackUDDevice::ConnectionOf(const QString& address)
{
    // Only the dot decides: "2" is opened over USB, and so is an empty address.
    return address.contains(QLatin1Char('.')) ? lj::kEthernet : lj::kUsb;
}

const QStringList& TLabJackUDDevice::TimerModeNames()
{
    static const QStringList names{QStringLiteral("16-bit PWM output"),
                                   QStringLiteral("8-bit PWM output"),
                                   QStringLiteral("Period input (32-bit, rising edges)"),
                                   QStringLiteral("Period input (32-bit, falling edges)"),
                                   QStringLiteral("Duty cycle input"),
                                   QStringLiteral("Firmware counter input"),
                                   QStringLiteral("Firmware counter input (with debounce)"),
                                   QStringLiteral("Frequency output"),
                                   QStringLiteral("Quadrature input"),
                                   QStringLiteral("Timer stop input (odd timers only)"),
                                   QStringLiteral("System timer low read (default mode)"),
                                   QStringLiteral("System timer high read"),
                                   QStringLiteral("Period input (16-bit, rising edges)"),
                                   QStringLiteral("Period input (16-bit, falling edges)")};
    return names;
}

int32_t TLabJackUDDevice::ExecuteDialog()
{
    if (!CheckLibraryForDialog())
        return 2;
    return TVendorLibraryDevice::ExecuteDialog();
}

void TLabJackUDDevice::ApplySettings()
{
    // The order matters: the pin list is built from the settings just applied, and the handle is
    // handed out last so that the ports present after the rebuild receive it.
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

void TLabJackUDDevice::PropagateAddress()
{
    TVendorLibraryDevice::PropagateAddress();
    LinkPorts(*this);
    // Ports of other types hold no handle and are passed over.
    for (auto& port : Ports)
        if (auto* ljPort = dynamic_cast<TLJPort*>(port.get()))
            ljPort->Handle = Handle;
}

void TLabJackUDDevice::writeToIni(TIniFile& ini, const QString& section)
{
    WriteAddressKeys(ini, section, DeviceAddress);
}

void TLabJackUDDevice::readFromIni(TIniFile& ini, const QString& section)
{
    DeviceAddress = ReadAddressKey(ini, section, QStringLiteral("0"));
}

void TLabJackUDDevice::AddAddressRows(const QString& caption)
{
    // Without a row container there is nothing to add to, and the address stays as it is.
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(caption);
    rows->AddEditProp(Translate(QStringLiteral("Adresse")) + QStringLiteral(" (->LJControlPanel)"),
                      DeviceAddress, 15, 120);
}

void TLabJackUDDevice::AddTimerModeRow(TPropScrollbox& rows, int32_t timer)
{
    const QFontMetrics metrics(rows.font());
    // 220 is the minimum width; a longest name of 300 pixels gives 336.
    int width = 220;
    for (const QString& name : TimerModeNames())
        width = std::max(width, metrics.horizontalAdvance(name) + 36); // room for the arrow
    rows.AddComboProp(QStringLiteral("Timer %1").arg(timer), TimerMode[size_t(timer)],
                      TimerModeNames(), width);
}

bool TLabJackUDDevice::ExecuteLineDialog(TPin& pin)
{
    // The dialog edits these local copies, so cancelling leaves the pin untouched.
    int32_t direction = pin.IsOutput ? 1 : 0;
    bool disabled = PinDisabled(pin);
    if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                              {Translate(QStringLiteral("Eingang")),
                               Translate(QStringLiteral("Ausgang"))},
                              150);
            rows.AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")), disabled);
            return std::function<void()>();
        }))
        return false;
    pin.IsOutput = direction == 1 ? 1 : 0;
    pin.Params[4] = disabled ? 1 : 0;
    return true;
}

void TLabJackUDDevice::SimStart()
{
    // Both reset inputs count as low before the first step, so a run that starts with them low
    // triggers no counter reset.
    m_lastReset = {};
    PropagateAddress();
    FindTimerPins();
    if (!CheckLibrary())
        return;
    const QByteArray address = DeviceAddress.toLatin1();
    // Cleared first so that the handle of an earlier run is not carried over.
    Handle = 0;
    Succeeded(this, "OpenLabJack",
              LabJackUDLib().OpenLabJack.Call(m_deviceType, ConnectionOf(DeviceAddress),
                                              address.constData(), 0, &Handle));
    // Called a second time because the ports still hold the handle from before the opening.
    PropagateAddress();
    // An immediate write, so it takes effect before the configuration below, which waits in the
    // queue until Run.
    Put(lj::kPinConfigurationReset, 0, 0.0);
    QueueLineSettings();
    for (int32_t c = 0; c < 2; ++c)
        if (CounterEnabled[size_t(c)])
            Queue(lj::kPutCounterEnable, c, 1.0);
    // Bounded by the mode table as well: a TimerCount above 6 would otherwise read past its end.
    for (int32_t t = 0; t < std::min(TimerCount, int32_t(TimerMode.size())); ++t)
        Queue(lj::kPutTimerMode, t, TimerMode[size_t(t)]);
    Queue(lj::kPutConfig, lj::kTimerClockDivisor, Divisor);
    Queue(lj::kPutConfig, lj::kTimerClockBase, ClockBaseValue());
    Queue(lj::kPutConfig, lj::kNumberTimersEnabled, TimerCount);
    Queue(lj::kPutDacEnable, 1, 1.0);
    lj::Run(this, Handle);
    // Done before the base class starts the ports, so they find the reservations of this run
    // already set.
    ReserveLines();
    TVendorLibraryDevice::SimStart();
}

void TLabJackUDDevice::ReserveLines()
{
    const int32_t firstLine = FirstTimerLine();
    for (int32_t line = 0; line < 16; ++line)
        if (TPin* pin = LinePin(line))
            pin->Params[5] = 0;
    const auto reserve = [this](int32_t line) {
        if (TPin* pin = LinePin(line))
            pin->Params[5] = 1;
    };
    for (int32_t t = 0; t < TimerCount; ++t)
        reserve(firstLine + t);
    const int32_t counter0 = firstLine + TimerCount;
    if (CounterEnabled[0])
        reserve(counter0);
    if (CounterEnabled[1])
        reserve(CounterEnabled[0] ? counter0 + 1 : counter0);
}

TPin* TLabJackUDDevice::TimerPin(const QString& name) const
{
    if (TimerPort)
        for (auto& pin : TimerPort->Pins)
            if (pin->PinName == name)
                return pin.get();
    return nullptr;
}

// Keeps plain pointers into TimerPort's pins, null where no pin has the name. They must be looked
// up again whenever that pin list is rebuilt.
void TLabJackUDDevice::FindTimerPins()
{
    for (size_t c = 0; c < m_timerPins.CounterRead.size(); ++c) {
        m_timerPins.CounterRead[c] = TimerPin(QStringLiteral("CNT%1").arg(c));
        m_timerPins.CounterReset[c] = TimerPin(QStringLiteral("|RST%1").arg(c));
    }
    for (size_t t = 0; t < m_timerPins.TimerRead.size(); ++t) {
        m_timerPins.TimerRead[t] = TimerPin(QStringLiteral("T%1R").arg(t));
        m_timerPins.TimerValue[t] = TimerPin(QStringLiteral("T%1V").arg(t));
    }
}

void TLabJackUDDevice::TimerCounterRequests()
{
    for (int32_t c = 0; c < 2; ++c) {
        if (!CounterEnabled[size_t(c)])
            continue;
        Queue(lj::kGetCounter, c);
        const TPin* reset = m_timerPins.CounterReset[size_t(c)];
        const bool state = reset && GetPinDigital(*reset);
        // Resets on the falling edge only: for the levels high, high, low, one reset is queued, in
        // the third step. A missing reset pin reads as low and never triggers.
        if (state != m_lastReset[size_t(c)] && !state) {
            Queue(lj::kPutCounterReset, c, 1.0);
            // Mode 8 is the quadrature input; the timer checked is the one with the counter's own
            // number.
            if (ResetQuadrature && TimerMode[size_t(c)] == 8)
                Queue(lj::kPutTimerValue, c, 0.0);
        }
        m_lastReset[size_t(c)] = state;
    }
    for (int32_t t = 0; t < TimerCount && t < int32_t(TimerMode.size()); ++t) {
        // The value is queued ahead of the read of the same timer, and only for modes listed in
        // ValueModes.
        if (ValueModes.count(TimerMode[size_t(t)]))
            if (const TPin* value = m_timerPins.TimerValue[size_t(t)])
                Queue(lj::kPutTimerValue, t, double(GetPinValue(*value)));
        Queue(lj::kGetTimer, t);
    }
}

// Must run after lj::Run. It covers all six timers, not just the enabled ones: with TimerCount 2,
// the read pins of timers 2 to 5 are set to 0. A failed fetch leaves the pin at its previous
// value.
void TLabJackUDDevice::TimerCounterResults()
{
    const auto read = [this](TPin* pin, bool enabled, int32_t ioType, int32_t channel) {
        if (!pin)
            return;
        if (!enabled) {
            SetPinValue(*pin, 0.0L);
            return;
        }
        if (const auto value = lj::Result(this, Handle, ioType, channel))
            SetPinValue(*pin, WholeCount(*value));
    };
    for (int32_t t = 0; t < int32_t(TimerMode.size()); ++t)
        read(m_timerPins.TimerRead[size_t(t)], t < TimerCount, lj::kGetTimer, t);
    for (int32_t c = 0; c < 2; ++c)
        read(m_timerPins.CounterRead[size_t(c)], CounterEnabled[size_t(c)], lj::kGetCounter, c);
}

void TLabJackUDDevice::MachEsJetzt()
{
    if (Busy || AnyPortBusy() || !LabJackUDLib().IsLoaded() || !Running)
        return;
    // The timer port is left out because TimerCounterRequests queues on its behalf.
    for (auto& port : Ports)
        if (auto* ljPort = dynamic_cast<TLJPort*>(port.get()); ljPort && ljPort != TimerPort)
            ljPort->AddRequests();
    if (TimerPort)
        TimerCounterRequests();
    lj::Run(this, Handle);
    if (TimerPort)
        TimerCounterResults();
    // The ports get their turn only after the run, when the results of what they queued can be
    // fetched. Unlike the queueing loop, this one also reaches ports that are not a TLJPort.
    for (auto& port : Ports)
        if (port.get() != TimerPort)
            port->MachEsJetzt();
    Wait(0.3);
}
