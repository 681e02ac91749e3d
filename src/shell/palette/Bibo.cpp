/*
 * Shows a component library as a column of entries and turns a press on one into a stream for
 * placing. Loading fills Entries from the library's bytes, and Relayout then gives them positions
 * and records the lower edge of each cell in Rows, which runs parallel to Entries. Hit tests
 * search Rows, so a change to Entries, the width or TextOnly needs a new layout before the mouse
 * is right again. Positions are in logical units; widget sizes and mouse points are device pixels
 * and are converted through the mapping of kZoom.
 */
#include "shell/palette/Bibo.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "ui/Formats.h"
#include "widgets/Gradient.h"

#include <QBuffer>
#include <QFile>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int32_t kTopMargin = 20;       // above the first symbol
constexpr int32_t kTextOnlyRow = 99;     // height of a row in text-only mode
constexpr int32_t kCaptionSpace = 75;    // below a symbol, for its name
constexpr int32_t kRowGap = 45;          // between a name and the next symbol
constexpr int32_t kBox = 45;             // side of the "?" and "i" boxes
constexpr int32_t kBackground = 0xFFFAFA;
constexpr int32_t kGrey = 0x808080;

// Sets a flag of the program context for the lifetime of the object.
class TContextFlag {
public:
    // The earlier value is kept and put back, also when an exception leaves the scope, so nested
    // use does not clear a flag that an outer scope had set.
    explicit TContextFlag(bool& flag) : m_flag(flag), m_before(flag) { m_flag = true; }
    ~TContextFlag() { m_flag = m_before; }
    TContextFlag(const TContextFlag&) = delete;
    TContextFlag& operator=(const TContextFlag&) = delete;

private:
    bool& m_flag;
    bool m_before;
};

// A canvas without a painter, good for converting units outside paintEvent.
TCanvas Mapping()
{
    TCanvas canvas;
    canvas.SetMapping(TBibo::kZoom);
    return canvas;
}

} // namespace

TBibo::TBibo(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Bibo"));
    // Qt does not clear the background for an opaque widget, so paintEvent has to fill the whole
    // area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumWidth(40);
}

TBibo::~TBibo() = default;

void TBibo::ClearEntries()
{
    // DraggedMacro points into Entries without owning the macro, so it must go before the entries
    // are destroyed.
    DraggedMacro = nullptr;
    Entries.clear();
    Rows.clear();
}

void TBibo::LoadBiboFile(const QString& fileName)
{
    // Only a regular file of a sensible size: a pipe or a device never ends.
    QByteArray bytes;
    // A failed read goes on with empty bytes: ReadLibrary returns at once and the palette ends up
    // empty instead of keeping the previous library.
    if (!ReadWholeFile(fileName, kMaxLibraryFileSize, &bytes))
        bytes.clear();
    LoadLibrary(bytes, fileName);
}

void TBibo::LoadLibrary(const QByteArray& bytes, const QString& name)
{
    FileName = name;
    ClearEntries();
    m_cursor = TextOnly ? 0 : kTopMargin;
    // QBuffer needs a byte array it may change, hence the copy of the const argument.
    QByteArray data = bytes;
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    {
        TContextFlag loading(Ctx().LibraryLoading);
        try {
            ReadLibrary(buffer);
        } catch (...) {
            // What was read before the fault stays in the palette.
            Relayout();
            UpdateHeight();
            update();
            throw;
        }
    }
    // An empty library leaves ReadLibrary before its Relayout, so the height is brought up to date
    // here.
    if (!NoPaint) {
        UpdateHeight();
        update();
    }
}

