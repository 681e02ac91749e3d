/*
 * Talks to two kinds of serial module in a strict question-and-answer exchange. TFramedModule uses
 * Phase to alternate between its output and input port and changes sides only when the served port
 * no longer waits, so the two sides do not mix their answers. Both ports send through Send, which
 * keeps the frame so that TimedOut can repeat it. Faults collect as bits in the ports, and the
 * device turns new bits into a message. The concrete classes supply the pins, the module kind and
 * the start sequence.
 */
#include "hardware/cards/FramedModules.h"

#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"

namespace {

void AddLinePins(TIOPort& port, const char* kind, const char* prefix, char group, int firstPin)
{
    // The arg() calls bind before the plus sign, so only the literal is filled in, not the
    // translated word. With group A and firstPin 2, n = 3 gives "A3 - Pin 5".
    for (int n = 0; n < 8; ++n)
        port.AddPin(Translate(QString::fromLatin1(kind)) + QStringLiteral(" %1%2 - Pin %3")
                                                             .arg(group)
                                                             .arg(n)
                                                             .arg(n + firstPin),
                    QString::fromLatin1(prefix) + QLatin1Char(group) + QString::number(n), 0.0L,
                    5.0L, false);
}

void AddNumberedPins(TIOPort& port, const char* kind, const char* prefix)
{
    for (int n = 1; n <= 8; ++n)
        port.AddPin(Translate(QString::fromLatin1(kind)) + QLatin1Char(' ') + QString::number(n),
                    QString::fromLatin1(prefix) + QString::number(n), 0.0L, 5.0L, false);
}

} // namespace

// --- The exchange --------------------------------------------------------------------------------

void TFramedModulePort::SimStart()
{
    TSerialPort::SimStart();
    Faults = 0;
}

void TFramedModulePort::Send(const std::vector<uint8_t>& frame)
{
    // Kept so that TimedOut can send the same frame again. Without a Comm nothing goes out, yet
    // the port still waits and times out.
    m_pending = frame;
    if (Comm) {
        // What is left of an earlier answer must not be taken for the answer to this frame.
        Comm->PurgeIn();
        for (uint8_t b : frame)
            Comm->Write(&b, 1);
    }
    m_timeout.Start(kTimeoutMs);
    Waiting = true;
}

bool TFramedModulePort::TimedOut()
{
    if (!m_timeout.Due())
        return false;
    Faults |= kSilent;
    // Send assigns m_pending to itself here, which leaves the vector as it is, and restarts the
    // time-out, so a silent module is asked again after each time-out.
    Send(m_pending);
    return true;
}

void TFramedModuleOutPort::SendStart()
{
    Send(modframe::StartFrame());
}

void TFramedModuleOutPort::MachEsJetzt()
{
    if (!Waiting) {
        const uint16_t word = GetPinsAsWord();
        // LastWord is wider than the word, so -1 equals none of 0 to 65535 and the first pattern
        // goes out even when it is 0.
        if (int32_t(word) == LastWord)
            return;
        // Noted when sent, not when acknowledged. Pins that change meanwhile are noticed once
        // Waiting is clear again.
        LastWord = word;
        Send(modframe::SetFrame(m_module, word));
    }
    // Anything but the acknowledgement is dropped.
    uint8_t b = 0;
    if (Comm && Comm->Read(&b, 1) == 1 && b == modframe::kEot) {
        Waiting = false;
        return;
    }
    TimedOut();
}

