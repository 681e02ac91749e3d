/*
 * Implements a text edit without a native control: text, caret, selection, undo, keyboard, mouse
 * and clipboard are kept here, while painting and hit testing go through PaintText and
 * CharIndexAt. Positions count from 1, and the caret may stand one past the last character.
 * Typing, deleting, pasting, dragging and undoing set the selection and then call InsertText,
 * which replaces it and records the step. Caret moves go through SetCaretPos, where
 * UpdateSelection extends or drops the selection according to the shared Shift flag and the
 * m_extending and m_typing switches.
 */
#include "widgets/BaseEdit.h"

#include "platform/Canvas.h"
#include "platform/Context.h"
#include "widgets/Frames.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPointer>


TWLXBaseEdit::TWLXBaseEdit(QWidget* parent)
    : TWLXCustomBevelPanel(parent)
    , m_caret3(this)
{
    resize(121, 21);
    // The undo buffer stores untyped pointers, so it needs this function to delete each record as
    // its real type.
    m_undo.OnDisposeItem = [](TWLXBuffer*, void* item) { delete static_cast<UndoRecord*>(item); };
    SetColor(clWindow);
    setCursor(Qt::IBeamCursor);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
    Bevel().SetMode(TWLXBevelMode::bmWindows);
    m_font3D.OnChange = [this](void*) { PaintText(-1); };
    // The picture flips twice per blink period, hence half the rate: 500 gives 250. The floor of
    // 100 ms stops a tiny or zero rate from flooding the event loop with repaints.
    m_blink.setInterval(std::max(100, m_caret3.BlinkRate / 2));
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_blinkOn = !m_blinkOn;
        update();
    });
}

TWLXBaseEdit::~TWLXBaseEdit()
{
    // The timer's handler uses this object and must be gone before the members are. The font
    // callback is cut for the same reason, since it would paint a half-destroyed edit.
    StopAutoScroll();
    m_font3D.OnChange = nullptr;
}

QString TWLXBaseEdit::Text() const
{
    TextRead();
    return m_text;
}

void TWLXBaseEdit::SetText(const QString& value)
{
    if (value == m_text)
        return;
    // A MaxLength of 0 means no limit. The new text must be in place before the caret is set,
    // because SetCaretPos clamps to its length. This path records no undo step.
    m_text = MaxLength > 0 ? value.left(MaxLength) : value;
    SetCaretPos(1);
    SetSelLength(0);
    TextAssigned();
}

void TWLXBaseEdit::SetCaretPos(int value)
{
    // The old position is the moving end of a selection, which UpdateSelection needs to tell which
    // end to move. For "abc" the caret can be 1 to 4.
    m_prevCaret = m_caret;
    m_caret = std::clamp(value, 1, int(m_text.size()) + 1);
    // The selection is settled first, so that a handler of OnCursorPosChanged sees it in step with
    // the caret.
    UpdateSelection();
    CursorMoved();
}

void TWLXBaseEdit::SetSelLength(int value)
{
    if (value == m_selLength)
        return;
    m_selLength = value;
    // An empty selection sits at the caret, because InsertText works at m_selStart.
    if (value == 0)
        m_selStart = m_caret;
    PaintText(-1);
}

void TWLXBaseEdit::SetReadOnly(bool value)
{
    m_readOnly = value;
    update();
}

void TWLXBaseEdit::SetModified(bool value)
{
    if (value == m_modified)
        return;
    m_modified = value;
    if (OnModified)
        OnModified(this);
}

void TWLXBaseEdit::SetAlignment(TWLXTextAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    // The scroll offset was measured for the old alignment and means nothing under the new one.
    m_offset = 0;
    AlignmentChanged();
    PaintText(-1);
    UpdateCaret();
}

void TWLXBaseEdit::EndUpdate(bool repaint)
{
    // The base call just lowers the update count. The repaint then goes through PaintText, and not
    // before the outermost EndUpdate.
    TWLXCustomBevelPanel::EndUpdate(false);
    if (repaint && !IsUpdating())
        PaintText(-1);
}

void TWLXBaseEdit::CursorMoved()
{
    UpdateCaret();
    if (OnCursorPosChanged)
        OnCursorPosChanged(this);
}

