/*
 * Checks a memo, a combo box with recent items and search, and a linked pair of font pickers, by
 * their state after setters and key events and, for the memo, by its painted image. Many memo
 * tests turn on two counts: lines are parted by CR LF in the text, rows are what word wrap
 * displays, and RowCount is one less than the rows. Wrapping is made predictable by sizing the
 * memo in characters of a fixed-pitch font. Positions handed to the memo's events count from 1 in
 * the CR LF text, those of its edit messages from 0.
 */
#include "widgets/BaseEdit.h"
#include "widgets/ComboBox.h"
#include "widgets/FontCombo.h"
#include "widgets/Memo.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QScrollBar>
#include <QTextLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace {

// Sends the press and the release straight to the widget, whether or not it has the focus, and
// both are handled before this returns. A key that should insert something needs its text passed
// as well, since the key code alone carries none.
void Press(QWidget* w, int key, const QString& text = QString(), Qt::KeyboardModifiers m = Qt::NoModifier)
{
    QKeyEvent down(QEvent::KeyPress, key, m, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, m, text);
    QApplication::sendEvent(w, &up);
}

// The size is given in pixels, so the character width does not depend on the screen's resolution.
QFont Mono()
{
    QFont f(QStringLiteral("DejaVu Sans Mono"));
    f.setPixelSize(12);
    return f;
}

// A memo whose rows hold `columns` characters of a fixed-pitch font.
void SetColumns(TWLXMemo& memo, int columns)
{
    memo.setFont(Mono());
    const int cw = QFontMetrics(memo.font()).horizontalAdvance(u'x');
    const int margin = int(memo.document()->documentMargin());
    // The part of the width that the viewport does not get, measured before the resize and added
    // back below.
    const int frame = memo.width() - memo.viewport()->width();
    // Half a character of slack makes the wrap column certain. With characters 7 pixels wide and
    // ten columns, 73 pixels remain for text: ten characters need 70 and fit, eleven need 77 and
    // do not.
    memo.resize(columns * cw + 2 * margin + frame + cw / 2, 200);
}

// A memo in a shown window, laid out as on screen.
struct TShownMemo {
    TShownMemo()
    {
        Host.resize(400, 300);
        // The memo is a child of Host, which deletes it. It is created before Host is shown,
        // because a child added to a visible window stays hidden until it is shown itself.
        Memo = new TWLXMemo(&Host);
        Host.show();
    }
    QWidget Host;
    TWLXMemo* Memo = nullptr;
};

} // namespace

// ---- memo ----------------------------------------------------------------------------------

