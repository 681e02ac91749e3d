// The front-panel window's input: the keys it sees before the focused element (run-mode
// hotkeys, function keys, nudging in edit mode) and the pointer over the tool strip and
// status bar, which opens and closes them.

#include "frontpanel/FrontPanel.h"

#include "frontpanel/Design.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "ui/Hotkey.h"
#include "ui/ScrollBoxEx.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QToolButton>

// --- Keys -----------------------------------------------------------------------------------------

void TFrontplatte::KeyDown(uint16_t key, uint8_t shift)
{
    // Esc and F9 reach their handlers in both modes. The mode is tested only afterwards, so the
    // rest of the method follows whatever mode the handlers leave behind.
    if (key == 27 && m_events.StopHook)
        m_events.StopHook();
    if (key == 120 && m_events.StartHook)
        m_events.StartHook();
    if (m_runMode) {
        // A function key gives its button's command while the button is shown.
        using C = TPanelCommand;
        const auto give = [this](const QToolButton* button, C command) {
            // isHidden() tells whether the button itself was hidden, not whether it can be seen
            // now. A button in a tool strip that is folded to 2 pixels therefore still answers its
            // key.
            if (!button->isHidden())
                Trigger(command);
        };
        switch (key) {
        case 112: give(HelpBtn, C::Help); break;
        case 113: give(SaveBtn, C::SaveSettings); break;
        case 114: give(OpenBtn, C::LoadSettings); break;
        case 115: give(CopyBtn, C::Copy); break;
        case 116: give(PrintBtn, C::Print); break;
        case 117: give(HWBtn, C::HardwareConfig); break;
        case 118: give(DlgBtn, C::Properties); break;
        case 119: HintBtn->setChecked(!HintBtn->isChecked()); break;
        default: break;
        }
        // The keys handled above go on to the elements and receivers too, so a function key can
        // give a command and also act as a hotkey.
        m_rootDesign->HotkeyDown(key, shift);
        if (m_events.HotkeyReceiversDown)
            m_events.HotkeyReceiversDown(key, shift);
        return;
    }
    // This is a reference to the shared grid step, not a copy. Ctrl lowers it to 1 for this one
    // key: with a step of 8, Right moves the selection by 8 and Ctrl+Right by 1.
    int32_t& grid = FPState().FPGrid;
    const int32_t saved = grid;
    if (shift & hsCtrl)
        grid = 1;
    switch (key) {
    case 37: Trigger(TPanelCommand::NudgeLeft); break;
    case 38: Trigger(TPanelCommand::NudgeUp); break;
    case 39: Trigger(TPanelCommand::NudgeRight); break;
    case 40: Trigger(TPanelCommand::NudgeDown); break;
    case 112: OpenHelpTopic(5000); break;  // the front panel's page
    default: break;
    }
    // The step has to be put back on every path, so the code above must not return early.
    grid = saved;
}

void TFrontplatte::KeyUp(uint16_t key, uint8_t shift)
{
    if (!m_runMode)
        return;
    m_rootDesign->HotkeyUp(key, shift);
    if (m_events.HotkeyReceiversUp)
        m_events.HotkeyReceiversUp(key);
}

bool TFrontplatte::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // Cheap test first, as most events are of no interest here. Returning false lets an event go
    // on to its receiver; true swallows it.
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ToolTip
        && type != QEvent::Enter && type != QEvent::MouseMove && type != QEvent::Leave
        && type != QEvent::MouseButtonPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // Widgets of other windows, such as dialogs, keep their events.
    if (!widget || widget->window() != this)
        return false;
    // With hints switched off the tool tip event is swallowed, so no tip appears.
    if (type == QEvent::ToolTip)
        return !m_showHints;
    // The hover hint names what lies under the pointer: it goes when the pointer leaves the
    // window or the pages, and at a click.
    if ((type == QEvent::Leave && widget == this) || type == QEvent::MouseButtonPress) {
        HintMessage(QString());
        return false;
    }
    if (type == QEvent::Enter || type == QEvent::MouseMove) {
        if (widget == NewToolPanel || NewToolPanel->isAncestorOf(widget))
            ToolStripPointerEntered();
        else if (widget == Statusbar || Statusbar->isAncestorOf(widget))
            StatusbarPointerMoved();
        if (!ScrollBox->isAncestorOf(widget))
            HintMessage(QString());
        return false;
    }
    if (type == QEvent::Leave)
        return false;
    // A key event travels from the focus widget up to the window; take it once, at its first
    // receiver.
    QWidget* first = QApplication::focusWidget();
    // If the focus is not in this window, the window itself counts as the first receiver. Without
    // the test below, a key that the focused widget ignores would be handled again at each parent.
    if (!first || first->window() != this)
        first = this;
    if (widget != first)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    const uint16_t key = VirtualKeyFromKeyEvent(*keyEvent);
    if (key == 0)
        return false;
    const uint8_t shift = ShiftStateByte(keyEvent->modifiers(), QApplication::mouseButtons());
    if (type == QEvent::KeyPress) {
        KeyDown(key, shift);
    } else {
        // A held key sends repeated releases as well as presses. Skipping those releases gives the
        // hotkeys many KeyDown calls but a single KeyUp at the real end.
        if (keyEvent->isAutoRepeat())
            return false;
        KeyUp(key, shift);
    }
    // Esc and F1 to F9 (112 to 120) stop here in both modes, arrows only in edit mode. Other keys
    // still reach the focused element after KeyDown or KeyUp has seen them.
    const bool arrow = key >= 37 && key <= 40;
    const bool functionKey = key == 27 || (key >= 112 && key <= 120);
    return functionKey || (arrow && !m_runMode);
}

// --- Tool strip -----------------------------------------------------------------------------------

void TFrontplatte::SetToolStripHeight(int height)
{
    NewToolPanel->setFixedHeight(height);
}

void TFrontplatte::SetStatusbarHeight(int height)
{
    Statusbar->setFixedHeight(height);
}

void TFrontplatte::FollowPointer()
{
    // Modes 1 and 2 fold the bars away. The tool strip is only closed here, and opening it is left
    // to ToolStripPointerEntered; the status bar is opened and closed. The 2 pixels that remain
    // give the pointer something to enter.
    if (m_toolbarMode != 0) {
        const QPoint p = mapFromGlobal(QCursor::pos());
        // The area reaches 5 pixels above the strip, so a pointer slightly past its upper edge
        // does not close it.
        const QRect strip = NewToolPanel->geometry().adjusted(0, -5, 0, 0);
        if (!strip.contains(p))
            SetToolStripHeight(2);
        const QRect bar = Statusbar->geometry().adjusted(0, -5, 0, 0);
        SetStatusbarHeight(bar.contains(p) ? 24 : 2);
        return;
    }
    SetToolStripHeight(25);
    if (EditLayout())
        SetStatusbarHeight(24);
}

void TFrontplatte::ToolStripPointerEntered()
{
    // Mode 2 keeps the strip closed only while the panel is running; in edit mode it opens under
    // the pointer as in mode 1.
    if (m_toolbarMode == 2 && (m_runMode || Ctx().RuntimeMode))
        return;
    SetToolStripHeight(25);
}

void TFrontplatte::StatusbarPointerMoved()
{
    // Opens in every toolbar mode; unless the mode is 0, FollowPointer folds the bar again once
    // the pointer has left it.
    SetStatusbarHeight(24);
}