void TWLXBaseEdit::TextChanged(int at)
{
    if (IsUpdating())
        return;
    // The picture is refreshed even while loading; the change events are held back then.
    PaintText(m_caret);
    if (!Loading) {
        if (OnTextChangedAt)
            OnTextChangedAt(this, at);
        FireChange();
    }
}

int TWLXBaseEdit::GetTextHeight(const QString& text) const
{
    int h = QFontMetrics(font()).boundingRect(text).height();
    // The text's own bounds can be lower than a full line, or empty, so the font height is the
    // minimum.
    h = std::max(h, QFontMetrics(font()).height());
    switch (m_font3D.Style()) {
    case TWLXThreeDStyle::tdSunkenShadow:
    case TWLXThreeDStyle::tdRaisedShadow:
    case TWLXThreeDStyle::tdShadow: h += m_font3D.ShadowDepth(); break;
    default: break;
    }
    return h;
}

void TWLXBaseEdit::PlaceCaret(int x, int y)
{
    const int qp = GetTextHeight(QStringLiteral("Qp"));
    if (m_caret3.Style == TWLXCaretStyles::csUnder)
        y += qp - 3;
    else if (m_caret3.Style == TWLXCaretStyles::csUnderBlock)
        y += qp - m_caret3.Height() - 2;
    m_caret3.SetPos(x, y);
}

// ---- editing -------------------------------------------------------------------------------

void TWLXBaseEdit::InsertText(QString s)
{
    // All changes but SetText's end up here: an empty string deletes the selection, a non-empty
    // one replaces it or is inserted at the caret.
    if (!CanEdit(s))
        return;
    BeforeChange();
    // Taken before anything moves, since Undo puts exactly this caret and selection back.
    const int oldCaret = m_caret, oldStart = m_selStart, oldLength = m_selLength;
    const int size = int(m_text.size());
    int start = std::clamp(m_selStart, 1, size + 1);
    int length = std::max(0, m_selLength);
    // A CR LF pair is never split.
    if (length > 0 && start + length - 1 <= size) {
        // In "a\r\nb" a selection of the CR alone (start 2, length 1) grows to length 2, and one
        // of the LF alone (start 3, length 1) becomes start 2, length 2. Either way the pair goes
        // as a whole.
        if (CharAt(start + length - 1) == u'\r' && CharAt(start + length) == u'\n')
            ++length;
        if (CharAt(start) == u'\n' && CharAt(start - 1) == u'\r') {
            --start;
            ++length;
        }
    } else {
        // A caret between CR and LF moves in front of the pair, so inserted text cannot separate
        // them.
        if (CharAt(start) == u'\n' && CharAt(start - 1) == u'\r')
            --start;
        // Overwrite mode replaces the character (or pair) under the caret by what is typed.
        if (!(Application().EditModeFlags() & emInsert) && !m_undoing && !s.isEmpty())
            length = CharAt(start) == u'\r' && CharAt(start + 1) == u'\n' ? 2 : 1;
    }
    // Keeps the range inside the text. In overwrite mode at the end of "abc", start is 4 and
    // length 1 becomes 0, so the character is appended.
    length = std::min(length, size - start + 1);
    const QString deleted = m_text.mid(start - 1, length);
    BeforeDelete(start, deleted);
    m_text.remove(start - 1, length);
    m_selLength = 0;
    m_selStart = start;
    BeforeInsert(start, s);
    int newCaret = start;
    // The limit is tested after the removal, so replaced text makes room for the new one. Text
    // that does not fit is dropped whole, not cut. Undo ignores the limit, or it could fail to
    // restore a longer text.
    if (MaxLength == 0 || m_undoing || m_text.size() + s.size() <= MaxLength) {
        m_text.insert(start - 1, s);
        newCaret = start + int(s.size());
    } else {
        s.clear();
    }
    // The step records what really changed, so that Undo restores it exactly.
    if (!m_undoing && (!deleted.isEmpty() || !s.isEmpty())) {
        // Both start values are stored: the old one to restore the selection, the corrected one to
        // find the changed place again.
        m_undo.Push(new UndoRecord{s, deleted, oldStart, oldLength, oldCaret, start});
        m_canUndo = true;
    }
    // Set before TextChanged, so that change handlers already find the edit marked as modified.
    SetModified(true);
    TextChanged(oldStart);
    m_typing = true;   // the caret follows the text; the selection is dropped below
    SetCaretPos(newCaret);
    m_typing = false;
    // The update bracket turns dropping the selection into one repaint. m_typing kept the
    // selection unchanged during the caret move, so it has to be emptied here.
    BeginUpdate();
    m_selLength = 0;
    EndUpdate(true);
    m_selStart = m_caret;
    AfterChange();
}

