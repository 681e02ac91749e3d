// The four QLIB drivers through a fake QLIB32 library: the call of every function with its card
// handle, channel and mode, the 64-bit words split into two halves, writes only on a change and
// in a run's first step, the latch after each analog send, the stored record and the settings
// file, a card that does not open and a missing library.
#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/usbio/QuancomLibrary.h"
#include "hardware/usbio/QuancomQlib.h"
#include "platform/IniFile.h"

using Calls = std::vector<std::string>;

namespace {

// Exercises the output, input and analog QLIB devices against a recording fake library. A test
// sets the device's parameters and pins, starts a run, takes one step and compares the recorded
// call text with the expected one. The start opens the card and yields the handle that the later
// calls carry. A writing device remembers what it sent within a run, so tests follow a first step
// with an unchanged one and then with a new run. The fake and the loaded library object are shared
// by all devices of a test, which is why recorded calls are cleared between phases.
class QuancomQlibTest : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        // The library object is reached through a global accessor and outlives a single device, so
        // its release is registered here for the fixture to run.
        Releases.push_back([] { Qlib().Free(); });
        // The fake is a fixture member and therefore already built when SetUp runs, so its file
        // name is valid here.
        UseLibraryFile(QStringLiteral("QLIB32.dll"), lib.File);
    }
    // Card type 2, device 3 (handle 0x100 + 4 * 2 + 3 = 267), channel 5, mode 6.
    static void Configure(TQuancomInterface& device, int32_t function)
    {
        device.CardId = 2;
        device.DevNo = 3;
        device.ApplyFunction(function);
        device.Port().Channel = 5;
        device.Port().Mode = 6;
    }
    // The calls of one step after the start (the open call dropped).
    Calls FirstStep(TQuancomInterface& device)
    {
        // The open call is recorded during the start, so the list is cleared after it and before
        // the step. Pins set before this helper runs keep their values through the start and show
        // up in the first word.
        device.SimStart();
        LetWaitsPass(device);
        lib.ClearCalls();
        EXPECT_EQ(TimedStep(device), 10u);
        return lib.Calls();
    }

    TFakeVendorLibrary lib{FAKE_QLIB_LIBRARY};
};

} // namespace

