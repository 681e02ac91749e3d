/*
 * Builds a multi-line text editor on QPlainTextEdit that speaks CR LF text and CR LF character
 * positions to its callers, while the document beneath holds one character per line break. Edits
 * of single lines become one range replacement, which converts both positions before it touches
 * the document. A document change passes through the layout, which notes what must be counted
 * again; the text signal then compares the row count and raises the events. The editor's built-in
 * scroll bars stay hidden but keep the scroll state, and the memo's own bars mirror it in both
 * directions. Margin, ruled lines and the EM_ messages work from one list of rows derived from the
 * laid-out blocks.
 */
#include "widgets/Memo.h"

#include "platform/Colors.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QtMath>

namespace {

// Turns each CR LF pair into the single LF the document wants, so "a\r\nb" shrinks from four
// characters to three. A CR or LF standing alone passes through unchanged.
QString ToDocument(const QString& crlf)
{
    QString s = crlf;
    s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return s;
}

} // namespace

// The editor's plain-text layout with room below every row's text (the ruled line's pen width):
// the rows of a block are moved apart and the block grows by that room per row. Every
// question for a block's geometry passes here before the editor reads its rows, so the rows
// are placed again each time from their heights.
// It also keeps every block's row count (QTextBlock::lineCount, summed by the document) exact
// on demand, laying out only the blocks whose layout was cleared since: those an edit touched,
// or all of them after a new width or wrap. So counting the rows after an edit costs what the
// edit touched, not the whole text.
class TWLXMemoLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;

    // Makes the row count of every block exact.
    void CountRows()
    {
        QTextDocument* doc = document();
        // Both blocks start out invalid, so with nothing left to count the loop below does not run
        // at all. A pending full count takes precedence over the noted range.
        QTextBlock from, to;
        if (m_allUncounted) {
            from = doc->begin();
            to = doc->lastBlock();
        } else if (m_uncountedTo >= 0) {
            // The noted range may reach past the text, since it adds removed and added characters
            // together. characterCount includes the final block separator, so one less is the last
            // position findBlock accepts. Deleting all of a 10-character text notes 0 to 10, while
            // the empty document has a count of 1, so both ends become 0.
            const int last = std::max(0, doc->characterCount() - 1);
            from = doc->findBlock(std::min(m_uncountedFrom, last));
            to = doc->findBlock(std::min(m_uncountedTo, last));
        }
        for (QTextBlock b = from; b.isValid(); b = b.next()) {
            ensureBlockLayout(b);
            if (b == to)
                break;
        }
        m_allUncounted = false;
        m_uncountedTo = -1;
    }
    // After a new width or wrap, which lay every block out anew.
    void UncountAll() { m_allUncounted = true; }

    int Extra() const { return m_extra; }
    void SetExtra(int extra)
    {
        if (extra == m_extra)
            return;
        m_extra = extra;
        // The editor measures its page and scroll range again, then repaints.
        emit documentSizeChanged(documentSize());
        requestUpdate();
    }

    // Stacks the rows from the block's top, each taking its height plus the extra room. Three rows
    // of height 15 with a room of 2 start at 0, 17 and 34, and the block ends at 51. Hidden blocks
    // and blocks without rows keep the box of the base class.
    QRectF blockBoundingRect(const QTextBlock& block) const override
    {
        QRectF box = QPlainTextDocumentLayout::blockBoundingRect(block);
        QTextLayout* rows = block.layout();
        if (!block.isVisible() || !rows || rows->lineCount() == 0)
            return box;
        qreal y = 0;
        for (int i = 0; i < rows->lineCount(); ++i) {
            QTextLine line = rows->lineAt(i);
            line.setPosition(QPointF(line.x(), y));
            y += line.height() + m_extra;
            // A negative leading pulls the next row up, rounded towards zero: -1.5 takes back one
            // pixel.
            if (line.leading() < 0)
                y += qCeil(line.leading());
        }
        if (m_extra > 0) {
            // The bottom is set outright instead of enlarged, because the base box may already
            // include the room from an earlier call. That drops the document margin the base class
            // adds under the last block, so it is added again here.
            const qreal margin = block.next().isValid() ? 0 : document()->documentMargin();
            box.setBottom(rows->boundingRect().bottom() + m_extra + margin);
        }
        return box;
    }

