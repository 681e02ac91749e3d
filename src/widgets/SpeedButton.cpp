/*
 * Implements a mouse-driven button that keeps its own look state beside Qt's checked flag. Mouse,
 * enter, leave and enabled events work out a new state and pass it to SetButtonState, which
 * decides whether to repaint, remembers the state to return to and runs the timer that notices a
 * lost cursor. SetPressed applies the group rules and tells sibling buttons through
 * UpdateExclusive, while SyncChecked keeps Qt's flag equal to m_pressed. Click emits the signal
 * and then triggers the linked action. The speed button derived from it adds the styles and paints
 * faces, drop-down part and content from the current state.
 */
#include "widgets/SpeedButton.h"

#include "platform/Canvas.h"
#include "widgets/ButtonFace.h"
#include "widgets/EffectText.h"
#include "widgets/PlainText.h"

#include <QCursor>
#include <QGuiApplication>
#include <QIcon>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using S = TWLXGraphicButtonState;

namespace {

std::function<bool()>& ActiveQuery()
{
    // A local static is built at the first call, so the query can be set or read even while other
    // static objects are being initialised.
    static std::function<bool()> query;
    return query;
}

} // namespace

bool ApplicationIsActive()
{
    // An installed query replaces Qt's own answer; an empty function brings Qt's answer back.
    if (ActiveQuery())
        return ActiveQuery()();
    return QGuiApplication::applicationState() == Qt::ApplicationActive;
}

void SetApplicationActiveQuery(std::function<bool()> query)
{
    ActiveQuery() = std::move(query);
}

TWLXBaseGraphicButton::TWLXBaseGraphicButton(QWidget* parent)
    : TWLXBaseGraphicControlT<QToolButton>(parent)
{
    // Moves must arrive with no mouse button down too, because mouseMoveEvent is where a button
    // can turn hot without an enter event.
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    // Promises Qt that every pixel gets painted, so nothing is drawn behind the button first.
    // Paint keeps the promise by filling the client area, and see-through styles withdraw it in
    // SetButtonStyle.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    resize(25, 25);
    m_layout.OnChange = [this](void*) { update(); };
    m_fontFX.OnChange = [this](void*) { update(); };
    m_glyph.OnChange = [this](void*) { update(); };
}

TWLXBaseGraphicButton::~TWLXBaseGraphicButton()
{
    // The callbacks capture this and call update(), so they are cleared before the members and the
    // base class are torn down.
    m_layout.OnChange = nullptr;
    m_fontFX.OnChange = nullptr;
    m_glyph.OnChange = nullptr;
}

// ---- properties --------------------------------------------------------------------------

void TWLXBaseGraphicButton::SetColor(int32_t value)
{
    if (value == m_color)
        return;
    m_color = value;
    update();
}

void TWLXBaseGraphicButton::SetUseCaption(bool value)
{
    if (value == m_useCaption)
        return;
    m_useCaption = value;
    update();
}

void TWLXBaseGraphicButton::SetMultiLine(bool value)
{
    if (value == m_multiLine)
        return;
    m_multiLine = value;
    update();
}

void TWLXBaseGraphicButton::SetFontColor(int32_t value)
{
    if (m_fontColor == value)
        return;
    m_fontColor = value;
    update();
}

void TWLXBaseGraphicButton::SetEnterColor(int32_t value)
{
    if (value == m_enterColor)
        return;
    m_enterColor = value;
    update();
}

void TWLXBaseGraphicButton::SetEnterColorChange(bool value)
{
    if (value == m_enterColorChange)
        return;
    m_enterColorChange = value;
    update();
}

void TWLXBaseGraphicButton::SetGlyph(const QImage& bitmap)
{
    // A picture set directly takes the place of the image list. During loading the list is kept,
    // so that the order in which the properties arrive does not drop it.
    if (!Loading && ImageList())
        SetImageList(nullptr);
    m_glyphFromList = false;
    m_glyph.SetGlyph(bitmap);
    update();
}

