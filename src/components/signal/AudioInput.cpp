/*
 * Records from a chosen device and puts its two channels on a block's outputs, in percent.
 * SimPrepare gets the device list and passes it to OpenDevice, which picks the device, starts it
 * and queues the four buffers. Each Calculate then polls the device, hands back free buffers and
 * reads one frame by the clock. TAudioInput holds bare pointers to the block's buffers, so Close
 * or Release has to take them out of the queue before they go away.
 */
#include "components/signal/AudioInput.h"

#include "components/signal/AudioDevices.h"
#include "components/signal/SignalSupport.h"
#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QPointer>

#include <algorithm>
#include <cstring>

// --- TAudioInput -----------------------------------------------------------------------------

TAudioInput::TAudioInput()
{
    DeviceNames << Lang3Q("KEIN", "NONE", "AUCUN");
}

void TAudioInput::SetDevices(const QStringList& devices)
{
    // Touches neither m_deviceID nor an open capture, so SetDeviceID has to follow before a device
    // of the new list is opened.
    DeviceCount = static_cast<int32_t>(devices.size());
    DeviceNames = QStringList{Lang3Q("KEIN", "NONE", "AUCUN")} + devices;
}

TAudioInput::~TAudioInput()
{
    Close();
}

void TAudioInput::SetDeviceID(int32_t id)
{
    // An id outside the list is stored as well, and Open then does nothing. The no-device entry
    // arrives here as -1.
    if (id < 0 || id >= DeviceCount) {
        Close();
        m_deviceID = id;
        return;
    }
    const bool wasOpen = Opened();
    Close();
    m_deviceID = id;
    if (wasOpen)
        Open();
}

void TAudioInput::Open()
{
    if (Opened() || m_deviceID < 0 || m_deviceID >= DeviceCount)
        return;
    QString error;
    m_capture = AudioSystem().OpenInput(m_deviceID, error);
    if (!m_capture)
        ReportMissingAudioDevice(TAudioKind::Input, error);
}

void TAudioInput::Close()
{
    if (!m_capture)
        return;
    // Marked done even when partly filled, so that no buffer goes on waiting for a device that is
    // gone. Prepared stays set; Queue sets the flags anew at the next start.
    for (TWaveBuffer* buffer : m_queue)
        buffer->Done = true;
    m_queue.clear();
    m_capture.reset();
}

void TAudioInput::Start()
{
    if (m_capture)
        m_capture->Start();
}

void TAudioInput::Stop()
{
    if (m_capture)
        m_capture->Stop();
}

void TAudioInput::Queue(TWaveBuffer& buffer)
{
    if (!m_capture)
        return;
    buffer.Prepared = true;
    buffer.Done = false;
    buffer.Recorded = 0;
    m_queue.push_back(&buffer);
}

void TAudioInput::Release(TWaveBuffer& buffer)
{
    buffer.Prepared = false;
    // A buffer that Poll has completed has already left the queue; then just the flag changes.
    m_queue.erase(std::remove(m_queue.begin(), m_queue.end(), &buffer), m_queue.end());
}

void TAudioInput::Poll()
{
    // Fills the front buffer, then goes on to the next while there is data. With Length 44100 and
    // 30000 bytes recorded, at most 14100 are asked for, so 20000 waiting bytes can split into
    // 14100 here and 5900 in the next buffer.
    while (m_capture && !m_queue.empty()) {
        TWaveBuffer& buffer = *m_queue.front();
        const int64_t n = m_capture->Read(buffer.Data.data() + buffer.Recorded,
                                          buffer.Length - buffer.Recorded);
        // The part-filled buffer stays at the front and is continued at the next call.
        if (n <= 0)
            return;
        buffer.Recorded += static_cast<int32_t>(n);
        if (buffer.Recorded >= buffer.Length) {
            buffer.Done = true;
            m_queue.erase(m_queue.begin());
        }
    }
}

// --- TBTAudioTrigger -------------------------------------------------------------------------

const TComponentDescription TBTAudioTrigger::Description{
    .Name = "TBTAudioTrigger", .Prefix = {"AUD"}, .HelpContext = 18566,
    .TypeName = {"Audioeingang", "Audio input", "Entrée Audio"}, .Outputs = {2},
    .OutputNames = "R L", .Category = TPaletteCategory::AllgemeinPC};

TBTAudioTrigger::TBTAudioTrigger()
{
    Describe(Description);
    SignalSupport::MakeBlock(*this, true);
    for (TWaveBuffer& buffer : Buffers)
        buffer.Data.assign(BufferBytes, 0);
}

TBTAudioTrigger::~TBTAudioTrigger()
{
    AudioInput.Close();
}

void TBTAudioTrigger::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    SignalSupport::PaintSpeaker(*this, canvas);
}

void TBTAudioTrigger::WriteData(TWriter& writer)
{
    TGrundBT::WriteData(writer);
    writer.WriteInteger(DeviceIndex);
}

void TBTAudioTrigger::ReadData(TReader& reader, uint8_t version)
{
    TGrundBT::ReadData(reader, version);
    // Taken as stored: a run treats 0 and below as no device, and OpenDevice reports a number
    // above the device count.
    DeviceIndex = reader.ReadInteger();
}

