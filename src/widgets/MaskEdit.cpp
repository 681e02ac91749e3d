/*
 * Makes a text edit typed: according to m_kind its text is an integer, float, formatted number,
 * currency amount, date, time, masked text or free text, with conversions both ways.
 * AcceptTypedChar, CanEdit and BeforeInsert can each refuse an edit, and TextChanged then rewrites
 * what got through in the kind's format. While m_reformatting is set, the later hooks step aside
 * so that the control can change its own text. Focus changes switch a date between its fixed
 * editing layout and its display layout and run the final checks. Caret and selection positions
 * count from 1, QString indexes from 0.
 */
#include "widgets/MaskEdit.h"

#include "platform/Clock.h"
#include "platform/Filer.h"
#include "platform/LocaleFormats.h"

#include <QFocusEvent>
#include <QTimer>
#include <QWheelEvent>
#include <cmath>

// ---- radix texts ---------------------------------------------------------------------------

namespace {

// Letters continue after 9 in either case, so both 'F' and 'f' give 15. Anything else gives -1,
// which IsDigitOf relies on to reject it for every radix.
int DigitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    return -1;
}

bool IsDigitOf(QChar c, int radix)
{
    const int v = DigitValue(c);
    return v >= 0 && v < radix;
}

// Looks only at the first before characters; a count beyond the end of the text is cut to its
// length.
int CountOf(const QString& s, QChar c, int before)
{
    int n = 0;
    for (int i = 0; i < std::min(before, int(s.size())); ++i)
        if (s.at(i) == c)
            ++n;
    return n;
}

} // namespace

// Writes upper case digits, least significant first, each put in front of the last. With radix 16,
// -255 gives F, then FF, then "-FF". The radix must lie between 2 and 36, the range SetRadix
// keeps, because it indexes the digit table.
QString RadixIntToText(int64_t value, int radix)
{
    if (radix == 10)
        return QString::number(value);
    // The loop below produces no digit for zero, so the text would come out empty.
    if (value == 0)
        return QStringLiteral("0");
    static const char* const digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    const bool negative = value < 0;
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude does not
    // fit the signed type.
    uint64_t v = negative ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    QString s;
    while (v > 0) {
        s.prepend(QChar(digits[v % uint64_t(radix)]));
        v /= uint64_t(radix);
    }
    return negative ? u'-' + s : s;
}

// Reads from the last digit to the first with a growing place value: "-FF" in radix 16 is 15 + 15
// * 16 = 255, then negated. A character that is no digit of the radix counts as 0 but keeps its
// place, whereas in radix 10 toLongLong returns 0 for the whole text. Callers that must tell bad
// input from zero check the text first, as AsInteger does.
int64_t RadixTextToInt(const QString& text, int radix)
{
    if (radix == 10)
        return text.toLongLong();
    const bool negative = text.startsWith(u'-');
    uint64_t value = 0, place = 1;
    for (int i = int(text.size()) - 1; i >= (negative ? 1 : 0); --i) {
        const int d = IsDigitOf(text.at(i), radix) ? DigitValue(text.at(i)) : 0;
        value += uint64_t(d) * place;
        place *= uint64_t(radix);
    }
    return negative ? -int64_t(value) : int64_t(value);
}

QString RadixFloatToText(double value, int radix, QChar separator)
{
    // Fifteen significant digits hide binary noise such as 0.1 + 0.2 ending in a 4. Very large or
    // small values would get an exponent, which the edit cannot take as typed input, so they are
    // written with six decimals instead.
    QString decimal = QString::number(value, 'g', 15);
    if (decimal.contains(u'e'))
        decimal = QString::number(value, 'f', 6);
    if (radix == 10)
        return decimal.replace(u'.', separator);
    const int64_t whole = int64_t(value);
    QString s = RadixIntToText(whole, radix);
    // Truncation turns -0.5 into a whole part of 0, which has no sign of its own, so the minus is
    // put back here.
    if (value < 0 && whole == 0)
        s.prepend(u'-');
    const qsizetype point = decimal.indexOf(u'.');
    if (point < 0)
        return s;
    const QString fraction = decimal.mid(point + 1);
    int zeros = 0;
    while (zeros < fraction.size() && fraction.at(zeros) == u'0')
        ++zeros;
    return s + separator + QString(zeros, u'0') + RadixIntToText(fraction.mid(zeros).toLongLong(), radix);
}

// Empty text and a lone minus, both normal while typing, read as 0. The separator is the edit's
// own and is swapped for a point before Qt parses a decimal text.
double RadixTextToFloat(const QString& text, int radix, QChar separator)
{
    if (text.isEmpty() || text == QStringLiteral("-"))
        return 0.0;
    if (radix == 10) {
        QString t = text;
        return t.replace(separator, u'.').toDouble();
    }
    const bool negative = text.startsWith(u'-');
    const qsizetype point = text.indexOf(separator);
    const QString whole = point < 0 ? text : text.left(point);
    // The magnitude is built first and the sign applied at the end. The whole part of "-0.5" is
    // "-0", which reads as plain 0, so taking the sign from the number would lose it.
    double value = double(std::llabs(RadixTextToInt(whole, radix)));
    if (point >= 0) {
        double place = 1.0 / radix;
        for (qsizetype i = point + 1; i < text.size(); ++i, place /= radix)
            value += (IsDigitOf(text.at(i), radix) ? DigitValue(text.at(i)) : 0) * place;
    }
    return negative ? -value : value;
}

// ---- the edit ------------------------------------------------------------------------------

TWLXCustomMaskEdit::TWLXCustomMaskEdit(QWidget* parent)
    : TWLXCustomEdit(parent)
{
    ThousandSeparator = LocaleFormats().thousandSeparator;
    DecimalSeparator = LocaleFormats().decimalSeparator;
    // The format objects call back when their settings change, and the edit then only repaints;
    // the text is not rewritten here.
    m_dateFormat.OnChange = [this](void*) { update(); };
    m_dateFormat.OnChanging = [](void*) {};
    m_currency.OnChange = [this](void*) { update(); };
}

TWLXCustomMaskEdit::~TWLXCustomMaskEdit()
{
    // Stops TakeFocusBack from scheduling a focus change for an edit that is going away. The
    // callbacks are cleared as well because they hold this pointer.
    m_destroying = true;
    m_dateFormat.OnChange = nullptr;
    m_dateFormat.OnChanging = nullptr;
    m_currency.OnChange = nullptr;
}

void TWLXCustomMaskEdit::DoValidationError()
{
    if (OnValidationError)
        OnValidationError(this);
}

