/*
 * Runs a module of analog inputs and optional digital outputs in strict turns of request and
 * answer. On each step the device first looks for a timeout, then StepPorts gives the turn to the
 * port whose answer is outstanding, or offers it to the outputs before the next analog reading.
 * The shared port base keeps the state of one exchange: start time, expected length and the bytes
 * so far. A timeout or a communication error stops the device, and after a pause SimStart sets all
 * of this up again.
 */
#include "hardware/instruments/HtronicBluetooth.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/instruments/ModuleProtocol.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

// --- Ports ---------------------------------------------------------------------------------------

void THtronicPort::SimStart()
{
    TSerialPort::SimStart();
    m_waiting = false;
    // Nothing else clears this flag. Left set, it would make the device stop again on the first
    // step after a restart.
    m_timedOut = false;
    m_answer.clear();
    m_asked = Clock().TickCount();
    // Answers are recognised by their byte count alone, so leftovers from an earlier run would be
    // taken for the start of the first answer.
    if (PortOpen(*this))
        Comm->PurgeIn();
}

void THtronicPort::Request(const std::vector<uint8_t>& bytes, size_t length)
{
    m_waiting = true;
    m_asked = Clock().TickCount();
    m_length = length;
    m_answer.clear();
    Comm->Write(bytes.data(), int32_t(bytes.size()));
}

// Takes what has arrived without waiting for more; a partial answer stays in m_answer and the next
// step goes on from there. The time limit runs from the request, not from the last byte, and only
// sets a flag that the device looks at on its next step.
bool THtronicPort::Collect()
{
    if (Clock().TickCount() - m_asked > kHtronicAnswerTimeoutMs)
        m_timedOut = true;
    // Never reads past the current answer: with 5 bytes missing and 8 queued, 5 are taken. The
    // buffer below has room for the analog answer, so no request may expect a longer one.
    const int32_t wanted = std::min(Comm->InQueCount(), int32_t(m_length - m_answer.size()));
    if (wanted > 0) {
        uint8_t buffer[kHtronicAnalogLength];
        const int32_t got = Comm->Read(buffer, wanted);
        if (got > 0)
            m_answer.insert(m_answer.end(), buffer, buffer + got);
    }
    if (m_answer.size() < m_length)
        return false;
    m_waiting = false;
    return true;
}

THTronic_BT_ModulAInPort::THTronic_BT_ModulAInPort()
{
    Name = AnalogInputsName();
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin(Lang3Q("Kanal ", "Channel ", "Canal ") + QString::number(n),
                           QStringLiteral("AIN") + QString::number(n), 0.0L, 4.095L, false);
        // Raw 4095 stands against 4.095 at the top of the range, so one raw count is 0.001.
        pin.RawMax = 4095;
    }
    SetInput(true);
}

void THTronic_BT_ModulAInPort::MachEsJetzt()
{
    if (!Running || !PortOpen(*this))
        return;
    // A step either asks or collects. After a complete answer the next request waits for a later
    // step, which gives the outputs their chance in between.
    if (!AwaitsAnswer()) {
        Request({'c', '0', '9'}, kHtronicAnalogLength);
        return;
    }
    // The pins change only when the whole answer is there, so all channels come from the same
    // reading.
    if (Collect())
        for (size_t i = 0; i < Pins.size(); ++i)
            PinRawToValue(*Pins[i], HtronicAnalogRaw(Answer().data(), int32_t(i)));
}