void TWLXBaseGraphicButton::ImageListChange()
{
    const TWLXCustomImageList* list = ImageList();
    if (list && list->IsValidIndex(ListIndex(), ImageIndex())) {
        // The size is held to at least 1 by 1, since an empty QImage cannot be painted on.
        QImage picture(std::max(1, list->GetImageSize(ListIndex(), 0)),
                       std::max(1, list->GetImageSize(ListIndex(), 1)), QImage::Format_RGB32);
        picture.fill(QColor(255, 0, 255));
        {
            // The inner block ends the painter before the picture is handed to the glyph.
            QPainter p(&picture);
            TCanvas canvas(&p);
            list->Draw(canvas, 0, 0, ListIndex(), ImageIndex());
        }
        m_glyph.SetGlyph(picture);
        m_glyphFromList = true;
    } else if (list || m_glyphFromList) {
        m_glyph.SetGlyph(QImage());
        m_glyphFromList = false;
    }
    update();
}

void TWLXBaseGraphicButton::SetNumGlyphs(int value)
{
    m_glyph.SetNumGlyphs(value);
    update();
}

void TWLXBaseGraphicButton::RecomputeComboPart()
{
    // Both the menu and the flag are needed: a menu alone makes the whole button open it, and the
    // flag alone shows no separate part.
    m_hasComboPart = m_menu && m_dropDownCombo;
}

void TWLXBaseGraphicButton::SetDropDownMenu(QMenu* menu)
{
    if (menu == m_menu)
        return;
    m_menu = menu;
    RecomputeComboPart();
    if (m_dropDownCombo)
        update();
}

void TWLXBaseGraphicButton::SetDropDownCombo(bool value)
{
    if (value == m_dropDownCombo)
        return;
    m_dropDownCombo = value;
    // The button grows or shrinks by the drop-down part, so the main part keeps its width: with a
    // part of 12, a button 23 wide becomes 35. During loading the width is left as it is.
    if (!Loading)
        resize(width() + (value ? m_dropDownComboWidth : -m_dropDownComboWidth), height());
    RecomputeComboPart();
    update();
}

void TWLXBaseGraphicButton::SetDropDownComboWidth(int value)
{
    if (value == m_dropDownComboWidth)
        return;
    // Only the difference is added, so this must run before the old width is overwritten. Going
    // from 12 to 15 turns a button 35 wide into one of 38.
    if (!Loading && m_dropDownCombo)
        resize(width() + value - m_dropDownComboWidth, height());
    m_dropDownComboWidth = value;
    RecomputeComboPart();
    update();
}

void TWLXBaseGraphicButton::SetGroupIndex(int value)
{
    if (value == m_groupIndex)
        return;
    m_groupIndex = value;
    setCheckable(value != 0);
    UpdateExclusive();
}

void TWLXBaseGraphicButton::SetAllowAllUp(bool value)
{
    if (value == m_allowAllUp)
        return;
    m_allowAllUp = value;
    // ButtonPressed copies the flag, so this spreads the new value to the whole group.
    UpdateExclusive();
}

// ---- group rules -------------------------------------------------------------------------

void TWLXBaseGraphicButton::SetPressed(bool value)
{
    // A button outside a group cannot stay down.
    if (m_groupIndex == 0)
        value = false;
    // A pressed button in a group that needs one down refuses to go up here. It is released by
    // ButtonPressed when a sibling is pressed, which sets m_pressed directly.
    if (value == m_pressed || (m_pressed && !m_allowAllUp))
        return;
    m_pressed = value;
    SyncChecked();
    if (value) {
        SetButtonState(isEnabled() ? S::Down : S::DisabledDown);
        update();
        UpdateExclusive();
    } else {
        SetButtonState(isEnabled() ? S::Up : S::Disabled);
        update();
    }
}

