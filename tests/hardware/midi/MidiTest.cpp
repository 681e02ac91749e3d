// The MIDI devices, their ports and the administrator on a fake MIDI system.
#include "hardware/HardwareTestSupport.h"

#include "hardware/midi/MidiAdministrator.h"
#include "hardware/midi/MidiInterface.h"
#include "hardware/midi/MidiPort.h"
#include "hardware/midi/MidiReceivePorts.h"
#include "hardware/midi/MidiSendPorts.h"
#include "platform/MessageBox.h"
#include "platform/MidiSystem.h"
#include "hardware/framework/device/HardwareDlg.h"
#include "ui/PropertySheet.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <map>
#include <thread>

namespace {

// Runs the MIDI send, receive and thru devices against an in-memory MIDI system that the fixture
// installs before each test and removes afterwards. A test starts a device, sets its pins or
// injects a message with Arrive, and calls MachEsJetzt once per simulation step. Sent messages
// collect in Sent; arriving ones go through the receiver given at opening into the port's queue,
// from which later steps move them to the pins. Messages are packed with the status byte lowest,
// so 0x5A3C92 is status 0x92, note 60, velocity 90. Later tests cover storage, the settings dialog
// and stopping during a delivery from another thread.
class TFakeMidi : public IMidiSystem {
public:
    QStringList Outputs{QStringLiteral("Synth")};
    QStringList Inputs{QStringLiteral("Keys A"), QStringLiteral("Keys B")};
    std::vector<std::pair<TMidiHandle, uint32_t>> Sent;
    // An entry exists exactly as long as the input is open, so the tests use the size of this map
    // as the number of open inputs.
    std::map<TMidiHandle, TReceive> OpenInputs; // handle: receiver
    std::map<TMidiHandle, int32_t> InputDevice;
    int Opens = 0;
    // Inputs and outputs draw from this one counter. It is raised before use, so a valid handle is
    // at least 1 and 0 can report a failed opening.
    TMidiHandle Last = 0;

    QStringList OutputNames() override { return Outputs; }
    QStringList InputNames() override { return Inputs; }
    TMidiHandle OpenOutput(int32_t device) override
    {
        ++Opens;
        // The device index counts from 0, while a device's selection counts from 1. With one
        // output, index 0 opens and index 1 gives 0.
        return device < Outputs.size() ? ++Last : 0;
    }
    void CloseOutput(TMidiHandle) override {}
    void Send(TMidiHandle output, uint32_t message) override { Sent.push_back({output, message}); }
    TMidiHandle OpenInput(int32_t device, TReceive receive) override
    {
        ++Opens;
        if (device >= Inputs.size())
            return 0;
        OpenInputs[++Last] = std::move(receive);
        InputDevice[Last] = device;
        return Last;
    }
    // The entry in InputDevice stays behind, which does no harm because Arrive walks only
    // OpenInputs and handles are not reused.
    void CloseInput(TMidiHandle handle) override { OpenInputs.erase(handle); }
    bool Connect(TMidiHandle, TMidiHandle) override { return true; }
    void Disconnect(TMidiHandle, TMidiHandle) override {}

    // A message arriving on input device.
    void Arrive(int32_t device, uint32_t message)
    {
        // The receivers run at once on the caller's thread, so a queue can be checked right after
        // Arrive. A receiver must not open or close an input here, as that would change the map
        // during the loop.
        for (auto& [handle, receive] : OpenInputs)
            if (InputDevice[handle] == device)
                receive(message);
    }
    std::vector<uint32_t> Messages() const
    {
        std::vector<uint32_t> all;
        for (const auto& sent : Sent)
            all.push_back(sent.second);
        return all;
    }
};

class MidiTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        SetMidiSystem(&midi);
        // Needs the fake to be installed already, because the list is to come from its names.
        ListMidiDevices();
    }
    void TearDown() override
    {
        // The fake is a member of the fixture and dies after TearDown, so the global pointer to it
        // has to be cleared first.
        SetMidiSystem(nullptr);
        HardwareFixture::TearDown();
    }
    // A device on selection with the kind, started.
    template <class T>
    std::unique_ptr<T> Started(uint16_t selection, uint8_t kind)
    {
        auto device = std::make_unique<T>();
        // Selection and kind must be set before SimStart, which opens the selected device.
        // Selection 1 is the fake's index 0, and selection 0 means no device.
        device->BaseAddress = selection;
        device->SetMessageType(kind);
        device->SimStart();
        return device;
    }
    TPin& PortPin(TMIDIInterface& device, const char* name)
    {
        for (auto& pin : device.Port->Pins)
            if (pin->PinName == QLatin1String(name))
                return *pin;
        // A reference has to be returned even for an unknown name, so the failure is recorded and
        // the first pin stands in. This needs a port with at least one pin.
        ADD_FAILURE() << name;
        return *device.Port->Pins[0];
    }
    void Set(TMIDIInterface& device, const char* name, Extended value)
    {
        SetPinValue(PortPin(device, name), value);
    }
    TFakeMidi midi;
    TScopedMessageResponder messages;
};

} // namespace

