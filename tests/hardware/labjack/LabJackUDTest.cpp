// The LabJack UE9 and U3 through a fake UD library: how the device is opened and configured at
// run start, the lines timers and counters take, the requests of a step and their results, the
// counter resets on falling edges, and the stored records.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/labjack/LabJackU3.h"
#include "hardware/labjack/LabJackUDLibrary.h"
#include "hardware/labjack/LabJackUE9.h"
#include "hardware/labjack/PinDialogAnswer.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>

#include <algorithm>

using Calls = std::vector<std::string>;

namespace {

// Runs the UE9 and U3 devices against a fake library that logs each call as text and returns
// values a test has set by name. Start clears the log and begins a run, MachEsJetzt makes one
// step, and the tests compare the logged text and the pins. In a logged request the 7 is the
// device handle, followed by the request type, the channel, the value and one more argument. The
// library object is shared between devices, so it has to be freed before another library file, or
// none, can take effect.
class LabJackUDTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        // LabJackUDLib() outlives a single test, so its Free is handed to the fixture's release
        // list.
        Releases.push_back([] { LabJackUDLib().Free(); });
        UseLibraryFile(QStringLiteral("LabJackUD.dll"), lib.File);
    }
    // The calls so far that begin with the text.
    Calls Logged(const std::string& start)
    {
        // The match is a plain prefix: "AddRequest 7 20" also finds types such as 2004 and 2006.
        // Add a blank after the number to select one type or channel exactly.
        Calls found;
        for (const std::string& call : lib.Calls())
            if (call.rfind(start, 0) == 0)
                found.push_back(call);
        return found;
    }
    bool WasCalled(const std::string& call)
    {
        // Compares the whole text, so each argument of the call has to agree.
        const Calls calls = lib.Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    // The pin of a port by name.
    static TPin& PinOf(TIOInterface& device, const char* name)
    {
        // Returns the first pin of that name in port order. An unknown name throws, so a misspelt
        // one fails the test and does not hand back a wrong pin.
        for (auto& port : device.Ports)
            for (auto& pin : port->Pins)
                if (pin->PinName == QLatin1String(name))
                    return *pin;
        throw std::runtime_error(std::string("no pin ") + name);
    }
    void Start(TIOInterface& device)
    {
        // Clearing first makes call 0 of the log the opening of the device.
        lib.ClearCalls();
        device.SimStart();
        LetWaitsPass(device);
    }
    TFakeVendorLibrary lib{FAKE_LABJACKUD_LIBRARY};
};

} // namespace

TEST_F(LabJackUDTest, TheAddressChoosesTheConnectionAndTheRunStartConfiguresTheModule)
{
    struct Case {
        const char* Address;
        const char* Open;
    };
    // A dotted address opens with connection 2, a plain number with connection 1, and "0" counts
    // as a number too.
    for (const Case c : {Case{"192.168.1.20", "OpenLabJack 9 2 192.168.1.20 0"},
                         Case{"1", "OpenLabJack 9 1 1 0"}, Case{"0", "OpenLabJack 9 1 0 0"}}) {
        TLabJack_UE9 ue9;
        ue9.DeviceAddress = QString::fromLatin1(c.Address);
        Start(ue9);
        EXPECT_EQ(lib.Calls()[0], c.Open);
        EXPECT_EQ(lib.Calls()[1], "ePut 7 2017 0 0 0");
        ue9.SimStop();
    }
    TLabJack_UE9_Timer_Counter tc;
    tc.TimerCount = 2;
    tc.TimerMode[1] = 7;
    tc.Divisor = 5;
    tc.CounterEnabled = {true, true};
    Start(tc);
    // The full list is compared, so order and extra requests matter. Mode 7 goes to timer 1 while
    // timer 0 keeps its 10, the divisor 5 goes to 1000/1002, and the number of timers, 2, goes to
    // 1000/1000 after the modes.
    EXPECT_EQ(Logged("AddRequest"),
              (Calls{"AddRequest 7 2008 0 1 0", "AddRequest 7 2008 1 1 0", "AddRequest 7 2004 0 10 0",
                     "AddRequest 7 2004 1 7 0", "AddRequest 7 1000 1002 5 0",
                     "AddRequest 7 1000 1001 0 0", "AddRequest 7 1000 1000 2 0",
                     "AddRequest 7 2002 1 1 0"}));
    tc.SimStop();
}