protected:
    // Keeps one range of positions that covers the edits made since the last count. With 10 to 20
    // pending, replacing 5 characters at 0 by 2 shifts it to 7 to 17, and joining it with the new
    // change, 0 to 7, gives 0 to 17.
    void documentChanged(int from, int removed, int added) override
    {
        QPlainTextDocumentLayout::documentChanged(from, removed, added);
        // The blocks from `from` over what went and came may have lost their layout; the range
        // not yet counted moves with the text behind the change.
        const int end = from + removed + added;
        if (m_uncountedTo < 0) {
            m_uncountedFrom = from;
            m_uncountedTo = end;
            return;
        }
        // Maps an old position to its place after the change: unchanged before it, shifted behind
        // it, and collapsed to the start of the change when its own character was removed.
        const auto moved = [&](int p) { return p < from ? p : p >= from + removed ? p + added - removed : from; };
        m_uncountedFrom = std::min(moved(m_uncountedFrom), from);
        m_uncountedTo = std::max(moved(m_uncountedTo), end);
    }

private:
    int m_extra = 0;
    // Starts true so that the first count covers the whole document.
    bool m_allUncounted = true;
    int m_uncountedFrom = 0, m_uncountedTo = -1;  // document positions; none while To < 0
};

// The margin's own widget beside the viewport; the memo paints it.
class TWLXMemoMarginArea : public QWidget {
public:
    explicit TWLXMemoMarginArea(TWLXCustomMemo* memo) : QWidget(memo), m_memo(memo) {}

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        m_memo->PaintMargin(painter, rect());
    }

private:
    TWLXCustomMemo* m_memo;
};

// ---- margin --------------------------------------------------------------------------------

TWLXMarginObject::TWLXMarginObject()
{
    // The style is set before the handler is attached, so construction raises no change. Later
    // changes of the fill are passed on as changes of the margin itself.
    m_fill.SetStyle(TWLXFillStyle::sfNone);
    m_fill.OnChange = [this](void*) { Change(); };
}

void TWLXMarginObject::SetWidth(int value)
{
    // Clamped before the comparison, so a negative width given to a margin of width 0 changes
    // nothing and raises no event.
    value = std::max(0, value);
    if (value == m_width)
        return;
    m_width = value;
    Change();
}

void TWLXMarginObject::SetAlignment(TWLXMarginAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    Change();
}

// ---- lines ---------------------------------------------------------------------------------

QString TWLXMemoStrings::Get(int index) const
{
    // Splits the whole text on each call, so a loop over many lines is costly. An index out of
    // range gives an empty string, the same answer as for a blank line.
    const QStringList lines = m_memo->Text().split(QStringLiteral("\r\n"));
    return index >= 0 && index < lines.size() ? lines.at(index) : QString();
}

// Replaces the characters of the line and leaves its line break in place. A CR LF inside the new
// text splits the line into several. An index out of range is ignored.
void TWLXMemoStrings::Put(int index, const QString& s)
{
    if (index < 0 || index >= GetCount())
        return;
    m_memo->ReplaceAt(m_memo->LineStart(index), int(Get(index).size()), s);
}

// A document holds at least one block, so the count is 1 even for an empty text. Code that must
// recognise an empty memo has to look at the text, as Insert does.
int TWLXMemoStrings::GetCount() const
{
    return m_memo->document()->blockCount();
}

void TWLXMemoStrings::Insert(int index, const QString& s)
{
    const QString text = m_memo->Text();
    // An empty text already has its one blank line, which the first insertion fills instead of
    // adding a break. In the middle the new line goes in front of the break that ends the previous
    // line: for "ab\r\ncd" and index 1 the line starts at 4, the insertion lands at 2, and the
    // result is "ab\r\nx\r\ncd".
    if (text.isEmpty())
        m_memo->ReplaceAt(0, 0, s);
    else if (index <= 0)
        m_memo->ReplaceAt(0, 0, s + QStringLiteral("\r\n"));
    else if (index >= GetCount())
        m_memo->ReplaceAt(int(text.size()), 0, QStringLiteral("\r\n") + s);
    else
        m_memo->ReplaceAt(m_memo->LineStart(index) - 2, 0, QStringLiteral("\r\n") + s);
}

// The result is the line count after the addition, not a zero-based index: the first line added to
// an empty memo returns 1.
int TWLXMemoStrings::Add(const QString& s)
{
    Insert(GetCount(), s);
    return GetCount();
}

// The range runs to the start of the next line and so takes the line's own break along. In
// "a\r\nb\r\nc", index 1 removes the characters from 3 up to 6 and leaves "a\r\nc".
void TWLXMemoStrings::Delete(int index)
{
    const int count = GetCount();
    if (index < 0 || index >= count)
        return;
    const int start = m_memo->LineStart(index);
    // The last line goes up to the text end; the line break before it stays.
    const int end = index == count - 1 ? int(m_memo->Text().size()) : m_memo->LineStart(index + 1);
    m_memo->ReplaceAt(start, end - start, QString());
}