void TFramedModuleInPort::MachEsJetzt()
{
    if (!Waiting) {
        RxText.clear();
        Send(modframe::RequestFrame(m_module));
        return;
    }
    uint8_t b = 0;
    if (Comm && Comm->Read(&b, 1) == 1) {
        // Bytes beyond the longest answer are not kept; such an answer is no frame.
        if (RxText.size() <= modframe::kMaxAnswer)
            RxText.push_back(b);
        // The size test above lets in one byte more than kMaxAnswer, so an overlong answer shows
        // by its size and is rejected undecoded. A rejected answer also ends the wait: nothing is
        // repeated here, and the next request follows after the outputs have had their turn.
        if (b == modframe::kEot) {
            const std::optional<uint16_t> word =
                RxText.size() <= modframe::kMaxAnswer ? modframe::DecodeAnswer(m_module, RxText)
                                                      : std::nullopt;
            if (word)
                SetPinsFromWord(*word);
            else
                Faults |= kGarbled;
            Waiting = false;
            RxText.clear();
            return;
        }
    }
    // The repeated request brings a new answer, so the bytes collected so far must go. The
    // deadline counts from the sending; arriving bytes do not extend it.
    if (TimedOut())
        RxText.clear();
}

// --- The modules ---------------------------------------------------------------------------------

TELVInterfaceDOutPort::TELVInterfaceDOutPort() : TFramedModuleOutPort(modframe::TModule::PcIo16)
{
    Name = Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
    ClearPins();
    AddLinePins(*this, "Ausgang", "O", 'A', 2);
    AddLinePins(*this, "Ausgang", "O", 'B', 15);
    SetInput(false);
}

void TELVInterfaceDOutPort::SimStart()
{
    TFramedModuleOutPort::SimStart();
    SendStart();
}

TELVInterfaceDInPort::TELVInterfaceDInPort() : TFramedModuleInPort(modframe::TModule::PcIo16)
{
    Name = Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
    ClearPins();
    AddLinePins(*this, "Eingang", "I", 'A', 2);
    AddLinePins(*this, "Eingang", "I", 'B', 15);
    SetInput(true);
}

TCSI7002DOutPort::TCSI7002DOutPort() : TFramedModuleOutPort(modframe::TModule::Csi7002)
{
    Name = Translate(QStringLiteral("Relais")) + QStringLiteral(" 1-8");
    ClearPins();
    AddNumberedPins(*this, "Relais", "R");
    SetInput(false);
}

TCSI7002DInPort::TCSI7002DInPort() : TFramedModuleInPort(modframe::TModule::Csi7002)
{
    Name = Translate(QStringLiteral("Eingang")) + QStringLiteral(" 1-8");
    ClearPins();
    AddNumberedPins(*this, "Eingang", "IN");
    SetInput(true);
}

TFramedModuleOutPort& TFramedModule::Out() const
{
    return static_cast<TFramedModuleOutPort&>(*Ports[0]);
}

TFramedModuleInPort& TFramedModule::In() const
{
    return static_cast<TFramedModuleInPort&>(*Ports[1]);
}

void TFramedModule::PrepareLine()
{
    TCate& cate = *ComTableEntry(ComNumber);
    cate.Multimeter = false;
    // The first setting that throws skips the remaining ones; the ECommError is reported and goes
    // no further.
    try {
        cate.SetBaudRate(TBaudRate::Baud38400);
        cate.SetDatabits(TDataBits::_8);
        cate.SetParity(TParity::Odd);
        cate.SetStopbits(TStopBits::_2);
    } catch (const ECommError& e) {
        ReportPortFailure(SerialErrorText(e.ErrorCode));
    }
}

void TFramedModule::MachEsJetzt()
{
    // The port count is tested first because Out() and In() index Ports without a check and expect
    // the output port first, the input port second.
    if (Ports.size() < 2 || !Out().Comm || !Out().Comm->Connected())
        return;
    if (Phase == 0) {
        Out().MachEsJetzt();
        // Unchanged outputs leave Waiting clear, so the turn passes to the inputs at once and
        // their request goes out in the next step.
        if (!Out().Waiting)
            Phase = 1;
    } else {
        In().MachEsJetzt();
        if (!In().Waiting)
            Phase = 0;
    }
    ReportFaults();
}

void TFramedModule::ClearFaults()
{
    // Clears only the device's record of what was told; the ports clear their own Faults in
    // SimStart. Both are needed, or an old bit would be reported as new.
    m_told = 0;
    m_status.clear();
}

