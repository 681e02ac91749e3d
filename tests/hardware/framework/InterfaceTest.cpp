// The interface base, the hardware component and its step, and the older class names.
#include "hardware/HardwareTestSupport.h"

#include "core/EngineTestSupport.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/IoInterface.h"
#include "core/engine/EventPump.h"
#include "core/model/FormatVersion.h"
#include "core/model/SettingsFields.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/RunNoticeWindows.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QEventLoop>
#include <QGenericPluginFactory>
#include <QKeyEvent>
#include <QMessageBox>
#include <QScopedValueRollback>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <stdexcept>

#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Eight digital outputs, then nine inputs; counts its exchanges and can wait inside them.
class TTestDevice : public TIOInterface {
public:
    TV_CLASS_NAME(TTestDevice)
    TTestDevice()
    {
        Name = QStringLiteral("Test device");
        Ports.push_back(std::make_unique<TDOutPort>());
        auto in = std::make_unique<TDInPort>();
        in->AddPin(QStringLiteral("Bit 8"), QStringLiteral("DI8"), 0.0L, 5.0L, false);
        in->SetInput(true);
        Ports.push_back(std::move(in));
        BuildPinList();
    }
    void MachEsJetzt() override
    {
        TIOInterface::MachEsJetzt();
        if (AnyPortBusy())
            return;
        ++Exchanges;
        // The inputs mirror output 0 at input 8, and input 0 counts the exchanges.
        Ports[1]->SetValue(8, Ports[0]->GetValue(0));
        Ports[1]->SetValue(0, Exchanges);
        if (WaitMs != 0.0)
            Ports[0]->Wait(WaitMs);
        AfterWait = Ports[0]->Running;
    }
    int Exchanges = 0;
    double WaitMs = 0.0;
    bool AfterWait = false;
};

// Hands what it reads on output 0 on to input 0, or a script of its own, through the pin
// operation a case chooses; with Computed its input port computes the value instead of keeping it
// in a pin.
class TRelayDevice : public TIOInterface {
public:
    TV_CLASS_NAME(TRelayDevice)
    class TComputedPort : public TDInPort {
    public:
        Extended GetInputValue(int32_t) override { return Current; }
        Extended Current = 0.0L;
    };
    explicit TRelayDevice(bool computed)
    {
        Name = QStringLiteral("Relay device");
        Ports.push_back(std::make_unique<TDOutPort>());
        if (computed)
            Ports.push_back(std::make_unique<TComputedPort>());
        else
            Ports.push_back(std::make_unique<TDInPort>());
        BuildPinList();
    }
    void MachEsJetzt() override
    {
        const Extended v = Step < Script.size() ? Script[Step] : GetPinValue(*Ports[0]->Pins[0]);
        ++Step;
        if (auto* computed = dynamic_cast<TComputedPort*>(Ports[1].get()))
            computed->Current = v;
        else
            Write(*Ports[1], v);
    }
    std::function<void(TIOPort&, Extended)> Write;
    std::vector<Extended> Script;
    size_t Step = 0;
};

// A setting stored since the current format version after one stored always; with Older
// the record is written as the program before that version wrote it.
class TLaterFieldDevice : public TIOInterface {
public:
    TV_CLASS_NAME(TLaterFieldDevice)
    void DescribeSettings(TSettingsFields& fields) override
    {
        fields.Add(Always, TStreamKind::Integer);
        if (!Older)
            fields.Add(Later, TStreamKind::Integer).Since(FormatVersion::kCurrent);
    }
    int32_t Always = 0;
    int32_t Later = -1;
    bool Older = false;
};

