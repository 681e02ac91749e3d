// The CH341A device through the fake chip library: one call per falling clock edge, the
// results on the read pins, "ERR" from the call's result, and lengths from the pins bounded by
// the text and the exchange buffer.
#include "hardware/usbdev/UsbDevTestSupport.h"

#include "hardware/usbdev/Ch341A.h"

namespace {

class Ch341ATest : public UsbDevFixture {
protected:
    // Outputs wa, wb, wc, wd, $w, |CLK; inputs ra, rb, rc, rd, $r, ERR.
    enum { Wa, Wb, Wc, Wd, TextOut, Clk };
    enum { Ra, Rb, Rc, Rd, TextIn, Err };

    void Clock(TCH341A& chip)
    {
        chip.SetValue(Clk, 5.0L);
        chip.MachEsJetzt();
        chip.SetValue(Clk, 0.0L);
        chip.MachEsJetzt();
    }
    // Calls after the open.
    std::vector<std::string> Calls()
    {
        auto calls = ch341.Calls();
        if (!calls.empty() && calls.front().rfind("CH341OpenDevice", 0) == 0)
            calls.erase(calls.begin());
        return calls;
    }
};

} // namespace

TEST_F(Ch341ATest, OnlyAFallingClockEdgePerformsTheFunctionOnce)
{
    TCH341A chip;
    chip.BaseAddress = 3;
    chip.FunctionIndex = 11; // SetOutput
    chip.SetValue(Wa, 63);
    chip.SetValue(Wb, 62.5L); // halves to even: 62
    chip.SetValue(Wc, 1);
    chip.SimStart();
    chip.MachEsJetzt(); // low, as remembered: nothing
    chip.SetValue(Clk, 5.0L);
    chip.MachEsJetzt(); // rising: nothing
    chip.MachEsJetzt(); // steady high: nothing
    EXPECT_EQ(ch341.Calls(), std::vector<std::string>{"CH341OpenDevice 3"});
    chip.SetValue(Clk, 0.0L);
    chip.MachEsJetzt();
    chip.MachEsJetzt();
    EXPECT_EQ(Calls(), std::vector<std::string>{"CH341SetOutput 3 63 62 1"});
    EXPECT_EQ(chip.GetInputValue(Err), 0.0L);

    // A failing call raises ERR until a later one succeeds; the function can change between
    // edges without touching the pins.
    ch341.Set("fail", 1);
    Clock(chip);
    EXPECT_EQ(chip.GetInputValue(Err), 5.0L);
    ch341.Set("fail", 0);
    chip.FunctionIndex = 18;
    Clock(chip);
    EXPECT_EQ(Calls().back(), "CH341SetStream 3 63");
    EXPECT_EQ(chip.GetInputValue(Err), 0.0L);
    chip.SimStop();
    EXPECT_EQ(Calls().back(), "CH341CloseDevice 3");
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(Ch341ATest, StatusWordGoesToTheFourBytePinsAndAsHexText)
{
    ch341.Set("status", 0x00A1B2C3);
    TCH341A chip;
    chip.FunctionIndex = 9;
    chip.SimStart();
    Clock(chip);
    EXPECT_EQ(chip.GetInputValue(Ra), 195.0L);
    EXPECT_EQ(chip.GetInputValue(Rb), 178.0L);
    EXPECT_EQ(chip.GetInputValue(Rc), 161.0L);
    EXPECT_EQ(chip.GetInputValue(Rd), 0.0L);
    EXPECT_EQ(chip.GetInputText(TextIn), QStringLiteral("00A1B2C3"));
    chip.SimStop();
}

TEST_F(Ch341ATest, ReadsAndWritesTakeTheirLengthsFromThePins)
{
    TCH341A chip;
    chip.SimStart();
    const struct {
        int32_t function;
        Extended wa, wb, wc;
        const char* text;
        const char* call;     // the call made ("" for a refused function)
        const char* readBack; // "$r" afterwards (nullptr: not checked)
        bool error;
    } cases[] = {
        {2, 3, 0, 0, "", "CH341MemReadAddr0 0 3", "AAA", false},
        {0, 2, 0, 0, "xyz", "CH341MemWriteAddr0 0 2 78 79", "AAA", false},
        // A write length beyond the text, a read beyond the buffer: refused, nothing sent.
        {0, 4, 0, 0, "xyz", "", "AAA", true},
        {6, 1001, 0, 0, "", "", "AAA", true},
        {13, 2, 2, 0, "\x10\x80", "CH341StreamI2C 0 2 10 80", nullptr, false},
        {14, 0x50, 7, 0, "", "CH341ReadI2C 0 80 7", "A", false},
        {20, 1, 2, 0, "", "CH341StreamSPI4 0 1 2", "AA", false},
        {19, 3, 0, 0, "ab", "CH341BitStreamSPI 0 3 61 62 00", nullptr, false},
        {99, 0, 0, 0, "", "", nullptr, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.function);
        ch341.ClearCalls();
        chip.FunctionIndex = c.function;
        chip.SetValue(Wa, c.wa);
        chip.SetValue(Wb, c.wb);
        chip.SetValue(Wc, c.wc);
        chip.SetText(TextOut, QString::fromLatin1(c.text));
        Clock(chip);
        const auto calls = ch341.Calls();
        EXPECT_EQ(calls.empty() ? std::string() : calls.front(), std::string(c.call));
        if (c.readBack) {
            EXPECT_EQ(chip.GetInputText(TextIn), QString::fromLatin1(c.readBack));
        }
        EXPECT_EQ(chip.GetInputValue(Err), c.error ? 5.0L : 0.0L);
    }
    EXPECT_EQ(chip.GetInputValue(Ra), 65.0L); // ReadI2C wrote both "$r" and "ra"
    // The bit stream's answer is the whole buffer sent, its zero byte included.
    EXPECT_EQ(chip.GetInputText(TextIn), QString::fromLatin1("ab\0", 3));
    chip.SimStop();
}

TEST_F(Ch341ATest, AReadTheLibraryLeftEmptyGivesAnEmptyText)
{
    ch341.Set("readlen", 0);
    TCH341A chip;
    chip.FunctionIndex = 7;
    chip.SetValue(Wa, 10);
    chip.SimStart();
    chip.SetText(TextIn, QStringLiteral("old"));
    Clock(chip);
    EXPECT_EQ(chip.GetInputText(TextIn), QString());
    chip.SimStop();
}

TEST_F(Ch341ATest, MissingLibraryIsToldOnceAndNothingIsCalled)
{
    NoLibraries();
    Ch341Lib().Free();
    TCH341A chip;
    chip.SimStart();
    Clock(chip);
    chip.SimStart();
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(ch341.Calls().empty());
    chip.SimStop();
}