// Goes through ReplaceAt, so the user can undo it, whereas SetText starts a new undo history.
void TWLXMemoStrings::Clear()
{
    m_memo->ReplaceAt(0, int(m_memo->Text().size()), QString());
}

QString TWLXMemoStrings::Text() const
{
    return m_memo->Text();
}

void TWLXMemoStrings::SetText(const QString& text)
{
    m_memo->SetText(text);
}

void TWLXMemoStrings::Assign(const QStringList& list)
{
    m_memo->SetText(list.join(QStringLiteral("\r\n")));
}

// ---- memo ----------------------------------------------------------------------------------

TWLXCustomMemo::TWLXCustomMemo(QWidget* parent)
    : QPlainTextEdit(parent)
    , m_lines(this)
{
    resize(185, 89);
    // A document of its own, laid out with room for the ruled lines.
    auto* doc = new QTextDocument(this);
    // The layout must be in place before setDocument, because QPlainTextEdit accepts only
    // documents whose layout derives from QPlainTextDocumentLayout. A new document does not know
    // the widget's font either, so it is handed over first.
    m_layout = new TWLXMemoLayout(doc);
    doc->setDocumentLayout(m_layout);
    doc->setDefaultFont(font());
    setDocument(doc);
    m_layout->setPaintDevice(viewport());
    m_marginArea = new TWLXMemoMarginArea(this);
    m_marginArea->hide();
    m_margin.OnChange = [this](void*) {
        LayoutBars();
        m_marginArea->update();
        viewport()->update();
    };
    setTabChangesFocus(true);
    // Only the display of the built-in bars is switched off; their ranges and values still drive
    // the scrolling, and the memo's own bars are fed from them.
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    ApplyWrap();
    connect(document(), &QTextDocument::contentsChange, this, [this](int position, int, int) {
        if (!OnTextChangedAt)
            return;
        // Each line break before the position is one character more in the CR LF text.
        const QTextBlock block = document()->findBlock(position);
        // The final 1 makes the reported position one-based. A change at document position 5 in
        // block 2 is position 7 of the CR LF text and is reported as 8. The lower bound covers an
        // invalid block, whose number is -1.
        OnTextChangedAt(this, position + std::max(0, block.blockNumber()) + 1);
    });
    connect(this, &QPlainTextEdit::textChanged, this, [this] {
        // A change of the row count is reported before OnChange, so an OnChange handler finds the
        // stored count up to date.
        CountRowsChanged();
        if (OnChange)
            OnChange(this);
    });
    connect(this, &QPlainTextEdit::modificationChanged, this, [this] {
        if (OnModified)
            OnModified(this);
    });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] {
        if (OnCursorPosChanged)
            OnCursorPosChanged(this);
        const int row = CurrentRow();
        if (row != m_lastRow) {
            m_lastRow = row;
            if (OnCurrentRowChanged)
                OnCurrentRowChanged(this);
        }
    });
    // Takes a pointer to the member rather than to the bar, because SetScrollBars creates and
    // deletes the bars later. Each signal therefore looks up the bar that exists at that moment,
    // and does nothing if there is none.
    auto follow = [this](QScrollBar* qt, TWLXScrollBar* TWLXCustomMemo::*bar) {
        auto sync = [this, qt, bar] {
            TWLXScrollBar* own = this->*bar;
            if (!own || m_syncing)
                return;
            own->SetMin(qt->minimum());
            own->SetMax(qt->maximum());
            own->SetPosition(qt->value());
            // In automatic mode a new range can decide whether a bar is needed at all, so
            // visibility is worked out again.
            if (m_scrollBars == TWLXMemoScrollBarKind::skAuto)
                UpdateBars();
        };
        connect(qt, &QScrollBar::rangeChanged, this, sync);
        connect(qt, &QScrollBar::valueChanged, this, sync);
    };
    follow(verticalScrollBar(), &TWLXCustomMemo::m_vertBar);
    follow(horizontalScrollBar(), &TWLXCustomMemo::m_horizBar);
    m_horizSettings.OnChange = [this](void*) { UpdateBars(); };
    m_vertSettings.OnChange = [this](void*) { UpdateBars(); };
}

TWLXCustomMemo::~TWLXCustomMemo()
{
    // The editor's own teardown must not reach this part of the object.
    disconnect(this, nullptr, this, nullptr);
    // The lambdas use the memo as their context object, and Qt would drop them by itself only in
    // the QObject destructor, when the members they read are already gone.
    verticalScrollBar()->disconnect(this);
    horizontalScrollBar()->disconnect(this);
    document()->disconnect(this);
    m_horizSettings.OnChange = nullptr;
    m_vertSettings.OnChange = nullptr;
    m_margin.OnChange = nullptr;
    // Done while the members still exist, because removing the bars ends in LayoutBars, which uses
    // the margin and its widget.
    SetScrollBars(TWLXMemoScrollBarKind::skNone);
}