// A keyboard the test types on: Qt's evdev keyboard input reads key records from a named pipe in
// the test's folder, so that a key comes in as a person's key comes from the window system,
// queued until an event pass takes it. That input opens only paths below /dev.
class TPipeKeyboard {
public:
    TPipeKeyboard()
    {
        const QByteArray pipe = QFile::encodeName(m_folder.filePath(QStringLiteral("keyboard")));
        if (::mkfifo(pipe.constData(), 0600) != 0)
            return;
        // Held open for writing too, so that the input never reads the pipe's end.
        m_fd = ::open(pipe.constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (m_fd >= 0)
            m_input.reset(QGenericPluginFactory::create(QStringLiteral("EvdevKeyboard"),
                                                        QStringLiteral("/dev/..")
                                                            + QFile::decodeName(pipe)));
    }
    ~TPipeKeyboard()
    {
        m_input.reset();
        if (m_fd >= 0)
            ::close(m_fd);
    }
    bool Ready() const { return m_input != nullptr; }
    // Presses and releases the key of a Linux key code.
    void Type(uint16_t code)
    {
        for (const int32_t value : {1, 0}) {
            input_event event{};
            event.type = EV_KEY;
            event.code = code;
            event.value = value;
            ASSERT_EQ(::write(m_fd, &event, sizeof event), ssize_t(sizeof event));
        }
    }

private:
    QTemporaryDir m_folder;
    int m_fd = -1;
    std::unique_ptr<QObject> m_input;
};

// Asks a question at each key, as a panel's command would, and notes where the key was taken.
class TAskingWidget : public QWidget {
public:
    // Shown and active, so that the keys come to it.
    bool ShowActive()
    {
        show();
        activateWindow();
        return QTest::qWaitForWindowActive(this);
    }
    void keyPressEvent(QKeyEvent*) override
    {
        ++Keys;
        if (OnKey)
            OnKey();
        InStep = Ctx().Stepping || TIOPort::Waiting() > 0;
        Answer = MessageDlg(QStringLiteral("Load the settings?"), mtConfirmation, mbYes | mbNo);
    }
    std::function<void()> OnKey;
    int Keys = 0;
    bool InStep = false;
    int Answer = mrNone;
};

// A person at the keyboard of a window; the boxes the keys lead to are answered as he chooses.
struct TPersonAtKeys {
    bool Ready() { return keyboard.Ready() && widget.ShowActive(); }
    TPipeKeyboard keyboard;
    TAskingWidget widget;
    TScopedMessageResponder boxes;
};

QByteArray ComponentRecord(TBauteil& item)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    item.WriteData(writer);
    return data;
}

class InterfaceTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        ClassRegistry().RegisterClass<TTestDevice>();
    }
    // A test device on the board, returned with its hardware component.
    static TBTHardware* PlaceTestDevice(TPlatine& board, TTestDevice*& device)
    {
        auto owned = TBTHardware::CreateWith(std::make_unique<TTestDevice>());
        owned->X = 1000;
        owned->Y = 1000;
        owned->LayoutPins();
        auto* hardware = static_cast<TBTHardware*>(board.AddComponent(std::move(owned)));
        device = static_cast<TTestDevice*>(hardware->Interface.get());
        return hardware;
    }
    // A test device on the board that waits 5 ms in each exchange, its run started.
    static TTestDevice* StartWaitingDevice(TPlatine& board)
    {
        TTestDevice* device = nullptr;
        PlaceTestDevice(board, device);
        board.StartSimulation();
        device->WaitMs = 5.0;
        return device;
    }
};

} // namespace

TEST_F(InterfaceTest, FlatListPutsOutputsFirstAndMapsToPorts)
{
    TTestDevice device;
    EXPECT_EQ(device.OutputCount, 8);
    EXPECT_EQ(device.Pins.size(), 17u);
    EXPECT_EQ(GetInputCount(device), 9);
    const struct {
        QString got;
        const char* expected;
    } labels[] = {
        {device.GetInputLabel(0), "DI0"},
        {device.GetOutputLabel(7), "DO7"},
        {device.GetOutputLabel(20), "!!!"},
        {device.GetInputLabel(9), "!!!"},
        {device.GetInputDescription(8), "Bit 8"},
        {device.GetInputDescription(9), "Pin nicht vorhanden!"},
        {device.GetOutputDescription(-1), "Pin nicht vorhanden!"},
    };
    for (const auto& c : labels)
        EXPECT_EQ(c.got, QString::fromUtf8(c.expected));

    device.SetValue(3, 5.0L);
    EXPECT_EQ(device.Ports[0]->Pins[3]->Value, 5.0L);
    SetPinValue(*device.Ports[1]->Pins[0], 4.0L);
    EXPECT_EQ(device.GetInputValue(0), 4.0L);
    EXPECT_EQ(device.GetInputValue(9), 0.0L);
    device.SetInputUsed(8, true);
    EXPECT_TRUE(device.Ports[1]->Pins[8]->Used);
    device.SetValue(99, 5.0L); // outside the list: no pin, no crash

    device.BaseAddress = 0x0378;
    device.PropagateAddress();
    device.MakeInfoLines();
    EXPECT_EQ(device.InfoLines, QStringList({QStringLiteral("Digitalausgänge: 0378"),
                                             QStringLiteral("Digitaleingänge: 0378")}));
    device.BaseAddress = 0;
    device.PropagateAddress();
    device.MakeInfoLines();
    EXPECT_TRUE(device.InfoLines[1].endsWith(QStringLiteral(": keine")));
}

