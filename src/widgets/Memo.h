#pragma once
// The multi-line edit. Its content is one text with CR LF between lines; Lines gives line-wise
// access (Get, Put, Insert, Add, Delete, Clear). Qt's plain-text editor lays the rows out (word
// wrap at blanks, a long word broken inside), scrolls and moves the caret between rows; the
// library's own scroll bars, the process-wide overwrite mode, Enter and Tab handling and the
// three-language context menu are added here, and a margin beside the text, ruled lines under
// the rows and the multi-line edit messages.

#include "platform/Canvas.h"
#include "widgets/BaseEdit.h"
#include "widgets/FillObject.h"
#include "widgets/ScrollBar.h"

#include <QPlainTextEdit>

#include <cstdint>
#include <vector>

class TWLXCustomMemo;
class TWLXMemoLayout;

// Stored in form data: keep the order.
enum class TWLXMarginAlignment : uint8_t { maLeft, maRight };

// The band beside a memo's text (Width 0: none), filled by FillObject and parted from the text
// by a white and a grey line; every change reaches the memo, which lays itself out again.
class TWLXMarginObject : public TWLXObject {
public:
    TWLXMarginObject();
    int Width() const { return m_width; }
    void SetWidth(int value);
    TWLXMarginAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TWLXMarginAlignment value);
    TWLXFillObject& FillObject() { return m_fill; }

private:
    int m_width = 0;
    TWLXMarginAlignment m_alignment = TWLXMarginAlignment::maLeft;
    TWLXFillObject m_fill;
};

// Fired for each shown row while the margin is painted: the margin's band of the row, the row's
// first character (1-based, in the CR LF text) and its drawn length.
using TWLXOnMarginRowPaint = std::function<void(void* sender, TCanvas& canvas, const TWLXRect& rect,
                                                int firstChar, int length)>;

// The multi-line edit messages the memo answers (Perform); the numbers are the platform's.
constexpr uint32_t EM_SCROLL = 0x00B5, EM_LINESCROLL = 0x00B6, EM_SCROLLCARET = 0x00B7,
                   EM_GETLINECOUNT = 0x00BA, EM_LINEINDEX = 0x00BB, EM_GETHANDLE = 0x00BD,
                   EM_GETTHUMB = 0x00BE, EM_LINELENGTH = 0x00C1, EM_GETLINE = 0x00C4,
                   EM_FMTLINES = 0x00C8, EM_LINEFROMCHAR = 0x00C9, EM_SETTABSTOPS = 0x00CB,
                   EM_GETFIRSTVISIBLELINE = 0x00CE, EM_SETMARGINS = 0x00D3,
                   EM_GETMARGINS = 0x00D4, EM_POSFROMCHAR = 0x00D6;

// Stored in form data: keep the order.
enum class TWLXMemoScrollBarKind : uint8_t { skHorizontal, skVertical, skBoth, skAuto, skNone };

// Line access to a memo's text; lines are counted from 0 by their line breaks.
class TWLXMemoStrings : public TWLXObject {
public:
    explicit TWLXMemoStrings(TWLXCustomMemo* memo) : m_memo(memo) {}
    QString Get(int index) const;
    void Put(int index, const QString& s);
    // The number of lines (also with word wrap; the memo's RowCount counts display rows).
    int GetCount() const;
    void Insert(int index, const QString& s);
    int Add(const QString& s);
    void Delete(int index);
    void Clear();
    QString Text() const;
    void SetText(const QString& text);
    void Assign(const QStringList& list);

private:
    TWLXCustomMemo* m_memo;
};

class TWLXCustomMemo : public QPlainTextEdit {
public:
    explicit TWLXCustomMemo(QWidget* parent = nullptr);
    ~TWLXCustomMemo() override;

    // The text with CR LF line breaks; bare LF breaks are made CR LF when the text is set.
    QString Text() const;
    void SetText(const QString& value);
    TWLXMemoStrings& Lines() { return m_lines; }
    void SetLines(const QStringList& lines);

    // Display rows less one: the line breaks plus the wrapped row breaks.
    int RowCount() const;
    // The first visible row (from 1) and the caret's row (from 1).
    int TopRow() const;
    int CurrentRow() const;

    bool WordWrap() const { return m_wordWrap; }
    void SetWordWrap(bool value);
    bool WantTabs() const { return m_wantTabs; }
    void SetWantTabs(bool value);
    bool WantReturns = true;   // stored; Enter always breaks the line
    bool TabOnEnter = false;
    bool AskForLoop = true;
    int TabChars() const { return m_tabChars; }
    void SetTabChars(int value);   // 1 .. 128; others are ignored
    TWLXTextAlignment Alignment() const { return m_alignment; }
    void SetAlignment(TWLXTextAlignment value);
    bool ReadOnly() const { return isReadOnly(); }
    void SetReadOnly(bool value) { setReadOnly(value); }
    int MaxLength = 0;   // stored

