/*
 * A text label that sizes itself, blinks, acts as a link and passes focus to another control.
 * Setters that affect the layout store the value, call AdjustSize and then ChangeNotify; font
 * changes reach the same steps through FontChanged. While Loading is set, sizing and painting are
 * held back until Loaded. Paint takes its flags from TextFlags and its text from DisplayText, and
 * the twinkle timer only flips the phase that Paint reads. Mouse releases end in Click, which the
 * jump mode steers to ShellOpen or OnClick.
 */
#include "widgets/Label.h"

#include "platform/Canvas.h"
#include "platform/CodeGate.h"
#include "widgets/EffectText.h"

#include <QFontMetrics>
#include <QKeySequence>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QUrl>

TWLXCustomSimpleLabel::TWLXCustomSimpleLabel(QWidget* parent)
    : TWLXBaseGraphicControl(parent)
{
    m_font3D.OnChange = [this](void*) { FontChanged(); };
}

// Both callbacks capture this, so they are cut off before the members are destroyed.
TWLXCustomSimpleLabel::~TWLXCustomSimpleLabel()
{
    m_font3D.OnChange = nullptr;
    m_timer.reset();
}

// Returns one function shared by all labels, by reference, so assigning to it changes how every
// label opens its target. The default passes the text through fromUserInput, which supplies a
// scheme when a host is given without one.
std::function<bool(const QString&)>& TWLXCustomSimpleLabel::ShellOpen()
{
    static std::function<bool(const QString&)> open = [](const QString& target) {
        return OpenWithDesktop(QUrl::fromUserInput(target));
    };
    return open;
}

void TWLXCustomSimpleLabel::SetCaption(const QString& value)
{
    if (value == m_caption)
        return;
    m_caption = value;
    // The accelerator is derived from the caption, so the old key must be given up and the new one
    // grabbed.
    UpdateShortcut();
    AdjustSize();
    ChangeNotify();
}

void TWLXCustomSimpleLabel::SetAlignment(TWLXAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    AdjustSize();
    ChangeNotify();
}

void TWLXCustomSimpleLabel::SetOptions(uint8_t value)
{
    if (value == m_options)
        return;
    m_options = value;
    AdjustSize();
    ChangeNotify();
}

void TWLXCustomSimpleLabel::SetMultiLine(bool value)
{
    if (value == m_multiLine)
        return;
    m_multiLine = value;
    AdjustSize();
    ChangeNotify();
}

void TWLXCustomSimpleLabel::SetAutoSize(bool value)
{
    if (value == m_autoSize)
        return;
    m_autoSize = value;
    AdjustSize();
}

void TWLXCustomSimpleLabel::SetShowAccelChar(bool value)
{
    if (value == m_showAccel)
        return;
    m_showAccel = value;
    UpdateShortcut();
    update();
}

void TWLXCustomSimpleLabel::SetFontColor(int32_t value)
{
    m_fontColor = value;
    update();
}

// The target is held in a QPointer, so it reads as null once that widget is destroyed and the
// accelerator then does nothing.
void TWLXCustomSimpleLabel::SetFocusControl(QWidget* value)
{
    m_focusControl = value;
    UpdateShortcut();
}

void TWLXCustomSimpleLabel::SetFontSmoothing(bool value)
{
    if (value == m_fontSmoothing)
        return;
    m_fontSmoothing = value;
    QFont f = font();
    f.setStyleStrategy(value ? QFont::PreferAntialias : QFont::PreferDefault);
    // Setting the font raises a FontChange event, and changeEvent then resizes the label and
    // notifies.
    setFont(f);
}

void TWLXCustomSimpleLabel::FontChanged()
{
    if (Loading)
        return;
    AdjustSize();
    ChangeNotify();
}

void TWLXCustomSimpleLabel::changeEvent(QEvent* event)
{
    TWLXBaseGraphicControl::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        FontChanged();
    else if (event->type() == QEvent::EnabledChange && m_timer)
        m_timer->SetInterval(m_visiblePhase ? TwinkleVisible : TwinkleInVisible);
}

// ---- twinkle -------------------------------------------------------------------------------

void TWLXCustomSimpleLabel::SetTwinkle(bool value)
{
    if (value == m_twinkle)
        return;
    m_twinkle = value;
    // Any old timer goes first, so there is at most one. In design mode none is created and the
    // caption stays visible.
    m_timer.reset();
    if (value && !DesignMode) {
        m_timer = std::make_unique<TWLXTimer>(TwinkleVisible, UseGlobalTimer, isEnabled(),
                                              [this](void*) { TwinkleTick(); });
        return;
    }
    // The label may be switched off in its hidden half, so the caption is brought back here. This
    // also means that a new timer starts in the visible phase, matching its first interval.
    m_visiblePhase = true;
    Refresh();
}