// A group is the set of buttons with the same parent and the same nonzero index. Each child button
// is called, and ButtonPressed itself sorts out other groups and the sender.
void TWLXBaseGraphicButton::UpdateExclusive()
{
    if (m_groupIndex == 0 || !parentWidget())
        return;
    for (QObject* child : parentWidget()->children())
        if (auto* button = dynamic_cast<TWLXBaseGraphicButton*>(child))
            button->ButtonPressed(m_groupIndex, this);
}

void TWLXBaseGraphicButton::ButtonPressed(int group, TWLXBaseGraphicButton* sender)
{
    if (group != m_groupIndex || sender == this || !sender)
        return;
    if (sender->Pressed() && m_pressed) {
        // The fields are written directly because SetPressed would refuse the release while
        // m_allowAllUp is false, and SetButtonState would ignore it in an inactive MDI window.
        m_pressed = false;
        SyncChecked();
        if (m_state == S::Hot && HasHotFace())
            m_state = S::Hot;
        else
            m_state = isEnabled() ? S::Up : S::Disabled;
        update();
    }
    // Copied even when nothing was released, so the group shares the value of the button that last
    // reported.
    m_allowAllUp = sender->AllowAllUp();
}

void TWLXBaseGraphicButton::SyncChecked()
{
    if (isChecked() == m_pressed)
        return;
    // setChecked calls checkStateSet again; the flag marks that call as the button's own and not a
    // change from outside.
    m_syncing = true;
    setChecked(m_pressed);
    m_syncing = false;
}

void TWLXBaseGraphicButton::checkStateSet()
{
    if (m_syncing || isChecked() == m_pressed)
        return;
    // A setChecked from outside goes through the group rules. If setChecked(false) hits the
    // pressed button of a group that needs one down, SetPressed leaves m_pressed true and
    // SyncChecked checks the button again.
    SetPressed(isChecked());
    SyncChecked();   // a refused change is taken back
}

void TWLXBaseGraphicButton::nextCheckState()
{
    // A click by code or by a key: the same rules as a click by the mouse.
    if (m_groupIndex == 0 || (m_state == S::Down && m_pressed && !m_allowAllUp))
        return;
    SetPressed(!m_pressed);
}

// ---- state machine -----------------------------------------------------------------------

void TWLXBaseGraphicButton::RequestRepaint()
{
    // An opaque button paints at once, so its new look is visible before a click handler starts. A
    // see-through one queues the repaint.
    if (m_directPaint)
        update();
    else
        repaint();
}

bool TWLXBaseGraphicButton::InInactiveMdiWindow() const
{
    if (ApplicationIsActive())
        return false;
    // True inside an MDI child window, and also for a button elsewhere in a top-level window that
    // contains an MDI area, such as one on its toolbar.
    for (const QWidget* w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<const QMdiSubWindow*>(w))
            return true;
        if (w->isWindow())
            return w->findChild<QMdiArea*>() != nullptr;
    }
    return false;
}

