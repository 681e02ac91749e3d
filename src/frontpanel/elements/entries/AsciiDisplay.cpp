/*
 * Turns a stream of character codes into the text of a read-only memo. PutChar only buffers the
 * codes; ApplyPending writes them to the document in batches, carries out the editing codes and
 * counts the lines and the rows of the last line. A tick, a show event, a full buffer or a read of
 * the text sets off that write. The counts must stay in step with the document's blocks and their
 * user states, because trimming finds its blocks by them.
 */
#include "frontpanel/elements/entries/AsciiDisplay.h"

#include "frontpanel/web/WebPublishing.h"
#include "platform/Cp1252.h"
#include "widgets/Memo.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

TASCII_Display::TASCII_Display(QWidget* owner)
    : TTextAreaElement(owner)
{
    BevelInner = bvLowered;
    BevelOuter = bvNone;
    BevelWidth = 3;
    BorderWidth = 0;
    Memo = new TWLXMemo(this);
    Memo->SetReadOnly(true);
    // Nothing is undone in a read-only display; a history would keep every character received.
    Memo->setUndoRedoEnabled(false);
    Memo->SetWantTabs(true);
    Memo->WantReturns = true;
    Memo->SetScrollBars(TWLXMemoScrollBarKind::skAuto);
    SetArea(Memo);
    SetAreaFontColor(0x808000);  // RGB (0, 128, 128)
    SetHintergrundFarbe(0x09EAB7);  // RGB (183, 234, 9)
    resize(160, 64);
    Hint = QStringLiteral("ASCII-Display");
}

int TASCII_Display::LineCount() const
{
    // Waiting codes may hold line breaks or a clear, so the count is right only once they are
    // written.
    ApplyPending();
    return m_lines;
}

void TASCII_Display::PutChar(uint8_t c)
{
    if (c == 7) {
        QApplication::beep();
        return;
    }
    // A sender of 13 and 10 thus gets one new line, begun by the 13.
    if (c == 10)
        return;
    // With 256 codes waiting, the next one first has them written, so the index stays inside the
    // buffer and no code is lost.
    if (m_pendingCount == int(m_pending.size()))
        ApplyPending();
    m_pending[size_t(m_pendingCount++)] = c;
    // A hidden element asks for no tick; showEvent catches up.
    if (isVisible())
        RequestRepaintChanged(*this, *this);
}

void TASCII_Display::ClearText()
{
    m_pendingCount = 0;  // cleared with everything before
    TTextAreaElement::ClearText();
    // An empty document still has one block, so both counts restart at 1, not 0.
    m_lines = 1;
    m_lastLineRows = 1;
}

void TASCII_Display::ApplyPending() const
{
    if (m_pendingCount == 0)
        return;
    const int count = m_pendingCount;
    // Zeroed before the document is touched, so a nested call would return at once and not write
    // the same codes twice.
    m_pendingCount = 0;
    QTextDocument* doc = Memo->document();
    QTextCursor cursor(doc);
    cursor.movePosition(QTextCursor::End);
    for (int k = 0; k < count;) {
        const uint8_t c = m_pending[size_t(k)];
        if (c == 8) {
            // A run of backspaces goes at once, row by row. A row that goes on is never left
            // empty: its line ends in the row before, whose mark the joined block keeps.
            int back = 0;
            for (; k < count && m_pending[size_t(k)] == 8; ++k)
                ++back;
            // Stops at the start of a line, so backspaces left over are dropped and a real line
            // break stays. For a line of 1027 characters and 5 backspaces, the first pass removes
            // the 3 in the second row and joins the rows, the second removes 2 more, and 1022
            // remain.
            while (back > 0 && cursor.positionInBlock() > 0) {
                const int n = std::min(back, cursor.positionInBlock());
                cursor.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor, n);
                cursor.removeSelectedText();
                back -= n;
                if (cursor.positionInBlock() == 0 && cursor.block().userState() == kLineGoesOn) {
                    const int before = cursor.block().previous().userState();
                    cursor.deletePreviousChar();
                    cursor.block().setUserState(before);
                    --m_lastLineRows;
                }
            }
        } else if (c == 13) {
            cursor.insertBlock();
            // The state -1 marks a block that begins a line, as against kLineGoesOn;
            // DropOldestLines tells lines from rows by it.
            cursor.block().setUserState(-1);
            ++m_lines;
            m_lastLineRows = 1;
            DropOldestLines(*doc);
            cursor.movePosition(QTextCursor::End);
            ++k;
        } else if (c == 18) {
            Memo->clear();
            cursor = QTextCursor(doc);
            m_lines = 1;
            m_lastLineRows = 1;
            ++k;
        } else {
            // The characters up to the next control code go in at once, a row at a time.
            int end = k;
            while (end < count && m_pending[size_t(end)] != 8 && m_pending[size_t(end)] != 13 &&
                   m_pending[size_t(end)] != 18)
                ++end;
            QString text = FromCp1252(reinterpret_cast<const char*>(&m_pending[size_t(k)]), end - k);
            while (!text.isEmpty()) {
                // A row is begun only when a further character needs it: 1024 characters stay in
                // one block, the 1025th opens the second.
                if (cursor.positionInBlock() >= kRowChars) {
                    cursor.insertBlock();
                    cursor.block().setUserState(kLineGoesOn);
                    if (++m_lastLineRows > kLineRows)
                        DropOldestRows(*doc);
                }
                const int room = kRowChars - cursor.positionInBlock();
                cursor.insertText(text.left(room));
                text.remove(0, room);
            }
            k = end;
        }
    }
    // The newest text stays in sight.
    Memo->moveCursor(QTextCursor::End);
    Memo->ensureCursorVisible();
}

void TASCII_Display::DropOldestLines(QTextDocument& doc) const
{
    // Each pass removes one whole line: the selection grows block by block until it reaches one
    // that does not go on from the line before.
    for (; m_lines > kMaxLines; --m_lines) {
        QTextCursor first(&doc);
        while (first.movePosition(QTextCursor::NextBlock, QTextCursor::KeepAnchor) &&
               first.block().userState() == kLineGoesOn) {
        }
        first.removeSelectedText();
    }
}

void TASCII_Display::DropOldestRows(QTextDocument& doc) const
{
    // The last line's first rows go with their breaks; the row after them starts the line.
    const QTextBlock first = doc.findBlockByNumber(doc.blockCount() - m_lastLineRows);
    // With 50 blocks and 41 rows in the last line, its first row is block 9 and the selection ends
    // where block 17 begins.
    const int start = first.userState();
    QTextCursor rows(first);
    rows.setPosition(doc.findBlockByNumber(first.blockNumber() + kDropRows).position(), QTextCursor::KeepAnchor);
    rows.removeSelectedText();
    // The row now in front was marked kLineGoesOn; without the old start's mark it would count as
    // part of the line before.
    rows.block().setUserState(start);
    // The 41st row sets this off, so 33 rows remain.
    m_lastLineRows -= kDropRows;
}

void TASCII_Display::showEvent(QShowEvent* event)
{
    ApplyPending();
    TTextAreaElement::showEvent(event);
}

void TASCII_Display::WriteWebElement(QStringList& lines)
{
    WriteWebTitle(lines);
    // Must come before the test for an empty document, which looks at the memo directly.
    ApplyPending();
    if (!Memo->document()->isEmpty())
        for (const QString& line : Lines())
            lines << HtmlText(line) + QStringLiteral("</BR>");
    lines << QStringLiteral("</BR>");
}
