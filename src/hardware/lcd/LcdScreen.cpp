/*
 * Turns a list of inserts into the four text lines of a screen and moves that list to and from a
 * stream. Render blanks the lines, then asks FormatLcdNumber for the characters of the inserts
 * whose Uses bits meet the change mask. The result stays in Rendered, from which an unchanged
 * insert is drawn again. FormatLcdNumber takes its value from the source pin, or from SampleValue
 * when there is none, and hands it to the helper for the notation. A list just read needs a Render
 * with the full mask, since Rendered is not stored.
 */
#include "hardware/lcd/LcdScreen.h"

#include "hardware/framework/device/IoPort.h"
#include "platform/Clock.h"
#include "platform/Filer.h"
#include "platform/TimeText.h"
#include "ui/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace {

// Indexed by the number of the TInsertType, so the order must match the enum.
const char* const kTypeNames[kInsertTypeCount] = {"TEXT", "INT",  "FIXED", "FLOAT",
                                                  "EXP",  "HEX",  "BOOL",  "BIN",
                                                  "%BAR", "TIME", "DATE",  "STRING"};

// Digit counts come from stored projects; no insert is wider than a line.
int Width(int32_t n)
{
    return std::clamp<int32_t>(n, 0, kLcdLineWidth);
}

QString Overflow(int n)
{
    return QString(std::max(n, 0), QLatin1Char('>'));
}

QString PadLeft(const QString& text, int width)
{
    // Pads only: a text already at the width or beyond it comes back uncut.
    return text.size() >= width ? text : QString(width - text.size(), QLatin1Char(' ')) + text;
}

QString Nines(int n)
{
    // The lower bound matters for FLOAT samples, which ask for n - 1 nines and so pass -1 when
    // there are no digits.
    return QString(std::max(n, 0), QLatin1Char('9'));
}

// The value rounded to an integer (halves to even) when it is a number within 32 bits.
std::optional<int32_t> Rounded32(Extended v)
{
    // NaN and the infinities have no integer to round to, so they leave before the conversion.
    if (!std::isfinite(v))
        return std::nullopt;
    const int64_t r = RoundHalfEven(v);
    // Compared in 64 bits, so both ends of the 32-bit range still pass.
    if (r < std::numeric_limits<int32_t>::min() || r > std::numeric_limits<int32_t>::max())
        return std::nullopt;
    return int32_t(r);
}

// The digits are built first and the sign goes in front of them. With 5 digits, a sign and right
// alignment, -42 becomes "42", then "-42", then "   -42"; with leading zeros it is "-00042".
QString FormatInt(const TInsert& insert, Extended v)
{
    const int n = Width(insert.Digits);
    const std::optional<int32_t> rounded = Rounded32(v);
    QString text;
    // A value outside 32 bits still gets its own sign in front of the ">" characters; NaN counts
    // as not negative.
    bool negative = rounded ? *rounded < 0 : v < 0;
    if (!rounded) {
        text = Overflow(n);
    } else {
        // Held in 64 bits because the lowest 32-bit value has no positive counterpart in 32 bits
        // and is negated below.
        int64_t r = *rounded;
        // An insert without a sign shows 0 for a negative value.
        if (!insert.Sign && r < 0) {
            r = 0;
            negative = false;
        }
        text = QString::number(r < 0 ? -r : r);
        if (text.size() > n)
            text = Overflow(n);
        else if (insert.LeadingZeros)
            text = QString(n - text.size(), QLatin1Char('0')) + text;
    }
    // The sign takes a cell of its own beside the digits, blank when the value is not negative;
    // hence the width n + 1 below.
    if (insert.Sign)
        text.prepend(negative ? QLatin1Char('-') : QLatin1Char(' '));
    if (insert.RightAligned)
        text = PadLeft(text, insert.Sign ? n + 1 : n);
    return text;
}

