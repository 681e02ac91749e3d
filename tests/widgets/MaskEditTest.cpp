/*
 * Drives a mask edit with key events, focus changes and setters, then compares its text, caret,
 * selection and converted value. Each test builds one or more Forms, which put the locale and
 * clock in place before the edit exists, choose the mask type and give it the focus, so typed keys
 * meet a focused field. Leaving matters as much as typing: that is when a lone minus is cleared, a
 * padded day is tidied and a required mask position is checked. Validation errors reach the tests
 * as a count in the Form.
 */
#include "platform/Clock.h"
#include "platform/LocaleFormats.h"
#include "platform/Filer.h"
#include "widgets/MaskEdit.h"

#include "FocusForm.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QBuffer>
#include <QLineEdit>
#include <QTest>

namespace {

// A mask edit in the given locale in the year 2026, shown and focused, counting its validation
// errors.
struct Form {
    // Members are built in this order: locale and clock must be set before form creates its edit,
    // and form must exist before edit is taken from it.
    TScopedLocaleFormats locale;
    TScopedFakeClock clock;
    TFocusForm<TWLXMaskEdit> form;
    TWLXMaskEdit* edit;
    int errors = 0;
    explicit Form(TWLXMaskType kind, const char* localeName = "en_US")
        : locale(QString::fromLatin1(localeName))
        , edit(form.edit)
    {
        edit->setGeometry(5, 5, 160, 21);
        // The handler captures this, so a Form must stay where it was built and must not be copied
        // or moved.
        edit->OnValidationError = [this](void*) { ++errors; };
        edit->SetMaskType(kind);
        Focus();
    }
    void Focus() { form.Focus(); }
    void Leave() { form.Leave(); }
};

// The insert or overwrite mode belongs to the application, not to one edit. It is set on both
// sides of each test so that a mode left behind cannot change what the typed keys do.
class MaskEditTest : public ::testing::Test {
protected:
    void SetUp() override { Application().SetEditMode(emInsert); }
    void TearDown() override { Application().SetEditMode(emInsert); }
};

} // namespace