QString TWLXCustomMemo::Text() const
{
    QString s = toPlainText();
    s.replace(u'\n', QStringLiteral("\r\n"));
    return s;
}

// Compares in document form, so setting the same text again keeps the cursor, the selection and
// the undo history. A different text goes through setPlainText, which resets them.
void TWLXCustomMemo::SetText(const QString& value)
{
    const QString doc = ToDocument(value);
    if (doc == toPlainText())
        return;
    setPlainText(doc);
}

void TWLXCustomMemo::SetLines(const QStringList& lines)
{
    m_lines.Assign(lines);
}

int TWLXCustomMemo::LineStart(int index) const
{
    const QString text = Text();
    int pos = 0;
    for (int i = 0; i < index; ++i) {
        const int lf = int(text.indexOf(u'\n', pos));
        if (lf < 0)
            return int(text.size());
        pos = lf + 1;
    }
    return pos;
}

// The common path for changes to single lines. It works on the document through a cursor, so it
// also takes effect in a read-only memo; out-of-range positions are clamped to the text.
void TWLXCustomMemo::ReplaceAt(int position, int count, const QString& text)
{
    // Positions of the CR LF text to positions of the document (one character per break).
    const QString crlf = Text();
    auto toDoc = [&crlf](int p) {
        p = std::clamp(p, 0, int(crlf.size()));
        // Subtracts one for each complete break before the position: in "a\r\nb" position 3
        // becomes 2. A position between CR and LF also becomes 2, the start of the next line.
        return p - int(crlf.left(p).count(QStringLiteral("\r\n")));
    };
    QTextCursor c(document());
    c.setPosition(toDoc(position));
    c.setPosition(toDoc(position + count), QTextCursor::KeepAnchor);
    // Inserting over a selection deletes and inserts as one edit, so a single undo reverts the
    // replacement. A count of 0 makes it a plain insertion, an empty text a plain deletion.
    c.insertText(ToDocument(text));
}

// Returns one less than the number of rows, so an empty memo gives 0. EM_GETLINECOUNT adds the 1
// back.
int TWLXCustomMemo::RowCount() const
{
    m_layout->CountRows();
    return document()->lineCount() - 1;
}

// One-based. The block's first line number is the sum of the row counts before it, hence the exact
// count first.
int TWLXCustomMemo::TopRow() const
{
    m_layout->CountRows();
    return firstVisibleBlock().firstLineNumber() + 1;
}

// One-based, and counts wrapped rows: with three rows in the blocks above and the cursor in the
// second row of its own block, the result is 5.
int TWLXCustomMemo::CurrentRow() const
{
    m_layout->CountRows();
    const QTextCursor c = textCursor();
    const QTextBlock current = c.block();
    int row = current.firstLineNumber() + 1;
    if (current.layout() && current.layout()->lineCount() > 0)
        row += std::max(0, current.layout()->lineForTextPosition(c.positionInBlock()).lineNumber());
    return row;
}

void TWLXCustomMemo::CountRowsChanged()
{
    const int rows = RowCount();
    if (rows == m_lastRowCount)
        return;
    // Stored before the event is raised, so a handler that changes the text again compares against
    // the new count.
    m_lastRowCount = rows;
    if (OnRowCountChanged)
        OnRowCountChanged(this);
}

void TWLXCustomMemo::ApplyWrap()
{
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // Right and centred text always wraps.
    const bool wrap = m_wordWrap || m_alignment != TWLXTextAlignment::taLeftJustify;
    setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
    // Wrapping and alignment can change the rows of every block, so the old counts are discarded
    // before CountRowsChanged asks for them.
    m_layout->UncountAll();
    QTextOption option = document()->defaultTextOption();
    option.setAlignment(m_alignment == TWLXTextAlignment::taRightJustify ? Qt::AlignRight
                        : m_alignment == TWLXTextAlignment::taCenter    ? Qt::AlignHCenter
                                                                        : Qt::AlignLeft);
    document()->setDefaultTextOption(option);
    CountRowsChanged();
    UpdateBars();
}

void TWLXCustomMemo::SetWordWrap(bool value)
{
    if (value == m_wordWrap)
        return;
    m_wordWrap = value;
    ApplyWrap();
}

