/*
 * Edits a number as text and steps it with the spin button, keys or wheel between two bounds. The
 * text is the current value: TextNumber reads it, and StepUp and StepDown write the new number
 * straight back without touching m_value. Values set by code, and typed text once Enter is pressed
 * or the field is left, go through SetClampedValue, so typed text can be outside the bounds until
 * then. AdjustTextRect cuts the spin button's place off the text area.
 */
#include "widgets/SpinEdit.h"

#include "widgets/SpeedButton.h"

#include <QKeyEvent>
#include <QWheelEvent>
#include <cmath>

TWLXCustomSpinEdit::TWLXCustomSpinEdit(QWidget* parent)
    : TWLXCustomMaskEdit(parent)
    , m_spin(new TWLXSpinButton(this))
{
    SetMaskType(TWLXMaskType::mkInteger);
    TWLXCustomMaskEdit::SetMaxValue(100.0);
    TWLXCustomMaskEdit::SetMinValue(0.0);
    m_spin->SetArrows(TWLXSpinButton::Up | TWLXSpinButton::Down);
    m_spin->SetColor(clBtnFace);
    m_spin->setCursor(Qt::ArrowCursor);
    // Left and Right share these handlers. The click event also comes when the field is read-only,
    // as the step then just returns.
    auto up = [this](void*) {
        if (isVisible())
            setFocus();
        StepUp(m_lineStep);
        if (OnSpinBtnUpClick)
            OnSpinBtnUpClick(this);
    };
    auto down = [this](void*) {
        if (isVisible())
            setFocus();
        StepDown(m_lineStep);
        if (OnSpinBtnDownClick)
            OnSpinBtnDownClick(this);
    };
    m_spin->OnUp = up;
    m_spin->OnLeft = up;
    m_spin->OnDown = down;
    m_spin->OnRight = down;
    BeginUpdate();
    SetValueText(0);
    EndUpdate(false);
    UpdateRects();
    SetAutoSize(true);
    AutoSelect = true;
}

void TWLXCustomSpinEdit::ReadLegacyBorderStyle(const QString& identifier)
{
    Bevel().BeginUpdate();
    if (identifier == QLatin1String("bsSingle")) {
        Bevel().SetMode(TWLXBevelMode::bmWindows);
    } else {
        Bevel().SetStandardStyle(TWLXBorderStyle::lsNone);
        Bevel().SetMode(TWLXBevelMode::bmStandard);
    }
    Bevel().EndUpdate(true);
    UpdateAutoSize();
    UpdateRects();
    update();
}

bool TWLXCustomSpinEdit::IntegerKind() const
{
    return MaskType() == TWLXMaskType::mkInteger || MaskType() == TWLXMaskType::mkUnsigned;
}

double TWLXCustomSpinEdit::TextNumber() const
{
    // The mask edit reads the text; a text that is no number reads 0 (and is reported there).
    auto* self = const_cast<TWLXCustomSpinEdit*>(this);
    if (MaskType() == TWLXMaskType::mkInteger)
        return double(self->AsInteger());
    if (MaskType() == TWLXMaskType::mkCurrency)
        return self->AsCurrency();
    if (MaskType() == TWLXMaskType::mkUnsigned)
        return double(RadixTextToInt(ValueText(), Radix()));
    return self->AsFloat();
}

double TWLXCustomSpinEdit::FloatValue() const
{
    return TextNumber();
}

void TWLXCustomSpinEdit::SetFloatValue(double value)
{
    SetClampedValue(value);
}

int TWLXCustomSpinEdit::GetIntegerProp(int index) const
{
    switch (index) {
    // Truncates towards zero: a line step of 0.25 reads 0 here, while LineStep gives the fraction.
    case 0: return int(std::trunc(m_lineStep));
    case 1: return int(std::trunc(m_pageStep));
    case 2: return int(std::trunc(TWLXCustomMaskEdit::MinValue()));
    case 3: return int(std::trunc(TWLXCustomMaskEdit::MaxValue()));
    case 4: return int(std::trunc(TextNumber()));
    default: return 0;
    }
}

int TWLXCustomSpinEdit::Interval() const
{
    return m_spin->Interval;
}

void TWLXCustomSpinEdit::SetInterval(int value)
{
    m_spin->Interval = value;
}

int32_t TWLXCustomSpinEdit::SpinBtnColor(int index) const
{
    switch (index) {
    case 0: return m_spin->Color();
    case 1: return m_spin->HotColor;
    default: return clNone;
    }
}

void TWLXCustomSpinEdit::SetSpinBtnColor(int index, int32_t value)
{
    if (index == 0) {
        m_spin->SetColor(value);
    } else if (index == 1) {
        m_spin->HotColor = value;
        m_spin->update();
    }
}

bool TWLXCustomSpinEdit::SpinBtnDiag() const
{
    return m_spin->Diagonal();
}

void TWLXCustomSpinEdit::SetSpinBtnDiag(bool value)
{
    m_spin->SetDiagonal(value);
}

void TWLXCustomSpinEdit::SetIntegerProp(int index, int value)
{
    switch (index) {
    case 0: m_lineStep = value; break;
    case 1: m_pageStep = value; break;
    // The mask edit moves the other bound along; the shown value stays.
    case 2: TWLXCustomMaskEdit::SetMinValue(value); break;
    case 3: TWLXCustomMaskEdit::SetMaxValue(value); break;
    case 4: SetClampedValue(value); break;
    default: break;
    }
}