TEST_F(InterfaceTest, SettingsFileKeysOfTheBase)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("h.ini")));
    TTestDevice device;
    device.BaseAddress = 0x2F8;
    device.writeToIni(ini, QStringLiteral("1.HW1"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("1.HW1"), QStringLiteral("Basisadresse"), {}),
              QStringLiteral("02F8"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("1.HW1"), QStringLiteral("Name"), {}),
              QStringLiteral("Test device"));
    device.readFromIni(ini, QStringLiteral("1.HW2")); // no key: address 0
    EXPECT_EQ(device.BaseAddress, 0);
    EXPECT_EQ(device.Ports[1]->BaseAddress, 0);
}

TEST_F(InterfaceTest, ComponentReversesTheDeviceInputsOnItsOutputs)
{
    auto component = TBTHardware::CreateWith(std::make_unique<TTestDevice>());
    EXPECT_EQ(component->InputCount, 8);
    EXPECT_EQ(component->OutputCount, 9);
    EXPECT_EQ(component->Outputs[0]->Name(), QStringLiteral("DI8"));
    EXPECT_EQ(component->Outputs[8]->Name(), QStringLiteral("DI0"));
    EXPECT_EQ(component->Inputs[2]->Name(), QStringLiteral("DO2"));
    EXPECT_EQ(component->Prefix(), QStringLiteral("HW"));
    EXPECT_EQ(component->GetLabel(), QStringLiteral("Test device"));

    component->Interface->BaseAddress = 0x0378;
    EXPECT_TRUE(component->GetHint().endsWith(QStringLiteral("\rPort 0378h ( 888 )")));

    // Unconnected inputs hand 5.0 to the device and count as unused at run start.
    component->SimReset();
    auto* device = static_cast<TTestDevice*>(component->Interface.get());
    EXPECT_FALSE(device->Ports[0]->Pins[0]->Used);
    EXPECT_TRUE(device->Running);
    component->Calculate();
    EXPECT_EQ(device->Ports[0]->Pins[5]->Value, 5.0L);
    EXPECT_EQ(device->Exchanges, 1);
    EXPECT_EQ(component->Outputs[0]->Value.Get(), 5.0L); // device input 8
    EXPECT_EQ(component->Outputs[8]->Value.Get(), 1.0L); // device input 0
    component->SimEnd();
    EXPECT_FALSE(device->Running);
}

// An input is handed to the device again only when its level changes, except into a pin that
// filters its values: there each step's value must enter the median.
TEST_F(InterfaceTest, FilteredDevicePinsGetEveryStepsValue)
{
    auto component = TBTHardware::CreateWith(std::make_unique<TTestDevice>());
    component->SimReset();
    auto* device = static_cast<TTestDevice*>(component->Interface.get());
    TPin& filtered = *device->Ports[0]->Pins[2];
    TPin& plain = *device->Ports[0]->Pins[3];
    filtered.HistoryLength = 3;
    component->SimReset(); // the history is looked at when the run starts
    filtered.History = {0.0L, 0.0L, 0.0L};
    component->Calculate(); // unconnected inputs give 5.0
    EXPECT_EQ(GetPinValue(filtered), 0.0L);
    EXPECT_EQ(GetPinValue(plain), 5.0L);
    component->Calculate();
    EXPECT_EQ(GetPinValue(filtered), 5.0L);
    component->SimEnd();
}