void TWLXBaseEdit::Undo()
{
    if (!m_canUndo || m_undo.IsEmpty())
        return;
    // The popped record belongs to this function now and is freed on return.
    const std::unique_ptr<UndoRecord> taken(static_cast<UndoRecord*>(m_undo.Pop()));
    const UndoRecord r = *taken;
    // While this is set, InsertText records no new step and ignores overwrite mode and the length
    // limit.
    m_undoing = true;
    // Selects the text that the step had inserted and replaces it by what was there. After "b" in
    // "abc" became "XY", positions 2 and 3 of "aXYc" are selected and "b" is put back.
    m_selStart = r.changeStart;
    m_selLength = int(r.newText.size());
    InsertText(r.oldText);
    m_undoing = false;
    if (m_undo.IsEmpty())
        m_canUndo = false;
    // Written straight to the fields: SetCaretPos would run UpdateSelection and lose the selection
    // restored next.
    m_caret = std::clamp(r.caret, 1, int(m_text.size()) + 1);
    m_selStart = r.selStart;
    m_selLength = r.selLength;
    UpdateCaret();
    PaintText(-1);
}

QString TWLXBaseEdit::GetSelText() const
{
    if (m_selLength <= 0)
        return QString();
    return m_text.mid(m_selStart - 1, m_selLength);
}

void TWLXBaseEdit::SelectAll()
{
    // The caret has to move first, because moving it would drop the selection made below.
    if (SelectAllToLineEnd)
        CaretToLineEnd();
    m_selStart = 1;
    m_selLength = int(m_text.size());
    PaintText(-1);
}

void TWLXBaseEdit::Clear()
{
    // Deleting through InsertText, unlike assigning an empty text, can be undone.
    SelectAll();
    InsertText(QString());
}

void TWLXBaseEdit::CopyToClipboard()
{
    if (CanCopy())
        QApplication::clipboard()->setText(GetSelText());
}

void TWLXBaseEdit::CutToClipboard()
{
    if (!CanCopy())
        return;
    // Copied first, as InsertText deletes the selection it reads from.
    QApplication::clipboard()->setText(GetSelText());
    InsertText(QString());
}

void TWLXBaseEdit::PasteFromClipboard()
{
    if (CanCopy())
        InsertText(QApplication::clipboard()->text());
}

void TWLXBaseEdit::ReplaceRange(int start, int length, const QString& text)
{
    // The range is passed to InsertText as a temporary selection, so the replacement obeys the
    // same limit and undo rules as typing. Afterwards the old start and length return as they
    // were, not shifted by a change in text length.
    const int keepStart = m_selStart, keepLength = m_selLength;
    m_selStart = start;
    m_selLength = length;
    InsertText(text);
    m_selStart = keepStart;
    m_selLength = keepLength;
}