TEST_F(LabJackUDTest, Ue9InputsOutputsAndDisabledChannels)
{
    TLabJack_UE9 ue9;
    PinOf(ue9, "AI1").Params[4] = 1; // disabled
    PinOf(ue9, "AI2").Option2 = 1;   // bipolar
    PinOf(ue9, "AI3").Params[2] = 2; // 1.25 V
    PinOf(ue9, "FIO1").IsOutput = 1;
    // The direction was changed directly, so the pin list has to be rebuilt. FIO1 then is output
    // 2, behind the two DACs, and FIO0 is input 14.
    ue9.BuildPinList();
    // The fake takes analog values in thousandths: 1250 is read back as 1.25 V. AI1 gets a value
    // as well, to show that a disabled channel ignores it.
    lib.Set("ain0", 1250);
    lib.Set("ain1", 3000);
    lib.Set("din0", 1);
    Start(ue9);
    // The range code depends on the pin's settings: 103 for the disabled but otherwise unchanged
    // AI1, 3 for bipolar, 107 for 1.25 V.
    EXPECT_TRUE(WasCalled("eGet 7 2000 1 103 0"));
    EXPECT_TRUE(WasCalled("eGet 7 2000 2 3 0"));
    EXPECT_TRUE(WasCalled("eGet 7 2000 3 107 0"));
    ue9.SetValue(0, 2.0L); // DAC0
    ue9.SetValue(2, 5.0L); // FIO1
    lib.ClearCalls();
    ue9.MachEsJetzt();
    EXPECT_FALSE(WasCalled("AddRequest 7 10 1 0 0"));
    EXPECT_TRUE(WasCalled("AddRequest 7 20 0 2 0"));
    EXPECT_TRUE(WasCalled("AddRequest 7 20 1 0 0")); // the first step writes both outputs
    EXPECT_TRUE(WasCalled("AddRequest 7 40 1 1 0"));
    EXPECT_TRUE(WasCalled("AddRequest 7 30 0 0 0"));
    EXPECT_TRUE(WasCalled("AddRequest 7 30 20 0 0")); // MIO0
    EXPECT_NEAR(double(ue9.GetInputValue(0)), 1.25, 1e-9);
    EXPECT_EQ(ue9.GetInputValue(1), 0.0L);
    EXPECT_EQ(ue9.GetInputValue(14), 5.0L); // FIO0
    lib.ClearCalls();
    ue9.MachEsJetzt();
    // An unchanged DAC is not written again, but the digital output is sent in the second step
    // too.
    EXPECT_TRUE(Logged("AddRequest 7 20").empty());
    EXPECT_TRUE(WasCalled("AddRequest 7 40 1 1 0"));
    ue9.SimStop();
}

TEST_F(LabJackUDTest, TimersAndCountersTakeTheirLinesFromTheOffset)
{
    struct Case {
        int32_t Timers;
        bool Counter0, Counter1;
        std::vector<const char*> Reserved;
    };
    // Timers come first, then the enabled counters, without gaps: two timers and two counters take
    // FIO0 to FIO3, and counter 1 alone moves down to FIO0.
    for (const Case& c : {Case{2, true, true, {"FIO0", "FIO1", "FIO2", "FIO3"}},
                          Case{0, false, true, {"FIO0"}}}) {
        TLabJack_UE9_Timer_Counter tc;
        tc.TimerCount = c.Timers;
        tc.CounterEnabled = {c.Counter0, c.Counter1};
        Start(tc);
        std::vector<const char*> reserved;
        for (const char* name : {"FIO0", "FIO1", "FIO2", "FIO3", "FIO4"})
            if (PinOf(tc, name).Params[5])
                reserved.push_back(name);
        EXPECT_EQ(reserved.size(), c.Reserved.size()) << c.Timers;
        lib.ClearCalls();
        tc.MachEsJetzt();
        for (const char* name : c.Reserved) {
            // The digit behind the three letters is the channel, so "FIO2" gives 2. A reserved
            // line must not be read as a digital input.
            const int channel = name[3] - '0';
            EXPECT_FALSE(WasCalled("AddRequest 7 30 " + std::to_string(channel) + " 0 0")) << name;
        }
        tc.SimStop();
    }
    struct U3Case {
        int32_t Offset, Timers;
        bool Counter0, Counter1;
        std::vector<const char*> Reserved;
    };
    // Lines are numbered through the banks, eight to each. Offset 6 with four users takes 6 to 9,
    // which are FIO6, FIO7, EIO0 and EIO1. Offset 15 leaves one line in these two banks, EIO7.
    for (const U3Case& c : {U3Case{6, 2, true, true, {"FIO6", "FIO7", "EIO0", "EIO1"}},
                            U3Case{15, 1, false, true, {"EIO7"}}}) {
        TLabJack_U3 u3;
        u3.PinOffset = c.Offset;
        u3.TimerCount = c.Timers;
        u3.CounterEnabled = {c.Counter0, c.Counter1};
        Start(u3);
        EXPECT_TRUE(WasCalled("AddRequest 7 1000 1003 " + std::to_string(c.Offset) + " 0"));
        std::vector<std::string> reserved;
        // The names are gathered in line order, so the comparison checks which lines are reserved
        // as well as how many.
        for (const char* bank : {"FIO", "EIO"})
            for (int n = 0; n < 8; ++n) {
                const std::string name = bank + std::to_string(n);
                if (PinOf(u3, name.c_str()).Params[5])
                    reserved.push_back(name);
            }
        EXPECT_EQ(reserved, std::vector<std::string>(c.Reserved.begin(), c.Reserved.end()));
        u3.SimStop();
    }
}

