// The character LCD on the simulated I/O space with an HD44780 model behind the port: the
// initialisation, the screens chosen by the select inputs, only changed lines sent, the line
// addresses of the display types, the control register bits and the stop.
#include "common/StepAllocations.h"
#include "components/timing/SystemTime.h"
#include "hardware/HardwareTestSupport.h"
#include "hardware/lcd/Hd44780Model.h"
#include "hardware/lcd/LcdDevice.h"

#include <QSet>

namespace {

// The data register lies at this address and the control register two above it.
constexpr uint16_t kBase = 0x378;
constexpr int kSelectPin = 0; // flat outputs: SC0..SC7, $IN0..$IN7, BL
constexpr int kInputPin = 8;
constexpr int kBacklightPin = 16;

// Runs TLCD on simulated ports with an HD44780 model behind them. The device renders the selected
// screen, compares it with what the display already shows and queues commands for the lines that
// differ; its steps carry the queue out as port writes, and a falling E makes the model take the
// byte. The tests set flat outputs, step the device until the queue is empty and read the display
// memory. Time moves one millisecond per step, because commands can carry a wait.
class LcdDeviceTest : public HardwareFixture {
protected:
    void SetUp() override
    {
        HardwareFixture::SetUp();
        // The three addresses from base to base + 2 lead to the model; the fixture's own setup has
        // to come first.
        io.Attach(kBase, kBase + 2, &display);
    }
    void Start(TLCD& lcd, uint16_t address = kBase)
    {
        lcd.BaseAddress = address;
        // Passes the address on to the device's ports, so it belongs between setting it and
        // starting the run.
        lcd.PropagateAddress();
        lcd.SimStart();
    }
    // Steps (one millisecond each) until the queue is empty and its last wait passed.
    int StepUntilIdle(TLCD& lcd)
    {
        int steps = 0;
        for (; steps < 5000; ++steps) {
            TLCDControlPort& control = lcd.Control();
            // An empty queue is not enough, as the last command may still be waiting. The steps >
            // 0 condition forces at least one step, so that an input set just before is noticed.
            // The limit of 5000 ends the loop if the queue never runs dry.
            if (control.Commands.empty() && !control.CommandWaitPending() && steps > 0)
                break;
            fake.clock.AdvanceMs(1);
            lcd.MachEsJetzt();
        }
        return steps;
    }
    void Step(TLCD& lcd, int steps = 1)
    {
        for (int i = 0; i < steps; ++i) {
            fake.clock.AdvanceMs(1);
            lcd.MachEsJetzt();
        }
    }
    void AddInsert(TLCDScreen& screen, int line, int column, TInsertType type, int input = 0,
                   const char* text = "")
    {
        // The insert is added behind the ones the screen already has. Line and column count from
        // 1, and numbers are three digits wide, aligned right.
        auto insert = std::make_unique<TInsert>();
        insert->Line = line;
        insert->Column = column;
        insert->Type = int32_t(type);
        insert->Input = input;
        insert->Text = QString::fromLatin1(text);
        insert->Digits = 3;
        insert->Sign = false;
        screen.Inserts.push_back(std::move(insert));
    }

    THd44780Model display{kBase};
};

QString Padded(const char* text, int width)
{
    // A line is sent in its full width, so the rest of it is blanks.
    return QString::fromLatin1(text).leftJustified(width);
}

} // namespace

TEST_F(LcdDeviceTest, RunStartInitialisesAndShowsTheFirstScreen)
{
    TLCD lcd;
    EXPECT_EQ(lcd.OutputCount, 17);
    EXPECT_EQ(lcd.Control().Pins.size(), 11u);
    Start(lcd);
    // R/W, RS, five function sets, display off, clear, entry mode, display on: 29 commands.
    EXPECT_EQ(lcd.Control().Commands.size(), 29u);
    StepUntilIdle(lcd);
    const std::vector<uint8_t> init{0x3C, 0x3C, 0x3C, 0x3C, 0x3C, 0x08, 0x01, 0x06, 0x0C};
    // Asserted first, since the iterators below reach nine instructions into the list.
    ASSERT_GE(display.Instructions.size(), init.size() + 4);
    EXPECT_EQ(std::vector<uint8_t>(display.Instructions.begin(), display.Instructions.begin() + 9),
              init);
    // The default 4x16 display: every line written once at its start address.
    EXPECT_EQ(std::vector<uint8_t>(display.Instructions.begin() + 9, display.Instructions.end()),
              (std::vector<uint8_t>{0x80, 0xC0, 0x90, 0xD0}));
    EXPECT_EQ(display.Text(0x00, 16), Padded("[#0]", 16));
    EXPECT_EQ(display.Text(0x40, 16), QString(16, u' '));
    // Four lines of 16 characters, blank ones included.
    EXPECT_EQ(display.Characters, 64);
    // A static screen costs nothing further.
    Step(lcd, 50);
    EXPECT_EQ(display.Characters, 64);
    EXPECT_EQ(io.RefusedAccesses, 0);
    lcd.SimStop();
}