void TWLXBaseEdit::UpdateSelection()
{
    // While typing, InsertText manages the selection itself; while selected text is dragged, the
    // caret marks the drop position and the selection must survive.
    if (m_typing || m_draggingSelection)
        return;
    // Clearing the shared Shift flag leads a keyboard move to the branch that drops the selection.
    if (!SelectionAllowed)
        Application().SetEditMode(Application().EditModeFlags() & uint8_t(~emShift));
    // p is the new caret, q the old one, s the selection's start and e the position just past its
    // end. The end that is not at q is the anchor and must stay put.
    const int p = m_caret, q = m_prevCaret, s = m_selStart, e = m_selStart + m_selLength;
    if ((Application().EditModeFlags() & emShift) || m_extending) {
        if (m_selLength == 0) {
            // The first step spans old and new caret: from 3 to 6 gives start 3, length 3. Moving
            // left, the start follows the caret.
            m_selLength = std::abs(q - p);
            if (p < q)
                m_selStart = p;
        } else if (s < p && p >= e) {
            // The caret is at or past the end. From the right end the selection grows: s = 3, q =
            // 6, p = 8 gives length 5. From the left end it has crossed over, so e becomes the
            // start: s = q = 3, e = 6, p = 8 gives start 6, length 2.
            if (s < q) {
                m_selLength = p - s;
            } else {
                m_selStart = e;
                m_selLength = p - e;
            }
        } else if (s < p && p < e) {
            // The caret moved inside the selection, which shrinks from the side it came from. With
            // s = 3 and e = 8, going from 8 to 6 leaves 3 to 5, and going from 3 to 5 leaves 5 to
            // 7.
            if (q >= p) {
                m_selLength = p - s;
            } else {
                m_selStart = p;
                m_selLength = e - p;
            }
        } else {
            // The caret is at or before the start. With s = 5, e = 8 and p = 3, coming from 8
            // flips over the anchor 5 and gives length 2; coming from 5 extends and gives length
            // 5.
            m_selLength = s != q ? s - p : e - p;
            m_selStart = p;
        }
    } else {
        m_selLength = 0;
        m_selStart = p;
    }
}

void TWLXBaseEdit::SelectWordAtCaret()
{
    if (m_text.isEmpty())
        return;
    // The caret may be one past the text, so it is clamped first. A caret directly behind a word
    // stands on the delimiter and steps back, so that this word is found.
    int i = std::min(m_caret, int(m_text.size()));
    if (i > 1 && IsDelimiter(i))
        --i;
    while (i > 1 && !IsDelimiter(i))
        --i;
    // In "ab cd" with the caret at 4 the search stops on the space at 3, so the word starts at 4.
    // The forward search ends at 6, giving length 2.
    const int start = IsDelimiter(i) ? i + 1 : 1;
    int end = m_caret;
    while (end <= m_text.size() && !IsDelimiter(end))
        ++end;
    m_selStart = start;
    m_selLength = std::max(0, end - start);
    // Set directly, since SetCaretPos would drop the selection just made.
    m_caret = end;
    UpdateCaret();
}

void TWLXBaseEdit::WordLeft()
{
    // Stops on the delimiter before the word, not on its first letter: in "ab cd" the caret goes
    // from 6 to 3. An empty text gives 0, which SetCaretPos lifts to 1.
    int v = std::min(m_caret, int(m_text.size()));
    if (v > 1 && IsDelimiter(v))
        --v;
    while (v > 1 && !IsDelimiter(v))
        --v;
    SetCaretPos(v);
}

void TWLXBaseEdit::WordRight()
{
    // Leaves a delimiter under the caret first, then runs to the next one or past the end: in "ab
    // cd" from 1 to 3, then from 3 to 6.
    int v = m_caret;
    if (v < m_text.size() && IsDelimiter(v))
        ++v;
    while (v <= m_text.size() && !IsDelimiter(v))
        ++v;
    SetCaretPos(v);
}

void TWLXBaseEdit::CaretToLineStart()
{
    // QString counts from 0, so the character before the caret has index m_caret - 2. In "ab\ncd"
    // with the caret at 5 the LF is found at index 2 and the line starts at 4. At caret 1 the
    // result is ignored, as an LF there lies behind the caret.
    const int lf = int(m_text.lastIndexOf(u'\n', std::max(0, m_caret - 2)));
    SetCaretPos(m_caret > 1 && lf >= 0 ? lf + 2 : 1);
}

void TWLXBaseEdit::CaretToLineEnd()
{
    const int cr = int(m_text.indexOf(u'\r', m_caret - 1));
    SetCaretPos(cr >= 0 ? cr + 1 : int(m_text.size()) + 1);
}

// ---- keys ----------------------------------------------------------------------------------