TEST_F(InterfaceTest, RecordsRoundTripAndOldClassNamesLoad)
{
    EXPECT_EQ(HardwareDeviceClass(QStringLiteral("tbtcomd")), QStringLiteral("TCOM_D"));
    EXPECT_EQ(HardwareDeviceClass(QStringLiteral("TBTGate")), QString());

    TPlatine board;
    auto placed = TBTHardware::CreateWith(std::make_unique<TTestDevice>());
    placed->Interface->Name = QStringLiteral("Motor");
    placed->SetLabel(QStringLiteral("Motor"));
    placed->Interface->BaseAddress = 0x300;
    board.AddComponent(std::move(placed));
    const QByteArray saved = WriteBoard(board);
    EXPECT_TRUE(saved.contains("TBTHardware"));

    TPlatine loaded;
    EXPECT_EQ(ReadBoard(loaded, saved), 0);
    auto hardware = ItemsOf<TBTHardware>(loaded);
    ASSERT_EQ(hardware.size(), 1u);
    ASSERT_NE(dynamic_cast<TTestDevice*>(hardware[0]->Interface.get()), nullptr);
    EXPECT_EQ(hardware[0]->Interface->BaseAddress, 0x300);
    EXPECT_EQ(hardware[0]->GetLabel(), QStringLiteral("Motor"));
    EXPECT_EQ(hardware[0]->OutputCount, 9);
    EXPECT_EQ(WriteBoard(loaded), saved);

    // An older project stored the component under a per-device name, without a class name.
    auto legacy = TBTHardware::Create(QStringLiteral("tbtport_w"));
    ASSERT_TRUE(legacy->Interface);
    EXPECT_STREQ(legacy->Interface->ClassName(), "TwPort");
    QByteArray record = ComponentRecord(*legacy);
    const QByteArray className = QByteArrayLiteral("\x06\x06TwPort");
    ASSERT_TRUE(record.contains(className));
    record.remove(record.indexOf(className), className.size());
    auto reread = TBTHardware::Create(QStringLiteral("TBTPort_W"));
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    reread->ReadData(reader, 44);
    EXPECT_TRUE(reader.AtEnd());
    EXPECT_EQ(reread->InputCount, 9);

    // A device class this program does not have is the registry's class-not-found error.
    EXPECT_THROW(TBTHardware::Create(QStringLiteral("TBTNoSuchDevice")), EClassNotFound);
}

// A device's record is read without its file's version, so a setting stored only since a
// version would be read from older records too: such a device is refused as it writes or
// reads, not left to misread old projects.
TEST_F(InterfaceTest, ADeviceSettingStoredOnlySinceAVersionIsRefused)
{
    TLaterFieldDevice older;
    older.Older = true;
    QByteArray record;
    {
        QBuffer buffer(&record);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        older.writeToStream(writer);
    }
    TLaterFieldDevice device;
    {
        QByteArray written;
        QBuffer buffer(&written);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        EXPECT_THROW(device.writeToStream(writer), std::logic_error);
    }
    QBuffer buffer(&record);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    EXPECT_THROW(device.readFromStream(reader), std::logic_error);
    EXPECT_EQ(device.Later, -1);
}

TEST_F(InterfaceTest, WaitKeepsTheCircuitSteppingWithoutReenteringTheDevice)
{
    TPlatine board;
    TTestDevice* device = nullptr;
    TBTHardware* hardware = PlaceTestDevice(board, device);
    auto* probe = Place<TSimProbe>(board, 3);
    WirePins(board, *hardware->Outputs[8], *probe->Inputs[0]);

    board.StartSimulation();
    ASSERT_TRUE(device->StepCallback);
    ASSERT_TRUE(device->Ports[0]->StepCallback);
    device->WaitMs = 5.0;
    // Every step the wait runs moves the fake clock by one millisecond.
    int steps = 0;
    const auto step = device->Ports[0]->StepCallback;
    device->Ports[0]->StepCallback = [&] {
        ++steps;
        fake.clock.AdvanceMs(1);
        step();
    };
    board.SimStep();
    EXPECT_EQ(steps, 5);
    EXPECT_EQ(device->Exchanges, 1); // the steps inside the wait did not drive the device
    EXPECT_EQ(probe->Values.size(), 6u);
    EXPECT_FALSE(device->Ports[0]->Busy);

    // A stop inside the wait ends it, and the device finds its port closed.
    steps = 0;
    device->WaitMs = 1000.0;
    device->Ports[0]->StepCallback = [&] {
        ++steps;
        fake.clock.AdvanceMs(1);
        if (steps == 3)
            hardware->SimEnd();
    };
    board.SimStep();
    EXPECT_EQ(steps, 3);
    EXPECT_FALSE(device->AfterWait);
    board.EndSimulation();
    EXPECT_FALSE(device->StepCallback);
}