// Only these kinds show a suffix. For the others a stored m_suffix stays unused, so Suffix gives
// an empty string and ValueText the whole text.
bool TWLXCustomMaskEdit::HasSuffix() const
{
    switch (m_kind) {
    case TWLXMaskType::mkInteger:
    case TWLXMaskType::mkUnsigned:
    case TWLXMaskType::mkFloat:
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber:
    case TWLXMaskType::mkText: return !m_suffix.isEmpty();
    default: return false;
    }
}

// Depends on the order of the enum: every kind declared up to and including mkCurrency counts as
// numeric. A new kind has to be placed with that in mind.
bool TWLXCustomMaskEdit::IsNumeric() const
{
    return m_kind <= TWLXMaskType::mkCurrency;
}

QString TWLXCustomMaskEdit::Suffix() const
{
    return HasSuffix() ? m_suffix : QString();
}

// The text without its suffix, which is what the parsers and format checks work on. If the suffix
// is not at the end, the text comes back whole.
QString TWLXCustomMaskEdit::ValueText() const
{
    const QString t = Text();
    return HasSuffix() && t.endsWith(m_suffix) ? t.left(t.size() - m_suffix.size()) : t;
}

// The position right before the suffix still belongs to the value. For "12 kg" with the suffix "
// kg" the value has 2 characters, so position 3 is allowed and 4 is inside the suffix.
bool TWLXCustomMaskEdit::InSuffix(int position) const
{
    return HasSuffix() && position > ValueText().size() + 1;
}

void TWLXCustomMaskEdit::SetSuffix(const QString& value)
{
    if (value == m_suffix)
        return;
    // Has to be read before m_suffix changes, since ValueText strips the old suffix by comparing
    // with that field.
    const QString base = ValueText();
    m_suffix = value;
    SetText(base + Suffix());
}

bool TWLXCustomMaskEdit::IsRadixDigit(QChar c) const
{
    return IsDigitOf(c, m_radix);
}

// The upper limit of 36 comes from ten digits plus 26 letters. The text shown is not converted to
// the new radix.
void TWLXCustomMaskEdit::SetRadix(int value)
{
    m_radix = std::clamp(value, 2, 36);
}

// Negative counts are ignored. The two kinds with fixed decimals are rewritten at once from the
// value they show, so digits dropped by a smaller count do not return with a larger one.
void TWLXCustomMaskEdit::SetDecimals(int value)
{
    if (value == m_decimals || value < 0)
        return;
    m_decimals = value;
    if (m_kind == TWLXMaskType::mkFixed || m_kind == TWLXMaskType::mkNumber)
        WriteValueText(FormatFixed(ReadFloat(ValueText())));
}

// Keeps m_min <= m_max by pulling the maximum up when the new minimum passes it; SetMaxValue does
// the same the other way. The value shown is not changed.
void TWLXCustomMaskEdit::SetMinValue(double value)
{
    if (value == m_min)
        return;
    m_min = value;
    if (m_max < value)
        m_max = value;
}

void TWLXCustomMaskEdit::SetMaxValue(double value)
{
    if (value == m_max)
        return;
    m_max = value;
    if (m_min > value)
        m_min = value;
}

// A new mask discards what was typed: the edit shows the blank text of the mask. In other kinds
// the mask is only stored, and SetMaskType applies it later.
void TWLXCustomMaskEdit::SetMask(const QString& value)
{
    if (value == m_mask)
        return;
    m_mask = value;
    m_editMask = TWLXEditMask(value);
    if (m_kind == TWLXMaskType::mkMask)
        SetText(m_editMask.BlankText(BlankChar));
}

// Text of mkFixed and mkNumber with exactly m_decimals decimals; only mkNumber gets thousand
// separators. The suffix is not part of it and is added by WriteValueText.
QString TWLXCustomMaskEdit::FormatFixed(double value) const
{
    if (value == 0.0)
        value = 0.0;   // no "-0"
    QString s = QString::number(value, 'f', m_decimals);
    // The sign is taken off first so that it does not count as a digit when the thousands are
    // grouped.
    const bool negative = s.startsWith(u'-');
    if (negative)
        s.remove(0, 1);
    QString whole = s, fraction;
    if (const qsizetype point = s.indexOf(u'.'); point >= 0) {
        whole = s.left(point);
        fraction = s.mid(point + 1);
    }
    // Works from right to left so that an insertion does not shift the places still to come. For
    // 1234567 it inserts at 4 and then at 1, giving 1,234,567 with a comma as separator.
    if (m_kind == TWLXMaskType::mkNumber && !ThousandSeparator.isNull())
        for (int i = int(whole.size()) - 3; i > 0; i -= 3)
            whole.insert(i, ThousandSeparator);
    QString out = negative ? u'-' + whole : whole;
    if (m_decimals > 0)
        out += DecimalSeparator + fraction;
    return out;
}

// Reverses FormatFixed: grouping marks go first, because the number parser does not know them.
double TWLXCustomMaskEdit::ReadFloat(const QString& text) const
{
    QString t = text;
    if (m_kind == TWLXMaskType::mkNumber && !ThousandSeparator.isNull())
        t.remove(ThousandSeparator);
    return RadixTextToFloat(t, m_radix, DecimalSeparator);
}

QString TWLXCustomMaskEdit::TimeText(const QTime& time) const
{
    const QChar sep = LocaleFormats().timeSeparator;
    // Each arg call fills the lowest numbered marker left, so the separator replaces both %2 at
    // once and the minute and second follow as %3 and %4.
    return QStringLiteral("%1%2%3%2%4")
        .arg(time.hour(), 2, 10, QChar(u'0'))
        .arg(sep)
        .arg(time.minute(), 2, 10, QChar(u'0'))
        .arg(time.second(), 2, 10, QChar(u'0'));
}

// Takes one to three parts and treats missing ones as 0, so "9:30" is 09:30:00 where the separator
// is a colon. Empty text, a part that is no number and values out of range such as hour 24 give
// false. The time argument may have been overwritten even then.
bool TWLXCustomMaskEdit::ReadTime(const QString& text, QTime& time) const
{
    const QStringList parts = text.trimmed().split(LocaleFormats().timeSeparator);
    if (parts.isEmpty() || parts.size() > 3)
        return false;
    int values[3] = {0, 0, 0};
    for (int i = 0; i < parts.size(); ++i) {
        bool ok = false;
        values[i] = parts[i].toInt(&ok);
        if (!ok)
            return false;
    }
    time = QTime(values[0], values[1], values[2]);
    return time.isValid();
}

void TWLXCustomMaskEdit::WriteValueText(const QString& value)
{
    SetText(value + Suffix());
}