TEST_F(LcdDeviceTest, SelectInputsChooseTheScreenAndChangedLinesFollow)
{
    TLCD lcd;
    AddInsert(lcd.Screens[5], 3, 2, TInsertType::Int, 1);
    Start(lcd);
    // SC0 and SC2 are bits 0 and 2, so the number is 1 + 4 = 5.
    lcd.SetValue(kSelectPin + 0, 5.0L);
    lcd.SetValue(kSelectPin + 2, 5.0L);
    lcd.SetValue(kInputPin + 1, 42.0L);
    StepUntilIdle(lcd);
    EXPECT_EQ(display.Text(0x00, 16), Padded("[#5]", 16));
    EXPECT_EQ(display.Text(0x10, 16), Padded("  42", 16));

    const int before = display.Characters;
    display.Instructions.clear();
    lcd.SetValue(kInputPin + 1, 7.0L);
    StepUntilIdle(lcd);
    EXPECT_EQ(display.Text(0x10, 16), Padded("   7", 16));
    EXPECT_EQ(display.Instructions, std::vector<uint8_t>{0x90}); // only line 3 again
    // The whole line is sent again, although just two characters differ.
    EXPECT_EQ(display.Characters - before, 16);
    lcd.SimStop();
}

TEST_F(LcdDeviceTest, OnlyWhatAScreenShowsRendersItAgain)
{
    TLCD lcd;
    AddInsert(lcd.Screens[0], 2, 1, TInsertType::Int, 1);
    AddInsert(lcd.Screens[1], 2, 1, TInsertType::Int, 2);
    AddInsert(lcd.Screens[2], 1, 1, TInsertType::Time);
    Start(lcd);
    StepUntilIdle(lcd);
    EXPECT_EQ(display.Text(0x40, 4), QStringLiteral("  0 "));

    // An input the screen does not show: nothing is rendered (the render buffer keeps a mark)
    // and the steps allocate nothing.
    lcd.Screens[0].Lines[0] = QStringLiteral("mark");
    lcd.SetValue(kInputPin + 2, 42.0L);
    const long allocations = AllocationsOf([&] { Step(lcd, 5); });
    EXPECT_EQ(lcd.Screens[0].Lines[0], QStringLiteral("mark"));
    EXPECT_TRUE(lcd.Control().Commands.empty());
    // A negative count means allocations are not counted in this build; the comparison then passes
    // and the test is marked as skipped at its end.
    EXPECT_LE(allocations, 0);

    lcd.SetValue(kInputPin + 1, 7.0L);
    StepUntilIdle(lcd);
    EXPECT_EQ(display.Text(0x40, 4), QStringLiteral("  7 "));
    EXPECT_EQ(display.Text(0x00, 4), QStringLiteral("[#0]"));
    // Another screen shows the input's present value.
    lcd.SetValue(kSelectPin, 5.0L);
    StepUntilIdle(lcd);
    EXPECT_EQ(display.Text(0x00, 4), QStringLiteral("[#1]"));
    EXPECT_EQ(display.Text(0x40, 4), QStringLiteral(" 42 "));
    // A screen with the time follows the clock without any input changing.
    lcd.SetValue(kSelectPin, 0.0L);
    lcd.SetValue(kSelectPin + 1, 5.0L);
    StepUntilIdle(lcd);
    const QString first = SystemTimeText(fake.clock.LocalTime().time()).left(16);
    EXPECT_EQ(display.Text(0x00, int(first.size())), first);
    fake.clock.AdvanceMs(2000);
    Step(lcd);
    StepUntilIdle(lcd);
    const QString later = SystemTimeText(fake.clock.LocalTime().time()).left(16);
    // Makes sure that the clock text did change, otherwise the next check would prove nothing.
    EXPECT_NE(later, first);
    EXPECT_EQ(display.Text(0x00, int(later.size())), later);
    lcd.SimStop();
    if (allocations < 0)
        GTEST_SKIP() << "the steps' allocations are counted under the address sanitizer only";
}

