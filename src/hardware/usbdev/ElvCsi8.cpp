/*
 * Runs the module as a state machine that alternates between an output turn and an input turn,
 * beginning with the inputs. Each pass of MachEsJetzt reads at most one waiting byte or sends one
 * frame, so the simulation does not wait for the module. Send starts the answer clock, Receive
 * polls, and Overdue ends a wait that has lasted too long. An output frame goes out only when the
 * pins differ from the last byte sent, while the inputs are requested in each of their turns.
 */
#include "hardware/usbdev/ElvCsi8.h"

#include "core/model/Translator.h"
#include "hardware/transport/ModuleFrames.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "platform/Clock.h"
#include "platform/Context.h"

namespace {

// Adds eight pins of 0 to 5 V, numbered from 1: prefix "OUT" gives OUT1 to OUT8.
void AddBitPins(TIOPort& port, const char* prefix, const QString& description)
{
    for (int i = 1; i <= 8; ++i)
        port.AddPin(description + QLatin1Char(' ') + QString::number(i),
                    QLatin1String(prefix) + QString::number(i), 0.0L, 5.0L, false);
}

// The input byte of an answer (escaped byte, EOT); nothing for one that is not.
std::optional<uint8_t> AnswerByte(const uint8_t* answer, size_t length)
{
    // The caller passes an answer only after its EOT has arrived, so two bytes are the value and
    // the EOT.
    if (length == 2)
        return answer[0];
    // Three bytes are escape, code and EOT, where the code is the value plus 16: code 20 gives 4.
    // Other codes count as no answer.
    if (length == 3 && answer[0] == modframe::kEscape) {
        switch (answer[1]) {
        case 17: return 1;
        case 20: return 4;
        case 32: return 16;
        default: break;
        }
    }
    return std::nullopt;
}

} // namespace

TELV_CSI8_OutPort::TELV_CSI8_OutPort()
{
    Name = Translate(QStringLiteral("Ausgänge"));
    AddBitPins(*this, "OUT", Translate(QStringLiteral("Ausgang")));
    SetInput(false);
}

TELV_CSI8_InPort::TELV_CSI8_InPort()
{
    Name = Translate(QStringLiteral("Eingänge"));
    AddBitPins(*this, "IN", Translate(QStringLiteral("Eingang")));
    SetInput(true);
}