// Changing the kind also gives the edit a valid starting text. A date or time that can be read is
// kept; other non-empty text is reported through DoValidationError and replaced by the current
// date or time. Free text stays as it is.
void TWLXCustomMaskEdit::SetMaskType(TWLXMaskType value)
{
    if (value == m_kind)
        return;
    // Set before any text is written, because FormatFixed, Suffix and TextChanged all decide by
    // the kind.
    m_kind = value;
    // In a date edit the selection marks the current field and is set by SelectDateField.
    SelectionAllowed = value != TWLXMaskType::mkDate;
    const QDateTime now = Clock().LocalTime();
    switch (value) {
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber:
        // Fixed, grouped and currency texts are decimal, so a radix set earlier is dropped.
        m_radix = 10;
        WriteValueText(FormatFixed(0.0));
        break;
    case TWLXMaskType::mkCurrency:
        m_radix = 10;
        SetText(m_currency.FormatCurrency(0));
        break;
    case TWLXMaskType::mkDate:
        if (!Text().isEmpty()) {
            try {
                m_dateFormat.TextToDate(Text());
                // Leaves the switch with the text unchanged; the parse only tests whether it can
                // be read as a date.
                break;
            } catch (const EWLXDateError&) {
                DoValidationError();
            }
        }
        SetText(m_dateFormat.FormatDateText(now.date()));
        break;
    case TWLXMaskType::mkTime:
        if (QTime t; !Text().isEmpty()) {
            if (ReadTime(Text(), t))
                break;
            DoValidationError();
        }
        SetText(TimeText(now.time()));
        break;
    case TWLXMaskType::mkMask: SetText(m_editMask.BlankText(BlankChar)); break;
    case TWLXMaskType::mkInteger:
    case TWLXMaskType::mkUnsigned:
    case TWLXMaskType::mkFloat: WriteValueText(QStringLiteral("0")); break;
    case TWLXMaskType::mkText: break;
    }
}

// ---- values --------------------------------------------------------------------------------

int64_t TWLXCustomMaskEdit::AsInteger()
{
    if (m_kind != TWLXMaskType::mkInteger)
        throw EWLXWrongDataType("No integer entered");
    const QString t = ValueText();
    // Empty text and a lone minus are normal halfway through typing but are no value. They are
    // reported like a wrong digit and return 0, while asking an edit of another kind throws.
    bool ok = !t.isEmpty() && t != QStringLiteral("-");
    for (int i = t.startsWith(u'-') ? 1 : 0; ok && i < t.size(); ++i)
        ok = IsRadixDigit(t.at(i));
    if (!ok) {
        DoValidationError();
        return 0;
    }
    return RadixTextToInt(t, m_radix);
}

// Checks the characters before converting, because RadixTextToFloat quietly reads a wrong digit as
// 0. Empty text passes the check and gives 0.0 without an error.
double TWLXCustomMaskEdit::AsFloat()
{
    if (m_kind != TWLXMaskType::mkFloat && m_kind != TWLXMaskType::mkFixed && m_kind != TWLXMaskType::mkNumber)
        throw EWLXWrongDataType("No float entered");
    QString t = ValueText();
    if (m_kind == TWLXMaskType::mkNumber && !ThousandSeparator.isNull())
        t.remove(ThousandSeparator);
    bool ok = true;
    for (int i = 0; ok && i < t.size(); ++i)
        ok = IsRadixDigit(t.at(i)) || t.at(i) == DecimalSeparator || (i == 0 && t.at(i) == u'-');
    // The loop accepts the decimal separator anywhere, so a text with two of them is caught here.
    if (!ok || t.count(DecimalSeparator) > 1) {
        DoValidationError();
        return 0.0;
    }
    return RadixTextToFloat(t, m_radix, DecimalSeparator);
}

// Unreadable text gives a null QDate after DoValidationError; the parser's exception does not
// reach the caller.
QDate TWLXCustomMaskEdit::AsDate()
{
    if (m_kind != TWLXMaskType::mkDate)
        throw EWLXWrongDataType("No date entered");
    try {
        return m_dateFormat.TextToDate(Text());
    } catch (const EWLXDateError&) {
        DoValidationError();
        return QDate();
    }
}

QTime TWLXCustomMaskEdit::AsTime()
{
    if (m_kind != TWLXMaskType::mkTime)
        throw EWLXWrongDataType("No time entered");
    QTime t;
    if (!ReadTime(Text(), t)) {
        DoValidationError();
        return QTime();
    }
    return t;
}

double TWLXCustomMaskEdit::AsCurrency()
{
    // Currency amounts are integers in ten-thousandths, so 125000 stands for 12.5. Unlike the
    // other getters this one does not test the kind.
    return double(m_currency.TextToCurrency(Text())) / 10000.0;
}

// Shows a plain number in whatever form the kind has. Numeric kinds are formatted and get the
// suffix at the end; currency, date and time write their text themselves and return early. Mask
// and text edits ignore the call.
void TWLXCustomMaskEdit::SetValueText(double x)
{
    QString t;
    switch (m_kind) {
    case TWLXMaskType::mkInteger: t = RadixIntToText(std::llround(x), m_radix); break;
    // An unsigned edit shows the magnitude, so -7 appears as 7.
    case TWLXMaskType::mkUnsigned: t = RadixIntToText(std::llabs(std::llround(x)), m_radix); break;
    case TWLXMaskType::mkFloat: t = RadixFloatToText(x, m_radix, DecimalSeparator); break;
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber: t = FormatFixed(x); break;
    case TWLXMaskType::mkCurrency: SetText(m_currency.FormatCurrency(std::llround(x * 10000.0))); return;
    case TWLXMaskType::mkDate:
        // The whole part counts days from 30 December 1899, so 2.0 is 1 January 1900. Rounding
        // down rather than toward zero keeps the day right for negative values with a fraction.
        SetDateValue(QDate(1899, 12, 30).addDays(int64_t(std::floor(x))));
        return;
    case TWLXMaskType::mkTime:
        // Only the fraction counts, as a share of a day: 0.75 * 86400000 ms is 18:00. A fraction
        // that rounds up to a full day wraps to midnight.
        SetTimeValue(QTime(0, 0).addMSecs(int(std::llround((x - std::floor(x)) * 86400000.0))));
        return;
    default: return;
    }
    WriteValueText(t);
}

// During editing the date is written in the fixed layout that field selection works with,
// otherwise in the display layout. Edits of another kind ignore the call.
void TWLXCustomMaskEdit::SetDateValue(const QDate& date)
{
    if (m_kind == TWLXMaskType::mkDate)
        SetText(m_dateEditing ? m_dateFormat.FormatDateFixed(date) : m_dateFormat.FormatDateText(date));
}

void TWLXCustomMaskEdit::SetTimeValue(const QTime& time)
{
    if (m_kind == TWLXMaskType::mkTime)
        SetText(TimeText(time));
}