// A key a person types while a device waits inside a step is taken between steps, once: the
// question it leads to is asked and takes the person's answer, where inside the step it would be
// answered No without asking (and a dialog it opened would hold the step). What the wait needs
// still runs inside it: a descriptor's notification and a timer.
TEST_F(InterfaceTest, APersonsKeyDuringADevicesWaitIsTakenBetweenSteps)
{
    TPersonAtKeys person;
    ASSERT_TRUE(person.Ready()) << "Qt's evdev keyboard input did not open the test's pipe, or "
                                   "the window did not become active";
    auto& [keyboard, widget, boxes] = person;
    const QScopedValueRollback running(Ctx().SimRunning, true);

    // Between steps a key is taken as it comes (and the keyboard types).
    boxes.Answer(mrYes);
    keyboard.Type(KEY_A);
    ASSERT_TRUE(QTest::qWaitFor([&] { return widget.Keys == 1; }, 5000));

    TPlatine board;
    TTestDevice* device = nullptr;
    PlaceTestDevice(board, device);
    board.StartSimulation();
    device->WaitMs = 20.0;
    int descriptor[2];
    ASSERT_EQ(::pipe2(descriptor, O_NONBLOCK | O_CLOEXEC), 0);
    int notified = 0;
    QSocketNotifier notifier(descriptor[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, [&] {
        char byte = 0;
        while (::read(descriptor[0], &byte, 1) == 1)
            notified += TIOPort::Waiting();
    });
    int ticks = 0;
    QTimer timer;
    timer.setInterval(0);
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks += TIOPort::Waiting(); });
    timer.start();
    // The key and the descriptor's byte come in the wait's first step; each step of the wait
    // moves the fake clock by one millisecond.
    int steps = 0;
    const auto step = device->Ports[0]->StepCallback;
    device->Ports[0]->StepCallback = [&] {
        if (++steps == 1) {
            keyboard.Type(KEY_B);
            ASSERT_EQ(::write(descriptor[1], "x", 1), 1);
        }
        fake.clock.AdvanceMs(1);
        step();
    };
    boxes.Clear();
    boxes.Answer(mrYes);
    {
        const QScopedValueRollback stepping(Ctx().Stepping, true);
        board.SimStep();
    }
    timer.stop();
    EXPECT_EQ(steps, 20);
    EXPECT_EQ(widget.Keys, 1) << "the key was taken inside the step";
    EXPECT_EQ(notified, 1) << "the descriptor's notification did not run inside the wait";
    EXPECT_GT(ticks, 0) << "no timer ran inside the wait";

    // The loop the run returns to takes it in its next pass, once, without waiting for other
    // events first (the timer only ends a loop that would wait for the person's next key).
    bool waited = false;
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [&] { waited = true; });
    watchdog.start(3000);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_FALSE(waited) << "the loop waited with the key held back";
    EXPECT_EQ(widget.Keys, 2) << "the key held back was not taken by the loop between steps";
    EXPECT_FALSE(widget.InStep);
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].buttons, mbYes | mbNo);
    EXPECT_EQ(widget.Answer, mrYes);
    QCoreApplication::processEvents();
    EXPECT_EQ(widget.Keys, 2);
    board.EndSimulation();
    ::close(descriptor[0]);
    ::close(descriptor[1]);
}