TEST(MemoTest, LinesAndRowsOfAText)
{
    // RowCount is 0 for a single row, while the line count starts at 1 even for an empty text.
    // With wrapping off, three lines therefore give 2 and 3.
    struct Case {
        const char* name;
        QString text;
        QString stored;
        int rowCount, lines;
    } cases[] = {
        {"empty", "", "", 0, 1},
        {"three lines", "a\r\nb\r\nc", "a\r\nb\r\nc", 2, 3},
        {"bare LF breaks become CR LF", "a\nb\nc", "a\r\nb\r\nc", 2, 3},
        {"a trailing break starts an empty line", "a\r\n", "a\r\n", 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWLXMemo memo;
        memo.SetWordWrap(false);
        memo.SetText(c.text);
        EXPECT_EQ(memo.Text(), c.stored);
        EXPECT_EQ(memo.RowCount(), c.rowCount);
        EXPECT_EQ(memo.Lines().GetCount(), c.lines);
    }
}

// A line is deleted together with the break behind it. The last line has none, so deleting it from
// "a", "b" leaves the first break and an empty last line. Adding to an empty memo fills that one
// empty line and puts no break in front.
TEST(MemoTest, LineOperations)
{
    using Op = std::function<void(TWLXMemoStrings&)>;
    struct Case {
        const char* name;
        QString text;
        Op op;
        QString result;
    } cases[] = {
        {"add to an empty memo", "", [](TWLXMemoStrings& l) { l.Add(QStringLiteral("x")); }, "x"},
        {"add to one line", "a", [](TWLXMemoStrings& l) { l.Add(QStringLiteral("x")); }, "a\r\nx"},
        {"insert at the top", "a\r\nb", [](TWLXMemoStrings& l) { l.Insert(0, QStringLiteral("x")); }, "x\r\na\r\nb"},
        {"insert in the middle", "a\r\nb", [](TWLXMemoStrings& l) { l.Insert(1, QStringLiteral("x")); }, "a\r\nx\r\nb"},
        {"delete the first of two", "a\r\nb", [](TWLXMemoStrings& l) { l.Delete(0); }, "b"},
        {"delete the last keeps the break", "a\r\nb", [](TWLXMemoStrings& l) { l.Delete(1); }, "a\r\n"},
        {"put replaces one line", "a\r\nb\r\nc", [](TWLXMemoStrings& l) { l.Put(1, QStringLiteral("xyz")); }, "a\r\nxyz\r\nc"},
        {"clear", "a\r\nb", [](TWLXMemoStrings& l) { l.Clear(); }, ""},
        {"assign a list", "a", [](TWLXMemoStrings& l) { l.Assign({"p", "q"}); }, "p\r\nq"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TWLXMemo memo;
        memo.SetText(c.text);
        c.op(memo.Lines());
        EXPECT_EQ(memo.Text(), c.result);
    }
    TWLXMemo memo;
    memo.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    EXPECT_EQ(memo.Lines().Get(2), QStringLiteral("three"));
    // An index past the last line gives an empty string, not an error.
    EXPECT_EQ(memo.Lines().Get(5), QString());
}

TEST(MemoTest, PutKeepsTheSelection)
{
    TWLXMemo memo;
    memo.SetText(QStringLiteral("abc\r\ndef"));
    QTextCursor c = memo.textCursor();
    // The first call sets both ends of the selection to 1; the second moves only the caret, which
    // selects "bc".
    c.setPosition(1);
    c.setPosition(3, QTextCursor::KeepAnchor);
    memo.setTextCursor(c);
    // Put must change its line without taking over the memo's own cursor, or the selection in the
    // other line would be lost.
    memo.Lines().Put(1, QStringLiteral("xy"));
    EXPECT_EQ(memo.textCursor().selectedText(), QStringLiteral("bc"));
}

TEST(MemoTest, WordWrapBreaksAfterTheBlankOrInsideALongWord)
{
    TShownMemo shown;
    TWLXMemo& memo = *shown.Memo;
    SetColumns(memo, 10);
    memo.SetText(QStringLiteral("abcd efgh ijkl"));
    // This layout belongs to the first block of the present text, so it is not used after the next
    // SetText.
    const QTextLayout* layout = memo.document()->firstBlock().layout();
    ASSERT_EQ(memo.RowCount(), 1);
    EXPECT_EQ(layout->lineAt(0).textLength(), 10);   // "abcd efgh " with its blank
    memo.SetText(QStringLiteral("abcdefghijklmnop"));
    // Sixteen letters without a blank are broken inside the word, ten and six, which makes two
    // rows.
    EXPECT_EQ(memo.RowCount(), 1);
    // Lines count lines, rows count display rows.
    memo.SetText(QStringLiteral("abcd efgh ijkl\r\nx"));
    EXPECT_EQ(memo.Lines().GetCount(), 2);
    // Two rows for the wrapped first line and one for the second: three rows, so 2. That it equals
    // the line count is chance, and without wrapping it drops to 1.
    EXPECT_EQ(memo.RowCount(), 2);
    memo.SetWordWrap(false);
    EXPECT_EQ(memo.RowCount(), 1);
}

TEST(MemoTest, RowCountEventFollowsEveryEdit)
{
    TWLXMemo memo;
    int changes = 0;
    memo.OnRowCountChanged = [&](void*) { ++changes; };
    // The first Add fills the empty line that is already there, so the count stays 0 and no event
    // comes.
    memo.Lines().Add(QStringLiteral("a"));
    memo.Lines().Add(QStringLiteral("b"));
    memo.Lines().Delete(0);
    EXPECT_EQ(changes, 2);   // 0 -> 1 -> 0 rows after the line break
    EXPECT_EQ(memo.RowCount(), 0);
}

// The rows are counted anew where an edit touched the text, and only there: a block the edit did
// not reach is not laid out again, and the count is still that of every row. A new width or
// wrap counts them all.
TEST(MemoTest, AnEditCountsTheRowsItTouched)
{
    TShownMemo shown;
    TWLXMemo& memo = *shown.Memo;
    SetColumns(memo, 10);
    // The lines hold none to six words of five characters. At ten columns that is one to three
    // rows each, and an empty line still takes one.
    QStringList lines;
    for (int i = 0; i < 300; ++i)
        lines << QStringLiteral("abcd ").repeated(i % 7);
    memo.SetText(lines.join(QStringLiteral("\r\n")));
    // Counts independently of the memo by laying out every block. A block without lines still
    // counts as one row, and one is taken off at the end to match RowCount.
    const auto everyRow = [&] {
        auto* layout = qobject_cast<QPlainTextDocumentLayout*>(memo.document()->documentLayout());
        int rows = 0;
        for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) {
            layout->ensureBlockLayout(b);
            rows += std::max(1, b.layout()->lineCount());
        }
        return rows - 1;
    };
    const struct {
        const char* name;
        int block, at, removed;  // removed: characters from there on, across blocks
        QString inserted;
    } edits[] = {
        {"a character", 3, 1, 0, QStringLiteral("x")},
        {"words that wrap", 299, 0, 0, QStringLiteral("efgh ").repeated(5)},
        {"new lines", 10, 2, 0, QStringLiteral("p\nq\nr ").repeated(4)},
        {"across lines", 20, 2, 40, QString()},
        {"the last lines", 280, 0, 0, QStringLiteral("\n").repeated(3)},
    };
    // The edits pile up in the same memo, so later ones also start from a count that earlier ones
    // have changed.
    for (const auto& e : edits) {
        SCOPED_TRACE(e.name);
        // Brings the count up to date, so that only the edit below is left to be counted.
        memo.RowCount();
        QTextBlock far = memo.document()->findBlockByNumber(150);
        // An emptied layout reports no lines, and would report some again if the memo laid the
        // block out. No edit here touches block 150, which makes it the witness.
        far.layout()->clearLayout();
        QTextCursor edit(memo.document()->findBlockByNumber(e.block));
        edit.movePosition(QTextCursor::NextCharacter, QTextCursor::MoveAnchor, e.at);
        // The anchor stays, so these characters are selected and insertText replaces them. A break
        // between blocks counts as one character, and 0 selects nothing.
        edit.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, e.removed);
        edit.insertText(e.inserted);
        const int counted = memo.RowCount();
        // This check has to come before everyRow, which lays out every block and would fill the
        // emptied one.
        EXPECT_EQ(far.layout()->lineCount(), 0) << "laid out again";
        EXPECT_EQ(counted, everyRow());
    }
    // Without wrapping each block is exactly one row.
    memo.SetWordWrap(false);
    EXPECT_EQ(memo.RowCount(), memo.document()->blockCount() - 1);
    memo.SetWordWrap(true);
    EXPECT_EQ(memo.RowCount(), everyRow());
    memo.resize(memo.width() / 2, memo.height());
    QApplication::processEvents();
    EXPECT_EQ(memo.RowCount(), everyRow());
}