void TWLXBaseEdit::ProcessKey(int& key)
{
    if (!isEnabled())
        return;
    // Used at the end to repaint when the selection length changed, because a plain caret move
    // updates just the caret.
    const int oldLength = m_selLength;
    const uint8_t mode = Application().EditModeFlags();
    const bool shift = mode & emShift, ctrl = mode & emCtrl, alt = mode & emAlt;
    switch (key) {
    case Qt::Key_Backspace:
        if (m_readOnly || m_selStart < 1)
            break;
        if (m_caret == 1 && m_selStart == 1 && m_selLength == 0)
            return;
        // With nothing selected, the character before the caret is selected and deleted like any
        // selection. If it is the LF of a pair, InsertText takes the CR along.
        if (m_selLength == 0 || BackspaceExtends()) {
            if (m_caret <= 1 && m_selLength == 0)
                break;
            m_selStart = m_caret - 1;
            ++m_selLength;
        }
        InsertText(QString());
        if (m_text.isEmpty())
            m_offset = 0;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TabOnEnter && !ctrl)
            focusNextChild();
        break;
    case Qt::Key_Escape: SetSelLength(0); break;
    case Qt::Key_End: CaretToLineEnd(); break;
    case Qt::Key_Home:
        if (ctrl)
            SetCaretPos(1);
        else
            CaretToLineStart();
        break;
    case Qt::Key_Left:
        // At the first position there is no move that could drop the selection, so it is dropped
        // explicitly unless Shift holds it.
        if (m_caret == 1) {
            if (!shift)
                SetSelLength(0);
        } else {
            // Behind a line break the caret jumps over both CR and LF. With Ctrl this single step
            // comes first, so that WordLeft starts inside the text before the old position.
            SetCaretPos(m_caret - (CharAt(m_caret - 1) == u'\n' ? 2 : 1));
            if (ctrl)
                WordLeft();
        }
        break;
    case Qt::Key_Right:
        if (m_caret <= m_text.size() && !m_text.isEmpty()) {
            int v = m_caret + 1;
            // The same rule going right: the caret must not stop between CR and LF.
            if (CharAt(v) == u'\n')
                ++v;
            SetCaretPos(v);
            if (ctrl)
                WordRight();
        } else if (!shift) {
            SetSelLength(0);
        }
        break;
    case Qt::Key_Insert:
        if (shift)
            PasteFromClipboard();
        else if (ctrl)
            CopyToClipboard();
        else if (!alt)
            Application().SetEditMode(Application().EditModeFlags() ^ emInsert);
        break;
    case Qt::Key_Delete:
        if (shift) {
            CutToClipboard();
        } else if (!m_readOnly && !m_text.isEmpty()) {
            // One character is taken as selected. At the end of the text InsertText clips this
            // length to 0 and nothing is removed.
            if (m_selLength == 0)
                m_selLength = 1;
            InsertText(QString());
        }
        break;
    case Qt::Key_A:
        if (ctrl) {
            SelectAll();
            // A zeroed key tells keyPressEvent that the combination was used, so its text is not
            // typed.
            key = 0;
        }
        break;
    case Qt::Key_C:
        if (ctrl) {
            CopyToClipboard();
            key = 0;
        }
        break;
    case Qt::Key_V:
        if (ctrl) {
            PasteFromClipboard();
            key = 0;
        }
        break;
    case Qt::Key_X:
        if (ctrl) {
            CutToClipboard();
            key = 0;
        }
        break;
    default: break;
    }
    if (m_selLength != oldLength)
        PaintText(m_caret);
}

void TWLXBaseEdit::TypeChar(QChar c)
{
    // The handler runs first, for control characters as well, although those are not inserted.
    if (OnKeyPress)
        OnKeyPress(this, c);
    // Backspace, Enter and Tab also deliver text, but ProcessKey has already dealt with the keys
    // it knows; their codes must not end up in the text.
    if (c.unicode() < 32)
        return;
    if (CharCase == TEditCharCase::ecUpperCase)
        c = c.toUpper();
    else if (CharCase == TEditCharCase::ecLowerCase)
        c = c.toLower();
    if (!AcceptTypedChar(c))
        return;
    m_typing = true;
    InsertText(QString(c));
    m_typing = false;
}

void TWLXBaseEdit::RefreshModifierFlags(Qt::KeyboardModifiers modifiers)
{
    // Insert mode is a lasting toggle and is kept. The other bits are rebuilt from the event, so a
    // modifier released while another window had the focus does not stick.
    uint8_t flags = Application().EditModeFlags() & emInsert;
    if (modifiers & Qt::ShiftModifier)
        flags |= emShift;
    if (modifiers & Qt::ControlModifier)
        flags |= emCtrl;
    if (modifiers & Qt::AltModifier)
        flags |= emAlt;
    Application().SetEditMode(flags);
}

