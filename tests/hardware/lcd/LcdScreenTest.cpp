// Screens and inserts of the character LCD: each insert type's characters for values and for
// the sample it shows without a source, rendering into lines, and the stored screen.
#include "hardware/framework/device/IoPort.h"
#include "hardware/lcd/LcdScreen.h"
#include "platform/Filer.h"
#include "platform/Locale.h"

#include <QBuffer>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Follows an insert from its settings to the characters on the display. FormatLcdNumber turns one
// insert into text, taking the value or text from the pin that Source points to, or a sample when
// there is no source. TLCDScreen::Render places such texts into fixed-width lines in the order of
// Inserts, and a mask can limit it to the inserts affected by a change. WriteInserts and
// ReadInserts carry the inserts through a stream.
const QString kBlock{QChar(kLcdFullBlock)};

// One row of the tables in two tests; the table of samples sets value to 0 and its loop does not
// use it.
struct TFormatCase {
    const char* what;
    TInsertType type;
    int digits;
    bool sign;
    bool leadingZeros;
    bool rightAligned;
    Extended value;
    QString expected;
};

class LcdScreenTest : public ::testing::Test {
protected:
    // The expected Fixed and Exp texts contain a point, so the separator must not depend on the
    // machine's locale.
    void SetUp() override { SetDecimalSeparatorForTesting(u'.'); }
    void TearDown() override { SetDecimalSeparatorForTesting(QChar()); }
};

// Leaves Source unset, so the result shows its sample until a caller assigns a pin.
TInsert MakeInsert(TInsertType type, int digits, bool sign, bool leadingZeros, bool right)
{
    TInsert insert;
    insert.Type = int32_t(type);
    insert.Digits = digits;
    insert.Sign = sign;
    insert.LeadingZeros = leadingZeros;
    insert.RightAligned = right;
    return insert;
}

} // namespace

// A signed Int is one character wider than its digits, for the minus or a blank. Hex, Bar and Bin
// use exactly their digits even with Sign set, and a value that does not fit fills the digits with
// ">".
TEST_F(LcdScreenTest, ValuesBecomeTheirCharacters)
{
    const Extended nan = std::numeric_limits<Extended>::quiet_NaN();
    // -7.5 rounds to the even -8 and is padded to 3 + 1 characters; 2.5 rounds to 2. A negative
    // Int without a sign place becomes 0, while Fixed drops the minus and shows 2.50. A bar of 55
    // % over 10 cells is 5.5, rounded to 6 blocks behind 4 blanks. Bin shows 5 as 0101, using the
    // first letters of LOW and HIGH, and 16 would need a fifth bit. Fixed with 3 digits is 3 +
    // sign + point + 2 decimals, 7 characters wide.
    const TFormatCase cases[] = {
        {"int rounds, signs, pads", TInsertType::Int, 3, true, false, true, -7.5L, "  -8"},
        {"int halves to even", TInsertType::Int, 3, true, false, true, 2.5L, "   2"},
        {"int overflow keeps sign", TInsertType::Int, 3, true, false, true, 1234.0L, " >>>"},
        {"int overflow unsigned", TInsertType::Int, 3, false, false, true, 1234.0L, ">>>"},
        {"int leading zeros", TInsertType::Int, 4, false, true, true, 42.0L, "0042"},
        {"int negative without sign", TInsertType::Int, 4, false, true, true, -3.0L, "0000"},
        {"int left aligned", TInsertType::Int, 4, true, false, false, 42.0L, " 42"},
        {"int not a number", TInsertType::Int, 3, true, false, true, nan, " >>>"},
        {"int beyond 32 bits", TInsertType::Int, 3, true, false, true, -1e12L, "->>>"},
        {"hex", TInsertType::Hex, 4, true, false, true, 255.0L, "00FF"},
        {"hex overflow", TInsertType::Hex, 4, true, false, true, 70000.0L, ">>>>"},
        {"hex not a number", TInsertType::Hex, 4, true, false, true, nan, ">>>>"},
        {"hex beyond 32 bits", TInsertType::Hex, 8, true, false, true, 5e9L, ">>>>>>>>"},
        {"bar rounds to even", TInsertType::Bar, 10, true, false, true, 55.0L,
         "    " + kBlock.repeated(6)},
        {"bar left aligned", TInsertType::Bar, 10, true, false, false, 20.0L, kBlock.repeated(2)},
        {"bar above 100", TInsertType::Bar, 10, true, false, true, 101.0L, ">>>>>>>>>>"},
        {"bar below 0", TInsertType::Bar, 4, true, false, true, -1.0L, ">>>>"},
        {"bool at 2.5 is low", TInsertType::Bool, 5, true, false, true, 2.5L, "LOW"},
        {"bool above 2.5 is high", TInsertType::Bool, 5, true, false, true, 2.6L, "HIGH"},
        {"bin default texts", TInsertType::Bin, 4, true, false, true, 5.0L, "LHLH"},
        {"bin overflow", TInsertType::Bin, 4, true, false, true, 16.0L, ">>>>"},
        {"bin negative", TInsertType::Bin, 4, true, false, true, -1.0L, ">>>>"},
        {"fixed", TInsertType::Fixed, 3, true, false, true, -2.5L, "  -2.50"},
        {"fixed without sign", TInsertType::Fixed, 3, false, false, true, -2.5L, "  2.50"},
        {"exp", TInsertType::Exp, 5, true, false, true, 1234.5L, " 1.2345E+03"},
    };
    for (const TFormatCase& c : cases) {
        TInsert insert = MakeInsert(c.type, c.digits, c.sign, c.leadingZeros, c.rightAligned);
        TPin pin;
        pin.Value = c.value;
        // Source is a plain pointer, so the pin has to live as long as the insert is formatted.
        insert.Source = &pin;
        EXPECT_EQ(FormatLcdNumber(insert), c.expected) << c.what;
    }
}