void TWLXCustomMemo::SetAlignment(TWLXTextAlignment value)
{
    if (value == m_alignment)
        return;
    m_alignment = value;
    ApplyWrap();
}

void TWLXCustomMemo::SetWantTabs(bool value)
{
    m_wantTabs = value;
    setTabChangesFocus(!value);
}

void TWLXCustomMemo::SetTabChars(int value)
{
    // A value outside 1 to 128 is ignored, not clamped.
    if (value >= 1 && value <= 128)
        m_tabChars = value;
}

// ---- scroll bars ---------------------------------------------------------------------------

TWLXScrollBar* TWLXCustomMemo::MakeBar(TWLXScrollBarKind kind)
{
    auto* bar = new TWLXScrollBar(this);
    bar->SetKind(kind);
    bar->SetFocusable(false);
    bar->ThumbMode = TWLXThumbMode::tmAuto;
    QScrollBar* qt = kind == TWLXScrollBarKind::skVertical ? verticalScrollBar() : horizontalScrollBar();
    bar->SetMin(qt->minimum());
    bar->SetMax(qt->maximum());
    bar->SetPosition(qt->value());
    // Moving our bar moves the hidden one, whose valueChanged would write back into the bar being
    // dragged. The flag stops that echo.
    bar->OnScroll = [this, qt](void*, int, int& position) {
        m_syncing = true;
        qt->setValue(position);
        m_syncing = false;
    };
    return bar;
}

void TWLXCustomMemo::SetScrollBars(TWLXMemoScrollBarKind value)
{
    if (value == m_scrollBars)
        return;
    m_scrollBars = value;
    const bool vert = value == TWLXMemoScrollBarKind::skVertical || value == TWLXMemoScrollBarKind::skBoth ||
                      value == TWLXMemoScrollBarKind::skAuto;
    const bool horiz = value == TWLXMemoScrollBarKind::skHorizontal || value == TWLXMemoScrollBarKind::skBoth ||
                       value == TWLXMemoScrollBarKind::skAuto;
    if (vert && !m_vertBar)
        m_vertBar = MakeBar(TWLXScrollBarKind::skVertical);
    if (!vert) {
        // The pointer is cleared with the deletion, because the signal handlers, UpdateBars and
        // LayoutBars all take null to mean that there is no bar. A bar wanted both before and
        // after the change is kept.
        delete m_vertBar;
        m_vertBar = nullptr;
    }
    if (horiz && !m_horizBar)
        m_horizBar = MakeBar(TWLXScrollBarKind::skHorizontal);
    if (!horiz) {
        delete m_horizBar;
        m_horizBar = nullptr;
    }
    UpdateBars();
}

// Wrapped text has nothing to scroll sideways, so the horizontal bar is then disabled, or hidden
// in automatic mode. The vertical bar in automatic mode shows only while the hidden bar has a
// range to scroll.
void TWLXCustomMemo::UpdateBars()
{
    const bool wraps = m_wordWrap || m_alignment != TWLXTextAlignment::taLeftJustify;
    if (m_vertBar) {
        m_vertSettings.ApplyTo(*m_vertBar);
        bool show = true;
        if (m_scrollBars == TWLXMemoScrollBarKind::skAuto)
            show = verticalScrollBar()->maximum() > verticalScrollBar()->minimum();
        m_vertBar->setVisible(show);
    }
    if (m_horizBar) {
        m_horizSettings.ApplyTo(*m_horizBar);
        m_horizBar->setEnabled(!wraps);
        m_horizBar->setVisible(m_scrollBars != TWLXMemoScrollBarKind::skAuto || !wraps);
    }
    LayoutBars();
}

void TWLXCustomMemo::LayoutBars()
{
    // Asks isHidden rather than isVisible, because isVisible is false for as long as the memo
    // itself is not shown, and the bars would then get no room.
    const bool vert = m_vertBar && !m_vertBar->isHidden();
    const bool horiz = m_horizBar && !m_horizBar->isHidden();
    const int vw = vert ? m_vertSettings.BarWidth() : 0;
    const int hh = horiz ? m_horizSettings.BarWidth() : 0;
    const int mw = m_margin.Width();
    const bool left = m_margin.Alignment() == TWLXMarginAlignment::maLeft;
    // The viewport gives up the room that margin and bars occupy. With a margin of 20 on the right
    // and a bar of 16, the right side loses 36; in an inner area 200 wide the margin starts at 164
    // and the bar at 184. QRect's right edge is one short of left plus width, hence the added 1.
    setViewportMargins(left ? mw : 0, 0, vw + (left ? 0 : mw), hh);
    const QRect inner = contentsRect();
    m_marginArea->setVisible(mw > 0);
    if (mw > 0)
        m_marginArea->setGeometry(left ? inner.left() : inner.right() + 1 - vw - mw, inner.top(),
                                  mw, inner.height() - hh);
    if (vert)
        m_vertBar->setGeometry(inner.right() + 1 - vw, inner.top(), vw, inner.height() - hh);
    if (horiz)
        m_horizBar->setGeometry(inner.left(), inner.bottom() + 1 - hh, inner.width() - vw, hh);
}