void TWLXCustomMaskEdit::Loaded()
{
    if (m_kind == TWLXMaskType::mkMask)
        SetText(m_editMask.BlankText(BlankChar));
    if (m_kind == TWLXMaskType::mkDate)
        SelectionAllowed = false;
    if (m_kind == TWLXMaskType::mkCurrency && m_currency.SystemDefaults() == TWLXCurrencyMode::cmSystem) {
        // The amount has to be read before LoadFromLocale changes the separators and symbol;
        // afterwards the old text might no longer parse to the same value.
        const int64_t amount = m_currency.TextToCurrency(Text());
        m_currency.LoadFromLocale();
        SetText(m_currency.FormatCurrency(amount));
    }
}

// ---- typing --------------------------------------------------------------------------------

TWLXMaskCheck TWLXCustomMaskEdit::MaskCheck() const
{
    if (!OnCheckChar)
        return {};
    // The mask counts positions from 0 and the handler from 1. A handler that does not set accept
    // refuses the character. Without a handler an empty function is returned and the mask decides
    // alone.
    return [this](int position, QChar ch) {
        bool accept = false;
        OnCheckChar(const_cast<TWLXCustomMaskEdit*>(this), accept, position + 1, ch);
        return accept;
    };
}

bool TWLXCustomMaskEdit::MaskAccepts(int position, QChar c) const
{
    return m_editMask.Accepts(position, c, BlankChar, MaskCheck());
}

// Adds or removes the sign whatever the caret position, so a minus typed in the middle of "12"
// gives "-12". With a selection, the minus replaces the selected text instead.
void TWLXCustomMaskEdit::ToggleMinus()
{
    if (ReadOnly())
        return;
    const QString t = Text();
    m_reformatting = true;
    if (SelLength() == 0) {
        const int caret = CaretPos();
        if (const qsizetype minus = t.indexOf(u'-'); minus >= 0) {
            ReplaceRange(int(minus) + 1, 1, QString());
            SetCaretPos(caret - 1);
        } else {
            // The first character is replaced by a minus plus itself, which puts the sign at the
            // start. An empty text has nothing to replace, hence the count of 0.
            ReplaceRange(1, t.isEmpty() ? 0 : 1, u'-' + t.left(1));
            SetCaretPos(caret + 1);
        }
    } else {
        const int start = SelStart();
        ReplaceRange(start, SelLength(), QStringLiteral("-"));
        SetCaretPos(start + 1);
        SetSelStart(start + 1);
        SetSelLength(std::min(1, int(Text().size()) - start));
    }
    m_reformatting = false;
}

// Returns true when the character may be inserted. False means either refused or already dealt
// with here, as with a toggled minus, a caret jump over the separator or a digit typed into a
// date.
bool TWLXCustomMaskEdit::AcceptTypedChar(QChar c)
{
    if (HasSuffix() && InSuffix(CaretPos()))
        return false;
    const QString t = Text();
    // The character right of the caret. If it is the minus, a digit typed now would land in front
    // of the sign, as in "5-12".
    const QChar after = CaretPos() <= t.size() ? t.at(CaretPos() - 1) : QChar();
    switch (m_kind) {
    case TWLXMaskType::mkInteger:
        if (c == u'-') {
            ToggleMinus();
            return false;
        }
        return IsRadixDigit(c) && after != u'-';
    case TWLXMaskType::mkUnsigned: return IsRadixDigit(c);
    case TWLXMaskType::mkFloat:
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber: {
        if (c == u'-') {
            ToggleMinus();
            return false;
        }
        if (IsRadixDigit(c))
            return after != u'-' || (SelLength() > 0 && SelStart() == 1);
        if (c != DecimalSeparator)
            return false;
        // A second separator is not inserted; the caret jumps behind the existing one. In "12.50"
        // that is at index 2, so the caret goes to position 4, before the 5.
        if (const qsizetype sep = ValueText().indexOf(DecimalSeparator); sep >= 0) {
            SetCaretPos(int(sep) + 2);
            return false;
        }
        const qsizetype minus = t.indexOf(u'-');
        // The separator has to stand right of the sign. In "-12" it is refused at position 1 and
        // allowed from position 2 on.
        return minus < 0 || minus < CaretPos() - 1;
    }
    case TWLXMaskType::mkCurrency: {
        const QChar sep = m_currency.DecimalSeparator;
        if (c == u'-') {
            // A zero amount cannot carry a sign itself, so the flag tells ReformatCurrency that a
            // minus was typed.
            if (!t.contains(u'-'))
                m_negativeZero = true;
            if (SelLength() > 0)
                return true;
            // The caret stays behind the same digits.
            auto isNumberChar = [sep](QChar ch) { return ch.isDigit() || ch == sep; };
            int before = 0;
            for (int i = 0; i < CaretPos() - 1 && i < t.size(); ++i)
                before += isNumberChar(t.at(i)) ? 1 : 0;
            // Formatting may move the sign and the symbol, so the caret is found again by counting
            // digits and separators. With the caret after the 1 in "$12.00" the count is 1; if the
            // text becomes "-$12.00", the walk stops after the 1 and the caret goes to 4.
            ReplaceRange(CaretPos(), 0, QStringLiteral("-"));
            const QString n = Text();
            int p = 0;
            for (int seen = 0; p < n.size() && seen < before; ++p)
                seen += isNumberChar(n.at(p)) ? 1 : 0;
            SetCaretPos(p + 1);
            return false;
        }
        if (c == sep) {
            const qsizetype existing = t.indexOf(sep);
            // With a selection the separator is accepted only if the selected text contains the
            // old one, so that the amount does not end up with two.
            if (SelLength() > 0)
                return existing >= SelStart() - 1 && existing < SelStart() - 1 + SelLength();
            int caret = CaretPos();
            // Typing a separator moves the existing one. It is removed without reformatting, since
            // the amount is wrong until the new one is in, and the insertion after that formats
            // the finished text. A removal left of the caret shifts the caret by one.
            m_reformatting = true;
            if (existing >= 0) {
                ReplaceRange(int(existing) + 1, 1, QString());
                if (existing < caret - 1)
                    --caret;
            }
            m_reformatting = false;
            ReplaceRange(caret, 0, QString(sep));
            return false;
        }
        return true;
    }
    case TWLXMaskType::mkDate:
        DateTypeChar(c);
        return false;
    case TWLXMaskType::mkTime: return c.isDigit() || c == LocaleFormats().timeSeparator;
    case TWLXMaskType::mkMask:
        // Exactly one character is to be replaced, so a longer selection is cut to its first
        // position and a bare caret selects the character it stands at.
        if (SelLength() > 1)
            SetSelLength(1);
        if (SelLength() == 0 && CaretPos() <= t.size()) {
            // A mask edit always overwrites.
            SetSelStart(CaretPos());
            SetSelLength(1);
        }
        // The blank character is accepted at every position, which lets the user clear one by
        // typing over it.
        return c == BlankChar || MaskAccepts(SelStart() - 1, c);
    case TWLXMaskType::mkText: return true;
    }
    return true;
}

