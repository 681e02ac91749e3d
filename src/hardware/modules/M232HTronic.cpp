/*
 * Polls two serial modules without blocking on an answer: a step sends a request or takes what has
 * arrived, and an unfinished answer waits for later steps. TM232::MachEsJetzt lets one of its
 * three ports use the line and moves on when that port's exchange is done, so their answers cannot
 * mix. LineIsInput decides which port holds the pin of a digital line; RebuildDigitalPorts
 * distributes the pins by it, and SimStart copies it to the ports, which find a line's pin by
 * counting. The H-TRONIC port instead collects an answer of fixed length and sets its pins from it
 * at once.
 */
#include "hardware/modules/M232HTronic.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/modules/ModuleProtocol.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/transport/PortOpen.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

namespace {

const TModuleLine kM232Line{TBaudRate::Baud2400, TDataBits::_8, TParity::None, TStopBits::_1};
const TModuleLine kHTronicLine{TBaudRate::Baud115200, TDataBits::_8, TParity::None,
                               TStopBits::_1};

} // namespace

// --- M232 exchanges ---

void TM232Exchange::Step(TCate* cate, const std::function<std::vector<uint8_t>()>& request,
                         const std::function<bool(const std::string&)>& evaluate)
{
    // Abandon clears Pending, so after a time-out the code below sends the request anew in the
    // same step.
    if (Request.Expired()) {
        if (Faults)
            Faults->Note(TModuleFaults::kSilent, DeviceName, Com);
        Request.Abandon(cate);
    }
    if (!Request.Pending) {
        Answer.clear();
        Request.Send(cate, request());
        return;
    }
    const int b = ReadByte(cate);
    if (b < 0)
        return;
    // ACK ends an answer. Characters beyond kMaxAnswer are dropped, so a stream without ACK cannot
    // grow the string.
    if (b != modproto::kAck) {
        if (Answer.size() < kMaxAnswer)
            Answer += char(b);
        return;
    }
    // evaluate stands first in the condition because it also sets the pins; it has to run even
    // when Faults is null.
    if (!evaluate(Answer) && Faults)
        Faults->Note(TModuleFaults::kGarbled, DeviceName, Com);
    // A garbled answer ends the exchange as well, so the device goes on to its next port instead
    // of waiting for the time-out.
    Answer.clear();
    Request.Pending = false;
}

TM232DOutPort::TM232DOutPort()
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    ClearPins();
}

uint8_t TM232DOutPort::OutputByte() const
{
    uint8_t bits = 0xFF;
    size_t next = 0;
    for (int n = 0; n < 8; ++n) {
        if (LineIsInput[size_t(n)])
            continue;
        if (next < Pins.size() && !(GetPinValue(*Pins[next]) > 2.5L))
            bits = uint8_t(bits & ~(1u << n));
        ++next;
    }
    return bits;
}

void TM232DOutPort::MachEsJetzt()
{
    // The ACK alone confirms the outputs; text before it is ignored, so this port notes silence
    // but no garbled answer.
    Exchange.Step(
        Comm.get(), [this] { return modproto::M232OutputRequest(OutputByte()); },
        [](const std::string&) { return true; });
}

TM232DInPort::TM232DInPort()
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    ClearPins();
}

void TM232DInPort::MachEsJetzt()
{
    Exchange.Step(Comm.get(), [] { return modproto::M232InputRequest(); },
                  [this](const std::string& answer) {
                      const std::optional<uint8_t> bits = modproto::M232DigitalAnswer(answer);
                      // Leaves before a pin is touched, so an unreadable answer changes nothing.
                      if (!bits)
                          return false;
                      size_t next = 0;
                      for (int n = 0; n < 8; ++n) {
                          if (!LineIsInput[size_t(n)])
                              continue;
                          if (next < Pins.size())
                              SetPinDigital(*Pins[next], *bits >> n & 1);
                          ++next;
                      }
                      return true;
                  });
}

TM232AInPort::TM232AInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    for (int n = 0; n < 6; ++n) {
        TPin& pin = AddPin(Lang3Q("Analog ", "Analogue ", "Analogique ") + QString::number(n)
                               + QStringLiteral("-Pin ") + QString::number(n + 1),
                           QStringLiteral("AN") + QString::number(n), 0, 5, true);
        pin.RawMax = 1024;
    }
}

void TM232AInPort::SimStart()
{
    TSerialPort::SimStart();
    Channel = 0;
    Exchange.Request.Pending = false;
    // Sent outside the exchange, so no step waits for an answer to it.
    if (PortOpen(*this))
        WriteBytes(Comm.get(), modproto::M232StartRequest());
}