TEST(MemoTest, EnterBreaksTheLineUnlessItMovesTheFocusAndInsertTogglesOverwrite)
{
    // The insert mode is shared by the whole application and no fixture sets it here, so the test
    // sets it at the start and again after the Insert key has toggled it.
    Application().SetEditMode(emInsert);
    QWidget window;
    auto* memo = new TWLXMemo(&window);
    auto* next = new QLineEdit(&window);
    next->move(0, 120);
    window.show();
    // A widget reports having the focus only in the active window.
    QApplication::setActiveWindow(&window);
    memo->setFocus();
    memo->SetText(QStringLiteral("ab"));
    memo->moveCursor(QTextCursor::End);
    Press(memo, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->Text(), QStringLiteral("ab\r\n"));
    memo->moveCursor(QTextCursor::Start);
    Press(memo, Qt::Key_Insert);
    // In overwrite mode the X takes the place of the a and is not put in front of it.
    Press(memo, Qt::Key_X, QStringLiteral("X"));
    EXPECT_EQ(memo->Text(), QStringLiteral("Xb\r\n"));
    EXPECT_FALSE(Application().EditModeFlags() & emInsert);
    Application().SetEditMode(emInsert);
    memo->TabOnEnter = true;
    // With TabOnEnter set the same key leaves the text alone and moves on to the next widget.
    Press(memo, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(memo->Text(), QStringLiteral("Xb\r\n"));
    EXPECT_TRUE(next->hasFocus());
}

TEST(MemoTest, AutomaticBarsShowOnlyWhenTheTextOverflows)
{
    QWidget window;
    auto* memo = new TWLXMemo(&window);
    memo->resize(185, 89);
    window.show();
    memo->SetScrollBars(TWLXMemoScrollBarKind::skAuto);
    memo->SetText(QStringLiteral("short"));
    // Pending events are run so that the layout and the bars have settled before they are read.
    QApplication::processEvents();
    ASSERT_NE(memo->VertBar(), nullptr);
    // In automatic mode both bars exist from the start and are only hidden, so this asks for
    // hidden and not for missing.
    EXPECT_TRUE(memo->VertBar()->isHidden());
    // Wrapping text has no horizontal bar.
    EXPECT_TRUE(memo->HorizBar()->isHidden());
    for (int i = 0; i < 30; ++i)
        memo->Lines().Add(QStringLiteral("line"));
    QApplication::processEvents();
    EXPECT_FALSE(memo->VertBar()->isHidden());
    // The library's bar takes its range from Qt's own scroll bar, which still does the scrolling.
    EXPECT_EQ(memo->VertBar()->Max(), memo->verticalScrollBar()->maximum());
    // Scrolling the library's bar scrolls the text.
    int position = 5;
    memo->VertBar()->SetPosition(position);
    // The handler is called by hand, in place of a user moving the bar.
    memo->VertBar()->OnScroll(memo->VertBar(), scPosition, position);
    EXPECT_EQ(memo->verticalScrollBar()->value(), 5);
    EXPECT_GT(memo->TopRow(), 1);
    memo->SetScrollBars(TWLXMemoScrollBarKind::skNone);
    // Without bars the pointer is null, so a bar must not be kept across a change of this setting.
    EXPECT_EQ(memo->VertBar(), nullptr);
}

TEST(MemoTest, BarSettingsReachTheBars)
{
    TWLXMemo memo;
    // Both bars are created first, so that there is a vertical one to receive the settings and a
    // horizontal one to compare with.
    memo.SetScrollBars(TWLXMemoScrollBarKind::skBoth);
    TWLXScrollBarObject settings;
    int changes = 0;
    settings.OnChange = [&](void*) { ++changes; };
    settings.SetButtonWidth(12);
    settings.SetSmallChange(3);
    settings.SetLargeChange(7);
    settings.SetThumbColor(0x00FF00);
    settings.SetSmallChange(3);   // unchanged: no notification
    // Five setters were called, but the last repeats the value 3, so four notifications came.
    EXPECT_EQ(changes, 4);
    memo.SetVertScrollBar(settings);
    TWLXScrollBar* bar = memo.VertBar();
    EXPECT_EQ(bar->ButtonWidth(), 12);
    EXPECT_EQ(bar->SmallChange, 3);
    EXPECT_EQ(bar->LargeChange, 7);
    EXPECT_EQ(bar->ThumbColor(), 0x00FF00);
    // The horizontal bar keeps its own settings.
    EXPECT_EQ(memo.HorizBar()->SmallChange, 1);
}

TEST(MemoTest, TextChangedAtGivesThePositionInTheCrLfText)
{
    TWLXMemo memo;
    memo.SetText(QStringLiteral("ab\r\ncd\r\nef"));
    std::vector<int> at;
    int changes = 0;
    memo.OnTextChangedAt = [&](void*, int position) { at.push_back(position); };
    memo.OnChange = [&](void*) { ++changes; };
    memo.Lines().Put(2, QStringLiteral("xy"));
    memo.Lines().Put(0, QStringLiteral("z"));
    EXPECT_EQ(at, (std::vector<int>{9, 1}));
    // Each Put is reported as one change, not as a removal and an insertion.
    EXPECT_EQ(changes, 2);
}

TEST(MemoTest, MarginTakesItsWidthFromTheTextAndPaintsItsSeparator)
{
    for (const TWLXMarginAlignment side : {TWLXMarginAlignment::maLeft, TWLXMarginAlignment::maRight}) {
        SCOPED_TRACE(int(side));
        TWLXMemo memo;
        memo.resize(200, 100);
        memo.show();
        const QRect plain = memo.viewport()->geometry();
        memo.Margin().SetAlignment(side);
        memo.Margin().SetWidth(20);
        const QRect narrowed = memo.viewport()->geometry();
        EXPECT_EQ(narrowed.width(), plain.width() - 20);
        // Either side takes 20 pixels from the text, but only a left margin moves the text's left
        // edge.
        EXPECT_EQ(narrowed.left(), plain.left() + (side == TWLXMarginAlignment::maLeft ? 20 : 0));
        const QRect m = memo.MarginRect();
        ASSERT_EQ(m.width(), 20);
        const QImage image = memo.grab().toImage();
        const bool left = side == TWLXMarginAlignment::maLeft;
        const int y = m.top() + 10;
        // The grey separator is the margin's column nearest the text: its last one on the left
        // side, its first one on the right. The pixel next to it, further into the margin, is
        // still white.
        EXPECT_EQ(image.pixelColor(left ? m.right() - 1 : m.left() + 1, y), QColor(255, 255, 255));
        EXPECT_EQ(image.pixelColor(left ? m.right() : m.left(), y), QColor(128, 128, 128));
        memo.Margin().SetWidth(0);
        // A width of 0 gives the room back completely and leaves an empty rectangle.
        EXPECT_EQ(memo.viewport()->geometry(), plain);
        EXPECT_TRUE(memo.MarginRect().isEmpty());
    }
}

TEST(MemoTest, MarginRowPaintTellsEachShownRow)
{
    TWLXMemo memo;
    memo.SetWordWrap(false);
    memo.resize(200, 120);
    memo.SetText(QStringLiteral("ab\r\n\r\nlonger"));
    memo.Margin().SetWidth(16);
    memo.show();
    struct Row {
        int first, length, left, right;
        bool operator==(const Row&) const = default;
    };
    std::vector<Row> rows;
    std::vector<int> tops;
    // Each row is told by the position of its first character and its length without the break.
    // "ab" is 1 and 2, the empty row starts at 1 + 2 + 2 = 5, and "longer" at 5 + 0 + 2 = 7.
    memo.OnMarginRowPaint = [&](void*, TCanvas&, const TWLXRect& r, int first, int length) {
        rows.push_back({first, length, r.Left, r.Right});
        tops.push_back(r.Top);
    };
    // Grabbing paints the memo at once and so calls the handler. Three entries mean that each row
    // was told exactly once.
    memo.grab();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows, (std::vector<Row>{{1, 2, 2, 15}, {5, 0, 2, 15}, {7, 6, 2, 15}}));
    EXPECT_LT(tops[0], tops[1]);
    EXPECT_LT(tops[1], tops[2]);
}

