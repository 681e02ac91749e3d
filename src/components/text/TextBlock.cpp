/*
 * Runs the step of a text block only when it could change something, and holds the string rules
 * the text components share. Calculate compares the settings and pins with the record of the last
 * evaluation; on a difference it keeps the inputs, runs Evaluate, then keeps the settings and
 * outputs. That record is one list, inputs first and outputs after them, and it counts only once
 * both halves are stored.
 */
#include "components/text/TextBlock.h"

#include "components/signal/SignalSupport.h"
#include "platform/Cp1252.h"

#include <cmath>

TBTTextBlock::TBTTextBlock(const TComponentDescription& description, bool editable)
{
    Describe(description);
    SignalSupport::MakeBlock(*this, editable);
}

void TBTTextBlock::Paint(TCanvas& canvas)
{
    TGrundBT::Paint(canvas);
    SignalSupport::DrawCentredMark(*this, canvas, CenterX(), CenterY() - 24, 38, SymbolCaption());
}

void TBTTextBlock::Calculate()
{
    if (SettingsKept() && m_lastEvaluation.Same(*this))
        return;
    // The inputs as the evaluation reads them, the outputs as it leaves them: an output fed
    // back to an input makes the next step evaluate again.
    m_lastEvaluation.KeepInputs(*this);
    Evaluate();
    KeepSettings();
    m_lastEvaluation.KeepOutputs(*this);
}

void TBTTextBlock::WriteText(int i, const QString& text)
{
    // Only buffer address and length are compared, so an equal text in another buffer still goes
    // through SetOutputText.
    const QString& held = Outputs[size_t(i)]->GetPinText();
    if (held.constData() != text.constData() || held.size() != text.size())
        SetOutputText(i, text);
}

namespace {

bool SameNumber(Extended a, Extended b)
{
    // -0 and 0 are equal as numbers but differ as texts; NaN never counts as the same.
    return a == b && std::signbit(a) == std::signbit(b);
}

bool SameText(QString& kept, const QString& now)
{
    if (kept.constData() == now.constData() && kept.size() == now.size())
        return true;
    if (kept != now)
        return false;
    kept = now; // the next comparison is a pointer comparison again
    return true;
}

} // namespace

// An input is read through the pin that drives it, an output from itself. An input without a
// source keeps the default readings.
TPinReadings::TReading TPinReadings::Of(const TBauteilPin& pin, bool input)
{
    TReading r;
    const TBauteilPin* read = input ? pin.Source() : &pin;
    r.inverted = input && pin.Inverted();
    r.connected = read != nullptr;
    if (read) {
        r.text = read->IsStringPin();
        r.value = read->Value.Get();
        r.high = read->Value.High();
        if (r.text)
            r.textValue = read->GetPinText();
    }
    return r;
}

// The kept reading is not const because SameText may swap its text for the pin's equal copy.
bool TPinReadings::Same(TReading& kept, const TBauteilPin& pin, bool input)
{
    const TBauteilPin* read = input ? pin.Source() : &pin;
    if (kept.connected != (read != nullptr) || kept.inverted != (input && pin.Inverted()))
        return false;
    // Both readings are unconnected here, so there is no number or text left to compare.
    if (!read)
        return true;
    // A NaN on a pin never matches, so the block evaluates in every step while it lasts.
    return kept.text == read->IsStringPin() && kept.high == read->Value.High()
           && SameNumber(kept.value, read->Value.Get())
           && (!kept.text || SameText(kept.textValue, read->GetPinText()));
}

bool TPinReadings::Same(const TIOBauteil& block)
{
    // A changed pin count makes the record useless, because the readings are matched to the pins
    // by position alone.
    if (!m_kept || m_readings.size() != block.Inputs.size() + block.Outputs.size())
        return false;
    size_t k = 0;
    for (const auto& pin : block.Inputs)
        if (!Same(m_readings[k++], *pin, true))
            return false;
    for (const auto& pin : block.Outputs)
        if (!Same(m_readings[k++], *pin, false))
            return false;
    return true;
}

void TPinReadings::KeepInputs(const TIOBauteil& block)
{
    m_readings.resize(block.Inputs.size() + block.Outputs.size());
    size_t k = 0;
    for (const auto& pin : block.Inputs)
        m_readings[k++] = Of(*pin, true);
    // The record is invalid until KeepOutputs completes it; otherwise old output readings could be
    // paired with new inputs.
    m_kept = false;
}

void TPinReadings::KeepOutputs(const TIOBauteil& block)
{
    // If the pin count changed during the evaluation, the record stays invalid and the next step
    // evaluates again.
    if (m_readings.size() != block.Inputs.size() + block.Outputs.size())
        return;
    size_t k = block.Inputs.size();
    for (const auto& pin : block.Outputs)
        m_readings[k++] = Of(*pin, false);
    m_kept = true;
}

namespace TextRules {

// The right-hand pass stops at first, so a text of blanks alone gives an empty result. For two
// blanks, "a" and one blank, first is 2 and end is 3, which leaves "a".
QString Trim(const QString& text, bool left, bool right)
{
    qsizetype first = 0;
    qsizetype end = text.size();
    if (left)
        while (first < end && text[first].unicode() <= 32)
            ++first;
    if (right)
        while (end > first && text[end - 1].unicode() <= 32)
            --end;
    return text.mid(first, end - first);
}

// Upper and lower case lie 32 codes apart: "a" (97) becomes "A" (65). Letters outside the 26, such
// as "ä", stay as they are.
QString ChangeCase(const QString& text, bool upper)
{
    QString result = text;
    const char16_t from = upper ? u'a' : u'A';
    for (QChar& c : result)
        if (c.unicode() >= from && c.unicode() <= from + 25)
            c = QChar(upper ? c.unicode() - 32 : c.unicode() + 32);
    return result;
}

QString CharacterOf(int code)
{
    const char byte = static_cast<char>(code & 0xFF);
    return FromCp1252(&byte, 1);
}

int CodeOf(const QString& text)
{
    if (text.isEmpty())
        return 0;
    // The unsigned cast keeps codes above 127 positive: "€" gives 128.
    return static_cast<uint8_t>(ToCp1252(text.left(1)).at(0));
}

QString Replace(const QString& text, const QString& oldText, const QString& newText, bool all,
                bool caseSensitive)
{
    // An empty text would be found at position 0, and newText would be put in front.
    if (oldText.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive;
    QString result = text;
    if (all)
        return result.replace(oldText, newText, cs);
    const qsizetype at = result.indexOf(oldText, 0, cs);
    if (at >= 0)
        result.replace(at, oldText.size(), newText);
    return result;
}

// Gives exactly n parts for n > 0, filled with empty texts when separators run out: "a" with n = 3
// gives "a", "", "". TBTStrParts indexes the list relying on this. With more separators the
// remainder is joined to the last part: "a;b;c;d" with n = 2 gives "a" and "b;c;d".
QStringList Split(const QString& text, QChar separator, int n)
{
    QStringList parts;
    QString rest = text;
    for (int k = 0; k < n; ++k) {
        const qsizetype at = rest.indexOf(separator);
        if (at < 0) {
            parts << rest;
            rest.clear();
        } else {
            parts << rest.left(at);
            rest = rest.mid(at + 1);
        }
    }
    if (!rest.isEmpty() && n > 0)
        parts.back() += separator + rest;
    return parts;
}

} // namespace TextRules