void TM232AInPort::MachEsJetzt()
{
    Exchange.Step(Comm.get(), [this] { return modproto::M232AnalogRequest(Channel); },
                  [this](const std::string& answer) {
                      const std::optional<uint16_t> raw = modproto::M232AnalogAnswer(answer);
                      if (raw && Channel < Pins.size())
                          PinRawToValue(*Pins[Channel], *raw);
                      // Moves on after an unreadable answer too, so one bad channel does not hold
                      // up the others. After a time-out evaluate has not run, and the same channel
                      // is asked again.
                      Channel = uint8_t((Channel + 1) % 6);
                      return raw.has_value();
                  });
}

// --- M232 ---

const TDeviceDescription TM232::Description{
    .Name = "TM232",
    .Ports = {ClassEntry<TM232DOutPort>(), ClassEntry<TM232DInPort>(), ClassEntry<TM232AInPort>()},
    .Prefix = {"M232-"},
    .PaletteName = {"ELV - M232"},
    .Caption = {"ELV - M232"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTM232"}};

TM232::TM232()
{
    Describe(Description);
    Name = QStringLiteral("M232-Interface");
    FixedLine = kM232Line;
    // The order is fixed: Phase indexes Ports, and the casts in the other methods expect outputs,
    // digital inputs and analog inputs at 0, 1 and 2.
    Ports.push_back(std::make_unique<TM232DOutPort>());
    Ports.push_back(std::make_unique<TM232DInPort>());
    Ports.push_back(std::make_unique<TM232AInPort>());
    RebuildDigitalPorts();
    PropagateAddress();
}

void TM232::RebuildDigitalPorts()
{
    TIOPort& out = *Ports[0];
    TIOPort& in = *Ports[1];
    out.ClearPins();
    in.ClearPins();
    OutputCount = 0;
    // Pins are added in rising line order, which the counting in OutputByte and in the digital
    // input port depends on.
    for (int n = 0; n < 8; ++n) {
        const bool input = LineIsInput[size_t(n)];
        TPin& pin = (input ? in : out)
                        .AddPin(QStringLiteral("Digital I/O ") + QString::number(n),
                                QStringLiteral("I0") + QString::number(n), 0, 5, false);
        pin.IsOutput = input ? 0 : 1;
        if (!input)
            ++OutputCount;
    }
    BuildPinList();
}

void TM232::MachEsJetzt()
{
    TCate* cate = static_cast<TSerialPort&>(*Ports[0]).Comm.get();
    if (!cate || !cate->Connected())
        return;
    auto& out = static_cast<TM232DOutPort&>(*Ports[0]);
    auto& in = static_cast<TM232DInPort&>(*Ports[1]);
    auto& analog = static_cast<TM232AInPort&>(*Ports[2]);
    TM232Exchange* exchanges[3] = {&out.Exchange, &in.Exchange, &analog.Exchange};
    Ports[size_t(Phase)]->MachEsJetzt();
    // A request just sent or repeated is still pending and keeps the phase. Each round of three
    // phases reads one analog channel, so all six take six rounds.
    if (!exchanges[Phase]->Request.Pending)
        Phase = (Phase + 1) % 3;
}

void TM232::SimStart()
{
    m_faults.Clear();
    TSerialModule::SimStart();
    auto& out = static_cast<TM232DOutPort&>(*Ports[0]);
    auto& in = static_cast<TM232DInPort&>(*Ports[1]);
    auto& analog = static_cast<TM232AInPort&>(*Ports[2]);
    // The ports count pins by their own copies, which must match the directions the pins were
    // distributed by; otherwise values would land on the wrong lines.
    out.LineIsInput = LineIsInput;
    in.LineIsInput = LineIsInput;
    for (TM232Exchange* exchange : {&out.Exchange, &in.Exchange, &analog.Exchange}) {
        // All three exchanges share one fault record, so a silent module is told once and not once
        // per port.
        exchange->Faults = &m_faults;
        exchange->DeviceName = Name;
        exchange->Com = ComNumber;
    }
    ResetPins();
}

void TM232::ResetPins()
{
    // The collected answers need no reset, as Step clears them before it sends.
    Phase = 0;
    static_cast<TM232DOutPort&>(*Ports[0]).Exchange.Request.Pending = false;
    static_cast<TM232DInPort&>(*Ports[1]).Exchange.Request.Pending = false;
    static_cast<TM232AInPort&>(*Ports[2]).Exchange.Request.Pending = false;
}

void TM232::getKonfigData()
{
    TSerialModule::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows || DlgRuntimeMode || DlgSimRunning)
        return;
    LineModeList = {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))};
    const QString digital = Translate(QStringLiteral("Digital"));
    rows->AddCaptionProp(QStringLiteral("I/O (") + digital + QLatin1Char(')'));
    for (size_t n = 0; n < 8; ++n) {
        DlgLineMode[n] = LineIsInput[n] ? 0 : 1;
        rows->AddComboProp(digital + QLatin1Char(' ') + QString::number(n), DlgLineMode[n], LineModeList,
                           130);
        auto* editor = dynamic_cast<TComboPropEditor*>(rows->Rows().back()->Editor);
        LineRowEditors[n] = editor ? editor->Combo : nullptr;
        // With the combo as context object the connection ends together with it; the captured
        // device must outlive the combo.
        if (QComboBox* combo = LineRowEditors[n])
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { FollowLineRows(); });
    }
}