TEST_F(QuancomQlibTest, WriteDoSendsTheWordOfItsWidthOncePerChange)
{
    struct Case {
        int32_t function;
        int32_t pins;
        std::vector<int32_t> high; // pin numbers from 1
        const char* call;
    };
    // Pin n is bit n - 1 of the word: pins 1 and 8 give 1 + 128 = 129, and pin 16 gives 32768.
    // With 64 pins the low half is passed first, so pin 64 is bit 31 of the second number and pins
    // 1 and 33 give 1 in both halves.
    const Case cases[] = {
        {0, 1, {1}, "QAPIExtWriteDO1 267 5 1 6"},
        {1, 8, {1, 8}, "QAPIExtWriteDO8 267 5 129 6"},
        {2, 16, {16}, "QAPIExtWriteDO16 267 5 32768 6"},
        {3, 32, {32}, "QAPIExtWriteDO32 267 5 2147483648 6"},
        {4, 64, {64}, "QAPIExtWriteDO64 267 5 0 2147483648 6"},
        {4, 64, {1, 33}, "QAPIExtWriteDO64 267 5 1 1 6"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        TQuancom_WriteDO device;
        Configure(device, c.function);
        ASSERT_EQ(device.OutputCount, c.pins);
        EXPECT_EQ(device.GetOutputLabel(c.pins - 1), QStringLiteral("DO%1").arg(c.pins));
        for (int32_t pin : c.high)
            device.SetValue(pin - 1, 5.0L);
        EXPECT_EQ(FirstStep(device), Calls{c.call});
        lib.ClearCalls();
        // The pins are as they were in the first step, so the word equals the one last sent and no
        // call may follow.
        device.MachEsJetzt();
        EXPECT_TRUE(lib.Calls().empty());
        device.SimStop();
    }
}

TEST_F(QuancomQlibTest, WriteDoSendsInEveryRunsFirstStepEvenAllLowOrAllHigh)
{
    TQuancom_WriteDO device;
    Configure(device, 4);
    // All pins low gives the word 0, which must still go out: a remembered word that merely
    // started at 0 would wrongly count as unchanged.
    EXPECT_EQ(FirstStep(device), Calls{"QAPIExtWriteDO64 267 5 0 0 6"});
    device.SimStop();
    for (int32_t k = 0; k < 64; ++k)
        device.SetValue(k, 5.0L);
    EXPECT_EQ(FirstStep(device), Calls{"QAPIExtWriteDO64 267 5 4294967295 4294967295 6"});
    device.SimStop();
    // Nothing changed since the previous run, yet the word is sent again, so the memory of the
    // last word must not carry over from one run to the next.
    EXPECT_EQ(FirstStep(device), Calls{"QAPIExtWriteDO64 267 5 4294967295 4294967295 6"});
    device.SimStop();
}

TEST_F(QuancomQlibTest, ReadDiShowsEveryBitOfItsWidth)
{
    struct Case {
        int32_t function;
        int64_t bits;
        const char* call;
        std::vector<int32_t> high; // pin numbers from 1
    };
    // Some words have bits beyond the width, which must not reach a pin: 0x181 has bits 0, 7 and
    // 8, and an 8-bit read shows pins 1 and 8. In the 64-bit word, bits 1, 32 and 63 become pins
    // 2, 33 and 64. Its cast is needed because the literal exceeds the signed range and braces
    // reject narrowing.
    const Case cases[] = {
        {0, 0x3, "QAPIExtReadDI1 267 5 6", {1}},
        {1, 0x181, "QAPIExtReadDI8 267 5 6", {1, 8}},
        {2, 0x8001, "QAPIExtReadDI16 267 5 6", {1, 16}},
        {3, 0x80000000, "QAPIExtReadDI32 267 5 6", {32}},
        {4, int64_t(0x8000000100000002), "QAPIExtReadDI64 267 5 6", {2, 33, 64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        lib.Set("di", c.bits);
        TQuancom_ReadDI device;
        Configure(device, c.function);
        EXPECT_EQ(FirstStep(device), Calls{c.call});
        const int32_t count = GetInputCount(device);
        // Low pins are checked as well as high ones, so a shifted or duplicated bit also fails.
        for (int32_t k = 1; k <= count; ++k) {
            const bool high = std::find(c.high.begin(), c.high.end(), k) != c.high.end();
            EXPECT_EQ(device.GetInputValue(k - 1), high ? 5.0L : 0.0L) << "IN" << k;
        }
        device.SimStop();
    }
}

TEST_F(QuancomQlibTest, WriteDaSendsAConstantValueOncePerRunAndLatchesEachSend)
{
    for (const int32_t function : {0, 1}) {
        SCOPED_TRACE(function);
        TQuancom_WriteDA device;
        Configure(device, function);
        device.SetValue(0, 1000.5L); // rounds half to even
        Calls expected{"QAPIExtWriteDA 267 5 1000 6"};
        // Function 1 adds a latch call after the write, and that call takes the card handle alone.
        if (function == 1)
            expected.push_back("QAPIExtLatchDA 267");
        EXPECT_EQ(FirstStep(device), expected);
        lib.ClearCalls();
        device.MachEsJetzt();
        // 1000.4 rounds to 1000, the number already sent. The change test therefore has to compare
        // rounded numbers, not pin values.
        device.SetValue(0, 1000.4L);
        device.MachEsJetzt();
        EXPECT_TRUE(lib.Calls().empty());
        device.SetValue(0, 7.0L);
        device.MachEsJetzt();
        expected[0] = "QAPIExtWriteDA 267 5 7 6";
        EXPECT_EQ(lib.Calls(), expected);
        device.SimStop();
        // The value 7 was sent in the run before, but a new run sends and, for function 1, latches
        // it again.
        EXPECT_EQ(FirstStep(device), expected);
        device.SimStop();
    }
}

TEST_F(QuancomQlibTest, ReadAdGivesTheRawNumber)
{
    lib.Set("ad", 3071);
    TQuancom_ReadAD device;
    Configure(device, 0);
    EXPECT_EQ(FirstStep(device), Calls{"QAPIExtReadAD 267 5 6"});
    // The count arrives unscaled: 3071 from the library is 3071 on the pin.
    EXPECT_EQ(device.GetInputValue(0), 3071.0L);
    lib.ClearCalls();
    device.SimStop();
    EXPECT_EQ(lib.Calls(), Calls{"QAPIExtCloseCard 267"});
}

TEST_F(QuancomQlibTest, ACardThatDoesNotOpenOrAMissingLibraryMakesNoExchange)
{
    lib.Set("openFails", 1);
    TQuancom_WriteDO device;
    Configure(device, 1);
    device.SimStart();
    LetWaitsPass(device);
    device.MachEsJetzt();
    device.SimStop();
    // The failed open is tried once with card type and device number. Neither the step nor the
    // stop may then call the library, since there is no handle to write to or close.
    EXPECT_EQ(lib.Calls(), Calls{"QAPIExtOpenCard 2 3"});
    EXPECT_TRUE(messages.Requests().empty());

    // The library loaded in the first half has to be released before the search is made to fail,
    // or the reader could go on using it.
    Qlib().Free();
    NoLibraries();
    lib.ClearCalls();
    TQuancom_ReadDI reader;
    reader.SimStart();
    reader.MachEsJetzt();
    reader.SimStart(); // told once per run
    reader.SimStop();
    EXPECT_TRUE(lib.Calls().empty());
    EXPECT_EQ(messages.Requests().size(), 1u);
}

TEST_F(QuancomQlibTest, RecordAndSettingsFileKeepTheParameters)
{
    TQuancom_ReadDI device;
    Configure(device, 4);
    TQuancom_ReadDI copy;
    LoadRecord(copy, StoreRecord(device));
    EXPECT_EQ(copy.CardId, 2);
    EXPECT_EQ(copy.DevNo, 3);
    EXPECT_EQ(copy.Port().Function, 4);
    EXPECT_EQ(copy.Port().Channel, 5);
    EXPECT_EQ(copy.Port().Mode, 6);
    // The pin count follows the loaded function, so loading has to apply the function and not just
    // store its number.
    EXPECT_EQ(GetInputCount(copy), 64);

    device.DevNo = 12;
    TIniFile ini(folder.filePath(QStringLiteral("hw.ini")));
    device.writeToIni(ini, QStringLiteral("Q"));
    // The device number is written as four hexadecimal digits, so 12 becomes 000C.
    EXPECT_EQ(ini.ReadString(QStringLiteral("Q"), QStringLiteral("Device"), QString()),
              QStringLiteral("000C"));
    copy.readFromIni(ini, QStringLiteral("Q"));
    EXPECT_EQ(copy.DevNo, 12);
    // The Device entry holds the device number here, and reading it must leave the base address
    // alone.
    EXPECT_EQ(copy.BaseAddress, 0);
}
