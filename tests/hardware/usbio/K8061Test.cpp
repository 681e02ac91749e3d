// The Velleman K8061 through a fake K8061 library: the boards opened at run start and closed at
// its end, the address in every call, all eight analog outputs in one call on any change, the
// outputs sent in every run's first step, the 2 ms pauses, a missing library.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/usbio/K8061.h"
#include "hardware/usbio/K8061Library.h"
#include "platform/IniFile.h"

using Calls = std::vector<std::string>;

namespace {

class K8061Test : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        Releases.push_back([] { K8061Lib().Free(); });
        UseLibraryFile(QStringLiteral("K8061.dll"), lib.File);
    }
    // Outputs: AO1..AO8, DO1..DO8, PWM. Inputs: AI1..AI8, DI1..DI8.
    static constexpr int32_t kAo1 = 0, kDo1 = 8, kPwm = 16, kDi1 = 8;

    TFakeVendorLibrary lib{FAKE_K8061_LIBRARY};
};

} // namespace

TEST_F(K8061Test, FirstStepSendsEveryOutputThenOnlyChangesGoOut)
{
    TK8061 board;
    ASSERT_EQ(board.OutputCount, 17);
    board.getKonfigData();
    board.DlgAddress = 5;
    board.ApplySettings();
    lib.Set("ai1", 0x10000 + 1023); // only the low 16 bits count
    lib.Set("ai8", 512);
    lib.Set("di", 0x181);
    board.SetValue(kAo1 + 1, 10.0L);
    board.SetValue(kDo1 + 2, 5.0L);
    board.SetValue(kPwm, 50.0L);
    board.SimStart();
    LetWaitsPass(board);
    EXPECT_EQ(lib.Calls(), Calls(8, "OpenDevice"));
    lib.ClearCalls();
    EXPECT_EQ(TimedStep(board), 5u * 2);
    EXPECT_EQ(lib.Calls(), (Calls{"ReadAllAnalog 5", "ReadAllDigital 5",
                                  "OutputAllAnalog 5 0 255 0 0 0 0 0 0", "OutputAllDigital 5 4",
                                  "OutputPWM 5 512"}));
    EXPECT_EQ(board.GetInputValue(0), 10.0L);
    EXPECT_NEAR(double(board.GetInputValue(7)), 512 * 10.0 / 1023, 1e-9);
    EXPECT_EQ(board.GetInputValue(kDi1), 5.0L);
    EXPECT_EQ(board.GetInputValue(kDi1 + 1), 0.0L);
    EXPECT_EQ(board.GetInputValue(kDi1 + 7), 5.0L);

    // One analog output alone changes: all eight go out; the unchanged outputs stay quiet.
    lib.ClearCalls();
    board.SetValue(kAo1 + 7, 5.0L);
    EXPECT_EQ(TimedStep(board), 3u * 2);
    EXPECT_EQ(lib.Calls(), (Calls{"ReadAllAnalog 5", "ReadAllDigital 5",
                                  "OutputAllAnalog 5 0 255 0 0 0 0 0 128"}));

    lib.ClearCalls();
    board.SimStop();
    EXPECT_EQ(lib.Calls(), Calls{"CloseDevices"});
    EXPECT_FALSE(K8061Lib().IsLoaded());

    // The next run sends every output again, whatever the board kept.
    board.SimStart();
    LetWaitsPass(board);
    lib.ClearCalls();
    board.MachEsJetzt();
    EXPECT_EQ(lib.Calls().size(), 5u);
    board.SimStop();
    EXPECT_TRUE(messages.Requests().empty());

    TIniFile ini(folder.filePath(QStringLiteral("hw.ini")));
    board.writeToIni(ini, QStringLiteral("K"));
    EXPECT_EQ(ini.ReadString(QStringLiteral("K"), QStringLiteral("Device"), QString()),
              QStringLiteral("0005"));
}

TEST_F(K8061Test, MissingLibraryIsToldOnceAndTheBoardStaysIdle)
{
    NoLibraries();
    TK8061 board;
    board.SimStart();
    board.MachEsJetzt();
    board.SimStop();
    EXPECT_TRUE(lib.Calls().empty());
    EXPECT_EQ(messages.Requests().size(), 1u);
}