void TFramedModule::ReportFaults()
{
    const uint8_t faults = uint8_t(Out().Faults | In().Faults);
    // Port bits stay set during the run, so those already told are masked out: with kSilent told
    // and kGarbled added, 3 & ~1 leaves 2 and the second text is chosen.
    const uint8_t fresh = uint8_t(faults & ~m_told);
    if (!fresh)
        return;
    m_told |= fresh;
    const QString name = QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (fresh & TFramedModulePort::kSilent)
        m_status = Lang3Q("%1 antwortet nicht auf COM %2. Die Simulation läuft weiter; das Gerät "
                          "wird weiter gefragt.",
                          "%1 does not answer on COM %2. The simulation goes on; the device is "
                          "asked again.",
                          "%1 ne répond pas sur COM %2. La simulation continue ; l'appareil est "
                          "interrogé de nouveau.")
                       .arg(name)
                       .arg(ComNumber);
    else
        m_status = Lang3Q("%1 sendet auf COM %2 Antworten, die nicht passen; sie ändern keinen Pin.",
                          "%1 sends answers on COM %2 that do not fit; they change no pin.",
                          "%1 envoie sur COM %2 des réponses qui ne conviennent pas ; elles ne "
                          "changent aucune broche.")
                       .arg(name)
                       .arg(ComNumber);
    MessageBoxAfterStep(m_status, name, mtWarning);
}

void TFramedModule::writeToStream(TWriter& writer)
{
    TIOInterface::writeToStream(writer);
    // Only the low 8 bits of the port number are stored, after the base part; readFromStream must
    // keep to the same order and size.
    writer.WriteRawByte(uint8_t(ComNumber & 0xFF));
}

void TFramedModule::readFromStream(TReader& reader)
{
    TIOInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
}

const TDeviceDescription TELVInterface::Description{
    .Name = "TELVInterface",
    .Ports = {ClassEntry<TELVInterfaceDOutPort>(), ClassEntry<TELVInterfaceDInPort>()},
    .Prefix = {"PC-IO-"},
    .PaletteName = {"ELV PC-IO 16"},
    .Caption = {"ELV PC-IO 16"},
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTELVInterface"}};

TELVInterface::TELVInterface()
{
    Describe(Description);
    Name = QStringLiteral("ELV PC-IO Interface");
    Ports.push_back(std::make_unique<TELVInterfaceDOutPort>());
    Ports.push_back(std::make_unique<TELVInterfaceDInPort>());
    BuildPinList();
    PropagateAddress();
    Phase = 1;
}

void TELVInterface::SimStart()
{
    // The state is cleared before the base call, not after it as in TCSI7002: the output port's
    // SimStart sends the start frame and sets Waiting, which must last until the acknowledgement.
    // That acknowledgement ends the output turn, so the first output pattern follows only after a
    // turn of the inputs.
    Phase = 0;
    In().Waiting = false;
    Out().LastWord = -1;
    ClearFaults();
    TFramedModule::SimStart();
}

const TDeviceDescription TCSI7002::Description{
    .Name = "TCSI7002",
    .Ports = {ClassEntry<TCSI7002DOutPort>(), ClassEntry<TCSI7002DInPort>()},
    .Prefix = {"CSI"},
    .PaletteName = {"ELV-CSI-7002"},
    .Caption = {"ELV-CSI-7002"},
    .Category = TPaletteCategory::ELV,
    .LegacyNames = {"TBTCSI7002"}};

TCSI7002::TCSI7002()
{
    Describe(Description);
    Name = QStringLiteral("ELV-CSI 7002");
    Ports.push_back(std::make_unique<TCSI7002DOutPort>());
    Ports.push_back(std::make_unique<TCSI7002DInPort>());
    BuildPinList();
    PropagateAddress();
    Phase = 0;
}

void TCSI7002::SimStart()
{
    ClearFaults();
    TFramedModule::SimStart();
    // This module has no start frame to wait for, so both Waiting flags can be cleared last.
    ResetPins();
}

void TCSI7002::ResetPins()
{
    Out().Waiting = false;
    // Makes the next output turn send the pattern again, changed or not.
    Out().LastWord = -1;
    In().Waiting = false;
    Phase = 0;
}