TEST_F(LcdScreenTest, WithoutSourceEachTypeShowsItsSample)
{
    // The number samples grow with the digits: Int with 5 digits shows five nines, Hex with 2
    // shows 99 as 63 and with 5 shows 99999 as 1869F. Text ignores the digits and shows its
    // default "ABC", and a type number without a meaning gives an empty string.
    const TFormatCase cases[] = {
        {"int", TInsertType::Int, 5, true, false, true, 0, "-99999"},
        {"int unsigned", TInsertType::Int, 3, false, false, true, 0, "999"},
        {"hex", TInsertType::Hex, 2, true, false, true, 0, "63"},
        {"hex wide", TInsertType::Hex, 5, true, false, true, 0, "1869F"},
        {"exp", TInsertType::Exp, 5, true, false, true, 0, "-1.2346E+12"},
        {"bar", TInsertType::Bar, 3, true, false, true, 0, kBlock.repeated(3)},
        {"bool", TInsertType::Bool, 3, true, false, true, 0, "LOW"},
        {"string", TInsertType::String, 5, true, false, true, 0, "$ABBC"},
        {"string left", TInsertType::String, 2, true, false, false, 0, "$A"},
        {"text", TInsertType::Text, 5, true, false, true, 0, "ABC"},
        {"unknown type", TInsertType(40), 5, true, false, true, 0, ""},
    };
    for (const TFormatCase& c : cases) {
        TInsert insert = MakeInsert(c.type, c.digits, c.sign, c.leadingZeros, c.rightAligned);
        EXPECT_EQ(FormatLcdNumber(insert), c.expected) << c.what;
    }
}