void TBibo::ReadLibrary(QIODevice& stream)
{
    stream.seek(0);
    if (stream.size() <= 1)
        return;
    TReader reader(stream, true);
    if (OnReadHeader)
        Version = OnReadHeader(reader);
    // Every entry takes at least its class name.
    const int32_t count = reader.ReadCount("entries");
    TContextFlag fromLibrary(Ctx().LoadingFromLibrary);
    for (int32_t i = 0; i < count; ++i) {
        std::unique_ptr<TBauteil> item = TPlatine::CreateStoredItem(reader.ReadString());
        auto* entry = dynamic_cast<TIOBauteil*>(item.get());
        // The cast gives null both for a missing item and for one that is no TIOBauteil. The
        // unique_ptr still owns the item at this point and frees it when the exception leaves.
        if (!entry)
            throw EFilerError::invalidPropertyValue();
        item.release();
        // The entry joins the palette before its data is read, so it is among the entries kept if
        // ReadData throws.
        Entries.emplace_back(entry);
        entry->ReadData(reader, Version);
    }
    Relayout();
}

int32_t TBibo::WidthUnits() const
{
    return Mapping().LengthToLP(width());
}

void TBibo::LayoutEntry(TIOBauteil& entry)
{
    const TRect b = entry.GetBounds();
    // Centred and moved 20 to the right, with 30 more if there are pins on both sides. At a width
    // of 400, a symbol 100 wide gets 200 - 50 + 20 = 170, or 200 with inputs and outputs.
    entry.X = WidthUnits() / 2 - b.Width() / 2 + 20;
    if (!entry.Inputs.empty() && !entry.Outputs.empty())
        entry.X += 30;
    entry.Y = m_cursor;
    entry.LayoutPins();
    if (TextOnly) {
        m_cursor += kTextOnlyRow;
        Rows.push_back(m_cursor);
    } else {
        // A first symbol 100 high starts at 20, so its cell ends at 20 + 100 + 75 = 195 and the
        // next symbol starts at 240. The gap after a cell's end counts as part of the next cell.
        m_cursor += b.Height() + kCaptionSpace;
        Rows.push_back(m_cursor);
        m_cursor += kRowGap;
    }
    for (auto& pin : entry.Inputs)
        pin->Connected = true;
    for (auto& pin : entry.Outputs)
        pin->Connected = true;
}

void TBibo::Relayout()
{
    // LayoutEntry appends to Rows and moves m_cursor on, so both start afresh here; otherwise a
    // second layout would continue below the first.
    Rows.clear();
    m_cursor = TextOnly ? 0 : kTopMargin;
    for (auto& entry : Entries)
        LayoutEntry(*entry);
    UpdateHeight();
}

int TBibo::ContentHeight() const
{
    return Mapping().LengthToDP(m_cursor);
}

void TBibo::UpdateHeight()
{
    setMinimumHeight(ContentHeight());
}

void TBibo::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // Entries are centred by the width, so a new width moves them.
    if (!NoPaint)
        Relayout();
}

QPoint TBibo::PaletteToDevice(QPoint p) const
{
    return Mapping().LPtoDP(p);
}

QPoint TBibo::DeviceToPalette(QPoint p) const
{
    return Mapping().DPtoLP(p);
}

TIOBauteil* TBibo::EntryAt(QPoint point) const
{
    const QPoint p = DeviceToPalette(point);
    // Rows ascends, so the first lower edge beyond the point marks the entry. With edges at 195
    // and 415, y = 194 hits the first entry and y = 195 the second; below the last edge there is
    // none.
    for (size_t k = 0; k < Rows.size() && k < Entries.size(); ++k)
        if (Rows[k] > p.y())
            return Entries[k].get();
    return nullptr;
}

bool TBibo::HelpBoxAt(QPoint point) const
{
    const QPoint p = DeviceToPalette(point);
    // The box stands on the cell's lower edge at the left. For an edge at 195 it takes x from 0 to
    // 44 and y from 150 to 194.
    for (int32_t cell : Rows)
        if (p.x() >= 0 && p.x() < kBox && p.y() >= cell - kBox && p.y() < cell)
            return true;
    return false;
}

bool TBibo::InfoBoxAt(QPoint point) const
{
    const QPoint p = DeviceToPalette(point);
    // The box directly above the help box, y from 105 to 149 for an edge at 195. It is tested for
    // every row, so the caller must check that the entry is hardware.
    for (int32_t cell : Rows)
        if (p.x() >= 0 && p.x() < kBox && p.y() >= cell - 2 * kBox && p.y() < cell - kBox)
            return true;
    return false;
}