void TWLXBaseGraphicButton::SetButtonState(State newState, bool force)
{
    // While another application is active, an MDI window's buttons keep their look; only the
    // check after a click may still take a hot button up.
    if (InInactiveMdiWindow()) {
        if (!(m_cursorCheck && newState == S::Hot))
            return;
        newState = S::Up;
    }
    // force lets a caller go through again with an unchanged state, to repaint a pressed button
    // when the cursor enters or leaves it.
    if (newState == m_state && !force)
        return;
    const State old = m_state;
    bool paint = true;
    auto between = [&](State a, State b) {
        return (old == a && newState == b) || (old == b && newState == a);
    };
    // Moving between up and hot needs no repaint when both look alike: an unflat style, at most
    // two glyph pictures, no hot text colour and nothing else that asks for it. The state changes
    // all the same.
    if (m_glyph.Style() != 1 && !IsFlatStyle() && m_glyph.NumGlyphs() <= 2 &&
        !(m_hotTracking && m_enterColorChange) && !AlwaysRepaintHot() && between(S::Up, S::Hot))
        paint = false;
    // SetPressed calls update() itself, so a button pressed while hot still shows its new face.
    if (m_glyph.NumGlyphs() < 3 && between(S::Hot, S::Down))
        paint = false;
    // This is the state that leaving the hot look returns to. Down to hot remembers Down, any
    // other way into hot remembers Up, so a passing Held or DropDownOpen is not restored later.
    m_prevState = (newState == S::Hot && old != S::Down) ? S::Up : old;
    m_state = newState;
    if (paint && isVisible())
        RequestRepaint();
    if (m_hotTracking) {
        if (newState != S::Hot) {
            StopHotTimer();
        } else if (!m_pressed && !m_hotTimer) {
            // While the button is hot, a timer polls the cursor, so the hot look ends even if no
            // leave event arrives. Any state other than hot stops the timer.
            m_hotTimer = std::make_unique<TWLXTimer>(100, UseGlobalTimer, true, [this](void*) { CheckMouseLeave(); });
        }
    }
}

void TWLXBaseGraphicButton::StopHotTimer()
{
    m_hotTimer.reset();
}

void TWLXBaseGraphicButton::CheckMouseLeave()
{
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (isEnabled() && !m_pressed && !InsideUp(p.x(), p.y()))
        SetButtonState(S::Up);
}

bool TWLXBaseGraphicButton::InsideMove(int x, int y) const
{
    if (m_shapeHitTest)
        return PointInButton(x, y);
    return x >= 0 && x <= width() && y >= 0 && y <= height();
}

// Used for releases and for cursor polling, and one pixel tighter at the right than InsideMove: on
// a button 25 wide, x = 25 is inside for a move but outside here.
bool TWLXBaseGraphicButton::InsideUp(int x, int y) const
{
    if (m_shapeHitTest)
        return PointInButton(x, y);
    return x >= 0 && x < width() && y >= 0 && y <= height();
}

void TWLXBaseGraphicButton::Click()
{
    // Handlers of clicked may delete the action or this button. The local pointer turns null with
    // the action and does not need the button to be read afterwards.
    QPointer<QAction> action = m_action;
    emit clicked(isChecked());
    if (action)
        action->trigger();
}

// ---- action link -------------------------------------------------------------------------

void TWLXBaseGraphicButton::SetAction(QAction* action)
{
    if (action == m_action)
        return;
    // The old action is cut off first, so its later changes no longer reach the button. Setting
    // null leaves text, hint and enabled state as they were.
    disconnect(m_actionChanged);
    m_action = action;
    if (!action)
        return;
    m_actionChanged = connect(action, &QAction::changed, this, [this] {
        if (m_action)
            ActionChange(m_action);
    });
    ActionChange(action);
}

void TWLXBaseGraphicButton::ActionChange(QAction* sender)
{
    setText(sender->text());
    SetToolTipText(this, sender->toolTip());
    setEnabled(sender->isEnabled());
    // Showing a widget without a parent would open it as a window of its own.
    if (parentWidget())
        setVisible(sender->isVisible());
    if (!UseActionImage())
        return;
    const QIcon icon = sender->icon();
    if (!icon.isNull()) {
        // An icon may report no sizes, in which case 16 by 16 is used; otherwise the first
        // reported size counts.
        const QList<QSize> sizes = icon.availableSizes();
        const QSize size = sizes.isEmpty() ? QSize(16, 16) : sizes.first();
        QImage bitmap(size, QImage::Format_RGB32);
        bitmap.fill(QColor(0xFF, 0x00, 0xFF));   // the glyph key colour
        QPainter p(&bitmap);
        icon.paint(&p, QRect(QPoint(0, 0), size));
        p.end();
        SetGlyph(bitmap);
    } else if (!Loading) {
        SetGlyph(QImage());
    }
}