TEST_F(LabJackUDTest, CountersResetOnAFallingPinAndReadingsAreWholeNumbers)
{
    TLabJack_UE9_Timer_Counter tc;
    tc.TimerCount = 3;
    tc.TimerMode = {0, 2, 7, 10, 10, 10};
    tc.CounterEnabled = {true, false};
    // The largest unsigned 32-bit number; read as signed it would come out as -1.
    lib.Set("timer1", 4294967295);
    lib.Set("counter0", 17);
    Start(tc);
    TPin& reset = PinOf(tc, "|RST0");
    // The reset pin is high before the first step, so that step sees no falling edge.
    reset.Value = 5.0L;
    PinOf(tc, "T0V").Value = 100.0L;
    lib.ClearCalls();
    tc.MachEsJetzt();
    EXPECT_TRUE(WasCalled("AddRequest 7 2006 0 100 0"));
    EXPECT_TRUE(Logged("AddRequest 7 2006 1").empty()); // mode 2 takes no value
    EXPECT_TRUE(WasCalled("AddRequest 7 2006 2 0 0"));
    EXPECT_TRUE(WasCalled("AddRequest 7 60 2 0 0"));
    EXPECT_EQ(GetPinValue(PinOf(tc, "T1R")), 4294967295.0L);
    // With three timers running, timer 3 is unused and reads 0; so does counter 1, which is
    // disabled.
    EXPECT_EQ(GetPinValue(PinOf(tc, "T3R")), 0.0L);
    EXPECT_EQ(GetPinValue(PinOf(tc, "CNT0")), 17.0L);
    EXPECT_EQ(GetPinValue(PinOf(tc, "CNT1")), 0.0L);
    const auto resets = [&] { return Logged("AddRequest 7 2012").size(); };
    EXPECT_EQ(resets(), 0u);
    reset.Value = 0.0L;
    // The pin stays low over both steps, but only the change from high to low resets. The log is
    // not cleared in between, so the count covers the three steps.
    tc.MachEsJetzt();
    tc.MachEsJetzt();
    EXPECT_EQ(resets(), 1u);
    tc.SimStop();
}

TEST_F(LabJackUDTest, StoredRecordsKeepTheSettingsAndAnOldRecordTakesTheBaseAddress)
{
    TLabJack_UE9_Timer_Counter tc;
    tc.DeviceAddress = QStringLiteral("10.0.0.9");
    tc.TimerCount = 4;
    tc.TimerMode[3] = 12;
    tc.CounterEnabled = {false, true};
    TLabJack_UE9_Timer_Counter back;
    // Writes one device's record and reads it into a fresh one, whose defaults differ from the
    // values checked.
    LoadRecord(back, StoreRecord(tc));
    EXPECT_EQ(back.DeviceAddress, QStringLiteral("10.0.0.9"));
    EXPECT_EQ(back.TimerCount, 4);
    EXPECT_EQ(back.TimerMode[3], 12);
    EXPECT_TRUE(back.CounterEnabled[1]);

    // A version 1 record has no address text.
    TLabJack_UE9 old;
    old.StreamVersion = 1;
    old.BaseAddress = 3;
    QByteArray record = StoreRecord(old);
    // Three bytes are right only while the address text is a single character, so DeviceAddress
    // must stay at its default here. The reader then forms "3" from BaseAddress.
    record.chop(3); // the address text "0": its type, its length and the character
    TLabJack_UE9 read;
    LoadRecord(read, record);
    EXPECT_EQ(read.DeviceAddress, QStringLiteral("3"));

    TLabJack_U3 u3;
    u3.PinOffset = 9;
    u3.ClockBase = 5;
    TLabJack_U3 u3back;
    LoadRecord(u3back, StoreRecord(u3));
    EXPECT_EQ(u3back.PinOffset, 9);
    EXPECT_EQ(u3back.ClockBase, 5);
    // The address was not set, so the U3 default comes back.
    EXPECT_EQ(u3back.DeviceAddress, QStringLiteral("1"));
}