THTronic_BT_ModulDOutPort::THTronic_BT_ModulDOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    for (int n = 0; n < 8; ++n)
        AddPin(Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("DO") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

void THTronic_BT_ModulDOutPort::SimStart()
{
    THtronicPort::SimStart();
    // The complement differs from the present byte in every bit, for example 0xFA for outputs at
    // 0x05.
    m_sent = uint8_t(~GetPinsAsWord()); // the first step sends
}

void THTronic_BT_ModulDOutPort::Command(const std::string& text)
{
    // The bytes go out as they stand, with nothing appended. m_sent is left alone, so a pending
    // output byte still follows once this command is acknowledged.
    Request({text.begin(), text.end()}, kHtronicAckLength);
}

void THTronic_BT_ModulDOutPort::MachEsJetzt()
{
    if (!Running || !PortOpen(*this))
        return;
    // Pin changes during the wait are not queued; the comparison below later sees only the latest
    // state.
    if (AwaitsAnswer()) {
        Collect(); // the acknowledgement's contents are not looked at
        return;
    }
    const auto outputs = uint8_t(GetPinsAsWord());
    if (outputs == m_sent)
        return;
    // Noted before the acknowledgement arrives. If that fails, the restart runs SimStart, which
    // makes m_sent differ again.
    m_sent = outputs;
    Request(HtronicOutputCommand(outputs), kHtronicAckLength);
}

// --- Devices -------------------------------------------------------------------------------------

const TDeviceDescription THTronic_BT_Modul::Description{
    .Name = "THTronic_BT_Modul",
    .Ports = {ClassEntry<THTronic_BT_ModulAInPort>(), ClassEntry<THTronic_BT_ModulDOutPort>()},
    .Prefix = {"HTBT"},
    .PaletteName = {"H-TRONIC Bluetooth"},
    .Caption = {"H-TRONIC Bluetooth"},
    .Category = TPaletteCategory::HTronic};

THTronic_BT_Modul::THTronic_BT_Modul() : THTronic_BT_Modul(Description, true) {}

THTronic_BT_Modul::THTronic_BT_Modul(const TDeviceDescription& description, bool outputs)
{
    Describe(description);
    Name = description.PaletteName.Current();
    SetLine({.Dtr = std::nullopt, .ClosePort = true});
    BaseAddress = 0;
    // The order is fixed: Analog() and Digital() cast Ports[0] and Ports[1] without a check.
    Ports.push_back(std::make_unique<THTronic_BT_ModulAInPort>());
    if (outputs)
        Ports.push_back(std::make_unique<THTronic_BT_ModulDOutPort>());
    BuildPinList();
    PropagateAddress();
}

THTronic_BT_ModulAInPort* THTronic_BT_Modul::Analog() const
{
    return static_cast<THTronic_BT_ModulAInPort*>(Ports[0].get());
}

THTronic_BT_ModulDOutPort* THTronic_BT_Modul::Digital() const
{
    // Null for a device built without outputs, so callers that serve all variants must test it.
    return Ports.size() > 1 ? static_cast<THTronic_BT_ModulDOutPort*>(Ports[1].get()) : nullptr;
}

void THTronic_BT_Modul::SimStart()
{
    TCate& cate = GetCate();
    cate.ReadTimeout = 3000;
    cate.WriteTimeout = 3000;
    m_restarting = false;
    TSerialInstrument::SimStart();
}

void THTronic_BT_Modul::MachEsJetzt()
{
    if (m_restarting) {
        // SimStart is virtual, so a restart also runs the HB628 override and sends the watchdog
        // setting again.
        if (m_restart.Due())
            SimStart();
        return;
    }
    bool failed = Analog()->TimedOut() || (Digital() && Digital()->TimedOut());
    if (!failed) {
        try {
            StepPorts();
        } catch (const ECommError&) {
            failed = true;
        }
    }
    if (failed) {
        // Closed now, opened again after a pause; the pins keep their values meanwhile.
        SimStop();
        m_restarting = true;
        m_restart.Start(kHtronicRestartPauseMs);
    }
}

// Keeps the two ports from waiting at the same time. While the analog answer is outstanding the
// outputs are passed over; while an acknowledgement is outstanding the analog port is. When the
// acknowledgement completes in this step, the analog request follows at once.
void THTronic_BT_Modul::StepPorts()
{
    THTronic_BT_ModulDOutPort* digital = Digital();
    if (digital && !Analog()->AwaitsAnswer()) {
        digital->MachEsJetzt();
        if (digital->AwaitsAnswer())
            return;
    }
    Analog()->MachEsJetzt();
}

const TDeviceDescription THTronic_HB627::Description{
    .Name = "THTronic_HB627",
    .Ports = {ClassEntry<THTronic_BT_ModulAInPort>()},
    .Prefix = {"HB627"},
    .PaletteName = {"H-TRONIC HB627"},
    .Caption = {"H-TRONIC HB627"},
    .Category = TPaletteCategory::HTronic};

THTronic_HB627::THTronic_HB627() : THTronic_BT_Modul(Description, false) {}

const TDeviceDescription THTronic_HB628::Description{
    .Name = "THTronic_HB628",
    .Ports = {ClassEntry<THTronic_BT_ModulAInPort>(), ClassEntry<THTronic_BT_ModulDOutPort>()},
    .Prefix = {"HB628"},
    .PaletteName = {"H-TRONIC HB628"},
    .Caption = {"H-TRONIC HB628"},
    .Category = TPaletteCategory::HTronic};

THTronic_HB628::THTronic_HB628() : THTronic_BT_Modul(Description, true) {}

void THTronic_HB628::SimStart()
{
    THTronic_BT_Modul::SimStart();
    // Must come after the base SimStart, which clears the waiting state of the ports. The
    // acknowledgement is then collected before the first output byte or analog request goes out.
    if (GetCate().Connected())
        Digital()->Command(Watchdog ? "c101" : "c100");
}

void THTronic_HB628::getKonfigData()
{
    THTronic_BT_Modul::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddCheckProp(QStringLiteral("Watchdog [3s]"), Watchdog);
}

void THTronic_HB628::writeToStream(TWriter& writer)
{
    THTronic_BT_Modul::writeToStream(writer);
    writer.WriteBoolean(Watchdog);
}

void THTronic_HB628::readFromStream(TReader& reader)
{
    THTronic_BT_Modul::readFromStream(reader);
    // Read after the base data, in the order in which writeToStream wrote it.
    Watchdog = reader.ReadBoolean();
}