// FIXED, FLOAT and EXP: the number format's text, trimmed; without sign a negative value
// loses its first character.
QString FormatReal(const TInsert& insert, TFormatOptions options, Extended v, int width)
{
    QString text = FormatNumber(options, Width(insert.Digits), Width(insert.Decimals), double(v))
                       .trimmed();
    if (!insert.Sign && !(v >= 0) && !text.isEmpty())
        text.remove(0, 1);
    if (insert.RightAligned)
        text = PadLeft(text, width);
    return text;
}

QString FormatHexInsert(const TInsert& insert, Extended v)
{
    const int n = Width(insert.Digits);
    const std::optional<int32_t> rounded = Rounded32(v);
    if (!rounded)
        return Overflow(n);
    // A negative value shows as its 32-bit two's complement: -1 is "FFFFFFFF", which fits from 8
    // digits on and gives ">>>>>" with 5. 255 with 5 digits is "000FF".
    const QString text =
        QString::number(uint32_t(*rounded), 16).toUpper().rightJustified(n, QLatin1Char('0'));
    return text.size() > n ? Overflow(n) : text;
}

QString FormatBin(TInsert& insert, Extended v)
{
    // Both texts need a first character, because the loop below takes at(0) of each.
    if (insert.HighText.isEmpty())
        insert.HighText = QStringLiteral("1");
    if (insert.LowText.isEmpty())
        insert.LowText = QStringLiteral("0");
    const int n = Width(insert.Digits);
    const std::optional<int32_t> rounded = Rounded32(v);
    // With 5 digits 31 is the largest value that fits, and 32 gives ">>>>>". From 31 digits on
    // every non-negative 32-bit value fits, so the limit is not worked out.
    if (!rounded || *rounded < 0 || (n < 31 && *rounded >= (int64_t(1) << n)))
        return Overflow(n);
    QString text;
    // Goes from the highest bit down, one character per digit. With the texts "HIGH" and "LOW" and
    // 4 digits, 5 gives "LHLH". Places from bit 31 up are low without shifting, as a shift by 32
    // or more is undefined for a 32-bit value.
    for (int bit = n - 1; bit >= 0; --bit)
        text += (bit < 31 && ((*rounded >> bit) & 1)) ? insert.HighText.at(0) : insert.LowText.at(0);
    return text;
}

QString FormatBar(const TInsert& insert, Extended v)
{
    const int n = Width(insert.Digits);
    // Written as a negated range test so that NaN also ends in the overflow text.
    if (!(v >= 0 && v <= 100))
        return Overflow(n);
    // The value is a percentage of the bar's full width: 47 on a bar of 20 cells gives 9.4, so 9
    // blocks.
    const int64_t count = RoundHalfEven(Extended(n) / 100.0L * v);
    QString text(int(std::clamp<int64_t>(count, 0, n)), QChar(kLcdFullBlock));
    return insert.RightAligned ? PadLeft(text, n) : text;
}

// The value a numeric insert shows without a source; its text is built only then.
Extended SampleValue(const TInsert& insert)
{
    const int n = Width(insert.Digits);
    const QString negative = insert.Sign ? QStringLiteral("-") : QString();
    switch (TInsertType(insert.Type)) {
    case TInsertType::Int:
        return ParseValue(negative + Nines(n));
    case TInsertType::Fixed:
        // With 5 digits, 2 decimals and a sign the text is "-99999.99", the widest number the
        // insert has room for.
        return ParseValue(negative + Nines(n) + QLatin1Char('.') + Nines(Width(insert.Decimals)));
    case TInsertType::Float:
        // One nine fewer before the point, since Digits counts the decimal here too: 5 digits with
        // a sign give "-9999.9".
        return ParseValue(negative + Nines(n - 1) + QStringLiteral(".9"));
    case TInsertType::Exp:
        return -1.2345678e12L;
    case TInsertType::Hex:
        // No minus sign, since a negative number would show as its eight-digit two's complement.
        return ParseValue(Nines(n));
    case TInsertType::Bar:
        return 100.0L;
    default:
        // BOOL and BIN show their low state for 0; the types that are not numeric ignore the
        // value.
        return 0.0L;
    }
}