TEST_F(LabJackUDTest, U3LinesBuzzerAndDacs)
{
    TLabJack_U3 u3;
    TPin& fio4 = PinOf(u3, "FIO4");
    fio4.Params[2] = 1; // digital out
    fio4.IsOutput = 1;
    TPin& fio5 = PinOf(u3, "FIO5");
    fio5.Params[3] = 17; // against V ref
    PinOf(u3, "DAC1").Params[4] = 1;
    u3.ClockBase = 3; // "1 MHz / Divisor": no counter 0
    u3.CounterEnabled = {true, false};
    u3.BuildPinList();
    Start(u3);
    // The run start itself switches counter 0 off for this clock base, although the test had
    // enabled it.
    EXPECT_FALSE(u3.CounterEnabled[0]);
    // FIO4 is digital and gets 0, FIO5 is analog and gets 1; the disabled DAC1 is switched off by
    // the 2002 call.
    EXPECT_TRUE(WasCalled("ePut 7 2013 4 0 0"));
    EXPECT_TRUE(WasCalled("ePut 7 2013 5 1 0"));
    EXPECT_TRUE(WasCalled("ePut 7 2002 1 0 0"));
    // Clock base entry 3 goes out as 13.
    EXPECT_TRUE(WasCalled("AddRequest 7 1000 1001 13 0"));

    lib.ClearCalls();
    u3.MachEsJetzt();
    EXPECT_TRUE(WasCalled("AddRequest 7 40 4 0 0")); // written once at the run start
    // A line measured against another channel uses type 15 with the negative channel last; setting
    // 17 is sent as 30. FIO6 has none and uses type 10.
    EXPECT_TRUE(WasCalled("AddRequest 7 15 5 0 30"));
    EXPECT_TRUE(WasCalled("AddRequest 7 10 6 0 0"));
    EXPECT_TRUE(Logged("AddRequest 7 20 1").empty());
    lib.ClearCalls();
    u3.MachEsJetzt();
    // Unlike the UE9, the U3 sends a digital output only when its level has changed.
    EXPECT_TRUE(Logged("AddRequest 7 40").empty());
    fio4.Value = 5.0L;
    u3.MachEsJetzt();
    EXPECT_TRUE(WasCalled("AddRequest 7 40 4 1 0"));

    TPin& buzzer = PinOf(u3, "/BUZ");
    struct Case {
        Extended Value;
        const char* Request;
    };
    // The input is active low: 5 V turns the buzzer off and 0 V turns it on with 50. A level in
    // between sets the number, so 3 V gives 30.
    for (const Case c : {Case{5.0L, "AddRequest 7 300 0 0 0"}, Case{0.0L, "AddRequest 7 300 1 50 0"},
                         Case{3.0L, "AddRequest 7 300 1 30 0"}}) {
        buzzer.Value = c.Value;
        lib.ClearCalls();
        u3.MachEsJetzt();
        EXPECT_EQ(Logged("AddRequest 7 300"), Calls{c.Request}) << double(c.Value);
    }
    lib.ClearCalls();
    u3.SimStop();
    // Stopping makes a single call, which sets the number of timers back to 0.
    EXPECT_EQ(lib.Calls(), Calls{"ePut 7 1000 1000 0 0"});
}

TEST_F(LabJackUDTest, AMissingLibraryOrAFailingResultKeepsThePins)
{
    {
        TLabJack_UE9 ue9;
        lib.Set("ain0", 2000);
        Start(ue9);
        ue9.MachEsJetzt();
        // Makes the following results fail. Two failing steps leave the pin at 2 V and give one
        // message.
        lib.Set("fail", 1003);
        ue9.MachEsJetzt();
        ue9.MachEsJetzt();
        EXPECT_NEAR(double(ue9.GetInputValue(0)), 2.0, 1e-9);
        ue9.SimStop();
        QCoreApplication::processEvents();
        EXPECT_EQ(messages.Requests().size(), 1u);
    }
    // The loaded library has to go first, otherwise the U3 would still find it after NoLibraries.
    LabJackUDLib().Free();
    NoLibraries();
    TLabJack_U3 u3;
    EXPECT_EQ(u3.ExecuteDialog(), 2);
    Start(u3);
    u3.MachEsJetzt();
    // The messages add up over the whole test: one from the UE9 above, two from the U3's dialog
    // and run.
    EXPECT_EQ(messages.Requests().size(), 3u);
    u3.SimStop();
}