// Last check on text about to be inserted, whether typed or pasted. Clearing the text refuses it
// as a whole; wrong characters are not filtered out one by one.
void TWLXCustomMaskEdit::BeforeInsert(int position, QString& text)
{
    TWLXCustomEdit::BeforeInsert(position, text);
    if (m_reformatting || text.isEmpty())
        return;
    const QString& rest = TextRef();
    switch (m_kind) {
    case TWLXMaskType::mkInteger: {
        const bool sign = text.startsWith(u'-');
        // A second leading minus is refused, as the text already has its sign.
        if (sign && rest.startsWith(u'-'))
            text.clear();
        for (int i = sign ? 1 : 0; i < text.size(); ++i)
            if (!IsRadixDigit(text.at(i)))
                text.clear();
        break;
    }
    case TWLXMaskType::mkUnsigned:
        for (QChar c : text)
            if (!IsRadixDigit(c))
                text.clear();
        break;
    case TWLXMaskType::mkFloat:
        for (int i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (!IsRadixDigit(c) && c != DecimalSeparator && c != u'-') {
                text.clear();
                return;
            }
            // A minus may only be the first inserted character, and only at the start of the text.
            if (c == u'-' && (i != 0 || position != 1)) {
                text.clear();
                return;
            }
        }
        for (QChar c : {DecimalSeparator, QChar(u'-')}) {
            // A separator or minus that exists elsewhere blocks a second one. One standing right
            // at the insertion point does not.
            if (text.contains(c) && rest.contains(c) && rest.indexOf(c) != position - 1) {
                text.clear();
                return;
            }
        }
        break;
    case TWLXMaskType::mkMask: {
        // The mask is tested on the text as it would be after the insertion, not on the inserted
        // characters alone.
        QString candidate = rest;
        candidate.insert(position - 1, text);
        if (!m_editMask.Passes(candidate, BlankChar, MaskCheck())) {
            text.clear();
            // A replaced character may already be gone by now, so TextChanged is told to bring
            // back the whole previous text.
            m_maskRefused = true;
        }
        break;
    }
    default: break;
    }
}

// Only the kinds that are reformatted while typing need the extra test, which keeps the decimal
// separator in place. The control's own edits skip it.
bool TWLXCustomMaskEdit::CanEdit(const QString& text) const
{
    if (!TWLXCustomEdit::CanEdit(text))
        return false;
    if (m_reformatting || (m_kind != TWLXMaskType::mkFixed && m_kind != TWLXMaskType::mkNumber
                           && m_kind != TWLXMaskType::mkCurrency))
        return true;
    // Refusing moves the caret, which the const test cannot; the edit is the same object.
    return const_cast<TWLXCustomMaskEdit*>(this)->CheckNumberEdit(text);
}

// Returns whether an edit may go ahead, with empty text meaning a deletion. The decimal separator
// is stepped over rather than deleted or overwritten, so the whole part and the decimals do not
// run together.
bool TWLXCustomMaskEdit::CheckNumberEdit(const QString& text)
{
    const QChar sep = m_kind == TWLXMaskType::mkCurrency ? m_currency.DecimalSeparator : DecimalSeparator;
    const QString t = Text();
    auto charAt = [&t](int p) { return p >= 1 && p <= t.size() ? t.at(p - 1) : QChar(); };
    auto isNumberChar = [sep](QChar c) { return c.isDigit() || c == u'-' || c == sep; };
    // The caret still moves one step in the direction of the key, left for Backspace and right
    // otherwise, so that repeated keys do not get stuck at the separator.
    auto refuse = [this] {
        const int caret = CaretPos() + (m_lastKey == Qt::Key_Backspace ? -1 : 1);
        SetSelLength(0);
        SetCaretPos(caret);
        SetSelStart(CaretPos());
        return false;
    };
    const int start = SelStart();
    const bool deletingSeparator = text.isEmpty() && SelLength() == 1 && charAt(start) == sep;
    const bool overwrite = !(Application().EditModeFlags() & emInsert);
    // Nothing numeric stands left of the separator, as in ".50". A 0 is put in front, giving
    // "0.50", before the caret moves on.
    if (deletingSeparator && (start == 1 || !isNumberChar(charAt(start - 1)))) {
        m_reformatting = true;
        ReplaceRange(start, 1, u'0' + QString(sep));
        m_reformatting = false;
        SetCaretPos(start + 1);
        return refuse();
    }
    // In overwrite mode a digit typed at the separator belongs to the first decimal: in "12.50"
    // the caret goes from 3 to 4 and the 5 is overwritten. With nothing behind the separator the
    // edit is refused.
    if (overwrite && charAt(CaretPos()) == sep && SelLength() == 0) {
        SetCaretPos(CaretPos() + 1);
        SetSelStart(CaretPos());
        return CaretPos() <= Text().size();
    }
    if (deletingSeparator)
        return refuse();
    // Overwriting would also hit grouping marks or a currency symbol in front of the decimals. The
    // caret passes them instead.
    if (m_kind == TWLXMaskType::mkCurrency && overwrite) {
        const qsizetype at = t.indexOf(sep);
        if (at >= 0 && start - 1 < at && !isNumberChar(charAt(start)))
            return refuse();
    }
    return true;
}

// ---- after a change ------------------------------------------------------------------------

void TWLXCustomMaskEdit::BeforeChange()
{
    TWLXCustomEdit::BeforeChange();
    // TextChanged falls back to this text when a mask refuses the change.
    m_previousText = Text();
    const QChar thousand = m_kind == TWLXMaskType::mkCurrency ? m_currency.ThousandSeparator : ThousandSeparator;
    // Taken before the edit, so that AfterChange can tell how many thousand separators the
    // formatting added left of the caret.
    m_separatorsBefore = CountOf(Text(), thousand, CaretPos() - 1);
}

void TWLXCustomMaskEdit::AfterChange()
{
    TWLXCustomEdit::AfterChange();
    if (m_kind == TWLXMaskType::mkCurrency) {
        const int position = m_currency.NumberPosition(m_currency.TextToCurrency(Text()));
        // Keeps the caret from standing in front of the number, for example before a leading
        // currency symbol.
        if (position >= CaretPos()) {
            SetCaretPos(position);
            SetSelStart(CaretPos());
        }
    }
    if (m_kind == TWLXMaskType::mkNumber || m_kind == TWLXMaskType::mkCurrency) {
        const QChar thousand = m_kind == TWLXMaskType::mkCurrency ? m_currency.ThousandSeparator : ThousandSeparator;
        const int now = CountOf(Text(), thousand, CaretPos() - 1);
        // New grouping marks push the digits right, and the caret follows. Typing 4 after "123"
        // without decimals gives "1,234": with the caret at 5 one separator is counted where there
        // was none, so it moves to 6, behind the 4.
        if (now > m_separatorsBefore) {
            SetCaretPos(CaretPos() + now - m_separatorsBefore);
            SetSelStart(CaretPos());
        }
    }
}