void TWLXBaseGraphicButton::RepeatClick()
{
    // The timer starts with RepeatingDelay, and its first tick that clicks switches it to
    // RepeatingInterval. The click made by the press itself comes before the timer exists and so
    // leaves the delay alone.
    if (m_repeatTimer)
        m_repeatTimer->SetInterval(RepeatingInterval);
    Click();
}

void TWLXBaseGraphicButton::RepeatTimerTick()
{
    // Dragging off the button changes Held to Up, so the ticks pass without clicking until the
    // cursor returns and the state is Held again.
    if (m_state == S::Held)
        RepeatClick();
}

void TWLXBaseGraphicButton::DropDown()
{
    if (!m_menu || m_state == S::DropDownOpen)
        return;
    SetButtonState(S::DropDownOpen);
    // Called before the menu pops up, so the handler can still fill or change its entries.
    if (OnDropDown)
        OnDropDown(this);
    const QPoint at = DropDownRight ? mapToGlobal(QPoint(width(), DropDownIndent))
                                    : mapToGlobal(QPoint(DropDownIndent, height()));
    QPointer<TWLXBaseGraphicButton> self(this);
    // popup returns at once, so the end of the menu is caught by a connection that serves this one
    // opening. Going to hot starts the polling when hot tracking is on, and that takes the button
    // up if the cursor is elsewhere.
    connect(m_menu, &QMenu::aboutToHide, this, [self] {
        if (self)
            self->SetButtonState(S::Hot);
    }, Qt::SingleShotConnection);
    m_menu->popup(at);
}

void TWLXBaseGraphicButton::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->position().toPoint();
    if (m_shapeHitTest && !PointInButton(p.x(), p.y()))
        return;
    State newState = m_state;
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    if (m_menu) {
        if (m_state == S::DropDownOpen) {
            SetButtonState(S::Hot);
            return;
        }
        // Without a drop-down part, a press anywhere opens the menu. With one of 12 on a button 35
        // wide, only x from 23 on does. These paths return before m_mouseDown is set, so the
        // release that follows is ignored.
        if (!m_hasComboPart || p.x() >= width() - m_dropDownComboWidth) {
            DropDown();
            return;
        }
    }
    m_mouseDown = true;
    // A hot button that came from Down goes back to Down, since it is already pressed in its
    // group. One that is not pressed becomes Held until the release decides.
    if (m_prevState == S::Down && m_state == S::Hot && m_groupIndex != 0) {
        newState = S::Down;
    } else if (!m_pressed) {
        newState = S::Held;
        if (RepeatedClick) {
            // With RepeatedClick the first click happens on the press, so the held look is set
            // before it, and mouseReleaseEvent then makes no click of its own.
            SetButtonState(newState);
            RepeatClick();
            if (!m_repeatTimer)
                m_repeatTimer = std::make_unique<TWLXTimer>(RepeatingDelay, UseGlobalTimer, true,
                                                            [this](void*) { RepeatTimerTick(); });
        }
    }
    SetButtonState(newState);
}

void TWLXBaseGraphicButton::mouseMoveEvent(QMouseEvent* event)
{
    if (m_state == S::DropDownOpen || !isEnabled())
        return;
    const QPoint p = event->position().toPoint();
    State newState = m_state;
    bool inside;
    // Buttons tested by shape turn hot and back here, since enter and leave follow the widget's
    // rectangle and DoMouseEnter skips them.
    if (m_shapeHitTest) {
        inside = PointInButton(p.x(), p.y());
        if (inside && m_hotTracking && (m_groupIndex == 0 || m_state != S::Down))
            newState = S::Hot;
        else if (m_state == S::Hot)
            newState = m_prevState;
    } else {
        inside = InsideMove(p.x(), p.y());
    }
    // While the mouse button is held, the look follows the cursor: Held or Down inside, Up
    // outside. A grouped button that is Down stays down even when the cursor is dragged off.
    if (m_mouseDown) {
        if (inside)
            newState = m_pressed ? S::Down : S::Held;
        else if (m_groupIndex == 0 || m_state == S::Held)
            newState = S::Up;
    }
    SetButtonState(newState);
    if (inside && m_state != S::Hot) {
        if (isEnabled() && OnMouseEnter)
            OnMouseEnter(this);
        // Catches a button that is up although the cursor is already over it, for example after
        // being enabled there, when no new enter event comes.
        if (m_state == S::Up && m_hotTracking)
            SetButtonState(S::Hot);
    }
}

