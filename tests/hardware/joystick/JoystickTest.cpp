// The joystick device on a fake joystick system.
#include "hardware/HardwareTestSupport.h"

#include "hardware/framework/device/HardwareDlg.h"
#include "hardware/joystick/GamePad.h"
#include "hardware/joystick/Joystick.h"
#include "platform/Joystick.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <array>
#include <map>

namespace {

// Plays the platform's joysticks for the devices: a test puts states into Present, the device
// under test fetches them through Read, and the pins are compared after the fake clock has moved
// on. Slots count from 0 but a device's BaseAddress counts from 1, so BaseAddress 2 reads
// Present[1]; a device left without an address reads no slot. A slot without an entry does not
// answer.
class TFakeJoysticks : public IJoystickSystem {
public:
    std::map<int32_t, TJoystickState> Present; // by index
    int Reads = 0;
    int32_t SlotCount() override { return 4; }
    bool Read(int32_t index, TJoystickState& state) override
    {
        // Counted before the lookup, so a read of an empty slot shows too; the tests that expect
        // no reads depend on it.
        ++Reads;
        auto it = Present.find(index);
        if (it == Present.end())
            return false;
        state = it->second;
        return true;
    }
};

class JoystickTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        SetJoystickSystem(&joysticks);
    }
    void TearDown() override
    {
        // The system was handed over as a pointer to a member, so it is taken back before the
        // fixture and that member are destroyed.
        SetJoystickSystem(nullptr);
        HardwareFixture::TearDown();
    }
    TFakeJoysticks joysticks;
    TScopedMessageResponder messages;
};

} // namespace

TEST_F(JoystickTest, AxesAndButtonsArePolledEvery25Ms)
{
    // The ends of the 0..65535 axis range become -100 and 100. Buttons 0b0101 has bits 0 and 2
    // set, so B0 and B2 give 5 and the other two 0.
    joysticks.Present[0] = TJoystickState{.X = 0, .Y = 0, .Z = 65535, .Buttons = 0b0101};
    TJoystick device;
    device.BaseAddress = 1;
    device.PropagateAddress();
    device.SimStart();
    fake.clock.AdvanceMs(25);
    device.MachEsJetzt();
    // Inputs: X, Y, Z, B0..B3
    EXPECT_NEAR(double(device.GetInputValue(0)), -100.0, 1e-9);
    EXPECT_NEAR(double(device.GetInputValue(1)), 100.0, 1e-9); // y is negated
    EXPECT_NEAR(double(device.GetInputValue(2)), 100.0, 1e-9);
    const Extended buttons[] = {5.0L, 0.0L, 5.0L, 0.0L};
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(device.GetInputValue(3 + k), buttons[k]) << k;
    joysticks.Present[0].X = 65535;
    fake.clock.AdvanceMs(10);
    device.MachEsJetzt(); // within 25 ms: no poll
    EXPECT_NEAR(double(device.GetInputValue(0)), -100.0, 1e-9);
    // 10 + 15 ms make exactly 25 ms since the last poll: the limit itself is enough for the next
    // one.
    fake.clock.AdvanceMs(15);
    device.MachEsJetzt();
    EXPECT_NEAR(double(device.GetInputValue(0)), 100.0, 1e-9);
    device.SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(JoystickTest, ListOffersThePresentJoysticksByNumber)
{
    joysticks.Present[0] = {};
    joysticks.Present[2] = {};
    TJoystick device;
    device.SettingsDialog = device.CreateDialog();
    device.getKonfigData();
    device.DialogRows()->Clear(); // the rows are bound to this device
    device.RevertSettings();
    device.SettingsDialog = nullptr;
    // Three entries for two joysticks, since the first stands for number 0, no joystick. Slots 0
    // and 2 follow as numbers 1 and 3, so a list position is no joystick number and
    // JoystickNumbers has to translate it.
    EXPECT_EQ(device.JoystickList.size(), 3);
    EXPECT_EQ(device.JoystickList[2], QStringLiteral("Joystick #3"));
    EXPECT_EQ(device.JoystickNumbers, (std::vector<int32_t>{0, 1, 3}));
}

TEST_F(JoystickTest, NoJoystickMeansNoCallsAndAnAbsentOneIsReported)
{
    TJoystick none;
    none.SimStart();
    fake.clock.AdvanceMs(100);
    none.MachEsJetzt();
    none.SimStop();
    EXPECT_EQ(joysticks.Reads, 0);
    EXPECT_TRUE(messages.Requests().empty());

    // Selects the German text that is compared below.
    Ctx().CurrentLanguage = 0;
    TJoystick absent;
    absent.BaseAddress = 2;
    absent.PropagateAddress();
    absent.SimStart();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(QStringLiteral("Joystick #2 antwortet nicht.")));
    // The start itself has already read the slot to find it silent, so only the difference from
    // here on counts.
    const int reads = joysticks.Reads;
    fake.clock.AdvanceMs(100);
    absent.MachEsJetzt(); // disabled for the run
    EXPECT_EQ(joysticks.Reads, reads);
    absent.SimStop();
}