// A fast run steps again in every turn of the event loop, and in every pass the run's own timer
// makes (which the loop comes to before a person's input): a key typed while a device waits is
// still taken between steps, within a batch or two, and answered by the person, while the run
// goes on. Before, it waited as long as the run, or a hundred batches of the run's timer.
TEST_F(InterfaceTest, APersonsKeyDuringAFastRunsWaitIsTakenWhileTheRunGoesOn)
{
    TPersonAtKeys person;
    ASSERT_TRUE(person.Ready()) << "Qt's evdev keyboard input did not open the test's pipe, or "
                                   "the window did not become active";
    auto& [keyboard, widget, boxes] = person;
    // The program's own loop, which waits when it has nothing to do, until the condition holds
    // or 3 s have passed.
    const auto loopUntil = [](const std::function<bool()>& done) {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (done())
                loop.quit();
        });
        look.start(10);
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        return done();
    };
    for (const bool ticking : {false, true}) {
        SCOPED_TRACE(ticking ? "with the run's timer" : "the fast loop alone");
        boxes.Clear();
        boxes.Answer(mrYes);
        widget.Keys = 0;
        const QScopedValueRollback running(Ctx().SimRunning, true);
        TPlatine board;
        TTestDevice* device = StartWaitingDevice(board);
        // The key comes in the first wait; each step of a wait moves the fake clock by 1 ms.
        int steps = 0;
        const auto step = device->Ports[0]->StepCallback;
        device->Ports[0]->StepCallback = [&] {
            if (++steps == 1)
                keyboard.Type(KEY_B);
            fake.clock.AdvanceMs(1);
            step();
        };
        int stepsBeforeKey = -1;
        widget.OnKey = [&] { stepsBeforeKey = device->Exchanges; };
        TSimulationControl control;
        control.MainBoard = &board;
        control.SimFast = true;
        control.RunFast();
        if (ticking)  // its first tick, from the loop; it goes on ticking every millisecond
            QTimer::singleShot(0, [&control] { control.SimTimerTimer(); });
        EXPECT_TRUE(loopUntil([&] { return widget.Keys > 0; }))
            << "the key waited while the fast run went on (" << device->Exchanges << " steps)";
        EXPECT_GE(stepsBeforeKey, 1);
        EXPECT_LE(stepsBeforeKey, 2 * TSimulationControl::kEventInterval)
            << "the key waited for more than two batches";
        EXPECT_FALSE(widget.InStep) << "the key was taken inside a step";
        EXPECT_EQ(widget.Answer, mrYes);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].buttons, mbYes | mbNo);
        const int exchanges = device->Exchanges;
        EXPECT_TRUE(loopUntil([&] { return device->Exchanges > exchanges + 34; }))
            << "the run did not go on after the key";
        EXPECT_EQ(widget.Keys, 1);
        widget.OnKey = nullptr;
        Ctx().SimRunning = false;  // the run's timer stops at its next tick
        board.EndSimulation();
    }
}

// A fast run starts stepping in the passes of its first tick, whatever input an earlier run's
// step held back: the loop that starts it has taken that input.
TEST_F(InterfaceTest, AFastRunStepsFromItsFirstTickWhateverAnEarlierStepHeldBack)
{
    {
        const QScopedValueRollback stepping(Ctx().Stepping, true);
        PassEventsHoldingInput();
    }
    const QScopedValueRollback running(Ctx().SimRunning, true);
    TPlatine board;
    TTestDevice* device = nullptr;
    PlaceTestDevice(board, device);
    board.StartSimulation();
    TSimulationControl control;
    control.RealTimers = false;
    control.MainBoard = &board;
    control.SimFast = true;
    control.RunFast();
    control.SimTimerTimer();
    EXPECT_GT(device->Exchanges, 0) << "the passes of the run's tick did not step";
    board.EndSimulation();
}