TEST_F(LcdDeviceTest, ALineChangeQueuesAddressThenCharacters)
{
    TLCDControlPort port;
    port.LcdType = 12; // 4x20
    TLCDScreen screen;
    screen.Render();
    for (int i = 0; i < 4; ++i)
        port.Shadow.Lines[size_t(i)] = screen.Lines[size_t(i)].left(20);
    AddInsert(screen, 3, 1, TInsertType::Text, 0, "x");
    port.WriteScreen(screen);

    using L = lcd::TLine;
    std::vector<std::tuple<L, int, int>> expected{
        {L::RegisterSelect, 0, 0}, {L::Data, 0x94, 1}, {L::Enable, 1, 1}, {L::Enable, 0, 1},
        {L::RegisterSelect, 1, 1}};
    const QString line = Padded("x", 20);
    // Three commands for each of the 20 characters, so 65 with the five above.
    for (QChar c : line) {
        expected.emplace_back(L::Data, c.toLatin1(), 0);
        expected.emplace_back(L::Enable, 1, 1);
        expected.emplace_back(L::Enable, 0, 1);
    }
    std::vector<std::tuple<L, int, int>> queued;
    for (const TOutputCommand& c : port.Commands)
        queued.emplace_back(c.Kind, c.Value, c.Wait);
    EXPECT_EQ(queued, expected);
}

TEST_F(LcdDeviceTest, DisplayTypesWriteTheirLineAddresses)
{
    struct TCase {
        int type;
        std::vector<uint8_t> addresses;
    };
    const TCase cases[] = {
        {0, {0x80}},
        {2, {0x80, 0xC0}}, // "8+8": one line in two halves
        {8, {0x80, 0xC0}},
        {12, {0x80, 0xC0, 0x94, 0xD4}},
        {40, {0x80}}, // unknown: one character
    };
    for (const TCase& c : cases) {
        TLCD lcd;
        lcd.Screens[0].Inserts.front()->Text = QStringLiteral("ABCDEFGHIJKLMNOP");
        lcd.Control().LcdType = c.type;
        // The model is shared by the cases and its list keeps growing, so it is emptied before
        // each start; the first nine entries are then the initialisation.
        display.Instructions.clear();
        Start(lcd);
        StepUntilIdle(lcd);
        EXPECT_EQ(std::vector<uint8_t>(display.Instructions.begin() + 9, display.Instructions.end()),
                  c.addresses)
            << c.type;
        if (c.type == 2) {
            // The 16 characters of one line are split, with the second half at 0x40.
            EXPECT_EQ(display.Text(0x00, 8), QStringLiteral("ABCDEFGH"));
            EXPECT_EQ(display.Text(0x40, 8), QStringLiteral("IJKLMNOP"));
        }
        lcd.SimStop();
    }
}

TEST_F(LcdDeviceTest, ControlLinesChangeOnlyTheirBits)
{
    TLCD device;
    Start(device);
    TLCDControlPort& port = device.Control();
    port.CarryOut({lcd::TLine::Enable, 1, 0});
    // E is inverted, so high means a cleared bit 0, which it already was. RS then sets 0x04, R/W
    // low sets 0x02, E low sets 0x01 and the backlight off sets 0x08. The upper bits 0xC0 have to
    // survive each change.
    EXPECT_EQ(display.Control(), 0xC0);
    port.CarryOut({lcd::TLine::RegisterSelect, 1, 0});
    EXPECT_EQ(display.Control(), 0xC4);
    port.CarryOut({lcd::TLine::ReadWrite, 0, 0});
    EXPECT_EQ(display.Control(), 0xC6);
    port.CarryOut({lcd::TLine::Enable, 0, 0});
    EXPECT_EQ(display.Control(), 0xC7);
    port.Backlight = false;
    port.WriteBacklight();
    EXPECT_EQ(display.Control(), 0xCF);
    port.CarryOut({lcd::TLine::Data, 0xA5, 0});
    EXPECT_EQ(port.GetPinsAsWord() & 0xFF, 0xA5);
    EXPECT_EQ(port.Pins[8]->Value, 5.0L);  // RS
    EXPECT_EQ(port.Pins[9]->Value, 0.0L);  // R/W
    EXPECT_EQ(port.Pins[10]->Value, 0.0L); // E
    // The run start queued the initialisation and no step has carried it out; it is dropped before
    // the stop.
    port.Commands.clear();
    device.SimStop();
}