QString TBibo::OneLineCaption(const TIOBauteil& entry)
{
    QString caption = entry.GetTypeName();
    const int lineBreak = caption.indexOf(QChar(13));
    if (lineBreak >= 0)
        caption[lineBreak] = u' ';
    return caption;
}

// Splits, shrinks and places a name in logical units. Measuring is left to textWidth, so the
// layout needs no painter of its own. Each line's Top is its distance above the separator, not
// from the top of the cell.
TBibo::TCaptionLayout TBibo::LayoutCaption(const QString& typeName, int32_t width,
                                           const TTextWidth& textWidth)
{
    constexpr int32_t kFontHeight = 44;
    constexpr int32_t kTwoLineFont = 38;
    constexpr int32_t kSmallestFont = 30;
    constexpr int32_t kMargin = 8;
    const int32_t left = kBox + kMargin;
    const int32_t right = width - kMargin;
    TCaptionLayout layout;
    layout.FontHeight = kFontHeight;
    QStringList lines;
    const int lineBreak = typeName.indexOf(QChar(13));
    if (lineBreak >= 0)
        lines << typeName.left(lineBreak) << typeName.mid(lineBreak + 1).remove(QChar(10));
    else
        lines << typeName;
    const auto widest = [&](int32_t height) {
        int32_t most = 0;
        for (const QString& line : lines)
            most = std::max(most, textWidth(line, height));
        return most;
    };
    // A one-line name too wide for the room breaks at the blank nearest its middle.
    if (lines.size() == 1 && widest(kFontHeight) > right - left) {
        const QString& name = lines.front();
        // Equal distances keep the earlier blank. "Shift Register 8" has 16 characters and blanks
        // at 5 and 14; 5 is nearer to 8, giving "Shift" and "Register 8". A blank at position 0 is
        // not used, as the first line would be empty.
        int blank = -1;
        for (int i = 0; i < name.size(); ++i)
            if (name[i] == u' ' && (blank < 0 || std::abs(i - name.size() / 2) < std::abs(blank - name.size() / 2)))
                blank = i;
        if (blank > 0)
            lines = QStringList{name.left(blank), name.mid(blank + 1)};
    }
    // Two lines share the room between the symbol and the separator: each gets a line of its
    // own, the lower one clear of the separator.
    if (lines.size() == 2)
        layout.FontHeight = kTwoLineFont;
    // Both lines shrink together, in steps of 2. At 30 it stops, even if a line is still too wide.
    while (widest(layout.FontHeight) > right - left && layout.FontHeight > kSmallestFont)
        layout.FontHeight -= 2;
    const int32_t tops[2][2] = {{70, 0}, {kTwoLineFont * 2 + 12, kTwoLineFont + 10}};
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const int32_t w = textWidth(lines[k], layout.FontHeight);
        int32_t x = (width - w - 40) / 2;
        if (x + w > right)
            x = right - w;
        // The left limit is applied last, so a line that is too wide runs out on the right and not
        // over the boxes. At width 400, a line of 330 would start at 15 and is moved to 53.
        x = std::max(x, left);
        layout.Lines.push_back({lines[k], x, tops[lines.size() - 1][k]});
    }
    return layout;
}

QByteArray TBibo::DragStream(TIOBauteil& entry)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer);
    writer.WriteInteger(1);
    writer.WriteString(TPlatine::StoredClassName(entry));
    const int32_t x = entry.X;
    const int32_t y = entry.Y;
    // The entry is written as if at the origin, so its place in the palette stays out of the
    // stream. The real position is put back afterwards because the entry remains on show.
    entry.X = 0;
    entry.Y = 0;
    entry.WriteData(writer);
    entry.X = x;
    entry.Y = y;
    writer.WriteBoolean(false);
    return bytes;
}