void TWLXCustomMemo::resizeEvent(QResizeEvent* event)
{
    // The editor hears here of its viewport's size too, and lays the text out anew for a new width.
    if (event->size().width() != event->oldSize().width())
        m_layout->UncountAll();
    QPlainTextEdit::resizeEvent(event);
    LayoutBars();
    // Counted last, after LayoutBars has set the room left for the text. If only the height
    // changed, the earlier counts stay valid.
    CountRowsChanged();
}

// ---- margin, ruled lines and rows ----------------------------------------------------------

QRect TWLXCustomMemo::MarginRect() const
{
    return m_margin.Width() > 0 ? m_marginArea->geometry() : QRect();
}

void TWLXCustomMemo::SetLined(bool value)
{
    if (value == m_lined)
        return;
    m_lined = value;
    ApplyLineRoom();
}

// Does not return early on an equal value. ApplyLineRoom repaints by itself, because a new colour
// or style with the same width leaves the layout's extra room unchanged.
void TWLXCustomMemo::SetLineStyle(const TCanvasPen& value)
{
    m_lineStyle = value;
    ApplyLineRoom();
}

int TWLXCustomMemo::LinePenWidth() const
{
    // Qt draws a pen of width 0 one pixel wide, so the room reserved is at least 1.
    return std::max(1, m_lineStyle.Width);
}

void TWLXCustomMemo::ApplyLineRoom()
{
    // With ruled lines every row grows by the pen's width, the band the line is drawn in.
    m_layout->SetExtra(m_lined ? LinePenWidth() : 0);
    viewport()->update();
    m_marginArea->update();
    CountRowsChanged();
}

int TWLXCustomMemo::RowHeight() const
{
    // The font's line spacing, and the ruled line's room below it.
    const QTextBlock first = document()->begin();
    if (first.layout() && first.layout()->lineCount() > 0)
        return std::max(1, int(first.layout()->lineAt(0).height())) + m_layout->Extra();
    return fontMetrics().lineSpacing() + m_layout->Extra();
}

// Lists rows in viewport coordinates with their starts as zero-based CR LF positions. The visible
// list begins with the first visible block, so tops can be negative. The full list lays out every
// block and costs as much as the text is long.
std::vector<TWLXCustomMemo::TRow> TWLXCustomMemo::Rows(bool visibleOnly) const
{
    std::vector<TRow> rows;
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    QTextBlock b = visibleOnly ? firstVisibleBlock() : document()->begin();
    for (; b.isValid(); b = b.next()) {
        if (layout && !visibleOnly)
            layout->ensureBlockLayout(b);
        // Each earlier block contributes one extra character for its CR: block 2 at document
        // position 7 starts at 9 in the CR LF text.
        const int start = b.position() + b.blockNumber();
        // Must come before the rows are read, because this question makes the layout place them
        // with their extra room.
        const QRectF box = blockBoundingGeometry(b).translated(offset);
        if (visibleOnly && box.top() >= bottom)
            break;
        const QTextLayout* lines = b.layout();
        const int count = lines ? lines->lineCount() : 0;
        if (count == 0) {
            rows.push_back({int(box.top()), RowHeight(), start, 0});
            continue;
        }
        for (int i = 0; i < count; ++i) {
            const QTextLine line = lines->lineAt(i);
            const int top = int(box.top() + line.y());
            if (visibleOnly && top >= bottom)
                break;
            rows.push_back({top, int(line.height()) + m_layout->Extra(), start + line.textStart(),
                            line.textLength()});
        }
    }
    return rows;
}

int TWLXCustomMemo::RowOfPosition(int position) const
{
    // Rows ascend by start, so the last one starting at or before the position contains it. A
    // position past the end gives the last row, a negative one row 0.
    const std::vector<TRow> rows = Rows(false);
    int row = 0;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].Start <= position)
            row = int(i);
    return row;
}

int TWLXCustomMemo::DocumentPosition(int position) const
{
    const QString crlf = Text();
    position = std::clamp(position, 0, int(crlf.size()));
    return position - int(crlf.left(position).count(QStringLiteral("\r\n")));
}