// Brings the typed text back to the fixed number of decimals. The result goes straight into
// TextRef, so the text is replaced without another SetText.
void TWLXCustomMaskEdit::ReformatNumber()
{
    QString t = ValueText();
    QString target = FormatFixed(ReadFloat(t));
    if (MaxLength > 0)
        target = target.left(MaxLength);
    if (t == target)
        return;
    // A digit typed among full decimals pushes the last one out. With two decimals "12.599" is cut
    // to "12.59"; formatting it directly would round to 12.60 and change digits the user had
    // typed.
    if (const qsizetype sep = t.indexOf(DecimalSeparator); sep >= 0 && t.size() - sep - 1 > m_decimals)
        t.chop(1);
    QString n = FormatFixed(ReadFloat(t));
    // A lone minus or "-0" reads as zero and is formatted without a sign. Putting it back lets the
    // user type the minus first and the digits after it.
    if (t.startsWith(u'-') && !n.startsWith(u'-'))
        n.prepend(u'-');
    TextRef() = n + Suffix();
}

// m_negativeZero goes along because the parsed amount cannot tell a typed "-0" from 0. It is used
// up once the text has been rewritten.
void TWLXCustomMaskEdit::ReformatCurrency()
{
    const QString t = Text();
    const QString formatted = m_currency.FormatCurrency(m_currency.TextToCurrency(t), m_negativeZero);
    if (t == formatted)
        return;
    TextRef() = formatted;
    m_negativeZero = false;
}

void TWLXCustomMaskEdit::ReformatDate()
{
    if (!m_dateEditing || m_dateDigits > 0)
        return;   // a field is being typed; leaving the edit formats it
    // Half-typed dates are left alone: only plausible parts with a year after 1898 are put into
    // the fixed layout. A date that passes these limits but makes TextToDate throw, such as 31
    // February, also stays as typed.
    int year, month, day;
    m_dateFormat.ParseDate(Text(), year, month, day);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year <= 1898)
        return;
    try {
        TextRef() = m_dateFormat.FormatDateFixed(m_dateFormat.TextToDate(Text()));
    } catch (const EWLXDateError&) {
    }
}

// Formats the text before the base class handles the change, so the base class sees the final
// form. The flag keeps edits made during formatting from starting it again. An empty text during
// loading is left empty instead of becoming a zero.
void TWLXCustomMaskEdit::TextChanged(int at)
{
    if (!m_reformatting && !(Loading && Text().isEmpty())) {
        m_reformatting = true;
        switch (m_kind) {
        case TWLXMaskType::mkFixed:
        case TWLXMaskType::mkNumber: ReformatNumber(); break;
        case TWLXMaskType::mkCurrency: ReformatCurrency(); break;
        case TWLXMaskType::mkDate: ReformatDate(); break;
        case TWLXMaskType::mkMask:
            if (m_maskRefused || !m_editMask.Passes(Text(), BlankChar, MaskCheck()))
                TextRef() = m_previousText;
            break;
        default: break;
        }
        m_maskRefused = false;
        m_reformatting = false;
    }
    TWLXCustomEdit::TextChanged(at);
    // The accepted text becomes what a refused mask change falls back to.
    m_previousText = Text();
}

// ---- keys, focus, wheel --------------------------------------------------------------------

void TWLXCustomMaskEdit::ShrinkSelectionBeforeSuffix()
{
    // First position of the suffix. In "12 kg" with the suffix " kg" it is 3, so a selection of
    // all 5 characters shrinks to 2. One that starts inside the suffix becomes empty.
    const int end = int(ValueText().size()) + 1;
    if (SelLength() > 0 && SelStart() + SelLength() > end)
        SetSelLength(std::max(0, end - SelStart()));
}

// Keys dealt with here are set to 0 and do not reach the base class; the rest are passed on.
void TWLXCustomMaskEdit::ProcessKey(int& key)
{
    // CheckNumberEdit needs it later to know which way the caret should move.
    m_lastKey = key;
    const uint8_t flags = Application().EditModeFlags();
    const bool ctrl = flags & emCtrl, shift = flags & emShift;
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && ValidateOnEnter) {
        // Runs the same checks as leaving the edit, then returns a date to its editing layout,
        // since the focus has not really moved.
        LeaveChecks();
        EnterChecks();
        key = 0;
        return;
    }
    if (m_kind == TWLXMaskType::mkDate) {
        switch (key) {
        case Qt::Key_Left: DateMoveField(false); key = 0; return;
        case Qt::Key_Right: DateMoveField(true); key = 0; return;
        case Qt::Key_Up:
        case Qt::Key_Down:
            if (!ReadOnly())
                DateStepField(key == Qt::Key_Up ? 1 : -1);
            key = 0;
            return;
        // These keys would move the caret out of the field or break the date's layout, so they do
        // nothing.
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Backspace:
        case Qt::Key_Delete: key = 0; return;
        default: break;
        }
    }
    if (m_kind == TWLXMaskType::mkMask && !ReadOnly() && !shift
        && (key == Qt::Key_Backspace || key == Qt::Key_Delete)) {
        // Positions are blanked, never removed.
        const int caret = CaretPos();
        int from = SelStart(), count = SelLength();
        if (count == 0) {
            // Backspace takes the position left of the caret and Delete the one at it. With the
            // caret behind the last character, Delete comes to a count of 0 below and changes
            // nothing.
            from = key == Qt::Key_Backspace ? caret - 1 : caret;
            count = 1;
        }
        from = std::max(1, from);
        count = std::min(count, int(Text().size()) - from + 1);
        if (count > 0) {
            m_reformatting = true;
            ReplaceRange(from, count, m_editMask.BlankRange(from - 1, count, BlankChar));
            m_reformatting = false;
        }
        SetCaretPos(caret);
        key = 0;
        return;
    }
    if (HasSuffix()) {
        if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
            ShrinkSelectionBeforeSuffix();
        // Cut and paste, including the Shift+Delete and Shift+Insert forms, are swallowed when the
        // selection reaches into the suffix, which has to stay whole at the end of the text.
        const bool clipboard = (ctrl && (key == Qt::Key_X || key == Qt::Key_V))
                               || (shift && (key == Qt::Key_Delete || key == Qt::Key_Insert));
        if (clipboard && SelStart() + SelLength() > ValueText().size() + 1) {
            key = 0;
            return;
        }
    }
    TWLXCustomEdit::ProcessKey(key);
}