// Each letter after the first appears twice: n = 5 builds "$ABBCC", one character more than asked
// for, which the caller cuts to "$ABBC". At the widest n, 50, the last letter is "Z".
QString SampleString(int n)
{
    QString text = QStringLiteral("$");
    for (int i = 1; i <= n; ++i)
        text += QChar(u'A' + i / 2);
    return text;
}

} // namespace

QString InsertTypeName(int32_t type)
{
    // The type may come unchecked from a stream, so it is tested before it indexes the table.
    return type >= 0 && type < kInsertTypeCount ? QString::fromLatin1(kTypeNames[type]) : QString();
}

// --- TInsert ---------------------------------------------------------------------------------

uint32_t TInsert::Uses() const
{
    switch (TInsertType(Type)) {
    case TInsertType::Text:
        return kUsesFields;
    case TInsertType::Time:
    case TInsertType::Date:
        return kUsesClock;
    default:
        break;
    }
    // An insert showing a sample does not follow any pin. The limit on Input also keeps the shift
    // below within bits 0 to 7, clear of the clock bit 8.
    if (!Source || Type < 0 || Type >= kInsertTypeCount || Input < 0 || Input > 7)
        return kUsesFields;
    return 1u << Input;
}

void TInsert::Assign(const TInsert& other)
{
    // Saved around the member-wise copy, which would otherwise take over the other insert's pin.
    // Rendered is copied along.
    const TPin* source = Source;
    *this = other;
    Source = source;
}

// The order of these calls is the stored format, and Read must follow it exactly. It differs from
// the order of declaration: Sign comes before LeadingZeros, and Decimals before both.
void TInsert::Write(TWriter& writer) const
{
    writer.WriteInteger(Line);
    writer.WriteInteger(Column);
    writer.WriteInteger(Type);
    writer.WriteString(Text);
    writer.WriteInteger(Input);
    writer.WriteInteger(Digits);
    writer.WriteInteger(Decimals);
    writer.WriteBoolean(Sign);
    writer.WriteBoolean(LeadingZeros);
    writer.WriteBoolean(RightAligned);
    writer.WriteString(HighText);
    writer.WriteString(LowText);
}

// Values are taken over unchecked. Width, Uses, Render and InsertTypeName each deal with numbers
// out of range when they use them.
void TInsert::Read(TReader& reader)
{
    Line = reader.ReadInteger();
    Column = reader.ReadInteger();
    Type = reader.ReadInteger();
    Text = reader.ReadString();
    Input = reader.ReadInteger();
    Digits = reader.ReadInteger();
    Decimals = reader.ReadInteger();
    Sign = reader.ReadBoolean();
    LeadingZeros = reader.ReadBoolean();
    RightAligned = reader.ReadBoolean();
    HighText = reader.ReadString();
    LowText = reader.ReadString();
}

// --- TLCDScreen ------------------------------------------------------------------------------

TLCDScreen::TLCDScreen()
{
    Inserts.push_back(std::make_unique<TInsert>());
}

void TLCDScreen::Assign(const TLCDScreen& other)
{
    // The list is emptied before other is read, so other must be a different screen. The copies
    // start without a source.
    ClearInserts();
    Lines = other.Lines;
    for (const auto& insert : other.Inserts) {
        auto copy = std::make_unique<TInsert>();
        copy->Assign(*insert);
        Inserts.push_back(std::move(copy));
    }
}

void TLCDScreen::ClearInserts()
{
    Inserts.clear();
}

void TLCDScreen::Render(uint32_t changed)
{
    // Same-sized lines written in place: only the inserts formatted again build texts.
    for (QString& line : Lines)
        line.fill(QLatin1Char(' '), kLcdLineWidth);
    for (const auto& insert : Inserts) {
        // Checked before the line index and the start column are derived from these numbers.
        if (insert->Line < 1 || insert->Line > kLcdLineCount || insert->Column < 1
            || insert->Column > kLcdLineWidth)
            continue;
        if (insert->Uses() & changed)
            insert->Rendered = FormatLcdNumber(*insert);
        const QString& text = insert->Rendered;
        QString& line = Lines[size_t(insert->Line - 1)];
        const qsizetype start = insert->Column - 1;
        const qsizetype count = std::min<qsizetype>(text.size(), kLcdLineWidth - start);
        line.replace(start, count, text.constData(), count);
    }
}