void TWLXCustomMemo::PaintMargin(QPainter& painter, const QRect& area)
{
    TCanvas canvas(&painter);
    const TWLXRect r = TWLXRect::From(area);
    if (m_margin.FillObject().Style() == TWLXFillStyle::sfNone
        || !m_margin.FillObject().PaintFill(canvas, r, QColorToTColor(palette().base().color())))
        painter.fillRect(area, palette().base());
    // The separator next to the text: white, then grey at the edge.
    const bool left = m_margin.Alignment() == TWLXMarginAlignment::maLeft;
    // The two columns lie on the side facing the text. With edges at 0 and 20, a left margin draws
    // white at 18 and grey at 19, a right margin grey at 0 and white at 1.
    const int white = left ? r.Right - 2 : r.Left + 1;
    const int grey = left ? r.Right - 1 : r.Left;
    painter.setPen(QColor(255, 255, 255));
    painter.drawLine(white, r.Top, white, r.Bottom - 1);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(grey, r.Top, grey, r.Bottom - 1);
    if (!OnMarginRowPaint)
        return;
    // The viewport and the margin share their top.
    const int shift = viewport()->geometry().top() - m_marginArea->geometry().top();
    for (const TRow& row : Rows(true)) {
        const TWLXRect band{r.Left + 2, row.Top + shift, r.Right - 1, row.Top + shift + row.Height};
        // The start is passed one-based, like the position in OnTextChangedAt.
        OnMarginRowPaint(this, canvas, band, row.Start + 1, row.Length);
    }
}

void TWLXCustomMemo::paintEvent(QPaintEvent* event)
{
    QPlainTextEdit::paintEvent(event);
    if (!m_lined)
        return;
    QPainter painter(viewport());
    const int pen = LinePenWidth();
    painter.setPen(QPen(TColorToQColor(m_lineStyle.Color), pen, m_lineStyle.Style));
    const int right = viewport()->width() - 1;
    // Each row ends on its line; below the text the lines go on at the row height.
    int next = int(contentOffset().y() + document()->documentMargin());
    for (const TRow& row : Rows(true)) {
        // Centres the pen in the room below the text. A row at 0 with 15 pixels of text and a pen
        // of 3 is 18 high, so the line runs at 16 and covers 15 to 17.
        const int y = row.Top + row.Height - 1 - pen / 2;
        painter.drawLine(1, y, right - 1, y);
        next = row.Top + row.Height;
    }
    for (int y = next + RowHeight() - 1 - pen / 2; y < viewport()->height(); y += RowHeight())
        painter.drawLine(1, y, right - 1, y);
}

void TWLXCustomMemo::ScrollRows(int rows)
{
    // The editor's vertical bar counts rows.
    verticalScrollBar()->setValue(verticalScrollBar()->value() + rows);
}