TEST_F(LcdScreenTest, BinaryTakesFirstCharactersAndFillsEmptyTexts)
{
    TInsert insert = MakeInsert(TInsertType::Bin, 4, true, false, true);
    // Bits that are 1 have no text to take a character from, so "1" stands in; bits that are 0
    // take the "o" of "off". The value 5 is 0101, hence "o1o1".
    insert.HighText = QString();
    insert.LowText = QStringLiteral("off");
    TPin pin;
    pin.Value = 5.0L;
    insert.Source = &pin;
    EXPECT_EQ(FormatLcdNumber(insert), QStringLiteral("o1o1"));
    EXPECT_EQ(insert.HighText, QStringLiteral("1"));
}

TEST_F(LcdScreenTest, StringShowsTheInputText)
{
    TInsert insert = MakeInsert(TInsertType::String, 4, true, false, true);
    TPin pin;
    // A String insert reads the pin's Text, not its Value. Short text is padded on the left when
    // right-aligned, and long text keeps its first characters: "abcdef" in 4 digits becomes
    // "abcd".
    pin.Text = QStringLiteral("ab");
    insert.Source = &pin;
    EXPECT_EQ(FormatLcdNumber(insert), QStringLiteral("  ab"));
    pin.Text = QStringLiteral("abcdef");
    EXPECT_EQ(FormatLcdNumber(insert), QStringLiteral("abcd"));
}

TEST_F(LcdScreenTest, SourceTextsOfTheProgramList)
{
    TInsert insert;
    EXPECT_EQ(InsertSourceText(insert), QStringLiteral("TEXT(\"ABC\")"));
    insert.Input = 3;
    const std::pair<TInsertType, const char*> cases[] = {
        {TInsertType::Int, "INT(IN3)"},   {TInsertType::Bar, "%BAR(IN3)"},
        {TInsertType::Time, "TIME"},      {TInsertType::String, "$STRING"},
        {TInsertType(12), "???"},
    };
    for (const auto& [type, text] : cases) {
        insert.Type = int32_t(type);
        EXPECT_EQ(InsertSourceText(insert), QString::fromLatin1(text));
    }
}

TEST_F(LcdScreenTest, RenderPlacesClipsAndOverwrites)
{
    TLCDScreen screen;
    screen.Inserts.front()->Text = QStringLiteral("Hello");
    auto add = [&](int line, int column, TInsertType type, const char* text) {
        auto insert = std::make_unique<TInsert>();
        insert->Line = line;
        insert->Column = column;
        insert->Type = int32_t(type);
        insert->Text = QString::fromLatin1(text);
        insert->Digits = 3;
        screen.Inserts.push_back(std::move(insert));
    };
    add(1, 4, TInsertType::Text, "P");            // overwrites the second "l"
    add(2, 48, TInsertType::Int, "");             // "-999": only columns 48..50
    // Lines count from 1 to 4, so 5 and 0 fall outside and are skipped without touching the
    // neighbouring lines.
    add(5, 1, TInsertType::Text, "not drawn");
    add(3, 0, TInsertType::Text, "not drawn");
    screen.Render();
    EXPECT_EQ(screen.Lines[0], QStringLiteral("HelPo").leftJustified(50));
    EXPECT_EQ(screen.Lines[1], QString(47, u' ') + QStringLiteral("-99"));
    EXPECT_EQ(screen.Lines[2], QString(50, u' '));
    EXPECT_EQ(screen.Lines[3], QString(50, u' '));
}