const TDeviceDescription TELV_CSI8::Description{
    .Name = "TELV_CSI8",
    .Ports = {ClassEntry<TELV_CSI8_OutPort>(), ClassEntry<TELV_CSI8_InPort>()},
    .Prefix = {"CSI8"},
    .PaletteName = {"ELV-CSI 8"},
    .Caption = {"ELV-CSI 8"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::ELV,
    .MakerFiles = {"FTD2XX.DLL"}};

TELV_CSI8::TELV_CSI8()
{
    Describe(Description);
    Name = QStringLiteral("ELV-CSI 8");
    DescriptionFilter = QStringLiteral("ELV CSI 8");
    Ports.push_back(std::make_unique<TELV_CSI8_OutPort>());
    Ports.push_back(std::make_unique<TELV_CSI8_InPort>());
    OutputCount = 8;
    BuildPinList();
    PropagateAddress();
}

void TELV_CSI8::SimStart()
{
    if (!CheckLibrary())
        return;
    TFTDIDevice::SimStart();
    // The line is set up only on an open handle: 8 data bits, 2 stop bits and odd parity, with
    // both queues emptied so that no old byte is read as an answer.
    if (Handle) {
        TFtd2xxLibrary& lib = Ftd2xx();
        lib.FT_ResetDevice.Call(Handle);
        lib.FT_SetTimeouts.Call(Handle, 100, 100);
        lib.FT_SetBaudRate.Call(Handle, 38400);
        lib.FT_SetDataCharacteristics.Call(Handle, 8, 2, 1);
        lib.FT_Purge.Call(Handle, kFtPurgeTx);
        lib.FT_Purge.Call(Handle, kFtPurgeRx);
    } else if (Running) {
        ReportRunFault("Das Modul lässt sich nicht öffnen.", "The module cannot be opened.",
                       "Le module ne peut pas être ouvert.");
    }
    // An exchange cut off by the last run stop must not leave its busy flag or partial answer
    // behind.
    m_answerLength = 0;
    m_outBusy = m_inBusy = false;
    m_phase = TPhase::Inputs;
    // The module may have been reset since the last run: the first exchange sends the outputs.
    m_lastOut = kNothingSent;
}

void TELV_CSI8::Send(const std::vector<uint8_t>& bytes)
{
    if (!Handle)
        return;
    // Write results are not evaluated here; a byte that never gets out shows as a missing answer
    // in Overdue.
    for (uint8_t b : bytes) {
        uint32_t written = 0;
        Ftd2xx().FT_Write.Call(Handle, &b, 1, &written);
    }
    // The wait is measured from the end of the frame, not from its first byte.
    m_waitStart = Clock().TickCount();
}

std::optional<uint8_t> TELV_CSI8::Receive()
{
    if (!Handle)
        return std::nullopt;
    TFtd2xxLibrary& lib = Ftd2xx();
    uint32_t waiting = 0;
    // Asking for the queue length first keeps FT_Read from waiting out its timeout when nothing
    // has come.
    const auto status = lib.FT_GetQueueStatus.Call(Handle, &waiting);
    if (!status || *status != 0 || waiting == 0)
        return std::nullopt;
    uint8_t b = 0;
    uint32_t read = 0;
    const auto result = lib.FT_Read.Call(Handle, &b, 1, &read);
    if (!result || *result != 0 || read != 1)
        return std::nullopt;
    return b;
}

bool TELV_CSI8::Overdue()
{
    // The time is up at exactly 500 ms, not only after it.
    if (Clock().TickCount() - m_waitStart < kAnswerTimeoutMs)
        return false;
    ReportRunFault("Das Modul antwortet nicht.", "The module does not answer.",
                   "Le module ne répond pas.");
    // A late answer must not be taken for the next one.
    Ftd2xx().FT_Purge.Call(Handle, kFtPurgeRx);
    return true;
}

void TELV_CSI8::MachEsJetzt()
{
    if (!Running || !Handle || !IntervalElapsed(10))
        return;
    if (m_phase == TPhase::Outputs) {
        if (m_outBusy) {
            const auto b = Receive();
            // Only EOT acknowledges the outputs. Any other byte is skipped, and the timeout is
            // looked at only in passes that find no byte.
            if (b && *b == modframe::kEot) {
                m_outBusy = false;
            } else if (!b && Overdue()) {
                m_outBusy = false;
                m_lastOut = kNothingSent; // not acknowledged: sent again in the next turn
            }
        } else {
            const auto b = uint8_t(OutPort().GetPinsAsWord() & 0xFF);
            // While kNothingSent (0x100) is stored, this differs for every byte value, so the
            // outputs are sent even if they are all low.
            if (b != m_lastOut) {
                Send(modframe::SetFrame(modframe::TModule::Csi7002, b));
                m_lastOut = b;
                m_outBusy = true;
            }
        }
        // Unchanged outputs give up their turn in the same pass; a frame just sent keeps the turn
        // until it is acknowledged or overdue.
        if (!m_outBusy)
            m_phase = TPhase::Inputs;
        return;
    }
    if (m_inBusy) {
        const auto b = Receive();
        if (b) {
            // The buffer takes four bytes. A fifth sets the length to 5, where it stays however
            // many follow, and at EOT 5 > 4 rejects the whole answer.
            if (m_answerLength < m_answer.size())
                m_answer[m_answerLength++] = *b;
            else
                m_answerLength = m_answer.size() + 1; // too long: garbage, dropped at EOT
            if (*b == modframe::kEot) {
                const auto value = m_answerLength <= m_answer.size()
                                       ? AnswerByte(m_answer.data(), m_answerLength)
                                       : std::nullopt;
                // An answer that cannot be read leaves the input pins at their last values.
                if (value)
                    InPort().SetPinsFromWord(*value);
                m_inBusy = false;
                m_answerLength = 0;
            }
        } else if (Overdue()) {
            m_inBusy = false;
            m_answerLength = 0;
        }
    } else {
        Send(modframe::RequestFrame(modframe::TModule::Csi7002));
        m_inBusy = true;
    }
    // The turn passes on after an answer, readable or not, and after a timeout, so a silent input
    // side does not hold up the outputs.
    if (!m_inBusy)
        m_phase = TPhase::Outputs;
}