void TWLXBaseEdit::keyPressEvent(QKeyEvent* event)
{
    // Must come before ProcessKey, which reads Shift, Ctrl and Alt from the shared flags.
    RefreshModifierFlags(event->modifiers());
    int key = event->key();
    ProcessKey(key);
    const bool consumed = event->key() != 0 && key == 0;
    // Escape, and Enter the edit did not use, belong to the window: its cancel or default button
    // acts, as with any other edit in a dialog.
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (key == Qt::Key_Escape || (enter && !TabOnEnter)) {
        m_blinkOn = true;
        event->ignore();
        return;
    }
    const QString typed = event->text();
    if (!consumed && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !typed.isEmpty()) {
        for (const QChar c : typed)
            TypeChar(c);
    }
    // Shows the caret at once after a key, whatever phase of the blink it was in.
    m_blinkOn = true;
    event->accept();
}

void TWLXBaseEdit::keyReleaseEvent(QKeyEvent* event)
{
    TWLXCustomBevelPanel::keyReleaseEvent(event);
    RefreshModifierFlags(event->modifiers());
}

void TWLXBaseEdit::inputMethodEvent(QInputMethodEvent* event)
{
    // Composed text arrives here and not as key presses; each committed character passes the same
    // filters as a typed one.
    for (const QChar c : event->commitString())
        TypeChar(c);
    event->accept();
}

// ---- mouse ---------------------------------------------------------------------------------

void TWLXBaseEdit::mousePressEvent(QMouseEvent* event)
{
    TWLXCustomBevelPanel::mousePressEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    m_buttonDown = true;
    m_lastMouse = event->position().toPoint();
    // The focus is taken before the caret is placed, so the work of focusInEvent cannot override
    // the clicked position.
    if (!hasFocus())
        setFocus(Qt::MouseFocusReason);
    RefreshModifierFlags(event->modifiers());
    MouseSelect();
    if (!m_autoScroll) {
        // Repeats the selection from the last known mouse position, so it can go on extending
        // without further mouse moves. It acts once something is selected and lives until the
        // button is released.
        m_autoScroll = std::make_unique<TWLXTimer>(200, UseGlobalTimer, true, [this](void*) {
            if (m_selLength > 0) {
                m_extending = true;
                MouseSelect();
                m_extending = false;
            }
        });
    }
}

void TWLXBaseEdit::MouseSelect()
{
    const int p = CharIndexAt(m_lastMouse);
    // A press strictly inside the selection starts a drag: for start 3 and length 4 these are
    // positions 4 to 6. At either border it is an ordinary click.
    if (!m_draggingSelection && m_selStart < p && p < m_selStart + m_selLength) {
        m_draggingSelection = true;
        setCursor(Qt::DragMoveCursor);
    }
    const int oldLength = m_selLength;
    SetCaretPos(p);
    if (m_selLength != oldLength)
        PaintText(m_caret);
}

void TWLXBaseEdit::StopAutoScroll()
{
    m_autoScroll.reset();
}

void TWLXBaseEdit::mouseMoveEvent(QMouseEvent* event)
{
    TWLXCustomBevelPanel::mouseMoveEvent(event);
    if (!isEnabled())
        return;
    m_lastMouse = event->position().toPoint();
    if (event->buttons() == Qt::LeftButton && SelectionAllowed) {
        const int old = m_caret;
        // Extends as Shift would, without changing the flags shared with other edits. During a
        // drag UpdateSelection returns early, so just the caret follows the mouse.
        m_extending = true;
        SetCaretPos(CharIndexAt(m_lastMouse));
        m_extending = false;
        if (m_caret != old)
            PaintText(m_caret);
    }
}