void TWLXBaseGraphicButton::mouseReleaseEvent(QMouseEvent* event)
{
    // A release counts only after a press that was accepted here.
    if (m_state == S::DropDownOpen || !m_mouseDown)
        return;
    m_mouseDown = false;
    if (RepeatedClick)
        m_repeatTimer.reset();
    const QPoint p = event->position().toPoint();
    const bool inside = InsideUp(p.x(), p.y());
    State restore = IsDisabledState(m_state) ? m_state : S::Up;
    bool toggled = false;
    if (m_groupIndex != 0) {
        if (inside) {
            // The pressed button of a group that needs one down stays as it is, and no click is
            // made.
            if (m_state == S::Down && !m_allowAllUp)
                return;
            // SetPressed already sets the new state. With hot tracking, restore takes that state
            // from m_state; without it, toggled keeps the code below from overwriting it.
            SetPressed(!m_pressed);
            if (m_hotTracking)
                restore = m_pressed ? m_state : S::Up;
            else
                toggled = true;
        } else if (m_pressed) {
            restore = S::Down;
        }
    } else if (inside && m_hotTracking && !IsDisabledState(m_state)) {
        restore = S::Hot;
    }
    if (!inside) {
        if (!toggled)
            SetButtonState(restore);
        return;
    }
    // With few glyph pictures the final look is set before the click, so it shows while the
    // handlers run.
    if (m_glyph.NumGlyphs() < 3 && m_glyph.Style() != 1 && !toggled)
        SetButtonState(restore);
    // A click handler may delete the button; after Click no member may be touched until this
    // pointer has been checked.
    QPointer<TWLXBaseGraphicButton> self(this);
    if (!RepeatedClick)
        Click();
    if (!self)
        return;
    if (m_glyph.NumGlyphs() > 2 || HasHotFace()) {
        // The cursor is read afresh because the handlers may have taken long enough for it to move
        // away.
        const QPoint c = mapFromGlobal(QCursor::pos());
        if (!toggled && !IsDisabledState(m_state)) {
            if (InsideUp(c.x(), c.y())) {
                // Lets SetButtonState turn a request for hot into Up when the application lost
                // activation during the click; otherwise the button in an MDI window would keep
                // its pressed look.
                m_cursorCheck = true;
                SetButtonState(restore == S::Up ? S::Hot : restore);
                m_cursorCheck = false;
            } else {
                SetButtonState(restore);
            }
        }
    }
}

void TWLXBaseGraphicButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Qt sends this event in place of the second press, so it is handled as a press too; otherwise
    // every second fast click would be lost.
    mousePressEvent(event);
    if (m_pressed && OnDblClick)
        OnDblClick(this);
}

void TWLXBaseGraphicButton::DoMouseEnter()
{
    if (m_shapeHitTest)
        return;
    TWLXBaseGraphicControlT<QToolButton>::DoMouseEnter();
    if (DesignMode || !m_hotTracking || !isEnabled())
        return;
    // The state stays Down, but Paint also looks at underMouse(), so the repaint is forced.
    // DoMouseLeave does the same on the way out.
    if (m_state == S::Down && ShowsHotWhenDown())
        SetButtonState(S::Down, true);
    else if (m_state == S::Up)
        SetButtonState(S::Hot);
}