TEST(MemoTest, RuledLinesRunAlongTheRowsAndOnBelowTheText)
{
    TWLXMemo memo;
    memo.SetWordWrap(false);
    memo.resize(200, 160);
    memo.SetText(QStringLiteral("a\r\nb"));
    memo.show();
    // Where a row starts on screen, in the memo's coordinates.
    const auto rowTop = [&memo](int position) {
        QPoint p;
        // The message takes the address of the point first and the character's position, counted
        // from 0, second.
        memo.Perform(EM_POSFROMCHAR, reinterpret_cast<intptr_t>(&p), position);
        return p.y();
    };
    TCanvasPen pen;
    // Colours keep red in the lowest byte, so this value shows up as QColor(255, 0, 0) in the
    // image.
    pen.Color = 0x0000FF; // red
    pen.Width = 3;
    memo.SetLineStyle(pen);
    // Far enough to the right to miss the single letters, so any red found belongs to a line.
    const int x = memo.viewport()->x() + 20;
    const auto redRows = [&] {
        const QImage image = memo.grab().toImage();
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (image.pixelColor(x, y) == QColor(255, 0, 0))
                rows.push_back(y);
        return rows;
    };
    // Setting the pen draws nothing until the lines are switched on.
    EXPECT_TRUE(redRows().empty());
    memo.SetLined(true);
    // The b is character 3, behind the a and the two characters of the break.
    const int row = rowTop(3) - rowTop(0);
    EXPECT_EQ(row, memo.RowHeight());
    const std::vector<int> lines = redRows();
    // The first row's line ends one pixel above the next row, raised by half the pen.
    ASSERT_FALSE(lines.empty());
    // In a row of 20 pixels from 0 to 19 the line of 3 is centred on 18 and covers 17 to 19, so it
    // stays inside its row.
    const int firstLine = rowTop(0) + row - 1 - pen.Width / 2;
    EXPECT_NE(std::find(lines.begin(), lines.end(), firstLine), lines.end());
    // Lines go on below the two rows of text, one row apart.
    const int below = firstLine + 2 * row;
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](int y) { return std::abs(y - below) <= 1; }));
    // Switching the lines on and painting them must not count as an edit of the text.
    EXPECT_FALSE(memo.document()->isModified());
}