void TLCDScreen::WriteInserts(TWriter& writer) const
{
    // The count goes first because ReadInserts needs it to know how many inserts follow.
    writer.WriteInteger(int32_t(Inserts.size()));
    for (const auto& insert : Inserts)
        insert->Write(writer);
}

void TLCDScreen::ReadInserts(TReader& reader)
{
    ClearInserts();
    // An insert takes at least twelve bytes of the stream.
    const int32_t count = reader.ReadCount("LCD inserts", 12);
    for (int32_t i = 0; i < count; ++i) {
        auto insert = std::make_unique<TInsert>();
        insert->Read(reader);
        Inserts.push_back(std::move(insert));
    }
}

// --- Formatting ------------------------------------------------------------------------------

QString FormatLcdNumber(TInsert& insert)
{
    const int n = Width(insert.Digits);
    const bool sampled = insert.Source == nullptr;
    const Extended value = sampled ? SampleValue(insert) : GetPinValue(*insert.Source);
    switch (TInsertType(insert.Type)) {
    case TInsertType::Text:
        return insert.Text;
    case TInsertType::Int:
        return FormatInt(insert, value);
    case TInsertType::Fixed:
        // The width counts digits, decimals, the point and, if wanted, the sign: 5 digits and 2
        // decimals with a sign make 9, as in "-99999.99".
        return FormatReal(insert,
                          insert.LeadingZeros
                              ? TFormatOptions{TFormatOption::Fixed}
                              : TFormatOptions{TFormatOption::Fixed, TFormatOption::NoZero},
                          value, insert.Sign ? n + Width(insert.Decimals) + 2
                                             : n + Width(insert.Decimals) + 1);
    case TInsertType::Float:
        return FormatReal(insert,
                          insert.LeadingZeros
                              ? TFormatOptions{TFormatOption::Float}
                              : TFormatOptions{TFormatOption::Float, TFormatOption::NoZero},
                          value, insert.Sign ? n + 2 : n + 1);
    case TInsertType::Exp:
        return FormatReal(insert, TFormatOptions{TFormatOption::Expo}, value,
                          insert.Sign ? n + 6 : n + 5);
    case TInsertType::Hex:
        return FormatHexInsert(insert, value);
    case TInsertType::Bool:
        // Exactly 2.5 still counts as low. The chosen text is shown whole, whatever Digits says.
        return value > 2.5L ? insert.HighText : insert.LowText;
    case TInsertType::Bin:
        return FormatBin(insert, value);
    case TInsertType::Bar:
        return FormatBar(insert, value);
    case TInsertType::Time:
        // Reads the clock at the moment of formatting, so the shown time moves on only when Render
        // is called with the clock bit.
        return SystemTimeText(Clock().LocalTime().time());
    case TInsertType::Date:
        return SystemDateText(Clock().LocalTime().date());
    case TInsertType::String: {
        const QString text = (sampled ? SampleString(n) : insert.Source->Text).left(n);
        return insert.RightAligned ? PadLeft(text, n) : text;
    }
    }
    // Reached by a type number outside the enum, which then draws nothing.
    return QString();
}

QString InsertSourceText(const TInsert& insert)
{
    switch (TInsertType(insert.Type)) {
    case TInsertType::Text:
        return QStringLiteral("TEXT(\"%1\")").arg(insert.Text);
    case TInsertType::Time:
        return QStringLiteral("TIME");
    case TInsertType::Date:
        return QStringLiteral("DATE");
    case TInsertType::String:
        return QStringLiteral("$STRING");
    default:
        break;
    }
    const QString name = InsertTypeName(insert.Type);
    if (name.isEmpty())
        return QStringLiteral("???");
    // The second arg fills the lowest marker left, %2. The percent sign in the name "%BAR" is not
    // followed by a digit and so is no marker: input 3 gives "%BAR(IN3)".
    return QStringLiteral("%1(IN%2)").arg(name).arg(insert.Input);
}