TEST_F(LcdDeviceTest, WithoutAddressOnlyThePinsShowTheLines)
{
    TLCD lcd;
    Start(lcd, 0);
    QSet<int> levels;
    for (int i = 0; i < 40; ++i) {
        Step(lcd);
        // Pin 10 is E. Both levels must turn up within 40 steps, which shows that the queue is
        // worked off without a port.
        levels.insert(int(lcd.Control().Pins[10]->Value));
    }
    EXPECT_EQ(levels, (QSet<int>{0, 5}));
    EXPECT_TRUE(io.Accesses.empty());
    lcd.SimStop();
}

TEST_F(LcdDeviceTest, BacklightFollowsItsInputAndStopCanClear)
{
    TLCD lcd;
    lcd.ClearOnStop = true;
    Start(lcd);
    lcd.SetValue(kBacklightPin, 5.0L);
    StepUntilIdle(lcd);
    EXPECT_TRUE(display.Backlight());
    EXPECT_EQ(display.Text(0x00, 4), QStringLiteral("[#0]"));
    // The register keeps the bit: a steady backlight and a static screen touch no port, a
    // change is one read and one write of the control register.
    io.Accesses.clear();
    Step(lcd, 20);
    EXPECT_TRUE(io.Accesses.empty());
    lcd.SetValue(kBacklightPin, 0.0L);
    Step(lcd, 20);
    // The read fetches the present bits so that the write changes the backlight bit alone.
    ASSERT_EQ(io.Accesses.size(), 2u);
    EXPECT_TRUE(io.Accesses[1].Write);
    EXPECT_EQ(io.Accesses[1].Port, kBase + 2);
    EXPECT_FALSE(display.Backlight());
    lcd.SetValue(kBacklightPin, 5.0L);
    Step(lcd);
    EXPECT_TRUE(display.Backlight());
    // Stopping carries out the clearing at once, without further steps, and turns the backlight
    // off although its input is still high.
    lcd.SimStop();
    EXPECT_EQ(display.Text(0x00, 16), QString(16, u' '));
    EXPECT_FALSE(display.Backlight());
    EXPECT_TRUE(lcd.Control().Commands.empty());
}

TEST_F(LcdDeviceTest, InsertsOutsideTheInputsShowTheirSample)
{
    TLCD lcd;
    // Valid inputs are 0 to 7. Index 8 would reach the backlight pin, which is set to 5 V below so
    // that a wrong read shows 5 in place of the sample 999.
    AddInsert(lcd.Screens[0], 2, 1, TInsertType::Int, 8); // the backlight pin is no input
    AddInsert(lcd.Screens[0], 2, 6, TInsertType::Int, 0);
    Start(lcd);
    lcd.SetValue(kBacklightPin, 5.0L);
    lcd.SetValue(kInputPin, 12.0L);
    StepUntilIdle(lcd);
    // Columns 1 to 3 hold the sample, 4 and 5 are blank, and 12 stands right-aligned in columns 6
    // to 8.
    EXPECT_EQ(display.Text(0x40, 10), QStringLiteral("999   12  "));
    lcd.SimStop();
}

TEST_F(LcdDeviceTest, RecordKeepsScreensTypeAndStopOption)
{
    TLCD lcd;
    lcd.Control().LcdType = 12;
    lcd.ClearOnStop = true;
    AddInsert(lcd.Screens[200], 4, 3, TInsertType::Bar, 2);
    lcd.BaseAddress = 0x2F8;
    const QByteArray record = StoreRecord(lcd);
    TLCD copy;
    LoadRecord(copy, record);
    EXPECT_EQ(copy.Control().LcdType, 12);
    EXPECT_TRUE(copy.ClearOnStop);
    EXPECT_EQ(copy.BaseAddress, 0x2F8);
    // The default text of the screen comes first, so the added bar is entry 1.
    ASSERT_EQ(copy.Screens[200].Inserts.size(), 2u);
    EXPECT_EQ(copy.Screens[200].Inserts[1]->Type, int32_t(TInsertType::Bar));
    EXPECT_EQ(copy.Screens[255].Inserts.front()->Text, QStringLiteral("[#255]"));
    // Storing the copy again has to give the same bytes, which also covers stored fields not
    // checked one by one above.
    EXPECT_EQ(StoreRecord(copy), record);
}