// Rows and character positions are zero-based here, unlike the one-based TopRow and CurrentRow,
// and positions refer to the CR LF text. Messages not handled give 0.
intptr_t TWLXCustomMemo::Perform(uint32_t message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case EM_GETLINECOUNT: return RowCount() + 1;
    case EM_GETFIRSTVISIBLELINE: return TopRow() - 1;
    case EM_LINEINDEX: {
        const std::vector<TRow> rows = Rows(false);
        const intptr_t row = wParam < 0 ? CurrentRow() - 1 : wParam;
        return row >= 0 && row < intptr_t(rows.size()) ? rows[size_t(row)].Start : -1;
    }
    case EM_LINEFROMCHAR: {
        const QTextCursor c = textCursor();
        const int crlfStart = c.selectionStart() + c.document()->findBlock(c.selectionStart()).blockNumber();
        return RowOfPosition(wParam < 0 ? crlfStart : int(wParam));
    }
    case EM_LINELENGTH: {
        if (wParam < 0)
            return 0;
        const std::vector<TRow> rows = Rows(false);
        return rows.empty() ? 0 : rows[size_t(RowOfPosition(int(wParam)))].Length;
    }
    case EM_GETLINE: {
        auto* buffer = reinterpret_cast<char16_t*>(lParam);
        const std::vector<TRow> rows = Rows(false);
        if (!buffer || wParam < 0 || wParam >= intptr_t(rows.size()))
            return 0;
        const TRow& row = rows[size_t(wParam)];
        // On entry the first element of the buffer holds its capacity in characters, so it is read
        // before the copy overwrites it. No terminator is written; only the returned count tells
        // where the text ends.
        const int count = std::min<int>(row.Length, buffer[0]);
        const QString text = Text().mid(row.Start, count);
        for (int i = 0; i < count; ++i)
            buffer[i] = text.at(i).unicode();
        return count;
    }
    case EM_POSFROMCHAR: {
        const int position = int(lParam);
        if (position < 0 || position > Text().size())
            return -1;
        QTextCursor c(document());
        c.setPosition(DocumentPosition(position));
        // The cursor rectangle is relative to the viewport, and adding the viewport's origin makes
        // the point relative to the memo.
        const QPoint p = cursorRect(c).topLeft() + viewport()->geometry().topLeft();
        if (auto* point = reinterpret_cast<QPoint*>(wParam))
            *point = p;
        // Packs y into the upper and x into the lower 16 bits: x 5 and y 2 give 131077. The
        // narrowing keeps a negative x from spilling into y.
        return intptr_t((uint32_t(uint16_t(p.y())) << 16) | uint16_t(p.x()));
    }
    case EM_SCROLL: {
        static const int kRows[] = {-1, 1, -5, 5};
        if (wParam < 0 || wParam > 3)
            return 0;
        const int before = verticalScrollBar()->value();
        ScrollRows(kRows[wParam]);
        // The bar stops at its ends, so the distance really moved is reported, below a 1 in the
        // upper word. Asking for 5 rows with 2 left returns 65538.
        return intptr_t(1) << 16 | std::abs(verticalScrollBar()->value() - before);
    }
    case EM_LINESCROLL:
        ScrollRows(int(lParam));
        // The horizontal bar counts pixels, so columns are converted with the average character
        // width.
        horizontalScrollBar()->setValue(horizontalScrollBar()->value()
                                        + int(wParam) * fontMetrics().averageCharWidth());
        return 1;
    case EM_SCROLLCARET: ensureCursorVisible(); return 1;
    case EM_FMTLINES: m_fmtLines = wParam != 0; return wParam != 0;
    default: return 0; // EM_GETMARGINS, EM_GETHANDLE, EM_GETTHUMB, EM_SETMARGINS, EM_SETTABSTOPS
    }
}

// ---- keys and menu -------------------------------------------------------------------------

void TWLXCustomMemo::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const bool alt = event->modifiers() & Qt::AltModifier;
    switch (event->key()) {
    case Qt::Key_Insert:
        if (!shift && !ctrl && !alt) {
            // Flips the insert flag for the whole application, not just for this memo. Insert with
            // a modifier falls through to the editor, which has its own shortcuts for it.
            Application().SetEditMode(Application().EditModeFlags() ^ emInsert);
            setOverwriteMode(!(Application().EditModeFlags() & emInsert));
            event->accept();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (TabOnEnter && !ctrl) {
            focusNextChild();
            event->accept();
            return;
        }
        break;
    default: break;
    }
    // The mode is shared, so it may have changed elsewhere since the last key and is read again
    // before the editor handles this one.
    setOverwriteMode(!(Application().EditModeFlags() & emInsert));
    QPlainTextEdit::keyPressEvent(event);
}

void TWLXCustomMemo::focusInEvent(QFocusEvent* event)
{
    setOverwriteMode(!(Application().EditModeFlags() & emInsert));
    QPlainTextEdit::focusInEvent(event);
}

QMenu* TWLXCustomMemo::CreateContextMenu()
{
    // The actions hold a guarded pointer, so one triggered after the memo is gone does nothing.
    QPointer<TWLXCustomMemo> self(this);
    auto run = [self](void (QPlainTextEdit::*action)()) {
        return [self, action] {
            if (self)
                (self.data()->*action)();
        };
    };
    TWLXEditMenuActions a;
    a.canUndo = document()->isUndoAvailable();
    a.selected = textCursor().hasSelection();
    a.readOnly = isReadOnly();
    a.hasText = !document()->isEmpty();
    a.undo = run(&QPlainTextEdit::undo);
    a.cut = run(&QPlainTextEdit::cut);
    a.copy = run(&QPlainTextEdit::copy);
    a.paste = run(&QPlainTextEdit::paste);
    a.clear = [self] {
        // Removing text through a cursor ignores the read-only state, so it is checked here; the
        // editor's own cut and paste check it themselves.
        if (self && !self->isReadOnly())
            self->textCursor().removeSelectedText();
    };
    a.selectAll = run(&QPlainTextEdit::selectAll);
    return CreateEditContextMenu(this, a);
}

void TWLXCustomMemo::contextMenuEvent(QContextMenuEvent* event)
{
    bool handled = false;
    if (OnContextPopup)
        OnContextPopup(this, event->globalPos(), handled);
    if (handled || (Options & eoSuppressDefaultMenu))
        return;
    QMenu* menu = CreateContextMenu();
    // popup returns while the menu is still open, so the menu has to delete itself when it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}