// A question a timer asks during a fast run, in a pass of the run's own timer, waits in a loop of
// its own, which takes the person's input: the run steps on while it stands, though every step's
// wait holds input back.
TEST_F(InterfaceTest, AFastRunStepsOnWhileAQuestionAskedInItsTimersPassWaits)
{
    const TScopedMessageResponder restored;
    SetMessageResponder({});  // asked in a window, as of a person
    const TScopedModalBoxWindows modal;
    const QScopedValueRollback running(Ctx().SimRunning, true);
    TPlatine board;
    TTestDevice* device = StartWaitingDevice(board);
    const auto step = device->Ports[0]->StepCallback;
    device->Ports[0]->StepCallback = [&] {
        fake.clock.AdvanceMs(1);
        step();
    };
    TSimulationControl control;
    control.RealTimers = false;
    control.MainBoard = &board;
    control.SimFast = true;
    control.RunFast();
    // A timer's question, asked in a pass of the run's timer outside a step (inside one it is
    // answered without asking).
    int answer = mrNone;
    QTimer asker;
    asker.setInterval(0);
    QObject::connect(&asker, &QTimer::timeout, [&] {
        if (Ctx().Stepping || !control.SimTimerBusy)
            return;
        asker.stop();
        answer = MessageDlg(QStringLiteral("Load the settings?"), mtConfirmation, mbYes | mbNo);
    });
    // The person answers once the run made three batches more, or after 3000 passes.
    int shownAt = -1;
    int closedAt = -1;
    int passes = 0;
    QTimer person;
    person.setInterval(0);
    QObject::connect(&person, &QTimer::timeout, [&] {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(window);
            if (!box || !box->isVisible())
                continue;
            if (shownAt < 0)
                shownAt = device->Exchanges;
            if (++passes < 3000 && device->Exchanges < shownAt + 3 * TSimulationControl::kEventInterval)
                return;
            closedAt = device->Exchanges;
            box->buttons().front()->click();
        }
    });
    asker.start();
    person.start();
    // The run's timer ticks, and the program's loop turns between its ticks.
    for (int i = 0; i < 100 && answer == mrNone; ++i) {
        control.SimTimerTimer();
        QCoreApplication::processEvents();
    }
    ASSERT_GE(shownAt, 0) << "the question was not asked in a window";
    EXPECT_GE(closedAt - shownAt, 3 * TSimulationControl::kEventInterval)
        << "the run stood still while the question waited";
    Ctx().SimRunning = false;
    board.EndSimulation();
}

TEST_F(InterfaceTest, NegativeWaitRunsNoStepsAndAStoppedWaitReturnsAtOnce)
{
    TTestDevice device;
    TIOPort& port = *device.Ports[0];
    int steps = 0;
    port.StepCallback = [&] { ++steps; };
    port.Running = false;
    port.Wait(50.0);
    EXPECT_EQ(steps, 0);

    // The clock moves by itself (a second device model would); -50 only polls it.
    class TMovingClock : public TFakeClock {
    public:
        int64_t PerformanceCounter() override
        {
            AdvanceMs(1);
            return TFakeClock::PerformanceCounter();
        }
    } moving;
    SetClock(&moving);
    port.Running = true;
    port.Wait(-50.0);
    EXPECT_EQ(steps, 0);
    EXPECT_GE(moving.TickCount(), 50u);
    SetClock(&fake.clock);
}