void TWLXBaseGraphicButton::DoMouseLeave()
{
    TWLXBaseGraphicControlT<QToolButton>::DoMouseLeave();
    if (!DesignMode) {
        if (m_state == S::Hot)
            SetButtonState(m_prevState);
        else if (m_state == S::Down && ShowsHotWhenDown())
            SetButtonState(S::Down, true);
    }
    if (HideHint)
        QToolTip::hideText();
}

void TWLXBaseGraphicButton::changeEvent(QEvent* event)
{
    QToolButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange) {
        if (isEnabled())
            SetButtonState(m_pressed ? S::Down : S::Up);
        else
            SetButtonState(m_pressed ? S::DisabledDown : S::Disabled);
        // Needed besides SetButtonState, which can return without painting, while the text colour
        // depends on isEnabled() directly.
        update();
    } else if (event->type() == QEvent::FontChange) {
        update();
    }
}

void TWLXBaseGraphicButton::DrawContent(TCanvas& canvas, const TWLXRect& rect)
{
    canvas.Font = font();
    canvas.FontColor = isEnabled() ? m_fontColor : clGrayText;
    // The hot colour is applied last, so in these states it replaces the font colour chosen above.
    const bool active = m_state == S::Hot || m_state == S::Down || m_state == S::Held ||
                        m_state == S::DropDownOpen;
    if (active && m_hotTracking && m_enterColorChange)
        canvas.FontColor = m_enterColor;
    m_glyph.Draw(canvas, m_useCaption ? text() : QString(), 0, m_multiLine,
                 isEnabled() ? kTextEnabled : 0, m_layout, m_state, rect, &m_fontFX, font());
}

// ---- speed button ------------------------------------------------------------------------

TWLXCustomSpeedButton::TWLXCustomSpeedButton(QWidget* parent)
    : TWLXBaseGraphicButton(parent)
{
    SetCtlXP(true);
    m_hotTracking = true;
    m_shapeHitTest = false;
    SetColor(clBtnFace);
    resize(23, 22);
}

void TWLXCustomSpeedButton::SetButtonStyle(TWLXUserButtonStyle value)
{
    using U = TWLXUserButtonStyle;
    if (value == m_style)
        return;
    GlyphObject().SetStyle(value == U::ubsFlatUnColored || value == U::ubsNavigator ||
                           value == U::ubsExplorer ? 1 : 0);
    // These styles let the parent show through: Paint skips its fill, Qt has to draw the
    // background first, and RequestRepaint queues. The attribute and m_directPaint must change
    // together.
    auto see = [](U s) { return s == U::ubsExplorer || s == U::ubsExplorerColored || s == U::ubsOfficeTransp; };
    if (see(value)) {
        m_directPaint = true;
        setAttribute(Qt::WA_OpaquePaintEvent, false);
    } else if (see(m_style)) {
        m_directPaint = false;
        setAttribute(Qt::WA_OpaquePaintEvent, true);
    }
    m_style = value;
    update();
}

void TWLXCustomSpeedButton::ReadLegacyStyle(const QString& identifier)
{
    // Starts from the current style; an identifier that is not recognised changes nothing. A
    // themed one turns CtlXP on, and no identifier turns it off.
    TWLXUserButtonStyle style = m_style;
    bool themed = false;
    if (!ReadButtonStyle(identifier, style, themed))
        return;
    SetButtonStyle(style);
    if (themed)
        SetCtlXP(true);
}

void TWLXCustomSpeedButton::ImageListChange()
{
    if (!ImageLocked)
        TWLXBaseGraphicButton::ImageListChange();
}

bool TWLXCustomSpeedButton::ShowsHotWhenDown() const
{
    return ButtonState() == S::Down &&
           (m_style == TWLXUserButtonStyle::ubsOffice || m_style == TWLXUserButtonStyle::ubsOfficeTransp ||
            UseThemes());
}

bool TWLXCustomSpeedButton::HasHotFace() const
{
    return TWLXBaseGraphicButton::HasHotFace() || UseThemes();
}