void TWLXCustomSimpleLabel::TwinkleTick()
{
    if (!m_timer)
        return;
    // The flip comes before the interval is chosen, so each phase lasts its own time: with 700 and
    // 300 the caption shows for 700 and is hidden for 300. A hidden widget keeps its rhythm but is
    // not repainted.
    m_visiblePhase = !m_visiblePhase;
    m_timer->SetInterval(m_visiblePhase ? TwinkleVisible : TwinkleInVisible);
    if (isVisible())
        Refresh();
}

// ---- hyperlink -----------------------------------------------------------------------------

void TWLXCustomSimpleLabel::SetJumpUnderline(bool value)
{
    m_jumpUnderline = value;
    if (m_useAsJump) {
        QFont f = font();
        f.setUnderline(true);
        setFont(f);
    }
}

void TWLXCustomSimpleLabel::SetInActiveColor(int32_t value)
{
    InActiveColor = value;
    if (m_useAsJump)
        SetFontColor(value);
}

void TWLXCustomSimpleLabel::SetJumpMode(TWLXJumpModes value)
{
    if (value == m_jumpMode)
        return;
    m_jumpMode = value;
    // While loading, jmNone is only recorded, so the colour, font and cursor already set are left
    // alone.
    if (Loading && value == TWLXJumpModes::jmNone)
        return;
    QFont f = font();
    if (value != TWLXJumpModes::jmNone) {
        // The field is set directly because the single update at the end covers colour and font
        // together.
        m_fontColor = InActiveColor;
        if (m_jumpUnderline)
            f.setUnderline(true);
        if (!DesignMode)
            setCursor(Qt::PointingHandCursor);
    } else {
        if (!DesignMode)
            setCursor(Qt::ArrowCursor);
        m_fontColor = 0;
        if (m_jumpUnderline)
            f.setUnderline(false);
    }
    setFont(f);
    update();
}

void TWLXCustomSimpleLabel::Loaded()
{
    // Must come first, since AdjustSize returns at once while Loading is set.
    Loading = false;
    AdjustSize();
    if (m_useAsJump)
        m_jumpMode = TWLXJumpModes::jmInternet;
}

// Jump wins over the caption, and a Jump of blanks counts as empty. Only the internet mode turns a
// caption containing @ into a mail link; the application mode passes it on unchanged.
QString TWLXCustomSimpleLabel::JumpTarget() const
{
    const QString jump = Jump.trimmed();
    if (!jump.isEmpty())
        return jump;
    if (m_jumpMode == TWLXJumpModes::jmInternet && m_caption.contains(u'@'))
        return QStringLiteral("mailto:") + m_caption;
    return m_caption;
}

void TWLXCustomSimpleLabel::Click()
{
    switch (m_jumpMode) {
    case TWLXJumpModes::jmInternet:
        // A failed internet link becomes a plain, disabled label, so it cannot be clicked again
        // until the owner re-enables it. The application mode ignores the result.
        if (!ShellOpen()(JumpTarget())) {
            SetJumpMode(TWLXJumpModes::jmNone);
            setEnabled(false);
        }
        break;
    case TWLXJumpModes::jmApplication: ShellOpen()(JumpTarget()); break;
    // jmNone and jmCustom end here; the two opening modes do not call OnClick.
    default:
        if (OnClick)
            OnClick(this);
        break;
    }
}

void TWLXCustomSimpleLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_jumpMode != TWLXJumpModes::jmNone)
        SetFontColor(ActiveColor);
    TWLXBaseGraphicControl::mousePressEvent(event);
}

void TWLXCustomSimpleLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_useAsJump)
        SetFontColor(InActiveColor);
    TWLXBaseGraphicControl::mouseReleaseEvent(event);
    // Letting go outside the label cancels the click. Click comes last, so this method does
    // nothing more with the label after the handler has run.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Click();
}

// ---- accelerator ---------------------------------------------------------------------------

void TWLXCustomSimpleLabel::UpdateShortcut()
{
    // An id of 0 means that no key is grabbed. Releasing first keeps a changed caption from
    // leaving its old key active.
    if (m_shortcutId) {
        releaseShortcut(m_shortcutId);
        m_shortcutId = 0;
    }
    if (!m_showAccel || !m_focusControl)
        return;
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (!key.isEmpty())
        m_shortcutId = grabShortcut(key);
}

// Compares key sequences rather than characters, so case does not matter: with the caption "&Name"
// both 'n' and 'N' give Alt+N. A target that is disabled, hidden or takes no focus yields false,
// and the focus stays where it was.
bool TWLXCustomSimpleLabel::DialogChar(QChar c)
{
    if (!m_showAccel || !m_focusControl || !isEnabled())
        return false;
    const QKeySequence key = QKeySequence::mnemonic(m_caption);
    if (key.isEmpty() || key != QKeySequence::mnemonic(QStringLiteral("&") + c))
        return false;
    if (!m_focusControl->isEnabled() || !m_focusControl->isVisible() || m_focusControl->focusPolicy() == Qt::NoFocus)
        return false;
    m_focusControl->setFocus(Qt::ShortcutFocusReason);
    return true;
}