void TWLXCustomMaskEdit::TakeFocusBack(int selStart, int selLength)
{
    if (m_destroying)
        return;
    // Waits until the current focus change is finished; taking the focus back inside the focus-out
    // handler would interfere with it. With this as context, the call is dropped if the edit is
    // destroyed first. A selection length of 0 leaves the caret alone.
    QTimer::singleShot(0, this, [this, selStart, selLength] {
        setFocus(Qt::OtherFocusReason);
        if (selLength > 0) {
            SetCaretPos(selStart);
            SetSelStart(selStart);
            SetSelLength(selLength);
        }
    });
}

// Puts a date into its editing state: fixed layout, no digits typed yet and the field at the caret
// selected. Text that is no date stays for the user to correct.
void TWLXCustomMaskEdit::EnterChecks()
{
    if (m_kind != TWLXMaskType::mkDate)
        return;
    m_dateEditing = true;
    m_dateDigits = 0;
    if (!Text().isEmpty()) {
        try {
            // Parsed before m_reformatting is raised, so a rejected date does not leave the flag
            // set and formatting switched off.
            const QDate date = m_dateFormat.TextToDate(Text());
            m_reformatting = true;
            SetText(m_dateFormat.FormatDateFixed(date));
            m_reformatting = false;
        } catch (const EWLXDateError&) {
        }
    }
    SelectDateField();
}

// Final checks when the edit is left. An invalid date or time is reported and the focus is taken
// back; other kinds are corrected or checked without an error report.
void TWLXCustomMaskEdit::LeaveChecks()
{
    switch (m_kind) {
    case TWLXMaskType::mkDate:
        // Cleared first, otherwise ReformatDate could put the display text written below back into
        // the fixed layout.
        m_dateEditing = false;
        m_dateDigits = 0;
        try {
            const QDate date = m_dateFormat.TextToDate(Text());
            SetText(m_dateFormat.FormatDateText(date));
        } catch (const EWLXDateError&) {
            DoValidationError();
            TakeFocusBack();
        }
        break;
    case TWLXMaskType::mkTime:
        if (QTime t; !ReadTime(Text(), t)) {
            DoValidationError();
            TakeFocusBack();
        }
        break;
    case TWLXMaskType::mkMask:
        // The mask returns an index from 0, or a negative number if nothing is missing. The first
        // open position is selected so that typing goes on there.
        if (const int missing = m_editMask.FirstMissingRequired(Text(), BlankChar, MaskCheck()); missing >= 0)
            TakeFocusBack(missing + 1, 1);
        break;
    default:
        // A lone minus is no number; leaving the edit reduces it to the suffix or to empty text.
        if (IsNumeric() && ValueText() == QStringLiteral("-"))
            SetText(Suffix());
        break;
    }
}

void TWLXCustomMaskEdit::focusInEvent(QFocusEvent* event)
{
    TWLXCustomEdit::focusInEvent(event);
    EnterChecks();
}

void TWLXCustomMaskEdit::focusOutEvent(QFocusEvent* event)
{
    TWLXCustomEdit::focusOutEvent(event);
    LeaveChecks();
}

void TWLXCustomMaskEdit::wheelEvent(QWheelEvent* event)
{
    if (m_kind != TWLXMaskType::mkDate || event->angleDelta().y() == 0) {
        TWLXCustomEdit::wheelEvent(event);
        return;
    }
    // A read-only date still accepts the event, so scrolling over it does not pass to the parent.
    if (!ReadOnly())
        DateStepField(event->angleDelta().y() > 0 ? 1 : -1);
    event->accept();
}

// ---- date fields ---------------------------------------------------------------------------

void TWLXCustomMaskEdit::CursorMoved()
{
    // SelectDateField moves the caret itself, and m_selectingField keeps that from leading back
    // here.
    if (m_kind == TWLXMaskType::mkDate && m_dateEditing && !m_selectingField)
        SelectDateField();
    TWLXCustomEdit::CursorMoved();
}

// Widens the caret to the whole date field around it, so typed digits and steps apply to that
// field. Without a field at the caret nothing changes.
void TWLXCustomMaskEdit::SelectDateField()
{
    const QString t = Text();
    const int start = m_dateFormat.FieldStart(CaretPos(), t);
    if (start <= 0)
        return;
    m_selectingField = true;
    if (CaretPos() != start)
        SetCaretPos(start);
    SetSelStart(start);
    const int length = m_dateFormat.FieldLength(start, t);
    if (length > 0)
        SetSelLength(length);
    else
        SetSelLength(0);
    m_selectingField = false;
    update();
}

void TWLXCustomMaskEdit::DateMoveField(bool forward)
{
    // The next digit starts a new number instead of joining digits typed into the previous field.
    m_dateDigits = 0;
    const QString t = Text();
    SetCaretPos(forward ? m_dateFormat.NextFieldStart(CaretPos(), t) : m_dateFormat.PrevFieldStart(CaretPos(), t));
    SelectDateField();
}

// Raises or lowers the field at the caret. A step that leads to no valid date is reported and the
// text stays.
void TWLXCustomMaskEdit::DateStepField(int delta)
{
    const QString t = Text();
    const int kind = m_dateFormat.FieldKind(CaretPos(), t);
    QDate date;
    try {
        date = m_dateFormat.TextToDate(t);
    } catch (const EWLXDateError&) {
        DoValidationError();
        return;
    }
    QDate changed;
    if (kind == 1 || kind == 2) {
        // Days carry over: one day after 31 January is 1 February.
        changed = date.addDays(delta);
    } else if (kind >= 11 && kind <= 14) {
        int month = date.month() + delta;
        // Months wrap within the same year, so a step up from December gives January without
        // changing the year. The day is kept, so 31 January cannot step up to February and fails
        // the validity test below.
        month = month > 12 ? 1 : month < 1 ? 12 : month;
        changed = QDate(date.year(), month, date.day());
    } else if (kind >= 21 && kind <= 24) {
        changed = QDate(date.year() + delta, date.month(), date.day());
    } else {
        return;   // day names do not change
    }
    if (!changed.isValid()) {
        DoValidationError();
        return;
    }
    const int caret = CaretPos();
    m_reformatting = true;
    ReplaceRange(1, int(t.size()), m_dateFormat.FormatDateFixed(changed));
    m_reformatting = false;
    SetCaretPos(caret);
    SelectDateField();
}