TEST_F(LcdScreenTest, RenderFormatsOnlyTheInsertsUsingWhatChanged)
{
    TPin in0;
    TPin in1;
    TLCDScreen screen;
    screen.Inserts.front()->Text = QStringLiteral("T");
    auto add = [&](int column, TInsertType type, int input, const TPin* source) {
        auto insert = std::make_unique<TInsert>();
        insert->Column = column;
        insert->Type = int32_t(type);
        insert->Input = input;
        insert->Source = source;
        insert->Digits = 2;
        insert->Sign = false;
        screen.Inserts.push_back(std::move(insert));
    };
    add(3, TInsertType::Int, 0, &in0);
    add(6, TInsertType::Int, 1, &in1);
    add(9, TInsertType::Int, 1, nullptr); // the sample
    // An insert with a source reports the bit of its input number. The last one has Input 1 but no
    // source, so its sample does not depend on that input and it counts as a field. A date reports
    // the clock even though a source is set.
    const std::pair<size_t, uint32_t> uses[] = {
        {0, kUsesFields}, {1, 1u << 0}, {2, 1u << 1}, {3, kUsesFields}};
    for (const auto& [index, bits] : uses)
        EXPECT_EQ(screen.Inserts[index]->Uses(), bits) << index;
    TInsert clock;
    clock.Type = int32_t(TInsertType::Date);
    clock.Source = &in0;
    EXPECT_EQ(clock.Uses(), kUsesClock);

    in0.Value = 1.0L;
    in1.Value = 2.0L;
    screen.Render();
    EXPECT_TRUE(screen.Lines[0].startsWith(QStringLiteral("T  1  2 99 ")));
    // Both pins change before the masked call. The old 2 staying in place shows that the insert on
    // input 1 was not formatted again, and it stays through the clock's mask until bit 1 is given.
    in0.Value = 3.0L;
    in1.Value = 4.0L;
    screen.Render(1u << 0);
    EXPECT_TRUE(screen.Lines[0].startsWith(QStringLiteral("T  3  2 99 ")));
    screen.Render(kUsesClock);
    EXPECT_TRUE(screen.Lines[0].startsWith(QStringLiteral("T  3  2 99 ")));
    screen.Render(1u << 1);
    EXPECT_TRUE(screen.Lines[0].startsWith(QStringLiteral("T  3  4 99 ")));
    EXPECT_EQ(screen.Lines[0].size(), kLcdLineWidth);
}

TEST_F(LcdScreenTest, ScreensComeBackFromTheStream)
{
    TLCDScreen screen;
    auto insert = std::make_unique<TInsert>();
    insert->Line = 2;
    insert->Column = 7;
    insert->Type = int32_t(TInsertType::Bin);
    insert->Text = QStringLiteral("Grüße");
    insert->Input = 6;
    insert->Digits = 8;
    insert->Decimals = 3;
    insert->Sign = false;
    insert->LeadingZeros = true;
    insert->RightAligned = false;
    insert->HighText = QStringLiteral("*");
    insert->LowText = QStringLiteral("_");
    screen.Inserts.push_back(std::move(insert));

    QByteArray data;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        screen.WriteInserts(writer);
    }
    TLCDScreen copy;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer);
    copy.ReadInserts(reader);
    EXPECT_TRUE(reader.AtEnd());
    // The copy began with an insert of its own. Two instead of three shows that reading replaces
    // the list rather than adding to it.
    ASSERT_EQ(copy.Inserts.size(), 2u);
    const TInsert& a = *screen.Inserts[1];
    const TInsert& b = *copy.Inserts[1];
    EXPECT_EQ(std::tie(a.Line, a.Column, a.Type, a.Text, a.Input, a.Digits, a.Decimals, a.Sign,
                       a.LeadingZeros, a.RightAligned, a.HighText, a.LowText),
              std::tie(b.Line, b.Column, b.Type, b.Text, b.Input, b.Digits, b.Decimals, b.Sign,
                       b.LeadingZeros, b.RightAligned, b.HighText, b.LowText));

    // A screen stored without inserts renders four blank lines.
    QByteArray empty;
    {
        QBuffer out(&empty);
        out.open(QIODevice::WriteOnly);
        TWriter writer(out);
        // The stored form of an empty list is just the count 0.
        writer.WriteInteger(0);
    }
    QBuffer in(&empty);
    in.open(QIODevice::ReadOnly);
    TReader emptyReader(in);
    // The same copy, still holding two inserts, is read again, so blank lines also show that the
    // old ones were dropped.
    copy.ReadInserts(emptyReader);
    copy.Render();
    for (const QString& line : copy.Lines)
        EXPECT_EQ(line, QString(50, u' '));
}