// Takes over the directions while the dialog is still open, so that the pin editor shows each pin
// under its new port. Rows without an editor keep their direction.
void TM232::FollowLineRows()
{
    for (size_t n = 0; n < 8; ++n)
        if (LineRowEditors[n])
            LineIsInput[n] = LineRowEditors[n]->currentIndex() == 0;
    RebuildDigitalPorts();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TM232::ApplySettings()
{
    TSerialModule::ApplySettings();
    // In runtime mode or during a simulation getKonfigData does not fill DlgLineMode, and its
    // initial zeros would turn every line into an input.
    if (!DlgRuntimeMode && !DlgSimRunning) {
        for (size_t n = 0; n < 8; ++n)
            LineIsInput[n] = DlgLineMode[n] == 0;
        RebuildDigitalPorts();
    }
    BuildPinList();
}

void TM232::writeToStream(TWriter& writer)
{
    TSerialModule::writeToStream(writer);
    // Eight booleans in line order after the base class's data; readFromStream depends on this
    // order and count.
    for (bool input : LineIsInput)
        writer.WriteBoolean(input);
}

void TM232::readFromStream(TReader& reader)
{
    TSerialModule::readFromStream(reader);
    // Counted anew from the directions as they are read.
    OutputCount = 0;
    for (bool& input : LineIsInput) {
        input = reader.ReadBoolean();
        if (!input)
            ++OutputCount;
    }
    BuildPinList();
}

// --- H-TRONIC USB ---

THTronic_USB_ModulAInPort::THTronic_USB_ModulAInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin(Lang3Q("Kanal ", "Channel ", "Canal ") + QString::number(n),
                           QStringLiteral("IN") + QString::number(n), 0, 2.047L, false);
        pin.RawMax = 1023;
    }
}

void THTronic_USB_ModulAInPort::SimStart()
{
    Answer.clear();
    TSerialPort::SimStart();
    if (PortOpen(*this))
        Comm->PurgeIn();
    Request.Pending = false;
    Faults.Clear();
}

void THTronic_USB_ModulAInPort::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    // As in TM232Exchange::Step, the repeated request goes out in this same step. The partial
    // answer is dropped so that the next one starts at its first byte.
    if (Request.Expired()) {
        Faults.Note(TModuleFaults::kSilent, DeviceName, BaseAddress);
        Request.Abandon(Comm.get());
        Answer.clear();
    }
    if (!Request.Pending)
        Request.Send(Comm.get(), {'s', '9'});
    // Asks only for the missing bytes: with 12 of 17 present, at most 5 are read. Answer therefore
    // never exceeds the full length, and the unsigned subtraction cannot wrap.
    ReadChunk(Comm.get(), Answer, modproto::kHTronicAnswerLength - Answer.size());
    if (Answer.size() < modproto::kHTronicAnswerLength)
        return;
    const std::array<uint16_t, 8> raws = modproto::HTronicRaws(Answer);
    for (size_t n = 0; n < raws.size() && n < Pins.size(); ++n)
        PinRawToValue(*Pins[n], raws[n]);
    Answer.clear();
    // Lets the next step send the next request.
    Request.Pending = false;
}

const TDeviceDescription THTronic_USB_Modul::Description{
    .Name = "THTronic_USB_Modul",
    .Ports = {ClassEntry<THTronic_USB_ModulAInPort>()},
    .Prefix = {"HTR"},
    .PaletteName = {"H-TRONIC USB"},
    .Caption = {"H-TRONIC USB"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::AndereHersteller};

THTronic_USB_Modul::THTronic_USB_Modul()
{
    Describe(Description);
    Name = QStringLiteral("H-TRONIC USB");
    SetUp(kHTronicLine, std::make_unique<THTronic_USB_ModulAInPort>());
}