bool TWLXCustomSpeedButton::IsFlatStyle() const
{
    // The tests rely on the order of the enumeration, so a style inserted within either range
    // becomes flat as well.
    const int s = int(m_style);
    return (s >= int(TWLXUserButtonStyle::ubsDelphiFlat) && s <= int(TWLXUserButtonStyle::ubsExplorerColored)) ||
           (s >= int(TWLXUserButtonStyle::ubsOffice) && s <= int(TWLXUserButtonStyle::ubsWin40Ext)) ||
           UseThemes();
}

QSize TWLXCustomSpeedButton::sizeHint() const
{
    // Reports the present size, so a layout takes the size that was set and not one computed from
    // text and icon.
    return size();
}

void TWLXCustomSpeedButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    TCanvas canvas(&p);
    Paint(canvas);
}

void TWLXCustomSpeedButton::Paint(TCanvas& canvas)
{
    using U = TWLXUserButtonStyle;
    if (Loading || !isVisible())
        return;
    const TWLXRect client{0, 0, width(), height()};
    if (!m_directPaint)
        FillSolid(canvas, client, Color());
    const int border = ButtonFrameWidth(m_style);
    TWLXRect main = client;
    TWLXRect combo;
    if (HasComboPart()) {
        combo = {client.Right - DropDownComboWidth(), 0, client.Right, client.Bottom};
        // With a border wider than 1 the two parts overlap by one pixel, so their edges share a
        // line: a width of 35 with a part of 12 puts the combo at 23 and the main part's right
        // side at 24.
        main.Right = combo.Left + (border > 1 ? 1 : 0);
    }
    const State state = ButtonState();
    const unsigned flags = 0x05 | (state == S::Hot ? kFaceHot : 0);
    TWLXRect face = main;
    if (!HasComboPart()) {
        bool hot = state == S::Hot;
        if (ShowsHotWhenDown() && underMouse())
            hot = true;
        DrawButtonFace(canvas, hot, Color(), flags, state, m_style, face);
    } else {
        const bool flatFace = HasHotLook(m_style);
        State mainState = state;
        // The two parts show a press separately. While the menu is open the main part looks hot or
        // up, and while the main part is held the combo part does.
        if (state == S::DropDownOpen)
            mainState = flatFace ? S::Hot : S::Up;
        DrawButtonFace(canvas, mainState == S::Hot || state == S::Hot, Color(),
                       flags | kFaceSplitButton, mainState, m_style, face);
        State comboState = state == S::Held ? (flatFace ? S::Hot : S::Up) : state;
        TWLXRect c = combo;
        DrawButtonFace(canvas, comboState == S::Hot, Color(), flags | 0x180, comboState, m_style, c);
        if (m_style != U::ubsCombo)
            DrawDropArrow(canvas, combo.Left + (DropDownComboWidth() - 3) / 2, (height() - 3) / 2,
                          isEnabled(), true, clBlack, 3);
    }
    TWLXRect content{main.Left + border, main.Top + border, main.Right - border, main.Bottom - border};
    // Content moves one pixel right and down with a pressed face. An open menu counts only without
    // a drop-down part, because otherwise the main face is not drawn pressed.
    if (state == S::Down || state == S::Held || (state == S::DropDownOpen && !HasComboPart())) {
        content.Left += 1; content.Right += 1; content.Top += 1; content.Bottom += 1;
    }
    // This style shows just an arrow in the content area, with no caption or glyph, which is why
    // the drop-down part above leaves its own arrow out.
    if (m_style == U::ubsCombo) {
        TWLXButtonLayout arrow;
        arrow.SetArrow(true);
        arrow.SetArrowSize(4);
        arrow.SetArrowIndent(-1);
        DrawGlyphText(canvas, QString(), nullptr, content, nullptr, {}, nullptr, 0, false, arrow,
                      0, false, false, isEnabled() ? kTextEnabled : 0, nullptr, font());
        return;
    }
    DrawContent(canvas, content);
}