void TBibo::paintEvent(QPaintEvent*)
{
    if (NoPaint)
        return;
    QPainter painter(this);
    TCanvas canvas(&painter);
    canvas.SetMapping(kZoom);
    const int32_t w = WidthUnits();
    const int32_t h = canvas.LengthToLP(height()) + 1;
    if (isEnabled()) {
        FillGradient(canvas, 0, 0, w, h, kBackground, ScaleColor(kBackground, 0.91), false);
    } else {
        canvas.Brush = TCanvasBrush{0xC0C0C0, Qt::SolidPattern};
        canvas.FillRect(0, 0, w, h);
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);

    int32_t cursor = TextOnly ? 0 : kTopMargin;
    for (auto& entry : Entries) {
        int32_t captionColor = 0;
        if (TextOnly) {
            // With the 4 added below this makes 99, the kTextOnlyRow that LayoutEntry uses; the
            // two must change together.
            cursor += 95;
        } else {
            entry->Paint(canvas);
            const TRect b = entry->GetBounds();
            // Bottom + (Y - Top) is Y plus the symbol's height, whatever origin the bounds are
            // measured from.
            cursor = b.Bottom + (entry->Y - b.Top) + kCaptionSpace;
            captionColor = kGrey;
        }
        cursor += 4;
        const int32_t y = cursor;
        canvas.Pen = TCanvasPen{kGrey, 3, Qt::SolidLine, TPenMode::Copy};
        canvas.MoveTo(0, y);
        canvas.LineTo(w, y);

        canvas.Font = QFont(QStringLiteral("Arial"));
        canvas.FontColor = captionColor;
        canvas.TransparentText = true;
        const TCaptionLayout caption = LayoutCaption(
            entry->GetTypeName(), w, [&canvas](const QString& text, int32_t fontHeight) {
                canvas.SetFontHeight(fontHeight);
                return canvas.TextWidth(text);
            });
        // Measuring has left the canvas at the last height tried, so the chosen one must be set
        // before drawing.
        canvas.SetFontHeight(caption.FontHeight);
        for (const TCaptionLine& line : caption.Lines)
            canvas.TextOut(line.X, y - line.Top, line.Text);

        canvas.Pen = TCanvasPen{kGrey, 1, Qt::SolidLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{0, Qt::NoBrush};
        QFont boxFont(QStringLiteral("Arial"));
        boxFont.setBold(true);
        boxFont.setItalic(true);
        canvas.Font = boxFont;
        canvas.SetFontHeight(44);
        canvas.FontColor = kGrey;
        canvas.Rectangle(0, y - kBox, kBox, y);
        canvas.TextOut(14, y - kBox, QStringLiteral("?"));
        if (entry->IsHardware()) {
            canvas.Rectangle(0, y - 2 * kBox, kBox, y - kBox);
            canvas.TextOut(20, y - 2 * kBox, QStringLiteral("i"));
        }
    }
}

void TBibo::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    TIOBauteil* entry = EntryAt(point);
    if (!entry)
        return;
    // The boxes are tested before a drag is prepared, so a press on them starts none. An info box
    // hit on an entry that is not hardware falls through and counts as a press on the entry.
    if (HelpBoxAt(point)) {
        ShowHelp(entry->HelpContext);
        return;
    }
    if (InfoBoxAt(point) && entry->IsHardware()) {
        if (OnShowInfo)
            OnShowInfo(*entry);
        return;
    }
    DraggedMacro = nullptr;
    QByteArray bytes = DragStream(*entry);
    // The stream and its bytes are locals, so a drag handler has to read them before it returns.
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    const bool left = event->button() == Qt::LeftButton;
    if (auto* macro = dynamic_cast<TMakro*>(entry)) {
        // Set before the handler runs, and for other mouse buttons too, though only the left one
        // starts a drag.
        DraggedMacro = macro;
        if (left && OnMacroDrag)
            OnMacroDrag(stream);
    } else if (left && OnComponentDrag) {
        OnComponentDrag(stream);
    }
}