// A value that changes reaches the board in the step it changes in, whichever way it changes:
// on the board, into a pin that filters by a history, or in the device itself, through every
// pin operation. Components before the hardware in the step order see it one step later, as
// they see any other component's outputs.
TEST_F(InterfaceTest, ChangesReachTheBoardInTheirOwnStep)
{
    using TWrite = std::function<void(TIOPort&, Extended)>;
    const TWrite pinValue = [](TIOPort& port, Extended v) { SetPinValue(*port.Pins[0], v); };
    const TWrite portValue = [](TIOPort& port, Extended v) { port.SetValue(0, v); };
    const TWrite word = [](TIOPort& port, Extended v) { port.SetPinsFromWord(v > 2.5L ? 3 : 2); };
    const TWrite longWord = [](TIOPort& port, Extended v) {
        port.SetPinsFromLong(v > 2.5L ? 1 : 0);
    };
    const std::vector<Extended> board{0, 5, 5, 0, 3, 3, -1, -1, 0};
    struct TCase {
        const char* what;
        TWrite write;
        bool computed;
        int32_t history; // of the device pin the board drives
        std::vector<Extended> script; // empty: the device hands on the board's value
        std::vector<Extended> seen;
    };
    const TCase cases[] = {
        {"board, pin value", pinValue, false, 0, {}, board},
        {"board, port value", portValue, false, 0, {}, board},
        {"board, word", word, false, 0, {}, {0, 5, 5, 0, 5, 5, 0, 0, 0}},
        {"board, long", longWord, false, 0, {}, {0, 5, 5, 0, 5, 5, 0, 0, 0}},
        {"board, computed", pinValue, true, 0, {}, board},
        // Medians of the last three: a repeated value must enter the history too.
        {"board, filtered", pinValue, false, 3, {}, {0, 0, 5, 5, 3, 3, 3, -1, -1}},
        {"device, pin value", pinValue, false, 0, {1, 1, 4, 4, 1, 0, 0, 7, 7}, {}},
        {"device, computed", pinValue, true, 0, {1, 1, 4, 4, 1, 0, 0, 7, 7}, {}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TPlatine circuit;
        auto* early = Place<TSimProbe>(circuit, 0, 2); // steps before the hardware
        auto* source = Place<TSimSource>(circuit, 0);
        auto device = std::make_unique<TRelayDevice>(c.computed);
        TRelayDevice& relay = *device;
        relay.Write = c.write;
        relay.Script = c.script;
        relay.Ports[0]->Pins[0]->HistoryLength = c.history;
        auto owned = TBTHardware::CreateWith(std::move(device));
        owned->X = 1800;
        owned->Y = 1000;
        owned->LayoutPins();
        auto* hardware = static_cast<TBTHardware*>(circuit.AddComponent(std::move(owned)));
        auto* late = Place<TSimProbe>(circuit, 4); // steps after it
        ASSERT_EQ(hardware->OutputCount, 8);
        const TBauteilPin& shown = *hardware->Outputs[7]; // device input 0
        WirePins(circuit, *source->Outputs[0], *hardware->Inputs[0]);
        WirePins(circuit, shown, *late->Inputs[0]);
        WirePins(circuit, shown, *early->Inputs[0], 40);
        circuit.StartSimulation();
        for (Extended v : board) {
            source->Value = v;
            circuit.SimStep();
        }
        const std::vector<Extended>& seen = c.script.empty() ? c.seen : c.script;
        EXPECT_EQ(late->Values, seen);
        std::vector<Extended> lagging{0};
        lagging.insert(lagging.end(), seen.begin(), seen.end() - 1);
        EXPECT_EQ(early->Values, lagging);
        circuit.EndSimulation();
    }
}

// A pin inverted during the run (a click on its end) counts from the next step, on the inputs
// the device reads and on the outputs it drives, while nothing else changes.
TEST_F(InterfaceTest, PinsInvertedDuringTheRunCountFromTheNextStep)
{
    TPlatine circuit;
    auto device = std::make_unique<TRelayDevice>(false);
    device->Write = [](TIOPort& port, Extended v) { SetPinValue(*port.Pins[0], v); };
    auto owned = TBTHardware::CreateWith(std::move(device));
    owned->X = 1000;
    owned->Y = 1000;
    owned->LayoutPins();
    auto* hardware = static_cast<TBTHardware*>(circuit.AddComponent(std::move(owned)));
    auto* probe = Place<TSimProbe>(circuit, 4);
    TBauteilPin& in = *hardware->Inputs[0];   // open: reads 5.0, inverted 0.0
    TBauteilPin& out = *hardware->Outputs[7]; // shows what the device hands on
    WirePins(circuit, out, *probe->Inputs[0]);
    circuit.StartSimulation();
    struct TCase {
        TBauteilPin* invert; // before the step
        Extended seen;
    };
    const TCase cases[] = {{nullptr, 5}, {nullptr, 5}, {&in, 0}, {nullptr, 0}, {&out, 5},
                           {nullptr, 5}, {&in, 0},     {&out, 5}, {nullptr, 5}};
    for (const TCase& c : cases) {
        if (c.invert)
            c.invert->SetInverted(!c.invert->Inverted());
        circuit.SimStep();
    }
    std::vector<Extended> seen;
    for (const TCase& c : cases)
        seen.push_back(c.seen);
    EXPECT_EQ(probe->Values, seen);
    circuit.EndSimulation();
}