TEST(MemoTest, RuledLinesMakeEveryRowTallerByThePenWidth)
{
    TShownMemo shown;
    TWLXMemo& memo = *shown.Memo;
    memo.Margin().SetWidth(16);
    SetColumns(memo, 10);
    // Two rows of the wrapped first line, one of the second.
    memo.SetText(QStringLiteral("abcd efgh ijkl\r\nx"));
    ASSERT_EQ(memo.RowCount(), 2);
    const auto rowTops = [&memo] {
        std::vector<int> tops;
        for (int row = 0; row < 3; ++row) {
            QPoint p;
            // The inner message turns a display row into its first character, the outer one turns
            // that into a point. This finds wrapped rows too, which have no break in the text.
            memo.Perform(EM_POSFROMCHAR, reinterpret_cast<intptr_t>(&p), memo.Perform(EM_LINEINDEX, row));
            tops.push_back(p.y());
        }
        return tops;
    };
    const std::vector<int> plain = rowTops();
    const int spacing = plain[1] - plain[0];
    // The rows must be evenly spaced before one spacing can stand for all of them below.
    ASSERT_EQ(plain[2] - plain[1], spacing);
    ASSERT_EQ(memo.RowHeight(), spacing);
    for (const int width : {1, 3}) {
        TCanvasPen pen;
        pen.Color = 0x0000FF; // red
        pen.Width = width;
        memo.SetLineStyle(pen);
        memo.SetLined(true);
        const int height = spacing + width;
        EXPECT_EQ(memo.RowHeight(), height);
        const std::vector<int> tops = rowTops();
        // The added room lies below each row's text, so the first row does not move. With a
        // spacing of 14 and a pen of 3 the tops are 0, 17 and 34 below it.
        EXPECT_EQ(tops, (std::vector<int>{plain[0], plain[0] + height, plain[0] + 2 * height})) << width;
        // The margin's row bands and the ruled lines keep to the rows: each line fills the
        // room below its row's text.
        std::vector<int> bands;
        memo.OnMarginRowPaint = [&](void*, TCanvas&, const TWLXRect& r, int, int) {
            // The row's rectangle counts from the top of the margin, so that is added to compare
            // it with the tops in the memo's coordinates.
            bands.push_back(r.Top + memo.MarginRect().top());
            EXPECT_EQ(r.Bottom - r.Top, height);
        };
        const QImage image = memo.grab().toImage();
        EXPECT_EQ(bands, tops) << width;
        const int x = memo.viewport()->x() + 20;
        for (const int top : tops) {
            // With a height of 17 and a pen of 3 the line covers 14 to 16: 15 is its middle and
            // must be red, 13 is the first pixel above it and must not be.
            EXPECT_EQ(image.pixelColor(x, top + height - 1 - width / 2), QColor(255, 0, 0)) << width;
            EXPECT_NE(image.pixelColor(x, top + height - 1 - width), QColor(255, 0, 0)) << width;
        }
        // The handler refers to bands, which ends with this round, so it is removed before then.
        memo.OnMarginRowPaint = nullptr;
        memo.SetLined(false);
    }
    // Switching the lines off restores the old spacing exactly.
    EXPECT_EQ(rowTops(), plain);
}