// A note message goes out when ON changes or the clock falls, and the level of ON then chooses
// between note on (0x9n) and note off (0x8n).
TEST_F(MidiTest, NoteOnAndOffFollowTheOnPinAndTheClockRepeats)
{
    auto device = Started<TMIDIInterface>(1, 0);
    Set(*device, "CHN", 2);
    Set(*device, "NOTE", 60);
    Set(*device, "VEL", 90);
    // The clock is raised before the first step, since a low clock there would count as a falling
    // edge and send a message.
    Set(*device, "|CLK", 5);
    device->MachEsJetzt(); // ON low, as stored: nothing
    Set(*device, "ON", 5);
    device->MachEsJetzt();
    device->MachEsJetzt(); // held: nothing more
    // The new velocity sends nothing by itself. It appears in the note off that follows: 40 is
    // 0x28, giving 0x283C82.
    Set(*device, "VEL", 40);
    Set(*device, "ON", 0);
    device->MachEsJetzt();
    Set(*device, "|CLK", 0); // falling clock repeats the current state
    device->MachEsJetzt();
    EXPECT_EQ(midi.Messages(),
              (std::vector<uint32_t>{0x5A3C92, 0x283C82, 0x283C82}));
    device->SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

// Values outside the MIDI range are limited instead of wrapping into other bits, and a port reacts
// to its main value, not to its accompanying pins.
TEST_F(MidiTest, SendPortsClampAndSendOnlyOnTheirValue)
{
    struct Case {
        uint8_t kind;
        const char* pin;
        Extended value;
        uint32_t message;
    };
    // Pitch bend has 14 bits, sent as two 7-bit halves with the low half first. 8192.4 becomes
    // 8192, halves 0x00 and 0x40, so 0x4000E0; 20000 is limited to 16383, so both halves are 0x7F.
    // The 7-bit kinds stop at 127, as 130 does here.
    const Case cases[] = {
        {5, "PTCH", 8192.4L, 0x4000E0}, {5, "PTCH", 20000.0L, 0x7F7FE0},
        {5, "PTCH", -3.0L, 0x0000E0},  {2, "VAL", 127.5L, 0x7F00B0},
        {3, "PRG", 2.5L, 0x0002C0},    {4, "CAT", 130.0L, 0x007FD0},
    };
    for (const Case& c : cases) {
        midi.Sent.clear();
        auto device = Started<TMIDIInterface>(1, c.kind);
        Set(*device, "|CLK", 0); // the falling clock sends even a value equal to the last one
        Set(*device, c.pin, c.value);
        device->MachEsJetzt();
        EXPECT_EQ(midi.Messages(), std::vector<uint32_t>{c.message}) << c.pin << double(c.value);
        device->SimStop();
    }
    // A control change goes out when VAL changes, not when only CTL or CHN does.
    midi.Sent.clear();
    // The clock is held high in this part, so a change of value is the only thing left that can
    // send.
    auto device = Started<TMIDIInterface>(1, 2);
    Set(*device, "|CLK", 5);
    Set(*device, "CTL", 7);
    Set(*device, "CHN", 1);
    device->MachEsJetzt();
    EXPECT_TRUE(midi.Sent.empty());
    Set(*device, "VAL", 64);
    device->MachEsJetzt();
    // The earlier changes of CTL and CHN were not lost: value 64 (0x40) goes out with controller 7
    // on channel 1.
    EXPECT_EQ(midi.Messages(), std::vector<uint32_t>{0x4007B1});
    device->SimStop();
}

// Two steps with the clock left low give one message, because only the first step sees an edge.
TEST_F(MidiTest, ClockLowInTheFirstStepIsAFallingEdge)
{
    auto device = Started<TMIDIInterface>(1, 8); // Start: 0xFA
    device->MachEsJetzt();
    device->MachEsJetzt();
    EXPECT_EQ(midi.Messages(), std::vector<uint32_t>{0xFA});
    device->SimStop();
}

// Received messages wait in the queue and are shown one at a time, so the circuit can take each
// over on the falling clock.
TEST_F(MidiTest, ReceivedNotesAppearOnePerTwelveStepsWithAClockPulse)
{
    auto device = Started<TMIDIReceiveInterface>(1, 0);
    midi.Arrive(0, 0x643C91); // note on, velocity 100
    midi.Arrive(0, 0x403C81); // note off, velocity 64
    midi.Arrive(0, 0x003D91); // note on with velocity 0 is an off
    std::vector<int> applied;
    // Forty steps hold exactly three pulses, at 6, 18 and 30; a fourth would fall at step 42.
    for (int step = 0; step < 40; ++step) {
        // The level is taken before the step and compared afterwards. The pins are read in the
        // very step in which the clock falls, when they must hold the new message.
        const bool wasHigh = GetPinDigital(PortPin(*device, "|CLK"));
        device->MachEsJetzt();
        if (wasHigh && !GetPinDigital(PortPin(*device, "|CLK"))) {
            applied.push_back(step);
            if (applied.size() == 1) {
                EXPECT_EQ(PortPin(*device, "VEL").Value, 100.0L);
                EXPECT_EQ(PortPin(*device, "ON").Value, 5.0L);
                EXPECT_EQ(PortPin(*device, "CHN").Value, 1.0L);
            } else if (applied.size() == 2) {
                EXPECT_EQ(PortPin(*device, "VEL").Value, 64.0L);
                EXPECT_EQ(PortPin(*device, "ON").Value, 0.0L);
            } else {
                EXPECT_EQ(PortPin(*device, "NOTE").Value, 61.0L);
                EXPECT_EQ(PortPin(*device, "ON").Value, 0.0L);
            }
        }
    }
    // The clock starts low: the first step raises it, the seventh applies.
    EXPECT_EQ(applied, (std::vector<int>{6, 18, 30}));
    device->SimStop();
}

// A filtered value turns from an output of the device into an input, and its pin then states what
// a message must carry to be queued.
TEST_F(MidiTest, FiltersDropMessagesThatDoNotMatchTheCircuitsPins)
{
    auto device = Started<TMIDIReceiveInterface>(1, 3); // program change
    device->SimStop();
    device->Port->SetChannelFilter(true);
    device->Port->SetValueFilter(true);
    // The filters change the direction of pins, so the pin list is rebuilt while the device is
    // stopped, before the pins are set.
    device->BuildPinList();
    EXPECT_EQ(device->OutputCount, 2); // CHN and PRG are now the circuit's
    Set(*device, "CHN", 3);
    Set(*device, "PRG", 100);
    device->SimStart();
    midi.Arrive(0, 0x0064C4); // channel 4: dropped
    midi.Arrive(0, 0x000FC3); // program 15: dropped
    // Channel 3 and program 100 (0x64) both match, so this is the one message in the queue.
    midi.Arrive(0, 0x0064C3);
    EXPECT_EQ(device->Port->QueuedCount(), 1u);
    // Only the system message of the port's own number passes.
    auto clock = Started<TMIDIReceiveInterface>(1, 7);
    midi.Arrive(0, 0xFA);
    midi.Arrive(0, 0xF8);
    EXPECT_EQ(clock->Port->QueuedCount(), 1u);
    clock->SimStop();
    device->SimStop();
}

// Devices with the same selection share one handle, and the input is closed when the last of them
// stops.
TEST_F(MidiTest, SharedInputIsOpenedOnceAndMessagesReachOnlyItsDevices)
{
    auto first = Started<TMIDIReceiveInterface>(1, 2);
    auto second = Started<TMIDIReceiveInterface>(1, 2);
    auto other = Started<TMIDIReceiveInterface>(2, 2);
    EXPECT_EQ(midi.OpenInputs.size(), 2u);
    EXPECT_EQ(first->Handle, second->Handle);
    midi.Arrive(0, 0x0107B0);
    EXPECT_EQ(first->Port->QueuedCount(), 1u);
    EXPECT_EQ(second->Port->QueuedCount(), 1u);
    EXPECT_EQ(other->Port->QueuedCount(), 0u);
    first->SimStop();
    EXPECT_EQ(midi.OpenInputs.size(), 2u); // still open for the second
    second->SimStop();
    EXPECT_EQ(midi.OpenInputs.size(), 1u);
    // A device freed while running unregisters itself.
    other.reset();
    EXPECT_TRUE(midi.OpenInputs.empty());
    MidiAdministrator().DispatchIn(1, 0x0107B0); // nobody left: nothing happens
}

// No step runs between the arrivals, so nothing leaves the queue and the three messages beyond the
// limit must show up in the dropped count.
TEST_F(MidiTest, FullQueueDropsAndCounts)
{
    auto device = Started<TMIDIReceiveInterface>(1, 7);
    for (size_t i = 0; i < TMidiPort::kQueueLimit + 3; ++i)
        midi.Arrive(0, 0xF8);
    EXPECT_EQ(device->Port->QueuedCount(), TMidiPort::kQueueLimit);
    EXPECT_EQ(device->Port->DroppedCount(), 3u);
    device->SimStop();
}

// The queue is filled, partly emptied and filled again, so that the stored messages run over the
// end of the buffer. The program numbers show whether their order survived.
TEST_F(MidiTest, QueuedMessagesKeepTheirOrderWhereTheQueueWraps)
{
    auto device = Started<TMIDIReceiveInterface>(1, 3); // program change
    auto arrive = [&](int from, int count) {
        // Program numbers have seven bits, so the running number is taken modulo 128; message 130
        // carries program 2.
        for (int i = from; i < from + count; ++i)
            midi.Arrive(0, uint32_t(i % 128) << 8 | 0xC0);
    };
    // The programs applied until count messages appeared (one per clock pulse).
    auto apply = [&](size_t count) {
        std::vector<int> programs;
        // One message needs twelve steps, and twelve more allow for the starting phase. The bound
        // ends the loop if messages are missing, so the comparison fails instead of the test
        // hanging.
        for (size_t step = 0; step < 12 * count + 12 && programs.size() < count; ++step) {
            const bool wasHigh = GetPinDigital(PortPin(*device, "|CLK"));
            device->MachEsJetzt();
            if (wasHigh && !GetPinDigital(PortPin(*device, "|CLK")))
                programs.push_back(int(PortPin(*device, "PRG").Value));
        }
        return programs;
    };
    auto expected = [](int from, int count) {
        std::vector<int> programs;
        for (int i = from; i < from + count; ++i)
            programs.push_back(i % 128);
        return programs;
    };
    const int limit = int(TMidiPort::kQueueLimit);
    arrive(0, limit);
    EXPECT_EQ(apply(1000), expected(0, 1000));
    arrive(limit, 40); // past the end of the ring
    // A message leaves the queue when it is applied: the 1000 taken out make room for the 40 new
    // ones, and nothing may be dropped.
    EXPECT_EQ(device->Port->QueuedCount(), size_t(limit - 1000 + 40));
    EXPECT_EQ(apply(size_t(limit - 1000 + 40)), expected(1000, limit - 1000 + 40));
    EXPECT_EQ(device->Port->DroppedCount(), 0u);
    device->SimStop();
}

// Selection 0 is a deliberate choice and stays silent, whereas a selected device that can't be
// opened gives one message at the start and none in later steps.
TEST_F(MidiTest, NoDeviceSendsNothingAndAnUnopenedDeviceIsToldOnce)
{
    auto none = Started<TMIDIInterface>(0, 0);
    Set(*none, "ON", 5);
    none->MachEsJetzt();
    EXPECT_TRUE(midi.Sent.empty());
    EXPECT_TRUE(messages.Requests().empty());
    none->SimStop();
    midi.Outputs.clear(); // no sequencer device
    auto missing = Started<TMIDIInterface>(1, 0);
    EXPECT_EQ(messages.Requests().size(), 1u);
    Set(*missing, "ON", 5);
    missing->MachEsJetzt();
    EXPECT_TRUE(midi.Sent.empty());
    missing->SimStop();
}

// Kind 14 comes back as the port for the other system messages, with SecondSelection choosing
// which one. The filters are stored separately, so one set filter must not bring back the other.
TEST_F(MidiTest, StoredKindAndFiltersComeBack)
{
    TMIDIReceiveInterface stored;
    stored.SetMessageType(14);
    stored.SecondSelection = 2;
    TMIDIReceiveInterface loaded;
    LoadRecord(loaded, StoreRecord(stored));
    auto* others = dynamic_cast<TMidiReceiveOthersPort*>(loaded.Port);
    ASSERT_NE(others, nullptr);
    EXPECT_EQ(others->SystemMessage, 2);
    EXPECT_EQ(loaded.SecondSelection, 2);
    EXPECT_EQ(loaded.Port->Name, QStringLiteral("Receive Song Position"));

    TMIDIReceiveInterface filtered;
    filtered.SetMessageType(2);
    filtered.Port->SetChannelFilter(true);
    TMIDIReceiveInterface back;
    LoadRecord(back, StoreRecord(filtered));
    EXPECT_TRUE(back.Port->ChannelFilter);
    EXPECT_FALSE(back.Port->ValueFilter);
    EXPECT_EQ(back.OutputCount, 1);
}

// BaseAddress selects the input and SecondSelection the output. The fake has two inputs but one
// output, so with the roles swapped the output could not be opened and a handle would be 0.
TEST_F(MidiTest, ThruDeviceHasNoPinsAndConnectsItsTwoDevices)
{
    TMIDIThruInterface thru;
    EXPECT_TRUE(thru.Pins.empty());
    EXPECT_EQ(thru.Port, nullptr);
    thru.BaseAddress = 2;
    thru.SecondSelection = 1;
    thru.SimStart();
    EXPECT_NE(thru.Handle, 0);
    EXPECT_NE(thru.ThruHandle, 0);
    thru.SimStop();
    EXPECT_TRUE(midi.OpenInputs.empty());
    EXPECT_TRUE(messages.Requests().empty());
}

namespace {

// The captions of the dialog rows shown now.
QStringList ShownRows(TPropScrollbox& rows)
{
    QStringList shown;
    // Visibility is asked relative to the content widget because the dialog is never shown here;
    // isVisible would be false for every row.
    for (const auto& row : rows.Rows())
        if (row->Editor->isVisibleTo(rows.Content()))
            shown << row->Editor->NameLabel->text();
    return shown;
}

} // namespace

// Choosing a kind in the dialog replaces the port immediately, so cancelling has to rebuild the
// old port together with its filter, not just reset a number.
TEST_F(MidiTest, ReceiveDialogRebuildsThePortAtOnceAndCancelRestoresIt)
{
    TMIDIReceiveInterface device;
    device.Port->SetChannelFilter(true);
    const int32_t notePins = device.GetPinCount();
    device.SettingsDialog = device.CreateDialog();
    device.getKonfigData();
    TPropScrollbox& rows = *device.DialogRows();
    QComboBox* kind = nullptr;
    for (const auto& row : rows.Rows())
        if (row->Caption == QLatin1String("MSG"))
            kind = static_cast<TComboPropEditor*>(row->Editor)->Combo;
    ASSERT_NE(kind, nullptr);

    struct Case {
        int kind;
        QStringList filterRows;
    };
    const Case cases[] = {
        {0, {"Filter", "Channel", "Note"}}, {2, {"Filter", "Channel", "Control"}},
        {3, {"Filter", "Channel", "Program"}}, {5, {"Filter", "Channel"}}, {7, {}},
    };
    const QStringList head = {"Name", "MIDI", "Eingang", "MSG"};
    for (const Case& c : cases) {
        // Selecting an entry in code emits the same change signal as a user's choice, as long as
        // the index differs from the current one.
        kind->setCurrentIndex(c.kind);
        EXPECT_EQ(ShownRows(rows), head + c.filterRows) << c.kind;
        EXPECT_EQ(device.Kind, c.kind);
    }
    EXPECT_NE(device.GetPinCount(), notePins); // the timing-clock port is already in place

    rows.Clear();
    device.RevertSettings();
    device.SettingsDialog = nullptr;
    EXPECT_EQ(device.Kind, 0);
    ASSERT_NE(dynamic_cast<TMidiReceiveNotePort*>(device.Port), nullptr);
    EXPECT_EQ(device.GetPinCount(), notePins);
    EXPECT_TRUE(device.Port->ChannelFilter);
}

// The Control box is the value filter of the control change port, so ticking it must set
// ValueFilter and leave ChannelFilter alone.
TEST_F(MidiTest, ReceiveDialogAppliesKindAndFiltersOnOk)
{
    TMIDIReceiveInterface device;
    device.SettingsDialog = device.CreateDialog();
    device.getKonfigData();
    TPropScrollbox& rows = *device.DialogRows();
    for (const auto& row : rows.Rows()) {
        if (row->Caption == QLatin1String("MSG"))
            static_cast<TComboPropEditor*>(row->Editor)->Combo->setCurrentIndex(2);
        else if (row->Caption == QLatin1String("Control"))
            static_cast<TCheckPropEditor*>(row->Editor)->Check->setChecked(true);
    }
    // The editors' contents must be written back before Clear removes the rows, and ApplySettings
    // then works on the values written.
    rows.WriteBack();
    rows.Clear();
    device.ApplySettings();
    device.SettingsDialog = nullptr;
    ASSERT_NE(dynamic_cast<TMidiReceiveControlChangePort*>(device.Port), nullptr);
    EXPECT_FALSE(device.Port->ChannelFilter);
    EXPECT_TRUE(device.Port->ValueFilter);
}

// The sources are functions that ask the MIDI system at each call, so a device added later appears
// without listing the devices again.
TEST_F(MidiTest, HardwareDialogListsTheMidiDevicesPresentNow)
{
    THardwareDialogSources& sources = HardwareDialogSources();
    ASSERT_TRUE(sources.MidiInputs && sources.MidiOutputs);
    EXPECT_EQ(sources.MidiInputs(), (QStringList{"Keys A", "Keys B"}));
    midi.Outputs << QStringLiteral("Piano");
    EXPECT_EQ(sources.MidiOutputs(), (QStringList{"Synth", "Piano"}));
}

namespace {

// A MIDI system like the ALSA one: each input has a reader thread, and closing the input
// joins it. The reader holds one message back until the close has begun, then delivers it.
class TThreadedMidi : public TFakeMidi {
public:
    ~TThreadedMidi() override
    {
        // Covers a test that ends without closing the input. The flag has to be set before the
        // join, or the reader would spin forever, and destroying a thread that is still joinable
        // would end the program.
        closing = true;
        if (reader.joinable())
            reader.join();
    }
    TMidiHandle OpenInput(int32_t device, TReceive receive) override
    {
        // The base class gets no receiver, only the bookkeeping of the handle; the real receiver
        // moves into the thread. There is one reader member, so one input can be open at a time.
        const TMidiHandle handle = TFakeMidi::OpenInput(device, nullptr);
        reader = std::thread([this, receive = std::move(receive)] {
            while (!closing.load())
                std::this_thread::yield();
            receive(0x0107B0);
            delivered = true;
        });
        return handle;
    }
    void CloseInput(TMidiHandle handle) override
    {
        closing = true;
        // The join waits until the receiver has returned. If the caller held a lock that the
        // receiver needs, both threads would wait for each other.
        if (reader.joinable())
            reader.join();
        TFakeMidi::CloseInput(handle);
    }
    std::thread reader;
    std::atomic<bool> closing{false};
    std::atomic<bool> delivered{false};
};

} // namespace

// Stopping must not hold a lock needed for dispatching while it closes the input, and a message
// delivered during the close must no longer reach the port.
TEST_F(MidiTest, StoppingWhileTheReaderDeliversDoesNotHang)
{
    TThreadedMidi threaded;
    SetMidiSystem(&threaded);
    auto device = Started<TMIDIReceiveInterface>(1, 2);
    ASSERT_NE(device->Handle, 0);
    auto stop = std::async(std::launch::async, [&] { device->SimStop(); });
    // After a timeout the process is aborted, since an ordinary test failure would not help: the
    // future's destructor would itself wait for the hanging task.
    if (stop.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
        std::fputs("stopping a MIDI input hangs\n", stderr);
        std::abort();
    }
    EXPECT_TRUE(threaded.delivered);
    if (device->Port) {
        EXPECT_EQ(device->Port->QueuedCount(), 0u); // already unregistered: nobody takes it
    }
    // The local system is destroyed at the end of this test, before TearDown runs, so the
    // fixture's fake is put back first.
    SetMidiSystem(&midi);
}