bool TWLXCustomSimpleLabel::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut) {
        auto* e = static_cast<QShortcutEvent*>(event);
        if (e->shortcutId() == m_shortcutId) {
            // The key's text ends in the accelerator letter, as in "Alt+N", so its last character
            // is what DialogChar needs.
            const QString text = e->key().toString();
            return DialogChar(text.isEmpty() ? QChar() : text.back());
        }
    }
    return TWLXBaseGraphicControl::event(event);
}

// ---- size and painting ---------------------------------------------------------------------

unsigned TWLXCustomSimpleLabel::TextFlags() const
{
    // Indexed by the alignment's value, so the entries must keep the order of that enum. Each is a
    // horizontal part (0, 1, 2) plus a vertical part (0, 4, 8): entry 5 is 4 + 2 = 6, centred
    // vertically and right-aligned.
    static const unsigned align[] = {0, 1, 2, 4, 5, 6, 8, 9, 10};
    unsigned flags = m_multiLine ? 0 : DT_SINGLELINE;
    flags |= DT_WORDBREAK | DT_EXPANDTABS | align[int(m_alignment)];
    if (m_options & loPathEllipsis)
        flags |= DT_PATH_ELLIPSIS;
    if (m_options & loEndEllipsis)
        flags |= DT_END_ELLIPSIS;
    if (m_options & loEditControl)
        flags |= DT_EDITCONTROL;
    if (!m_showAccel)
        flags |= DT_NOPREFIX;
    return flags;
}

QString TWLXCustomSimpleLabel::DisplayText(int width) const
{
    if (m_multiLine || !(m_options & (loPathEllipsis | loEndEllipsis)))
        return m_caption;
    const QFontMetrics fm(font());
    // If both ellipsis options are set, the path form wins and the middle is cut.
    const Qt::TextElideMode mode = (m_options & loPathEllipsis) ? Qt::ElideMiddle : Qt::ElideRight;
    return fm.elidedText(m_caption, mode, width);
}

// A layout decides the geometry of its widgets, so AdjustSize must not resize a label that belongs
// to one.
bool TWLXCustomSimpleLabel::IsAlignedByLayout() const
{
    const QWidget* parent = parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<TWLXCustomSimpleLabel*>(this)) >= 0;
}

void TWLXCustomSimpleLabel::AdjustSize()
{
    if (!m_autoSize || Loading || IsAlignedByLayout())
        return;
    // The current size goes in and MeasureText leaves the needed size in r. The full caption is
    // measured, not the shortened DisplayText, which itself depends on the width.
    TWLXRect r{0, 0, width(), height()};
    MeasureText(m_caption, &m_font3D, r, TextFlags() & (DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_EDITCONTROL), 0,
                m_multiLine, m_showAccel, font());
    resize(std::max(1, r.Right), std::max(1, r.Bottom));
}

void TWLXCustomSimpleLabel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TCanvas canvas(&p);
    Paint(canvas);
}

void TWLXCustomSimpleLabel::Paint(TCanvas& canvas)
{
    // Guards against a nested call while painting. The flag is set only after the early returns,
    // so none of them can leave it on.
    if (m_painting || Loading)
        return;
    const TWLXRect client{0, 0, width(), height()};
    if (IsEmpty()) {
        if (DesignMode && canvas.Painter()) {
            canvas.Painter()->setPen(QPen(Qt::black, 1, Qt::DashLine));
            // A one-pixel outline covers one pixel more than the given width and height, hence the
            // - 1.
            canvas.Painter()->drawRect(0, 0, width() - 1, height() - 1);
        }
        return;
    }
    m_painting = true;
    if (!Transparent())
        canvas.Painter()->fillRect(client.ToQRect(), TColorToQColor(Color));
    TWLXRect r = client;
    unsigned flags = m_multiLine ? 0 : DT_SINGLELINE;
    // The vertical alignment flags of DrawText work for single lines only, so a wrapped caption
    // that is not top-aligned gets its rectangle worked out beforehand.
    if (m_multiLine && int(m_alignment) >= int(TWLXAlignment::agCenterLeft))
        r = DrawAlignedText(m_alignment, m_caption, &m_font3D, TextFlags(), font(), r);
    flags |= TextFlags() & ~unsigned(DT_SINGLELINE);
    // DisplayText has already shortened the caption, so the ellipsis flags are removed before
    // drawing.
    flags &= ~(DT_PATH_ELLIPSIS | DT_END_ELLIPSIS | DT_EDITCONTROL);
    canvas.Font = font();
    canvas.Brush.Color = Color;
    const unsigned state = isEnabled() ? kTextEnabled : 1;
    if (m_visiblePhase) {
        canvas.FontColor = m_fontColor;
        DrawEffectText(canvas, DisplayText(r.Width()), &m_font3D, nullptr, state, flags, r);
    } else if (TwinkleColor != clNone) {
        canvas.FontColor = TwinkleColor;
        DrawEffectText(canvas, DisplayText(r.Width()), &m_font3D, nullptr, state, flags, r);
    }
    m_painting = false;
}