TEST_F(LabJackUDTest, PinDialogsInterlockTheirRowsAndStoreTheChoice)
{
    using Combos = std::vector<QComboBox*>;
    // Both devices live through all the cases, since the table holds pointers to them.
    TLabJack_UE9 ue9;
    TLabJack_U3 u3;
    struct Case {
        TIOInterface* Device;
        const char* Pin;
        std::vector<int> Choose;       // per drop-down, -1: left as it is
        bool Tick;                     // "Kanal deaktivieren"
        std::vector<bool> Enabled;     // the drop-downs once chosen
        std::function<void(const TPin&)> Check;
    };
    const Case cases[] = {
        {&ue9, "AI3", {1, -1}, false, {true, false}, [](const TPin& p) { // bipolar: first range
             EXPECT_EQ(p.Option2, 1);
             EXPECT_EQ(p.Params[2], 0);
             EXPECT_EQ(p.Min, -5.0L);
             EXPECT_EQ(p.Max, 5.0L);
         }},
        {&ue9, "AI4", {0, 3}, false, {true, true}, [](const TPin& p) {
             // Entry 3 of the unipolar ranges spans 0 to 0.625 V.
             EXPECT_EQ(p.Min, 0.0L);
             EXPECT_EQ(p.Max, 0.625L);
         }},
        {&ue9, "AI5", {}, true, {false, false}, [](const TPin& p) { EXPECT_EQ(p.Params[4], 1); }},
        {&ue9, "EIO2", {1}, false, {true}, [](const TPin& p) {
             EXPECT_EQ(p.IsOutput, 1);
             EXPECT_EQ(p.Params[4], 0);
         }},
        {&u3, "FIO3", {2, 18}, false, {true, true}, [](const TPin& p) {
             EXPECT_EQ(p.Params[2], 2);
             EXPECT_EQ(p.Params[3], 18);
             EXPECT_EQ(p.Option3, 0);
         }},
        {&u3, "EIO1", {1, -1}, false, {true, false}, [](const TPin& p) { // digital out
             EXPECT_EQ(p.IsOutput, 1);
             EXPECT_EQ(p.Option3, 1);
             // A digital output has no negative channel, so the second drop-down is locked and the
             // stored channel returns to 0.
             EXPECT_EQ(p.Params[3], 0);
         }},
        {&u3, "FIO0", {}, true, {false, false}, [](const TPin& p) { EXPECT_EQ(p.Params[4], 1); }},
        {&u3, "CIO2", {1}, false, {true}, [](const TPin& p) {
             EXPECT_EQ(p.IsOutput, 1);
             EXPECT_EQ(p.Params[2], 1); // digital out
         }},
        {&u3, "DAC1", {}, true, {}, [](const TPin& p) { EXPECT_EQ(p.Params[4], 1); }},
    };
    // These presets make the clearing visible; from a default of 0 the checks could pass without
    // it.
    PinOf(ue9, "AI3").Params[2] = 2;  // a range that bipolar sets back to the first
    PinOf(u3, "EIO1").Params[3] = 5; // a negative channel that digital out clears
    for (const Case& c : cases) {
        ConfigurePin(*c.Device, c.Pin, [&](Combos& combos, QCheckBox* check) {
            // A failed assertion here leaves the lambda only: the dialog is still answered with OK
            // and the case's Check still runs.
            ASSERT_EQ(combos.size(), c.Enabled.size()) << c.Pin;
            for (size_t i = 0; i < c.Choose.size(); ++i)
                if (c.Choose[i] >= 0)
                    combos[i]->setCurrentIndex(c.Choose[i]);
            ASSERT_TRUE(check) << c.Pin;
            check->setChecked(c.Tick);
            // Read after the tick, because a disabled channel locks its drop-downs as well.
            for (size_t i = 0; i < combos.size(); ++i)
                EXPECT_EQ(combos[i]->isEnabled(), c.Enabled[i]) << c.Pin << ' ' << i;
        });
        c.Check(PinOf(*c.Device, c.Pin));
    }
}