void TWLXBaseEdit::mouseReleaseEvent(QMouseEvent* event)
{
    TWLXCustomBevelPanel::mouseReleaseEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton)
        return;
    StopAutoScroll();
    m_buttonDown = false;
    if (!m_draggingSelection)
        return;
    setCursor(Qt::IBeamCursor);
    m_draggingSelection = false;
    int v = m_caret;
    const int start = m_selStart, end = m_selStart + m_selLength;
    // A drop inside the selection or on its borders moves nothing and just drops the selection.
    if (v < start || v > end) {
        // The selected text moves to the drop position.
        QString moved = GetSelText();
        // If the selection ends between CR and LF, InsertText would delete the LF too although it
        // is not in the moved text. Leaving the CR out keeps the line break in place.
        if (moved.endsWith(u'\r')) {
            --m_selLength;
            moved = GetSelText();
        }
        InsertText(QString());
        // Removing text before the drop position shifts it left. Moving "bc" in "abcdef" to 6
        // first leaves "adef", where the position becomes 4, and gives "adebcf".
        if (start < v)
            v -= int(moved.size());
        if (CharAt(v) == u'\n')
            --v;
        // Keeps UpdateSelection out while the caret is placed; the empty selection is then set by
        // hand for the insertion. Removal and insertion are separate undo steps.
        m_typing = true;
        SetCaretPos(v);
        m_typing = false;
        m_selStart = m_caret;
        m_selLength = 0;
        InsertText(moved);
        PaintText(v);
        m_typing = true;
        SetCaretPos(v);
        m_typing = false;
    } else {
        m_selLength = 0;
        m_selStart = m_caret;
        PaintText(-1);
    }
}

void TWLXBaseEdit::mouseDoubleClickEvent(QMouseEvent* event)
{
    TWLXCustomBevelPanel::mouseDoubleClickEvent(event);
    if (!isEnabled() || event->button() != Qt::LeftButton || !SelectionAllowed)
        return;
    BeginUpdate();
    SelectWordAtCaret();
    EndUpdate(true);
    PaintText(m_caret);
}

QMenu* CreateEditContextMenu(QWidget* parent, const TWLXEditMenuActions& a)
{
    auto* menu = new QMenu(parent);
    auto add = [menu](const char* de, const char* en, const char* fr, bool enabled, const std::function<void()>& action) {
        QAction* entry = menu->addAction(Lang3Q(de, en, fr));
        entry->setEnabled(enabled);
        // The action is copied into the connection, so the structure passed in need not outlive
        // this call. An empty action leaves the entry without effect.
        QObject::connect(entry, &QAction::triggered, menu, [action] {
            if (action)
                action();
        });
    };
    const QMimeData* clip = QApplication::clipboard()->mimeData();
    add("&Rückgängig", "&Undo", "&Annuler", a.canUndo, a.undo);
    menu->addSeparator();
    add("&Ausschneiden", "Cu&t", "&Couper", a.selected && !a.readOnly, a.cut);
    add("&Kopieren", "&Copy", "Co&pier", a.selected, a.copy);
    add("&Einfügen", "&Paste", "C&oller", clip && clip->hasText() && !a.readOnly, a.paste);
    add("&Löschen", "&Delete", "&Supprimer", a.selected, a.clear);
    menu->addSeparator();
    add("Alles &markieren", "Select &all", "&Tout sélectionner", a.hasText, a.selectAll);
    return menu;
}