TEST_F(JoystickTest, GamePadScalesAxesAndReadsHatAndButtons)
{
    TJoystickState state;
    state.X = 0;
    state.Y = 0;
    state.Z = 65535;
    state.U = 32768;
    state.V = 65535;
    state.R = 0;
    state.Buttons = 0b1101;
    joysticks.Present[1] = state;
    TGamePad pad;
    pad.BaseAddress = 2;
    pad.PropagateAddress();
    pad.SimStart();
    EXPECT_TRUE(messages.Requests().empty());

    // Inputs: X Y Z U V R, PL PR PU PD POV, BTN.
    struct Case {
        uint32_t pov;
        std::array<Extended, 5> hat;
    };
    // Pov comes in hundredths of a degree: 9000 gives 90 and sets PR. Of these values the four
    // main directions set one hat pin each; 4500 sets none but still reads 45, and 65535 passes
    // through as 655.35.
    const Case cases[] = {
        {9000, {0, 5, 0, 0, 90}},         {27000, {5, 0, 0, 0, 270}},
        {0, {0, 0, 5, 0, 0}},             {18000, {0, 0, 0, 5, 180}},
        {4500, {0, 0, 0, 0, 45}},         {65535, {0, 0, 0, 0, 655.35L}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pov);
        joysticks.Present[1].Pov = c.pov;
        fake.clock.AdvanceMs(25);
        pad.MachEsJetzt();
        for (int k = 0; k < 5; ++k)
            EXPECT_NEAR(double(pad.GetInputValue(6 + k)), double(c.hat[size_t(k)]), 1e-9) << k;
    }
    // U at 32768 lies half a step above the middle: 32768 / 65535 * 200 - 100 is about 0.0015,
    // hence the wide tolerance.
    const double axes[] = {-100, 100, 100, 0, 100, -100}; // Y negated
    for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(double(pad.GetInputValue(k)), axes[k], 0.01) << k;
    // BTN carries the whole button mask as one number, 0b1101 = 13, where TJoystick has a pin for
    // each button.
    EXPECT_EQ(pad.GetInputValue(11), 13.0L);

    joysticks.Present[1].Buttons = 1;
    fake.clock.AdvanceMs(24);
    pad.MachEsJetzt(); // within 25 ms of the last poll
    EXPECT_EQ(pad.GetInputValue(11), 13.0L);
    pad.SimStop();
}

TEST_F(JoystickTest, GamePadWithoutJoystickKeepsItsPinsAtZero)
{
    // The assignment creates slot 0, so a joystick would answer there. Had the pad polled it, the
    // X pin would read -100 instead of 0.
    joysticks.Present[0].X = 0;
    TGamePad pad;
    pad.SimStart();
    fake.clock.AdvanceMs(100);
    pad.MachEsJetzt();
    pad.SimStop();
    EXPECT_EQ(joysticks.Reads, 0);
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(pad.GetInputValue(k), 0.0L) << k;
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(JoystickTest, HardwareDialogOffersTheJoysticksThatAnswer)
{
    joysticks.Present[1] = {};
    joysticks.Present[3] = {};
    ASSERT_TRUE(HardwareDialogSources().Joysticks);
    // Slots 1 and 3 appear as the numbers a user selects, one higher.
    EXPECT_EQ(HardwareDialogSources().Joysticks(), (std::vector<int>{2, 4}));
}