// Puts a typed digit into the field at the caret. m_dateDigits counts the digits typed into it in
// a row and decides whether a digit joins the earlier ones or starts anew. The date separator
// moves on to the next field.
void TWLXCustomMaskEdit::DateTypeChar(QChar c)
{
    if (ReadOnly())
        return;
    if (c == LocaleFormats().dateSeparator) {
        DateMoveField(true);
        return;
    }
    if (!c.isDigit())
        return;
    const QString t = Text();
    const int caret = CaretPos();
    const int kind = m_dateFormat.FieldKind(caret, t);
    const int start = m_dateFormat.FieldStart(caret, t);
    if (kind == 0 || start <= 0)
        return;
    const int digit = c.digitValue();
    ++m_dateDigits;
    int from = start, count = 0;
    QString replacement;
    if (kind == 1 || kind == 2 || kind == 11 || kind == 12) {
        // Day and month numbers stand two characters wide.
        const bool day = kind <= 2;
        const QString field = t.mid(start - 1, 2);
        count = int(field.size());
        auto at = [&field](int i) { return i < field.size() ? field.at(i) : QChar(u' '); };
        bool join = false;
        QChar kept;
        if (m_dateDigits == 2) {
            kept = at(0);   // the one digit typed so far
            const int d = kept.digitValue();
            // The second digit joins if the pair can be a day up to 31 or a month up to 12. After
            // a 3, a 1 gives 31, while a 5 starts a new day as "5 ".
            join = day ? (d < 3 || (d == 3 && digit <= 1)) : (d < 1 || (d == 1 && digit < 3));
        } else if (m_dateDigits > 2) {
            kept = at(1);   // the second of two digits
            const int e = kept.digitValue();
            // Further digits shift the number left when that is still possible: day 12 and a typed
            // 3 give 23. For a month this only works from a leading zero, as from 01 with a 2 to
            // 12.
            join = day ? (e >= 0 && (e < 3 || (e == 3 && digit <= 1)))
                       : (at(0) == u'0' && e >= 0 && e < 2 && digit < 3);
        }
        if (join) {
            replacement = QString(kept) + c;
        } else {
            // The space keeps the field two characters wide, so the fields behind it do not move.
            replacement = QString(c) + u' ';
            m_dateDigits = 1;
        }
    } else if (kind == 13 || kind == 14) {
        // Month names are chosen by number. Only a 1 waits for a second digit: 1 shows January and
        // a following 2 makes it 12, December. Any other first digit is complete, and the next one
        // starts again.
        if (m_dateDigits == 2 && m_monthTyped == 1)
            m_monthTyped = 10 + digit;
        else {
            m_monthTyped = digit;
            m_dateDigits = 1;
        }
        if (m_monthTyped < 1 || m_monthTyped > 12)
            return;   // no such month: the field stays
        const TLocaleFormats& l = LocaleFormats();
        const QStringList& names = kind == 13 ? l.shortMonthNames : l.longMonthNames;
        const int width = kind == 13 ? TWLXDateFormat::LongestShortMonthName() : TWLXDateFormat::LongestLongMonthName();
        count = m_dateFormat.FieldLength(start, t);
        // Takes in the spaces left from padding a longer name, up to the width of the longest one.
        // Otherwise they would pile up behind the new name.
        while (count < width && start - 1 + count < t.size() && t.at(start - 1 + count) == u' ')
            ++count;
        replacement = names.value(m_monthTyped - 1).leftJustified(count, u' ');
    } else if (kind >= 21) {
        // The first digit replaces the whole year and later ones are appended. A fifth digit
        // begins a new year.
        if (m_dateDigits == 1 || m_dateDigits > 4) {
            m_yearTyped = QString(c);
            m_dateDigits = 1;
        } else {
            m_yearTyped += c;
        }
        count = m_dateFormat.FieldLength(start, t);
        replacement = m_yearTyped;
    } else {
        // Takes back the count made above, since this digit changed nothing.
        --m_dateDigits;
        return;   // day names are not typed into
    }
    const bool yearDone = kind >= 21 && m_dateDigits == 4;
    m_reformatting = true;
    ReplaceRange(from, count, replacement);
    m_reformatting = false;
    if (yearDone) {
        // Four digits make the year whole: the field is selected for the next try.
        m_dateDigits = 0;
        // ReformatDate ignores the text while digits are pending, so the counter is 0 for this
        // call and the completed date can be formatted. It then goes back to 4, which makes the
        // next digit the fifth and starts a new year.
        TextChanged(start);
        m_dateDigits = 4;
    }
    SetCaretPos(start);
    SelectDateField();
}

// ---- form data -----------------------------------------------------------------------------

namespace {
// Day number 0 of the stored date values, the same day from which SetValueText counts.
const QDate kDayZero(1899, 12, 30);
} // namespace

// The value as one number for saving: days for a date, a share of a day for a time, so 18:00 is
// 0.75. Unlike AsDate and AsTime it reports no error; unreadable text gives 0.0, as do the kinds
// without such a value.
double TWLXCustomMaskEdit::DateTimeValue() const
{
    switch (m_kind) {
    case TWLXMaskType::mkFloat:
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber: {
        const QString t = ValueText();
        return t.isEmpty() || t == QStringLiteral("-") ? 0.0 : ReadFloat(t);
    }
    case TWLXMaskType::mkCurrency: return double(m_currency.TextToCurrency(Text())) / 10000.0;
    case TWLXMaskType::mkDate:
        try {
            const QDate date = m_dateFormat.TextToDate(Text());
            return date.isValid() ? double(kDayZero.daysTo(date)) : 0.0;
        } catch (const EWLXDateError&) {
            return 0.0;
        }
    case TWLXMaskType::mkTime:
        if (QTime t; ReadTime(Text(), t))
            return t.msecsSinceStartOfDay() / 86400000.0;
        return 0.0;
    default: return 0.0;
    }
}

// Accepts just the kinds for which DateTimeValue returns a real value. The others are saved with
// 0.0, and applying that to an integer edit would overwrite the text already read.
void TWLXCustomMaskEdit::SetDateTimeValue(double value)
{
    switch (m_kind) {
    case TWLXMaskType::mkFloat:
    case TWLXMaskType::mkFixed:
    case TWLXMaskType::mkNumber:
    case TWLXMaskType::mkCurrency:
    case TWLXMaskType::mkDate:
    case TWLXMaskType::mkTime: SetValueText(value); break;
    default: break;
    }
}

// The text is written before the number. When they are read back in that order, the number has the
// last word for the kinds that use it, whatever separators or date layout the saved text had.
void TWLXCustomMaskEdit::WriteProperties(TWLXComponentWriter& writer) const
{
    writer.WriteString(QStringLiteral("Text"), Text());
    TWLXComponentWriter::WriteShortName(writer.Writer(), QStringLiteral("DateTime"));
    writer.Writer().WriteFloat(Extended(DateTimeValue()));
}

// Returns false for a name it does not handle and reads nothing from the reader in that case.
bool TWLXCustomMaskEdit::ReadProperty(const QString& name, TWLXComponentReader& reader)
{
    if (name == QLatin1String("Text")) {
        SetText(reader.ReadString());
        return true;
    }
    if (name == QLatin1String("DateTime")) {
        SetDateTimeValue(double(reader.Reader().ReadFloat()));
        return true;
    }
    return false;
}