// Keys arrive one at a time and a refused one leaves the text as it was. In "1.5.2x" the second
// point only moves the caret behind the first, so the 2 lands before the 5 and gives 1.25; the x
// is dropped. A minus works on the sign wherever the caret is, while the unsigned kind refuses it.
TEST_F(MaskEditTest, NumberKindsFilterWhatIsTyped)
{
    struct Case {
        const char* name;
        TWLXMaskType kind;
        int radix;
        const char* start;
        const char* typed;
        const char* result;
    } cases[] = {
        {"hex digits in either case", TWLXMaskType::mkInteger, 16, "", "afFg1", "afF1"},
        {"minus toggles the sign", TWLXMaskType::mkInteger, 10, "", "12-", "-12"},
        {"minus twice", TWLXMaskType::mkInteger, 10, "", "1--", "1"},
        {"binary", TWLXMaskType::mkUnsigned, 2, "", "10-21", "101"},
        {"a second separator jumps behind the first", TWLXMaskType::mkFloat, 10, "", "1.5.2x", "1.25"},
        {"float minus", TWLXMaskType::mkFloat, 10, "", "2.5-", "-2.5"},
        {"text takes everything", TWLXMaskType::mkText, 10, "", "a-1.", "a-1."},
        {"time digits and separator", TWLXMaskType::mkTime, 10, "", "12:3a0", "12:30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own Form, so no text, caret or radix carries over.
        Form f(c.kind);
        f.edit->SetRadix(c.radix);
        f.edit->SetText(QString::fromLatin1(c.start));
        QTest::keyClicks(f.edit, QString::fromLatin1(c.typed));
        EXPECT_EQ(f.edit->Text(), QString::fromLatin1(c.result));
    }
}

TEST_F(MaskEditTest, ValuesConvertInTheRadixAndWrongKindsThrow)
{
    Form f(TWLXMaskType::mkInteger);
    f.edit->SetRadix(16);
    f.edit->SetText(QStringLiteral("ff"));
    EXPECT_EQ(f.edit->AsInteger(), 255);
    f.edit->SetValueText(-255);
    // Digits are written in upper case, although typed ones keep their case.
    EXPECT_EQ(f.edit->Text(), QStringLiteral("-FF"));
    f.edit->SetText(QStringLiteral("fg"));
    // Text that is not a number in the radix yields 0 and one validation error. Only asking for
    // the wrong kind of value throws, as the table below checks.
    EXPECT_EQ(f.edit->AsInteger(), 0);
    EXPECT_EQ(f.errors, 1);

    // The odd character still takes up its place: 1*4 + 0*2 + 1*1 = 5.
    EXPECT_EQ(RadixTextToInt(QStringLiteral("1z1"), 2), 5);   // a non-digit counts as 0
    EXPECT_EQ(RadixFloatToText(10.05, 16, u'.'), QStringLiteral("A.05"));
    // Digits behind the separator count in the radix too: 8/16 is 0.5, so A.8 reads as 10.5.
    EXPECT_DOUBLE_EQ(RadixTextToFloat(QStringLiteral("A.8"), 16, u'.'), 10.5);
    EXPECT_DOUBLE_EQ(RadixTextToFloat(QStringLiteral("-"), 16, u'.'), 0.0);

    struct Ask {
        TWLXMaskType kind;
        const char* message;
        std::function<void(TWLXMaskEdit&)> ask;
    } asks[] = {
        {TWLXMaskType::mkText, "No integer entered", [](TWLXMaskEdit& e) { e.AsInteger(); }},
        {TWLXMaskType::mkInteger, "No float entered", [](TWLXMaskEdit& e) { e.AsFloat(); }},
        {TWLXMaskType::mkInteger, "No date entered", [](TWLXMaskEdit& e) { e.AsDate(); }},
        {TWLXMaskType::mkDate, "No time entered", [](TWLXMaskEdit& e) { e.AsTime(); }},
    };
    for (const Ask& a : asks) {
        TWLXMaskEdit e;
        e.SetMaskType(a.kind);
        try {
            a.ask(e);
            // Reached only when the call returned without throwing. An exception of another type
            // is not caught here and fails the test as well.
            ADD_FAILURE() << a.message;
        } catch (const EWLXWrongDataType& x) {
            EXPECT_STREQ(x.what(), a.message);
        }
    }
}

// Caret positions count from 1, which lies in front of the first character. In "0.00" position 2
// is in front of the separator and 3 is behind it.
TEST_F(MaskEditTest, FixedDecimalsKeepTheirSeparator)
{
    Form f(TWLXMaskType::mkFixed);
    f.edit->SetDecimals(2);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0.00"));
    // Delete on the separator steps over it, Backspace behind it steps in front of it.
    f.edit->SetCaretPos(2);
    QTest::keyClick(f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.edit->CaretPos(), 3);
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0.00"));
    EXPECT_EQ(f.edit->CaretPos(), 2);
    // Typing reformats; a third decimal is dropped; minus keeps a negative zero.
    f.edit->SetCaretPos(1);
    // The 1 goes in front of the zero and makes 10.00, then the 2 follows it and makes 120.00.
    QTest::keyClicks(f.edit, QStringLiteral("12"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("120.00"));
    f.edit->SetCaretPos(5);
    // Position 5 is in front of the first decimal. The 5 pushes the two zeros along and the last
    // one falls off, leaving 120.50.
    QTest::keyClicks(f.edit, QStringLiteral("5"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("120.50"));
    EXPECT_DOUBLE_EQ(f.edit->AsFloat(), 120.5);
    f.edit->SetText(QStringLiteral("0"));
    QTest::keyClicks(f.edit, QStringLiteral("-"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("-0.00"));
    // Deleting a separator that follows no number puts a zero in front.
    f.edit->SetText(QStringLiteral(".50"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0.50"));

    Form n(TWLXMaskType::mkNumber, "de_DE");
    n.edit->SetDecimals(2);
    n.edit->SetValueText(1234567.891);
    EXPECT_EQ(n.edit->Text(), QStringLiteral("1.234.567,89"));
    // The value read back is that of the shown text, so the third decimal is gone.
    EXPECT_DOUBLE_EQ(n.edit->AsFloat(), 1234567.89);
}

TEST_F(MaskEditTest, CurrencyTakesTheSignAndKeepsTheCaret)
{
    Form f(TWLXMaskType::mkCurrency, "de_DE");
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0,00 €"));
    f.edit->SetValueText(1234.5);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("1.234,50 €"));
    f.edit->SetCaretPos(4);   // behind "1.2"
    // The sign is put in front of the text, which moves everything by one. The caret has to move
    // from 4 to 5 to stay between the same digits.
    QTest::keyClicks(f.edit, QStringLiteral("-"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("-1.234,50 €"));
    EXPECT_EQ(f.edit->CaretPos(), 5);   // still behind "1.2"
    EXPECT_DOUBLE_EQ(f.edit->AsCurrency(), -1234.5);
    QTest::keyClicks(f.edit, QStringLiteral("-"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("1.234,50 €"));

    Form us(TWLXMaskType::mkCurrency, "en_US");
    us.edit->SetValueText(-2);
    EXPECT_EQ(us.edit->Text(), QStringLiteral("($2.00)"));
    // Losing and regaining the focus must not lose the sign, which here shows only as parentheses.
    us.Leave();
    us.Focus();
    EXPECT_DOUBLE_EQ(us.edit->AsCurrency(), -2.0);   // parentheses read as negative
}

TEST_F(MaskEditTest, SuffixStaysBehindTheValue)
{
    Form f(TWLXMaskType::mkInteger);
    f.edit->SetSuffix(QStringLiteral(" ms"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("0 ms"));
    f.edit->SetCaretPos(2);
    // The caret stands between the 0 and the suffix. The leading zero stays while typing.
    QTest::keyClicks(f.edit, QStringLiteral("5"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05 ms"));
    f.edit->SetCaretPos(5);
    // Position 5 of "05 ms" lies inside the suffix, between m and s, so the digit is refused.
    QTest::keyClicks(f.edit, QStringLiteral("7"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05 ms"));
    f.edit->SelectAll();
    // Selecting all and deleting removes the value but not the suffix.
    QTest::keyClick(f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit->Text(), QStringLiteral(" ms"));
    QTest::keyClicks(f.edit, QStringLiteral("-"));
    f.Leave();
    EXPECT_EQ(f.edit->Text(), QStringLiteral(" ms"));   // a lone minus is cleared
    f.edit->SetSuffix(QStringLiteral(" s"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral(" s"));
}

TEST_F(MaskEditTest, DateFieldsAreTypedAndSteppedOneByOne)
{
    Form f(TWLXMaskType::mkDate, "de_DE");
    f.edit->DateFormat().SetFormat(TWLXDateFormats::dfCustom);
    f.edit->DateFormat().SetFormatStr(QStringLiteral("dd.mm.yyyy"));
    // The date is set with the focus away, so the typing below starts from a complete text.
    f.Leave();
    f.edit->SetDateValue(QDate(2026, 1, 31));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("31.01.2026"));
    f.Focus();
    f.edit->SetCaretPos(1);
    EXPECT_EQ(f.edit->SelLength(), 2);   // the day field is selected
    QTest::keyClicks(f.edit, QStringLiteral("35"));
    // The 5 cannot join the 3, so it starts the day anew. The blank behind it keeps the field two
    // characters wide and the month at position 4.
    EXPECT_EQ(f.edit->Text(), QStringLiteral("5 .01.2026"));   // 35 is no day
    QTest::keyClick(f.edit, Qt::Key_Right);
    EXPECT_EQ(f.edit->SelStart(), 4);
    QTest::keyClicks(f.edit, QStringLiteral("12"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("5 .12.2026"));
    // A typed separator moves on to the next field, here from the month to the year.
    QTest::keyClicks(f.edit, QStringLiteral("."));
    EXPECT_EQ(f.edit->SelStart(), 7);
    QTest::keyClicks(f.edit, QStringLiteral("2027"));
    // With its fourth digit the year is complete and the date is written out again, which turns
    // the padded day into 05. The year stays selected.
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05.12.2027"));
    EXPECT_EQ(f.edit->SelStart(), 7);
    EXPECT_EQ(f.edit->SelLength(), 4);
    // Up in December's month field gives January of the same year.
    f.edit->SetCaretPos(4);
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05.01.2027"));
    // Down wraps the other way, from January to December, and the year is again left alone.
    QTest::keyClick(f.edit, Qt::Key_Down);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05.12.2027"));
    // Neither key removes anything from a complete date.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    QTest::keyClick(f.edit, Qt::Key_Delete);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("05.12.2027"));
    f.Leave();
    EXPECT_EQ(f.edit->AsDate(), QDate(2027, 12, 5));
    EXPECT_EQ(f.errors, 0);

    // The 31st of January has no month after it: an error, the text stays.
    f.edit->SetDateValue(QDate(2026, 1, 31));
    f.Focus();
    f.edit->SetCaretPos(4);
    // One month on would be 31 February. The step is refused, not cut down to the 28th.
    QTest::keyClick(f.edit, Qt::Key_Up);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("31.01.2026"));
    EXPECT_EQ(f.errors, 1);
    // The wheel steps the day.
    f.edit->SetCaretPos(1);
    // An angle of 120 is one notch up. Unlike the month field, the day carries over: 31 January
    // becomes 1 February.
    QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), {}, {0, 120}, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.edit, &wheel);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("01.02.2026"));
}

TEST_F(MaskEditTest, MonthNamesAreTypedAsNumbers)
{
    Form f(TWLXMaskType::mkDate, "de_DE");
    f.edit->DateFormat().SetFormat(TWLXDateFormats::dfCustom);
    f.edit->DateFormat().SetFormatStr(QStringLiteral("d. mmm yyyy"));
    f.Leave();
    f.edit->SetDateValue(QDate(2026, 5, 9));
    f.Focus();
    // While focused the day is padded to two characters, "9 . ", so the month name begins at
    // position 5.
    f.edit->SetCaretPos(5);
    QTest::keyClicks(f.edit, QStringLiteral("12"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("9 . Dez 2026"));
    QTest::keyClicks(f.edit, QStringLiteral("0"));   // no month 0: the field stays
    EXPECT_EQ(f.edit->Text(), QStringLiteral("9 . Dez 2026"));
    f.Leave();
    EXPECT_EQ(f.edit->Text(), QStringLiteral("9. Dez 2026"));
}

TEST_F(MaskEditTest, EditMaskAcceptsItsClassesAndKeepsRequiredPositions)
{
    Form f(TWLXMaskType::mkMask);
    // A backslash makes the next character a literal, and the exclamation mark makes the position
    // after it required, here the first digit.
    f.edit->SetMask(QStringLiteral("\\(!999\\)\\ 999\\-9999"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("(___) ___-____"));
    f.edit->SetCaretPos(2);
    QTest::keyClicks(f.edit, QStringLiteral("a0"));   // a letter and a zero do not fit a 9
    EXPECT_EQ(f.edit->Text(), QStringLiteral("(___) ___-____"));
    QTest::keyClicks(f.edit, QStringLiteral("12"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("(12_) ___-____"));
    // Backspace puts the placeholder back and does not close the gap.
    QTest::keyClick(f.edit, Qt::Key_Backspace);
    EXPECT_EQ(f.edit->Text(), QStringLiteral("(1__) ___-____"));
    f.edit->SetText(QStringLiteral("(1x2"));
    EXPECT_EQ(f.edit->Text(), QStringLiteral("(1__) ___-____"));   // rolled back
    // Leaving with the required position empty takes the focus back and selects it.
    f.edit->SetText(QStringLiteral("(___) 555-1234"));
    f.Leave();
    EXPECT_TRUE(f.edit->hasFocus());
    EXPECT_EQ(f.edit->SelStart(), 2);
    EXPECT_EQ(f.edit->SelLength(), 1);

    // The table's positions count mask places, not characters: the backslash and L form one place,
    // number 13, so the y behind them is 14.
    TWLXEditMask classes(QStringLiteral("0981#*vaAbcxr\\Ly"));
    struct Case {
        int position;
        const char* accepted;
        const char* refused;
    } cases[] = {
        {0, "09", "a+"}, {1, "19", "0"}, {2, "1 ", "x"}, {3, "01", "2"}, {4, "0+-", "a"}, {5, "1-", "0"},
        {6, "+-", "1"}, {7, "a", "A1"}, {8, "A", "a"}, {9, "aZ", "1"}, {10, "a1", "-"}, {11, "x1", "-"},
        {12, "", "a1"}, {13, "L", "l"}, {14, "y", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.position);
        for (QChar ch : QString::fromLatin1(c.accepted))
            EXPECT_TRUE(classes.Accepts(c.position, ch, u'_', {})) << ch.toLatin1();
        for (QChar ch : QString::fromLatin1(c.refused))
            EXPECT_FALSE(classes.Accepts(c.position, ch, u'_', {})) << ch.toLatin1();
        // The placeholder passes at every place, literals included, so a text not yet filled in is
        // accepted.
        EXPECT_TRUE(classes.Accepts(c.position, u'_', u'_', {}));
    }
    // Place 12, the r, takes nothing but the placeholder unless a callback accepts the character.
    EXPECT_TRUE(classes.Accepts(12, u'q', u'_', [](int, QChar ch) { return ch == u'q'; }));
}

// The second property is a double. Dates are days since 30 December 1899, so 14 March 2026 is
// 46095; times are parts of a day, so 6:00 is 6/24 = 0.25. An integer edit leaves it at 0, yet it
// is still written.
TEST_F(MaskEditTest, TheValueTravelsBesideTheTextAsDateTime)
{
    struct Case {
        TWLXMaskType kind;
        std::function<void(TWLXMaskEdit&)> set;
        double value;
    } cases[] = {
        {TWLXMaskType::mkFixed, [](TWLXMaskEdit& e) { e.SetValueText(12.5); }, 12.5},
        {TWLXMaskType::mkNumber, [](TWLXMaskEdit& e) { e.SetValueText(1234.5); }, 1234.5},
        {TWLXMaskType::mkDate, [](TWLXMaskEdit& e) { e.SetDateValue(QDate(2026, 3, 14)); },
         double(QDate(1899, 12, 30).daysTo(QDate(2026, 3, 14)))},
        {TWLXMaskType::mkTime, [](TWLXMaskEdit& e) { e.SetTimeValue(QTime(6, 0)); }, 0.25},
        {TWLXMaskType::mkInteger, [](TWLXMaskEdit& e) { e.SetValueText(7); }, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        QBuffer buffer;
        buffer.open(QIODevice::ReadWrite);
        QString text;
        {
            Form from(c.kind);
            from.edit->SetDecimals(2);
            from.Leave();
            c.set(*from.edit);
            EXPECT_DOUBLE_EQ(from.edit->DateTimeValue(), c.value);
            text = from.edit->Text();
            TWriter w(buffer);
            TWLXComponentWriter writer(w);
            from.edit->WriteProperties(writer);
        }
        Form to(c.kind);
        // The receiver is given the same kind and decimals by hand, since only the text and the
        // value are read back here.
        to.edit->SetDecimals(2);
        to.Leave();
        buffer.seek(0);
        TReader r(buffer);
        TWLXComponentReader reader(r);
        for (const char* name : {"Text", "DateTime"}) {
            // Each name must be followed by reading its value before the next name can be read. A
            // wrong name ends the test, as the rest of the stream would then be misread.
            ASSERT_EQ(reader.ReadShortName(), QLatin1String(name));
            EXPECT_TRUE(to.edit->ReadProperty(QLatin1String(name), reader));
        }
        EXPECT_EQ(to.edit->Text(), text);
        EXPECT_DOUBLE_EQ(to.edit->DateTimeValue(), c.value);
    }
}