TEST(MemoTest, EditMessagesCountRowsAndCharactersFromZero)
{
    TWLXMemo memo;
    memo.SetWordWrap(false);
    memo.resize(200, 120);
    memo.SetText(QStringLiteral("one\r\ntwo\r\nthree"));
    memo.show();
    // The three lines start at 0, 5 and 10, the break counting as two characters. A line past the
    // end has index -1. The length message takes a character position, not a line: 11 lies in
    // "three" and gives 5.
    struct Case {
        uint32_t message;
        intptr_t wParam;
        intptr_t answer;
    } cases[] = {
        {EM_GETLINECOUNT, 0, 3},  {EM_LINEINDEX, 1, 5},    {EM_LINEINDEX, 2, 10},
        {EM_LINEINDEX, 3, -1},    {EM_LINEFROMCHAR, 6, 1}, {EM_LINEFROMCHAR, 12, 2},
        {EM_LINELENGTH, 11, 5},   {EM_LINELENGTH, -1, 0},  {EM_GETFIRSTVISIBLELINE, 0, 0},
        {EM_GETMARGINS, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(memo.Perform(c.message, c.wParam), c.answer) << std::hex << c.message << ' ' << c.wParam;
    // On the way in, the first element tells how many characters the buffer holds. The answer is
    // the number copied, and the tests read just that many.
    char16_t buffer[8] = {8};
    EXPECT_EQ(memo.Perform(EM_GETLINE, 2, reinterpret_cast<intptr_t>(buffer)), 5);
    EXPECT_EQ(QString::fromUtf16(buffer, 5), QStringLiteral("three"));
    // The count must be written again before each call, because the line just copied has
    // overwritten it. A buffer of 2 gets only the start of the line.
    buffer[0] = 2;
    EXPECT_EQ(memo.Perform(EM_GETLINE, 0, reinterpret_cast<intptr_t>(buffer)), 2);
    EXPECT_EQ(QString::fromUtf16(buffer, 2), QStringLiteral("on"));
    EXPECT_EQ(memo.Perform(EM_GETLINE, 0, 0), 0);
    QPoint first, third;
    memo.Perform(EM_POSFROMCHAR, reinterpret_cast<intptr_t>(&first), 0);
    // The point is given twice: in the QPoint, and in the answer with x in the low 16 bits and y
    // above them.
    const intptr_t packed = memo.Perform(EM_POSFROMCHAR, reinterpret_cast<intptr_t>(&third), 10);
    EXPECT_EQ(third.x(), first.x());
    EXPECT_GT(third.y(), first.y());
    EXPECT_EQ(packed, intptr_t(third.y()) << 16 | third.x());
}

// ---- combo box -----------------------------------------------------------------------------

namespace {

QStringList Items(const QComboBox& box)
{
    QStringList items;
    for (int i = 0; i < box.count(); ++i)
        items << box.itemText(i);
    return items;
}

} // namespace

// Choosing an item puts a copy at the top and leaves the original in its place. Indexes count the
// copies too, so after each choice the same index names another item.
TEST(ComboTest, RecentlyChosenItemsCollectAtTheTop)
{
    TWLXComboBox box;
    box.addItems({"A", "B", "C", "D"});
    box.SetMRUMax(3);
    box.SetMRUList(true);
    box.Choose(2);   // C
    box.Choose(2);   // B (the list moved down by one)
    box.Choose(2);   // A
    EXPECT_EQ(Items(box), (QStringList{"A", "B", "C", "A", "B", "C", "D"}));
    box.Choose(6);   // D: newest at the top, the oldest (C) goes
    EXPECT_EQ(Items(box), (QStringList{"D", "A", "B", "A", "B", "C", "D"}));
    EXPECT_EQ(box.ItemIndex(), 0);
    box.Choose(4);   // B again: only its entry at the top is selected
    EXPECT_EQ(box.count(), 7);
    EXPECT_EQ(box.ItemIndex(), 2);
    // Raising the limit brings back nothing that was dropped; lowering it to 1 keeps only the
    // newest, D.
    box.SetMRUMax(5);
    box.SetMRUMax(1);
    EXPECT_EQ(Items(box), (QStringList{"D", "A", "B", "C", "D"}));
    // Only the copies are removed, so the original list is left in its order.
    box.SetMRUList(false);
    EXPECT_EQ(Items(box), (QStringList{"A", "B", "C", "D"}));
}

TEST(ComboTest, RecentlyUsedItemsAreTallerAndSeparated)
{
    TWLXComboBox box;
    box.addItems({"A", "B"});
    box.SetItemHeight(15);
    QStyleOptionViewItem option;
    const QModelIndex index = box.model()->index(0, 0);
    EXPECT_EQ(box.itemDelegate()->sizeHint(option, index).height(), 15);
    box.SetMRUList(true);
    // The mode adds 4 pixels to the set height, even though nothing has been chosen yet and no
    // copy exists. It also changes the style to an owner-drawn one.
    EXPECT_EQ(box.itemDelegate()->sizeHint(option, index).height(), 19);
    EXPECT_EQ(box.Style(), TWLXComboStyle::csOwnerDrawFixed);
}

TEST(ComboTest, SearchSortsAndCompletesWithTheFirstMatch)
{
    TWLXComboBox box;
    box.addItems({"abd", "x", "abc"});
    box.SetSearch(true);
    EXPECT_TRUE(box.Sorted());
    EXPECT_EQ(Items(box), (QStringList{"abc", "abd", "x"}));
    box.lineEdit()->setText(QStringLiteral("ab"));
    // The timer's work is called directly, so the test does not have to wait for the pause.
    box.SearchTimerFired();
    EXPECT_EQ(box.ItemIndex(), 0);
    // The caret stays behind what was typed and the completed rest is selected, so the next typed
    // character replaces it.
    EXPECT_EQ(box.lineEdit()->cursorPosition(), 2);
    EXPECT_EQ(box.lineEdit()->selectedText(), QStringLiteral("c"));
    // Typing starts the pause; a deletion waits longer.
    Press(&box, Qt::Key_Z, QStringLiteral("z"));
    ASSERT_NE(box.SearchTimer(), nullptr);
    EXPECT_EQ(box.SearchTimer()->interval(), box.Interval);
    Press(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.SearchTimer()->interval(), box.Interval + 1000);
}

TEST(ComboTest, ChoiceByMouseOrEnterMovesTheFocusButArrowsDoNot)
{
    QWidget window;
    auto* box = new TWLXComboBox(&window);
    auto* target = new QLineEdit(&window);
    target->move(0, 40);
    box->SetStyle(TWLXComboStyle::csDropDownList);
    box->addItems({"a", "b", "c"});
    box->SetFocusControl(target);
    window.show();
    QApplication::setActiveWindow(&window);
    box->setFocus();
    // Arrow keys change the item but keep the focus, so the list can be walked through; Return
    // confirms the choice and hands the focus on.
    Press(box, Qt::Key_Down);
    EXPECT_TRUE(box->hasFocus());
    Press(box, Qt::Key_Return);
    EXPECT_TRUE(target->hasFocus());
    box->setFocus();
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(box->mapToGlobal(QPoint(2, 2))),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The press goes to the line edit when the style has one, otherwise to the box itself.
    QApplication::sendEvent(box->lineEdit() ? static_cast<QWidget*>(box->lineEdit()) : box, &press);
    // Closes whatever list the press opened, so that the choice below is the only thing left to
    // move the focus.
    box->hidePopup();
    box->Choose(2);
    EXPECT_TRUE(target->hasFocus());
    // Deleting a child early also takes it out of its window, which therefore does not delete it
    // again.
    delete target;
    box->Choose(1);   // a destroyed focus control is simply gone
}

// ---- font pickers --------------------------------------------------------------------------

TEST(FontComboTest, FontNameSelectsIgnoringCaseAndOnlyChangesWhenDifferent)
{
    TWLXFontComboBox box;
    // Without this face installed the checks below would mean nothing, so the test stops here.
    ASSERT_GE(box.findText(QStringLiteral("DejaVu Sans")), 0);
    int changes = 0;
    box.OnChange = [&](void*) { ++changes; };
    box.SetFontName(QStringLiteral("dejavu sans"));
    // The name comes back in the list's spelling, not in the one that was asked for.
    EXPECT_EQ(box.GetFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(changes, 1);
    box.SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(changes, 1);
    // A face that is not installed leaves no current item and still reports the change.
    box.SetFontName(QStringLiteral("No Such Face"));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(changes, 2);
    // Every face once, sorted.
    const QStringList items = Items(box);
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    // Comparing with a sorted copy without duplicates checks the order and the uniqueness in one
    // step.
    EXPECT_EQ(items, sorted);
}

TEST(FontComboTest, ScalableOnlyKeepsTheScalableFaces)
{
    TWLXFontComboBox box;
    box.SetOptions(foScreenFonts | foTrueTypeOnly);
    for (int i = 0; i < box.count(); ++i)
        EXPECT_EQ(box.itemData(i).toInt() & ftTrueType, ftTrueType) << box.itemText(i).toStdString();
}

TEST(FontComboTest, SizeOutsideTheRangeGivesTheDefault)
{
    TWLXFontSizeComboBox box;
    box.SetFontName(QStringLiteral("DejaVu Sans"));
    // A scalable face has no sizes of its own to list, so the standard ones are offered.
    EXPECT_EQ(Items(box).size(), TWLXFontSizeComboBox::StandardSizes().size());
    const struct {
        int size;
        QString text;
        // A size may be accepted without being in the list: 999 is kept as text with no item
        // selected, while 1000 lies outside the range and becomes 10.
        bool inList;
    } cases[] = {{0, "10", true}, {1000, "10", true}, {-5, "10", true}, {999, "999", false}, {14, "14", true}};
    for (const auto& c : cases) {
        box.SetFontSize(c.size);
        EXPECT_EQ(box.currentText(), c.text) << c.size;
        EXPECT_EQ(box.ItemIndex() >= 0, c.inList) << c.size;
        EXPECT_EQ(box.GetFontSize(), c.text.toInt());
    }
    box.SetFontName(QString());
    // Without a face there is no size either: the text is empty and reads as -1.
    EXPECT_EQ(box.currentText(), QString());
    EXPECT_EQ(box.GetFontSize(), -1);
}

TEST(FontComboTest, NearestSizeKeepsTheFirstOfTwoEquallyNearSizes)
{
    const QList<int> raster{8, 10, 12, 14};
    const struct {
        int wanted, nearest;
        bool scalable;
    } cases[] = {{11, 10, false}, {13, 12, false}, {9, 8, false}, {20, 14, false}, {11, 11, true}};
    for (const auto& c : cases)
        EXPECT_EQ(TWLXFontSizeComboBox::NearestSize(raster, c.scalable, c.wanted), c.nearest) << c.wanted;
}

TEST(FontComboTest, SizeBoxFollowsItsFaceBoxAndUnlinks)
{
    // Created on the heap because it has to be destroyed before the size box that is linked to it.
    auto* faces = new TWLXFontComboBox;
    TWLXFontSizeComboBox sizes;
    sizes.SetFontCombo(faces);
    faces->SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("DejaVu Sans"));
    sizes.SetFontSize(14);
    faces->SetFontName(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("DejaVu Serif"));
    // A new face keeps the chosen size.
    EXPECT_EQ(sizes.currentText(), QStringLiteral("14"));
    delete faces;
    EXPECT_EQ(sizes.FontCombo(), nullptr);
    {
        // The opposite order: the size box goes first, while the face box still holds a hook that
        // was set for it.
        auto linked = std::make_unique<TWLXFontSizeComboBox>();
        TWLXFontComboBox other;
        linked->SetFontCombo(&other);
        linked.reset();
        other.SetFontName(QStringLiteral("DejaVu Sans"));   // must not call the freed size box
        // The destroyed size box must have emptied the hook, otherwise the next change of face
        // would call into freed memory.
        EXPECT_FALSE(other.FontChangeHook);
    }
}

TEST(FontComboTest, SizeBoxRefusesWhatIsNoSize)
{
    TWLXFontSizeComboBox box;
    box.SetFontName(QStringLiteral("DejaVu Sans"));
    box.SetFontSize(12);
    // The caret is put behind the 12, so an accepted digit is appended.
    box.lineEdit()->setCursorPosition(2);
    Press(&box, Qt::Key_A, QStringLiteral("a"));
    Press(&box, Qt::Key_4, QStringLiteral("4"));
    EXPECT_EQ(box.currentText(), QStringLiteral("124"));
    // With the editor disabled even digits and Backspace are ignored, and the text stays as it
    // was.
    box.SetEditorEnabled(false);
    Press(&box, Qt::Key_5, QStringLiteral("5"));
    Press(&box, Qt::Key_Backspace);
    EXPECT_EQ(box.currentText(), QStringLiteral("124"));
}