QMenu* TWLXBaseEdit::CreateContextMenu()
{
    // The entries run later, from the event loop; the guarded pointer turns them into no-ops if
    // the edit has been destroyed.
    QPointer<TWLXBaseEdit> self(this);
    auto run = [self](void (TWLXBaseEdit::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    TWLXEditMenuActions a;
    a.canUndo = m_canUndo;
    a.selected = m_selLength > 0;
    a.readOnly = m_readOnly;
    a.hasText = !m_text.isEmpty();
    a.undo = run(&TWLXBaseEdit::Undo);
    a.cut = run(&TWLXBaseEdit::CutToClipboard);
    a.copy = run(&TWLXBaseEdit::CopyToClipboard);
    a.paste = run(&TWLXBaseEdit::PasteFromClipboard);
    a.clear = run(&TWLXBaseEdit::ClearSelection);
    a.selectAll = run(&TWLXBaseEdit::SelectAll);
    return CreateEditContextMenu(this, a);
}

void TWLXBaseEdit::contextMenuEvent(QContextMenuEvent* event)
{
    if (!isEnabled())
        return;
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos(), handled);
    // The handler may have shown a menu of its own, so the default one must not follow.
    if (handled || (Options & eoSuppressDefaultMenu))
        return;
    if (contextMenuPolicy() == Qt::CustomContextMenu || contextMenuPolicy() == Qt::ActionsContextMenu) {
        TWLXCustomBevelPanel::contextMenuEvent(event);
        return;
    }
    QMenu* menu = CreateContextMenu();
    // popup returns at once, so the menu cannot be a local object and deletes itself on closing.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TWLXBaseEdit::enterEvent(QEnterEvent* event)
{
    TWLXCustomBevelPanel::enterEvent(event);
    if (!DesignMode && FocusOnMouseAbove && isEnabled())
        setFocus(Qt::MouseFocusReason);
}

// ---- focus, size, painting -----------------------------------------------------------------

void TWLXBaseEdit::focusInEvent(QFocusEvent* event)
{
    TWLXCustomBevelPanel::focusInEvent(event);
    UpdateRects();
    if (m_caret3.Style == TWLXCaretStyles::csDefault)
        m_caret3.SetWordProp(4, GetTextHeight(QStringLiteral("Qp")));
    // The shape is created after its size is known and exists just while the edit has the focus;
    // focusOutEvent destroys it again.
    m_caret3.CreateShape();
    m_caret3.Show();
    m_blinkOn = true;
    if (m_caret3.BlinkRate > 0)
        m_blink.start();
    m_hideSelectionNow = false;
    if (HideSelection || AutoSelect) {
        // With the left button down the focus comes from a click, which sets the caret itself, so
        // selecting everything is left to keyboard and program focus.
        if (AutoSelect && !(QApplication::mouseButtons() & Qt::LeftButton))
            SelectAll();
        if (m_selLength > 0)
            PaintText(-1);
    }
    UpdateCaret();
}

void TWLXBaseEdit::focusOutEvent(QFocusEvent* event)
{
    if (HideSelection && m_selLength > 0) {
        // Just the display changes: start and length stay, and the selection shows again on the
        // next focus.
        m_hideSelectionNow = true;
        PaintText(-1);
    }
    TWLXCustomBevelPanel::focusOutEvent(event);
    m_blink.stop();
    m_caret3.Hide();
    m_caret3.DestroyShape();
}

void TWLXBaseEdit::resizeEvent(QResizeEvent* event)
{
    TWLXCustomBevelPanel::resizeEvent(event);
    UpdateRects();
}

void TWLXBaseEdit::changeEvent(QEvent* event)
{
    TWLXCustomBevelPanel::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateRects();
        // Without the focus there is no caret shape to rebuild; focusInEvent will make it from the
        // new font.
        if (hasFocus()) {
            m_caret3.SetWordProp(4, GetTextHeight(QStringLiteral("Qp")));
            m_caret3.CreateShape();
        }
    } else if (event->type() == QEvent::EnabledChange) {
        PaintText(-1);
    }
}

void TWLXBaseEdit::Paint(TCanvas& canvas)
{
    TWLXCustomBevelPanel::Paint(canvas);
    if (DrawsWindowEdge()) {
        TWLXRect r = ClientRect();
        DrawBorderStyle(canvas, r, TWLXBorderStyle::lsLoweredExt, 0);
    }
}

void TWLXBaseEdit::UpdateRects()
{
    if (Loading)
        return;
    // The rectangles nest: frame, text area, text. If AdjustTextRect changes nothing, a frame of
    // 121 by 21 with the window edge shrinks to 2..119 by 2..19, and the text gets 3..118 by
    // 3..18. With eoNarrowHeight the last step leaves the height alone.
    m_frameRect = Bevel().GetInnerRect(ClientRect());
    if (DrawsWindowEdge()) {
        m_frameRect.Left += 2;
        m_frameRect.Top += 2;
        m_frameRect.Right -= 2;
        m_frameRect.Bottom -= 2;
    }
    m_textArea = m_frameRect;
    // Runs before the text rectangle is copied, so space reserved here is kept free of text as
    // well.
    AdjustTextRect(m_textArea);
    m_textRect = m_textArea;
    const int v = (Options & eoNarrowHeight) ? 0 : 1;
    m_textRect.Left += 1;
    m_textRect.Right -= 1;
    m_textRect.Top += v;
    m_textRect.Bottom -= v;
    AfterRectsUpdated();
}