int TBTAudioTrigger::EditProperties()
{
    int32_t index = DeviceIndex;
    TDefault_Dlg& dlg = Default_Dlg(GetTypeName(), HelpContext);
    // The devices as last known; the system's list fills in when its sound server has answered,
    // while the sheet stands (one that does not answer holds no window, and the list stays).
    const QPointer<QComboBox> combo =
        dlg.PropScrollbox->AddComboProp(Translate(QStringLiteral("Eingang")), index, AudioInput.DeviceNames, 180)
            ->Combo;
    // The answer may come after the sheet has closed or the component is gone. The weak pointer
    // guards the members and the QPointer the combo box, so a list that comes after the sheet
    // still updates DeviceNames.
    AudioSystem().AskInputDevices(
        [this, combo, alive = std::weak_ptr<char>(m_alive)](const QStringList& devices, bool) {
            if (alive.expired())
                return;
            AudioInput.SetDevices(devices);
            if (!combo)
                return;
            // The device chosen, by its name: a device plugged in or out meanwhile moves the others.
            const int was = combo->currentIndex() >= 0 ? combo->currentIndex() : DeviceIndex;
            // Read before clear() drops the selection. If B was chosen in NONE, A, B and A is
            // unplugged, B is found at 1 instead of 2. A name no longer listed gives -1, and the
            // old position is tried.
            const int chosen = was == 0 ? 0 : int(AudioInput.DeviceNames.indexOf(combo->currentText()));
            combo->clear();
            combo->addItems(AudioInput.DeviceNames);
            combo->setCurrentIndex(chosen >= 0 ? chosen : was);
        });
    const int result = dlg.ExecuteWithOptions(*this);
    // Used from the next start; an empty choice keeps the device.
    if (index >= 0)
        DeviceIndex = index;
    return result;
}

int64_t TBTAudioTrigger::FramePosition(int64_t now) const
{
    // Ticks become seconds, then frames: 0.1 s after BufferStart is frame 4410, and from 0.25 s on
    // the result is capped at 11025.
    const Extended frames = static_cast<Extended>(now - BufferStart)
                            / static_cast<Extended>(Ctx().PerfFrequency) * SampleRate;
    // Negated so that NaN gives 0 too, like a reading before BufferStart.
    if (!(frames >= 0.0L))
        return 0;
    return frames >= FramesPerBuffer ? FramesPerBuffer : static_cast<int64_t>(frames);
}

void TBTAudioTrigger::QueueBuffer(TWaveBuffer& buffer)
{
    buffer.Length = BytesPerFrame * FramesPerBuffer;
    AudioInput.Queue(buffer);
}

void TBTAudioTrigger::SimPrepare()
{
    BufferStart = Clock().PerformanceCounter();
    // Raised before asking, so an answer still due from an earlier run no longer matches.
    const int run = ++m_run;
    // The system is asked for its devices only when one is wanted, and the start does not wait
    // for its sound server (the input gives 0 until the device is open).
    if (DeviceIndex <= 0)
        return OpenDevice(AudioInput.DeviceNames.mid(1));
    AudioSystem().AskInputDevices(
        [this, run, alive = std::weak_ptr<char>(m_alive)](const QStringList& devices, bool silent) {
            if (!alive.expired() && run == m_run)
                OpenDevice(devices, silent);
        });
}

void TBTAudioTrigger::OpenDevice(const QStringList& devices, bool silent)
{
    AudioInput.SetDevices(devices);
    // DeviceIndex counts the no-device entry, the device id does not: entry 3 is device 2, and
    // entry 0 becomes -1.
    AudioInput.SetDeviceID(DeviceIndex - 1);
    // A device chosen on another system, or unplugged since; or a server that did not answer,
    // which is told as what it is.
    if (DeviceIndex > 0 && silent)
        ReportMissingAudioDevice(TAudioKind::InputUnanswered);
    else if (DeviceIndex > AudioInput.DeviceCount)
        ReportMissingAudioDevice(TAudioKind::Input, DeviceNotPresentText());
    // Does nothing for a number outside the list, so a device reported above as not present is not
    // reported twice.
    AudioInput.Open();
    if (AudioInput.Opened())
        AudioInput.Start();
    for (TWaveBuffer& buffer : Buffers)
        QueueBuffer(buffer);
}

void TBTAudioTrigger::Calculate()
{
    AudioInput.Poll();
    // Hands back a buffer released in an earlier step. While no device is open, Queue leaves the
    // flags alone and the next step tries again.
    for (TWaveBuffer& buffer : Buffers) {
        if (!buffer.Done && !buffer.Prepared)
            QueueBuffer(buffer);
    }
    const int64_t now = Clock().PerformanceCounter();
    int64_t frame = FramePosition(now);
    // The current buffer is played out. Clearing Done keeps the search from picking it again and
    // frees it for the loop above in the next step. If no other buffer is done, frame stays at
    // 11025, the read below is skipped and the outputs hold the last samples.
    if (frame >= FramesPerBuffer) {
        TWaveBuffer& current = Buffers[size_t(CurrentBuffer)];
        AudioInput.Release(current);
        current.Done = false;
        for (int i = 0; i < BufferCount; ++i) {
            if (Buffers[size_t(i)].Done) {
                CurrentBuffer = i;
                BufferStart = now;
                frame = 0;
                break;
            }
        }
    }
    if (frame < FramesPerBuffer) {
        // Frame 4410 starts at byte 17640; the last one, 11024, ends at byte 44100, exactly the
        // buffer's Length.
        const char* p = Buffers[size_t(CurrentBuffer)].Data.data() + frame * BytesPerFrame;
        int16_t samples[2];
        std::memcpy(samples, p, sizeof samples);
        Left = samples[0];
        Right = samples[1];
    }
    SetOutputValue(OutR, Right / 32767.0L * 100.0L);
    SetOutputValue(OutL, Left / 32767.0L * 100.0L);
}

void TBTAudioTrigger::SimEnd()
{
    // Outdates a device list still on its way, which could otherwise open the device after the
    // run.
    ++m_run;
    if (AudioInput.Opened())
        AudioInput.Stop();
    AudioInput.Close();
}