    TWLXMemoScrollBarKind ScrollBars() const { return m_scrollBars; }
    void SetScrollBars(TWLXMemoScrollBarKind value);
    TWLXScrollBarObject& HorizScrollBar() { return m_horizSettings; }
    TWLXScrollBarObject& VertScrollBar() { return m_vertSettings; }
    void SetHorizScrollBar(const TWLXScrollBarObject& value) { m_horizSettings.Assign(value); }
    void SetVertScrollBar(const TWLXScrollBarObject& value) { m_vertSettings.Assign(value); }
    TWLXScrollBar* HorizBar() const { return m_horizBar; }
    TWLXScrollBar* VertBar() const { return m_vertBar; }

    TWLXMarginObject& Margin() { return m_margin; }
    // Where the margin is, in the memo's coordinates (empty without one).
    QRect MarginRect() const;
    // Ruled lines along the bottom of the rows and on below the text, drawn with LineStyle;
    // each row grows by the pen's width for its line.
    bool Lined() const { return m_lined; }
    void SetLined(bool value);
    const TCanvasPen& LineStyle() const { return m_lineStyle; }
    void SetLineStyle(const TCanvasPen& value);
    // The height of one row, its ruled line's room included.
    int RowHeight() const;

    // A multi-line edit message: rows are counted from 0 and characters from 0 in the CR LF
    // text, as the platform's edits count them. EM_GETLINE's lParam is a buffer of char16_t
    // whose first element gives its size; EM_POSFROMCHAR's wParam, when not 0, a QPoint that
    // receives the point.
    intptr_t Perform(uint32_t message, intptr_t wParam = 0, intptr_t lParam = 0);

    TNotifyEvent OnChange, OnModified, OnCursorPosChanged, OnRowCountChanged, OnCurrentRowChanged;
    // After each change of the text, with the 1-based position in the CR LF text where it began.
    TWLXTextChangeEvent OnTextChangedAt;
    TWLXOnMarginRowPaint OnMarginRowPaint;
    TWLXContextPopupEvent OnContextPopup;
    uint8_t Options = 0;

    // Positions of the line starts (0-based, in the CR LF text) for the line operations.
    int LineStart(int index) const;
    // Replaces count characters at the 0-based position of the CR LF text.
    void ReplaceAt(int position, int count, const QString& text);
    QMenu* CreateContextMenu();
    // Applies the bar settings and the bars' visibility and range.
    void UpdateBars();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class TWLXMemoMarginArea;
    // A shown row: its top and height in the viewport, its first character (0-based, CR LF
    // text) and its length without the line break.
    struct TRow {
        int Top = 0, Height = 0, Start = 0, Length = 0;
    };
    // Every row of the text (Top and Height only for laid-out rows), or the rows on screen.
    std::vector<TRow> Rows(bool visibleOnly) const;
    int RowOfPosition(int position) const;   // 0-based row of a 0-based CR LF position
    int DocumentPosition(int position) const; // CR LF position to the document's
    void PaintMargin(QPainter& painter, const QRect& area);
    int LinePenWidth() const;
    void ApplyLineRoom();
    void ScrollRows(int rows);

    void ApplyWrap();
    void CountRowsChanged();
    void LayoutBars();
    TWLXScrollBar* MakeBar(TWLXScrollBarKind kind);

    TWLXMemoStrings m_lines;
    TWLXMemoLayout* m_layout = nullptr;   // the document's layout
    bool m_wordWrap = true;
    bool m_wantTabs = false;
    int m_tabChars = 8;
    TWLXTextAlignment m_alignment = TWLXTextAlignment::taLeftJustify;
    TWLXMemoScrollBarKind m_scrollBars = TWLXMemoScrollBarKind::skNone;
    TWLXScrollBarObject m_horizSettings, m_vertSettings;
    TWLXScrollBar* m_horizBar = nullptr;
    TWLXScrollBar* m_vertBar = nullptr;
    TWLXMarginObject m_margin;
    QWidget* m_marginArea = nullptr;
    bool m_lined = false;
    TCanvasPen m_lineStyle;
    bool m_fmtLines = false;
    int m_lastRowCount = 0;
    int m_lastRow = 1;
    bool m_syncing = false;
};

class TWLXMemo : public TWLXCustomMemo {
public:
    using TWLXCustomMemo::TWLXCustomMemo;
};