// Compared with what the field shows, so that a value set by code always shows, also while a
// spun value that was never set stands in the field.
void TWLXCustomSpinEdit::SetClampedValue(double value)
{
    value = std::min(value, TWLXCustomMaskEdit::MaxValue());
    // The lower bound is applied last and wins should it be above the upper one. In an integer
    // kind 7.9 is kept in m_value but shown as 7.
    value = std::max(value, TWLXCustomMaskEdit::MinValue());
    m_value = value;
    SetValueText(IntegerKind() ? std::trunc(m_value) : m_value);
}

void TWLXCustomSpinEdit::StepUp(double step)
{
    if (ReadOnly())
        return;
    const int caret = SelStart();
    const double v = TextNumber();
    if (IntegerKind()) {
        const double max = std::trunc(TWLXCustomMaskEdit::MaxValue());
        // Integer kinds take whole steps: nearbyint rounds halves to even by default, so 1.5 steps
        // by 2 and 0.5 by 0. From 95 with a step of 10 and a maximum of 100, the sum 105 is cut to
        // 100.
        const double next = std::nearbyint(step);
        SetValueText(v + next >= max ? max : v + next);
    } else {
        SetValueText(std::min(v + step, TWLXCustomMaskEdit::MaxValue()));
    }
    if (caret <= Text().size() + 1)
        SetCaretPos(caret);
}

void TWLXCustomSpinEdit::StepDown(double step)
{
    if (ReadOnly())
        return;
    const int caret = SelStart();
    const double v = TextNumber();
    if (IntegerKind()) {
        const double min = std::trunc(TWLXCustomMaskEdit::MinValue());
        // The test uses the unrounded step, the subtraction the rounded one. As v and min are
        // whole, the result cannot fall below min: v 2, step 1.5 and min 0 give 0.5 > 0, then 2 -
        // 2 = 0.
        SetValueText(v - step <= min ? min : v - std::nearbyint(step));
    } else {
        SetValueText(std::max(v - step, TWLXCustomMaskEdit::MinValue()));
    }
    // The caret is put back only if it still fits, one past the end included. With no suffix, 100
    // stepped down to 5 leaves caret 3 against a limit of 2, so it stays where SetValueText left
    // it.
    if (caret <= Text().size() + 1)
        SetCaretPos(caret);
}

bool TWLXCustomSpinEdit::CanEdit(const QString& text) const
{
    return EditorEnabled && TWLXCustomMaskEdit::CanEdit(text);
}

void TWLXCustomSpinEdit::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_PageUp: StepUp(m_pageStep); break;
    case Qt::Key_PageDown: StepDown(m_pageStep); break;
    case Qt::Key_Up: StepUp(m_lineStep); break;
    case Qt::Key_Down: StepDown(m_lineStep); break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter may press the dialog's default button, which reads the value at once: clamp
        // what was typed first, as leaving the field does.
        SetClampedValue(TextNumber());
        TWLXCustomMaskEdit::keyPressEvent(event);
        return;
    default: TWLXCustomMaskEdit::keyPressEvent(event); return;
    }
    // The step keys do not go on to the mask edit or a parent widget, even when a read-only field
    // kept its number.
    event->accept();
}

void TWLXCustomSpinEdit::wheelEvent(QWheelEvent* event)
{
    const int delta = event->angleDelta().y();
    if (delta > 0)
        StepUp(m_lineStep);
    else if (delta < 0)
        StepDown(m_lineStep);
    // Accepted also at a bound, so a scroll area around the field does not scroll instead.
    event->accept();
}

void TWLXCustomSpinEdit::focusOutEvent(QFocusEvent* event)
{
    TWLXCustomMaskEdit::focusOutEvent(event);
    // A text that is no number reads 0 and is then clamped: with bounds 5 to 100 the field shows
    // 5.
    SetClampedValue(TextNumber());
}

void TWLXCustomSpinEdit::mouseMoveEvent(QMouseEvent* event)
{
    TWLXCustomMaskEdit::mouseMoveEvent(event);
    // The spin button gets its own moves; one that arrives here belongs to the edit, so a hot
    // arrow is cleared.
    m_spin->ResetHot();
}

void TWLXCustomSpinEdit::leaveEvent(QEvent* event)
{
    TWLXCustomMaskEdit::leaveEvent(event);
    m_spin->ResetHot();
}

void TWLXCustomSpinEdit::SetSpinBtnWidth(int value)
{
    if (value == m_spinBtnWidth)
        return;
    m_spinBtnWidth = value;
    UpdateRects();
    update();
}

// The spin button takes the right end of the text area; the custom buttons stand left of it.
void TWLXCustomSpinEdit::AdjustTextRect(TWLXRect& rect)
{
    // With a width of -1, a text area 100 wide and 20 high gives the button 20: Right goes from
    // 100 to 80 and the button covers 80 to 100.
    const int w = m_spinBtnWidth < 0 ? rect.Height() : m_spinBtnWidth;
    rect.Right -= w;
    m_spin->setGeometry(rect.Right, rect.Top, w, rect.Height());
    TWLXCustomMaskEdit::AdjustTextRect(rect);
}

void TWLXCustomSpinEdit::changeEvent(QEvent* event)
{
    TWLXCustomMaskEdit::changeEvent(event);
    // A Qt child disabled explicitly stays disabled when its parent is enabled again, so both
    // directions are passed on.
    if (event->type() == QEvent::EnabledChange)
        m_spin->setEnabled(isEnabled());
}
