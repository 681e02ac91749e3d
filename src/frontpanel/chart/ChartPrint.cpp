// The chart on paper: the print painter with its page layout, the preview, direct printing,
// the copy to the clipboard, and the dialogs of the preview and of a comment.

#include "frontpanel/chart/Chart.h"
#include "frontpanel/chart/ChartDialogs.h"

#include "core/model/Translator.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Printing.h"
#include "ui/Formats.h"
#include "widgets/BoxRows.h"
#include "widgets/FittedText.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScrollBar>
#include <QTextDocument>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Truncated device coordinate; values outside the 32-bit range become the sentinel.
int Trunc(double v)
{
    // The test is negated so that NaN fails it too. A zero scale range divides to infinity or NaN,
    // and casting such a value to int would be undefined; it becomes the sentinel instead, which
    // callers test with IsSentinel.
    if (!(v > -2147483647.0 && v < 2147483647.0))
        return 2147483647;
    return int(std::trunc(v));
}

bool IsSentinel(int v)
{
    return v == 2147483647;
}


QFont ArialPixels(int height, bool bold = false)
{
    QFont f(QStringLiteral("Arial"));
    // Qt refuses a pixel size of zero or less, which a very small scale can round to, so the
    // height is kept at 1 or more.
    f.setPixelSize(std::max(1, height));
    f.setBold(bold);
    return f;
}

QColor PrintColor(int32_t c)
{
    return TColorToQColor(c);
}

} // namespace

// --- Page layout -----------------------------------------------------------------------------

void TGraf::PaintChart(QPainter& painter, TPaintTarget target, QSize page, bool blackWhite,
                       bool background, QPoint* offset, bool centred, double zoom)
{
    // At least 1, since both are divisors in the scale below and a chart without a size would
    // divide by zero.
    const double W = std::max(1, width());
    const double H = std::max(1, height());
    const int base = UnitFont().pixelSize();
    const int lines = int(CommentLines.size());
    // The chart's height plus room for the texts: one headline height and two thirds of it for
    // each comment line. With base 12, 3 lines and H 300 the integer part is (3 * 12 * 2) / 3 + 12
    // = 36, so tall is 336.
    const double tall = double((lines * base * 2) / 3 + base) + H;
    // f is device pixels per chart pixel. q and r shift the chart in chart pixels, before scaling,
    // so the same origin fits the preview and the printer at their different resolutions.
    double f = 1;
    int q = 0, r = 0;
    const QRect plot = PlotRect();
    const QRect yRect = YScaleRect();
    switch (target) {
    case TPaintTarget::Printer: {
        const double pw = page.width(), ph = page.height();
        // The narrower direction decides. A chart of 400 x 300 on 4000 x 6000 compares 10 with 20
        // and fits by width, f = 10. On 6000 x 3000 it compares 15 with 10 and fits by height,
        // where the texts count too: 3000 / 336, about 8.9. The zoom then multiplies either.
        f = (pw / W >= ph / H ? ph / tall : pw / W) * zoom;
        // The origin comes from the last preview paint, which stores it in Print.Origin below; the
        // offset and centred arguments play no part for the printer.
        q = Print.Origin.x();
        r = Print.Origin.y();
        break;
    }
    case TPaintTarget::Bitmap:
        break;
    case TPaintTarget::Preview: {
        const double bw = page.width(), bh = page.height();
        // The same choice as for the printer, the tie included, so that the preview shows the
        // proportions of the print.
        f = (bh / H > bw / W ? bw / W : bh / tall) * zoom;
        // A page of no size or a zoom of zero gives no usable scale; the function leaves before it
        // divides by f.
        if (!(f > 0))
            return;
        const QPoint o = offset ? *offset : QPoint();
        q = RoundInt(o.x() / f);
        r = RoundInt(o.y() / f);
        painter.fillRect(QRect(QPoint(0, 0), page), Qt::white);
        // Centring replaces the dragged offset and writes the result back, so a drag that ends
        // centring starts from where the chart is seen. With bw 800, f 2 and a y scale and plot of
        // 300 together, q = 200 - 150 = 50, and the offset's x becomes 100 preview pixels.
        if (centred) {
            const double m = plot.width() + yRect.width();
            q = RoundInt(bw / 2 / f - m / 2);
            r = RoundInt(bh / 2 / f - plot.height() / 2.0);
            if (offset)
                *offset = QPoint(RoundInt(f * q), RoundInt(f * r));
        }
        // Kept for the printer case, which reads it when the page is printed.
        Print.Origin = QPoint(q, r);
        break;
    }
    }
    // The printer's scale is tested only here; nothing has been saved or painted for it yet, so
    // returning leaves the painter as it came.
    if (!(f > 0))
        return;
    // Background colours are dropped in black and white, whatever the background option says.
    const bool fill = background && !blackWhite;
    const QColor black(Qt::black);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);

    // y scale
    {
        const double w = yRect.width(), h = yRect.height();
        painter.save();
        painter.translate(RoundInt((yRect.left() + q) * f), RoundInt((yRect.top() + r) * f));
        const auto Y = [&](double y) {
            // YMin maps to the height less 25 chart pixels, YMax to 0, since device y grows
            // downwards: with h 225 and f 1, the range runs from 200 up to 0. Equal limits divide
            // by zero and end as the sentinel through Trunc.
            return Trunc((h - 25) * f - (y - YScale.YMin) * (h - 25) * f / (YScale.YMax - YScale.YMin));
        };
        if (fill)
            painter.fillRect(QRect(QPoint(0, Y(YScale.YMax)), QPoint(Trunc(w * f), Trunc(h * f))),
                             PrintColor(PlotColor));
        const QFont font = ArialPixels(RoundInt(10 * f));
        painter.setFont(font);
        painter.setPen(blackWhite ? black : PrintColor(ScaleFontColor));
        const QFontMetrics fm(font);
        ForMultiples(YScale.YMin, YScale.YMax, double(YTickStep), true, [&](double y) {
            const int py = Y(y);
            // Labels within the top 8 device pixels are left out, as are values that have no
            // device coordinate.
            if (IsSentinel(py) || py <= 8)
                return;
            const QString text = YScaleLabel(y, YScale.YMin, YScale.YMax);
            // Right-aligned against the scale's edge with a gap of one chart pixel. The text's
            // top, not its baseline, is placed 4 chart pixels above the tick value, hence the
            // added ascent.
            painter.drawText(Trunc(w * f) - fm.horizontalAdvance(text) - RoundInt(f),
                             py - RoundInt(4 * f) + fm.ascent(), text);
        });
        painter.restore();
    }
    // x scale
    const QRect xRect = XScaleRect();
    {
        const double w = xRect.width(), h = xRect.height();
        painter.save();
        painter.translate(RoundInt((xRect.left() + q) * f), RoundInt((xRect.top() + r) * f));
        const auto X = [&](double x) {
            return Trunc((x - XScale.XMin) * w * f / (XScale.XMax - XScale.XMin));
        };
        if (fill)
            painter.fillRect(QRect(QPoint(X(XScale.XMin), 0), QPoint(X(XScale.XMax), Trunc(h * f))),
                             PrintColor(PlotColor));
        const QFont font = ArialPixels(RoundInt(11 * f));
        painter.setFont(font);
        painter.setPen(blackWhite ? black : PrintColor(ScaleFontColor));
        const QFontMetrics fm(font);
        ForMultiples(XScale.XMin, XScale.XMax, double(XTickStep), true, [&](double x) {
            const int px = X(x);
            if (IsSentinel(px))
                return;
            painter.drawLine(px, 0, px, Trunc(2 * f));
            const QString text = XScaleLabel(x, XScale.XMin, XScale.XMax, Raster.TimeMode, StartZeit);
            const int tw = fm.horizontalAdvance(text);
            // A label that would stick out of the scale on either side is left out, though its
            // tick is already drawn. With a scale 400 wide and a text of 60, a tick at 20 gets no
            // label since 20 - 30 is below 0.
            if (px - tw / 2 < 0 || px + tw / 2 > w * f)
                return;
            painter.drawText(px - tw / 2, Trunc(2 * f) + fm.ascent(), text);
            // In this mode a second row, 15 chart pixels down, holds the date centred under the
            // same tick. It is inside the fit test for the label above, so a tick without a label
            // has no date either.
            if (Raster.TimeMode == tmUhrzeit && x > 0) {
                const QString date = DateToText(x, StartZeit);
                painter.drawText(px - fm.horizontalAdvance(date) / 2, Trunc(15 * f) + fm.ascent(), date);
            }
        });
        painter.restore();
    }
    // grid, with the drawing origin at its top-left corner for the rest
    const QRect grid = GridRect();
    // This translation lasts until the final restore: grid lines, comments, headline, comment
    // lines, curves and unit labels all count from the grid's top-left corner, and what lies above
    // the grid has negative y.
    painter.translate(RoundInt((grid.left() + q) * f), RoundInt((grid.top() + r) * f));
    const double gw = grid.width(), gh = grid.height();
    const TRasterMap& m = Raster;
    // These map by the raster's ranges, for the grid, axes and pinned comments. Curves have ranges
    // of their own and use CX and CY further down. YMin lands on the grid's bottom edge, YMax on
    // 0.
    const auto X = [&](double x) { return Trunc(gw * f / double(m.XMax - m.XMin) * (x - double(m.XMin))); };
    const auto Y = [&](double y) {
        return Trunc(gh * f - gh * f / double(m.YMax - m.YMin) * (y - double(m.YMin)));
    };
    const QRect clip(0, 0, Trunc(gw * f), Trunc(gh * f));
    {
        painter.save();
        painter.setClipRect(clip);
        if (fill)
            painter.fillRect(QRect(QPoint(X(double(m.XMin)), Y(double(m.YMax))),
                                   QPoint(X(double(m.XMax)), Y(double(m.YMin)))),
                             PrintColor(PlotColor));
        // Width 0 makes a cosmetic pen: one device pixel at any scale.
        painter.setPen(QPen(blackWhite ? black : PrintColor(GridColor), 0));
        ForMultiples(double(m.XMin), double(m.XMax), double(m.XStep), false, [&](double x) {
            const int px = X(x);
            // A line at the left edge is left to the frame, which is drawn over it later.
            if (px > 0)
                painter.drawLine(px, 0, px, clip.height());
        });
        ForMultiples(double(m.YMin), double(m.YMax), double(m.YStep), false, [&](double y) {
            const int py = Y(y);
            painter.drawLine(0, py, clip.width(), py);
        });
        painter.setPen(QPen(blackWhite ? black : PrintColor(AxisColor), 0));
        // An axis is drawn only when zero lies within the range, its ends included.
        if (m.XMin <= 0 && m.XMax >= 0)
            painter.drawLine(X(0), 0, X(0), clip.height());
        if (m.YMin <= 0 && m.YMax >= 0)
            painter.drawLine(0, Y(0), clip.width(), Y(0));
        for (const TKommentar* c : Comments) {
            // A comment whose point lies outside the raster's range, or exactly on its edge, is
            // left out as a whole, box and connecting line.
            if (!(c->PointX > m.XMin && c->PointX < m.XMax && c->PointY > m.YMin && c->PointY < m.YMax))
                continue;
            // From the chart's coordinates to the grid's, since the painter's origin is now the
            // grid's corner.
            const QPoint at = c->pos() - grid.topLeft();
            QFont font = c->font();
            font.setPixelSize(std::max(1, RoundInt(std::max(1, c->font().pixelSize()) * f)));
            const QFontMetrics fm(font);
            // The box follows the text measured in the scaled font, with one pixel of margin on
            // each side, but is never wider than the scaled chart.
            const QRect box(RoundInt(at.x() * f), RoundInt(at.y() * f),
                            std::min(fm.horizontalAdvance(c->text()) + 2, RoundInt(width() * f)), fm.height());
            painter.setPen(QPen(black, 0));
            // The line runs to the box's middle and must come before the box, whose white fill
            // then covers the part that would cross the text.
            painter.drawLine(X(double(c->PointX)), Y(double(c->PointY)), box.center().x(), box.center().y());
            painter.fillRect(box, Qt::white);
            painter.setFont(font);
            painter.drawText(box.left() + 1, box.top() + fm.ascent(), c->text());
        }
        painter.restore();
        painter.setPen(QPen(blackWhite ? black : PrintColor(GridColor), 0));
        painter.setBrush(Qt::NoBrush);
        // Drawn after the restore has lifted the clip: the clip ends one pixel before the grid's
        // right and bottom edges, so those two lines of the frame would be cut off.
        painter.drawRect(QRect(QPoint(X(double(m.XMin)), Y(double(m.YMax))),
                               QPoint(X(double(m.XMax)), Y(double(m.YMin)))));
    }
    // headline above the grid, fitted to the plot's width; a text shrinks to fit, and of a
    // text longer than the width has pixels no more can be read
    const qsizetype readable = std::max(1, RoundInt(plot.width() * f));
    painter.setPen(black);
    if (!Headline.isEmpty()) {
        const QString headline = ShownHead(Headline, readable);
        int hh = RoundInt(base * f);
        QFont font = ArialPixels(hh, true);
        int tw = QFontMetrics(font).horizontalAdvance(headline);
        // The size is scaled by the ratio of room to width: a headline 500 wide in a plot of 400
        // goes from 20 pixels to 16. It is measured again because glyph widths do not scale
        // exactly and the centring below needs the real width.
        if (tw > plot.width() * f && tw > 0) {
            hh = std::max(1, RoundInt(hh * plot.width() * f / tw));
            font = ArialPixels(hh, true);
            tw = QFontMetrics(font).horizontalAdvance(headline);
        }
        painter.setFont(font);
        const QFontMetrics fm(font);
        // Centred over the plot, with the text's top one and a half line heights above the grid.
        painter.drawText(RoundInt((plot.width() * f - tw) / 2), -RoundInt(fm.height() * 1.5) + fm.ascent(),
                         headline);
    }
    // comment lines below it, each in a row of the comment font's height; a line too wide for
    // the plot shrinks to fit within its row. Only the rows the page shows are laid out.
    if (lines > 0) {
        // Two thirds of the headline's size, the share that the page height above allows for each
        // line.
        const int ch = RoundInt(base * 2.0 / 3 * f);
        const QFont font = ArialPixels(ch);
        const QFontMetrics fm(font);
        const int row = std::max(1, fm.height());
        const double below = f * plot.height();
        // Line i's row starts at round((i + 1) * row + below).
        const auto [first, last] = RowsOnPage(painter, page, below + row, row, lines);
        const int x = RoundInt(yRect.left() * f);
        painter.setFont(font);
        for (int i = first; i < last; ++i) {
            const QString line = ShownHead(CommentLines.at(i), readable);
            const int baseline = RoundInt((i + 1) * row + below) + fm.ascent();
            const int lw = fm.horizontalAdvance(line);
            // Only this line gets the smaller font; the normal one is set again after it. With ch
            // 12 and a width of 400 for a plot of 300 it becomes 9. The cast rounds down so that
            // the line does not outgrow the plot, and the baseline keeps the normal font's ascent,
            // so the rows stay evenly spaced.
            if (lw > plot.width() * f) {
                painter.setFont(ArialPixels(int(ch * plot.width() * f / lw)));
                painter.drawText(x, baseline, line);
                painter.setFont(font);
            } else {
                painter.drawText(x, baseline, line);
            }
        }
    }
    // curves
    for (const auto& curve : Curves) {
        // One point makes no line, and the code below reads the first point without a further
        // test.
        if (curve->Points.size() < 2)
            continue;
        painter.save();
        painter.setClipRect(clip);
        painter.setPen(QPen(blackWhite ? black : PrintColor(curve->CurveColor), RoundInt((curve->PenWidth + 1) * f)));
        const auto CX = [&](double x) { return Trunc(gw * f / (curve->XMax - curve->XMin) * (x - curve->XMin)); };
        const auto CY = [&](double y) {
            return Trunc(gh * f - gh * f / (curve->YMax - curve->YMin) * (y - curve->YMin));
        };
        QPoint prev(CX(curve->Points[0]->X), CY(curve->Points[0]->Y));
        for (size_t i = 1; i < curve->Points.size(); ++i) {
            const QPoint next(CX(curve->Points[i]->X), CY(curve->Points[i]->Y));
            // A segment with an end that has no device coordinate is skipped, which leaves a gap.
            // Points that fall on the same pixel as the one before are skipped too, which saves
            // drawing on dense curves.
            if (!IsSentinel(prev.x()) && !IsSentinel(prev.y()) && !IsSentinel(next.x()) &&
                !IsSentinel(next.y()) && next != prev)
                painter.drawLine(prev, next);
            // Moves on even when the segment was skipped, so that after a gap the curve resumes at
            // the next drawable point and is not joined across it.
            prev = next;
        }
        painter.restore();
    }
    // unit labels
    {
        const QColor text = blackWhite ? black : PrintColor(UnitColor);
        QFont font = UnitFont();
        font.setPixelSize(std::max(1, RoundInt(font.pixelSize() * f)));
        painter.setFont(font);
        const QFontMetrics fm(font);
        // Places a label by its top-left corner and lays the plot colour under it when backgrounds
        // are on, so that curves and grid lines do not run through the text.
        auto label = [&](const QString& s, QPoint topLeft) {
            const QRect box(topLeft, QSize(fm.horizontalAdvance(s), fm.height()));
            if (fill)
                painter.fillRect(box, PrintColor(PlotColor));
            painter.setPen(text);
            painter.drawText(box.left(), box.top() + fm.ascent(), s);
        };
        // The grid's width less the margins is the room for each of the two labels; the x label is
        // measured after it is fitted, because its right edge is what gets placed.
        const int room = RoundInt(gw * f) - RoundInt(kUnitMargins * f);
        label(FittedLine(YUnit, fm, room), QPoint(RoundInt(3 * f), RoundInt(3 * f)));
        if (XUnitVisible) {
            const QString xUnit = FittedLine(XUnit, fm, room);
            label(xUnit, QPoint(RoundInt(gw * f) - RoundInt(5 * f) - fm.horizontalAdvance(xUnit),
                                RoundInt(gh * f) - RoundInt(5 * f) - fm.height()));
        }
    }
    // Matches the save made before the y scale and so undoes the grid translation for the caller.
    painter.restore();
}

// --- Entry points ----------------------------------------------------------------------------

namespace {

void SelectPrinter(QPrinter& printer, const TChartPrintSettings& print)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    // An index outside the list, such as the -1 that PrinterIndexOf gives for a name not found,
    // leaves the printer as it was constructed.
    if (print.PrinterIndex >= 0 && print.PrinterIndex < printers.size())
        printer.setPrinterName(printers.at(print.PrinterIndex).printerName());
    printer.setPageOrientation(print.Orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait);
}

// Finds the index in the same list that SelectPrinter reads, by name; the first match counts, and
// -1 means that the printer is not in the list.
int PrinterIndexOf(const QPrinter& printer)
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (int i = 0; i < printers.size(); ++i)
        if (printers.at(i).printerName() == printer.printerName())
            return i;
    return -1;
}

} // namespace

int RunPrintPreview(QWidget* owner, TPrintJob& job)
{
    QPrinter printer(QPrinter::HighResolution);
    SelectPrinter(printer, job.Print);
    if (job.OnSetupPrinter)
        job.OnSetupPrinter(printer);
    TPreviewDlg dlg(owner, printer);
    // A longer headline read from a file stays whole; the bound is for what is typed.
    QLineEdit* headlineEdit = dlg.TextDlg->HeadlineEdit;
    // Must come before setText, which cuts a text to the bound in force. A headline of 60
    // characters raises the bound from 40 to 60; a shorter one leaves it at 40.
    headlineEdit->setMaxLength(std::max(headlineEdit->maxLength(), int(job.Headline.size())));
    headlineEdit->setText(job.Headline);
    dlg.TextDlg->SetComments(job.Comments);
    dlg.CB_Mitte->setChecked(job.Print.Centred);
    dlg.CB_SW->setChecked(job.Print.BlackWhite);
    dlg.cb_Hintergrund->setChecked(job.Print.Background);
    dlg.CB_SW->setVisible(job.ColourOptions);
    dlg.cb_Hintergrund->setVisible(job.ColourOptions);
    dlg.ZoomScroller->setValue(job.Print.ZoomPos);
    dlg.Offset = job.Print.PreviewOffset;
    // The preview works on copies; Cancel leaves the owner's settings as they were.
    QString headline = job.Headline;
    QStringList comments = job.Comments;
    // The scroll bar was set before OnZoomChange was assigned, so its signal could not update this
    // value; it is worked out here for the first paint.
    double zoom = PrintZoomForPosition(job.Print.ZoomPos);
    dlg.OnTextChange = [&] {
        headline = dlg.TextDlg->HeadlineEdit->text();
        comments = dlg.TextDlg->Comments();
    };
    dlg.OnZoomChange = [&] { zoom = PrintZoomForPosition(dlg.ZoomScroller->value()); };
    // Painting the preview may store a new origin as it goes, so this one setting is saved here
    // and put back on Cancel rather than worked on as a copy.
    const QPoint savedOrigin = job.Print.Origin;
    dlg.OnPaint = [&](QPainter& painter, QSize size) {
        // The boxes are read at each paint, so a toggle needs nothing but a repaint. The offset
        // goes in by pointer because centring writes the place it finds back into the dialog.
        const TPageOptions options{TPaintTarget::Preview, size, dlg.CB_SW->isChecked(),
                                   dlg.cb_Hintergrund->isChecked(), &dlg.Offset, dlg.CB_Mitte->isChecked(),
                                   zoom, headline, comments};
        job.PaintPage(painter, options);
    };
    const int result = ShowModal(dlg);
    if (result == mrCancel) {
        job.Print.Origin = savedOrigin;
        return result;
    }
    dlg.OnTextChange();
    // Read back from the printer, not from the job, since the page setup dialog may have changed
    // both orientation and printer.
    job.Print.Orientation = printer.pageLayout().orientation() == QPageLayout::Landscape ? 1 : 0;
    job.Print.PrinterIndex = PrinterIndexOf(printer);
    job.Print.Centred = dlg.CB_Mitte->isChecked();
    job.Print.BlackWhite = dlg.CB_SW->isChecked();
    job.Print.Background = dlg.cb_Hintergrund->isChecked();
    job.Print.ZoomPos = dlg.ZoomScroller->value();
    job.Print.Zoom = PrintZoomForPosition(job.Print.ZoomPos);
    job.Print.PreviewOffset = dlg.Offset;
    job.Headline = headline;
    job.Comments = comments;
    // Printing comes last: PrintPage builds its own printer and page from the job, so the job must
    // already hold what the preview ended with.
    if (result == mrYes)
        PrintPage(job, owner);
    return result;
}

// Prints from the job's stored settings with no preview. The null owner is passed on to
// BeginPrinting, where the preview gives its own window.
bool PrintPageDirect(TPrintJob& job)
{
    return PrintPage(job, nullptr);
}

bool PrintPage(TPrintJob& job, QWidget* askOwner)
{
    QPrinter printer(QPrinter::HighResolution);
    SelectPrinter(printer, job.Print);
    printer.setDocName(job.DocName);
    // Runs after SelectPrinter, so that what the owner sets here has the last word on the printer.
    if (job.OnSetupPrinter)
        job.OnSetupPrinter(printer);
    // Declared after the printer and so destroyed before it, also on the early return; a painter
    // must not outlive the device it paints on.
    QPainter painter;
    if (!BeginPrinting(painter, printer, askOwner,
                       !job.Failure.isEmpty()
                           ? job.Failure
                           : Lang3Q("Der Schreiber kann nicht gedruckt werden.", "The plot cannot be printed.",
                                    "Impossible d'imprimer le tracé.")))
        return false;
    // No offset and no centring: the position on paper is the origin that the preview stored, and
    // only the zoom is handed on.
    const TPageOptions options{TPaintTarget::Printer, QSize(printer.width(), printer.height()),
                               job.Print.BlackWhite, job.Print.Background, nullptr, false, job.Print.Zoom,
                               job.Headline, job.Comments};
    job.PaintPage(painter, options);
    return painter.end();
}

// Returns device pixels per content pixel, or 0 when a preview page gives no usable scale, and
// sets the origin in content pixels. For the printer the origin is left alone, so the caller's
// stored one holds. An empty centred size means that the whole content is centred.
double PlacePage(const TPageOptions& options, QSize content, int commentLines, QPoint& origin, QSize centred)
{
    if (centred.isEmpty())
        centred = content;
    const double w = std::max(1, content.width());
    const double h = std::max(1, content.height());
    const double pw = options.Page.width(), ph = options.Page.height();
    if (options.Target == TPaintTarget::Printer) {
        double s = pw / w;
        // Content of 200 x 100 with 2 comment lines: on a page of 1000 x 800, 5 is below 8 and the
        // width decides, scale 5. On 2000 x 600, 10 is not below 6, so the height decides with 10
        // content pixels for each line: 600 / 120 = 5.
        if (s >= ph / h)
            s = ph / (h + 10.0 * commentLines);
        return s * options.Zoom;
    }
    if (options.Target == TPaintTarget::Bitmap) {
        origin = QPoint();
        return 1;
    }
    // The height case here sets aside 12 content pixels beyond those of the comment lines: with
    // 100 high, 2 lines and a page 660 high that is 660 / 132 = 5.
    const double p = (ph / h > pw / w ? pw / w : ph / (h + 10.0 * commentLines + 12)) * options.Zoom;
    if (!(p > 0))
        return 0;
    const QPoint o = options.Offset ? *options.Offset : QPoint();
    origin = QPoint(RoundInt(o.x() / p), RoundInt(o.y() / p));
    if (options.Centred) {
        // Centred on the given part rather than the content, then handed back as an offset in
        // preview pixels so that a drag can go on from there. With a page 600 wide, scale 2 and a
        // part 200 wide, x is 150 - 100 = 50 and the offset 100.
        origin = QPoint(RoundInt(pw / 2 / p - centred.width() / 2.0), RoundInt(ph / 2 / p - centred.height() / 2.0));
        if (options.Offset)
            *options.Offset = QPoint(RoundInt(origin.x() * p), RoundInt(origin.y() * p));
    }
    return p;
}

// Gives the half-open range of rows that may show on the page. The page is mapped back through the
// painter's transform, so top and row are in the painter's current coordinates, whatever
// translation or scale is set.
std::pair<int, int> RowsOnPage(const QPainter& painter, QSize page, double top, double row, int count)
{
    const QRectF shown = painter.transform().inverted().mapRect(QRectF(QPointF(0, 0), QSizeF(page)));
    row = std::max(row, 1e-9);
    // One spare row on each side covers rounding and glyphs that reach beyond their row. Without a
    // transform, a page 100 high with top 20 and row 10 gives -2 - 1 = -3 and 8 + 1 = 9.
    const double first = std::floor((shown.top() - top) / row) - 1;
    const double last = std::ceil((shown.bottom() - top) / row) + 1;
    // Clamped while still double, since a tiny row can give values that no int holds. Of 50 rows
    // the range -3 to 9 becomes 0 to 9, that is rows 0 to 8.
    return {int(std::clamp(first, 0.0, double(count))), int(std::clamp(last, 0.0, double(count)))};
}

// On true the painter is saved and set to content coordinates, and the caller has to restore it.
// On false nothing was saved, so there is nothing to restore.
bool BeginInstrumentPage(QPainter& painter, const TPageOptions& options, QSize content,
                         QPoint& storedOrigin, QSize centred)
{
    if (options.Target == TPaintTarget::Preview)
        painter.fillRect(QRect(QPoint(0, 0), options.Page), Qt::white);
    QPoint origin = storedOrigin;
    const double scale = PlacePage(options, content, int(options.Comments.size()), origin, centred);
    if (!(scale > 0))
        return false;
    // Only the preview may change the stored origin; a bitmap uses zero for itself and the printer
    // reads what the preview left.
    if (options.Target == TPaintTarget::Preview)
        storedOrigin = origin;
    painter.save();
    // Scale first, then translate: the origin counts in content pixels and has to be scaled along
    // with the drawing.
    painter.scale(scale, scale);
    painter.translate(origin);
    return true;
}

void TGraf::PrintPreview()
{
    TPrintJob job = ChartJob();
    RunPrintPreview(this, job);
}

bool TGraf::PrintDirect()
{
    TPrintJob job = ChartJob();
    return PrintPageDirect(job);
}

// The paint callback holds this chart's pointer, so the job must not outlive the chart.
TPrintJob TGraf::ChartJob()
{
    TPrintJob job{Print, Headline, CommentLines, {}, {}};
    job.OnSetupPrinter = OnSetupPrinter;
    job.PaintPage = [this](QPainter& painter, const TPageOptions& o) {
        // The page shows the texts being edited in the preview.
        QString headline = o.Headline;
        QStringList comments = o.Comments;
        // PaintChart reads the chart's own members, so the texts of the page are swapped in for
        // the call and the chart's own are swapped back after it. Both pairs of swaps must stay
        // together around the call.
        std::swap(Headline, headline);
        std::swap(CommentLines, comments);
        PaintChart(painter, o.Target, o.Page, o.BlackWhite, o.Background, o.Offset, o.Centred, o.Zoom);
        std::swap(Headline, headline);
        std::swap(CommentLines, comments);
    };
    return job;
}

QImage TGraf::ChartImage()
{
    QImage image(size(), QImage::Format_RGB32);
    // A new QImage holds undefined pixels, and PaintChart whitens the page only for the preview.
    image.fill(Qt::white);
    QPainter painter(&image);
    PaintChart(painter, TPaintTarget::Bitmap, size(), false, true);
    return image;
}

void TGraf::CopyToClipboard()
{
    QApplication::clipboard()->setImage(ChartImage());
}

void TGraf::EditComment(TKommentar& comment)
{
    TKommentarDlg dlg(this, comment.Comment(), double(comment.PointX), double(comment.PointY), comment.font());
    const int result = ShowModalFor(dlg, comment);
    // The point is changed only together with font and text, and CommentMoved runs when all of
    // them are in place. Closing by Cancel leaves the comment untouched.
    if (result == mrOk && dlg.TakeNumbers()) {
        comment.PointX = dlg.X;
        comment.PointY = dlg.Y;
        comment.setFont(dlg.Font);
        comment.SetComment(dlg.Comment());
        CommentMoved(comment);
    } else if (result == 5) {
        // Set before the call, as DeleteComment takes no argument that would tell it which comment
        // is meant.
        comment.Deleted = true;
        DeleteComment();
    }
}

// --- Dialogs ---------------------------------------------------------------------------------

TprTextDlg::TprTextDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TprTextDlg"));
    setWindowTitle(Lang3Q("Ausdruck beschriften...", "Inscription for printout",
                          "Inscription pour sortie imprimante"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new TPlainLabel(Lang3Q("Überschrift", "Headline", "En-tête"), this));
    HeadlineEdit = new QLineEdit(this);
    HeadlineEdit->setObjectName(QStringLiteral("HeadlineEdit"));
    HeadlineEdit->setMaxLength(40);
    layout->addWidget(HeadlineEdit);
    layout->addWidget(new TPlainLabel(Lang3Q("Kommentar", "Comment", "Commentaire"), this));
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    layout->addWidget(Memo1);
    KeptNote = new TPlainLabel(this);
    KeptNote->setObjectName(QStringLiteral("KeptNote"));
    KeptNote->hide();
    layout->addWidget(KeptNote);
    auto* ok = new QPushButton(Lang3Q("Beschriftung fertigstellen", "&Finished", "&Terminer"), this);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    layout->addWidget(ok, 0, Qt::AlignRight);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    resize(360, 260);
}

// The memo is not touched here. Clearing the flag makes the next show fill it, and until then
// Comments gives this list back.
void TprTextDlg::SetComments(const QStringList& comments)
{
    m_comments = comments;
    m_filled = false;
}

// An unmodified memo gives back the very list that was set. Otherwise the edited lines are
// followed by those that never entered the memo: of 1200 lines the memo takes 1000 at most, and if
// the user leaves 998, the result has 1198.
QStringList TprTextDlg::Comments() const
{
    if (!m_filled || !Memo1->document()->isModified())
        return m_comments;
    QStringList lines = BoxLines(*Memo1);
    // A cleared memo still yields one empty line; it counts as no line at all.
    if (lines.size() == 1 && lines.front().isEmpty())
        lines.clear();
    return lines + m_comments.mid(m_inMemo);
}

void TprTextDlg::showEvent(QShowEvent* event)
{
    // Filled once for each SetComments, so that opening the dialog again keeps what was typed
    // before.
    if (!m_filled) {
        m_inMemo = 0;
        qsizetype chars = 0;
        // Each line counts one more for its break. After a line of 60000 the count is 60001, so
        // one of 39999 still fits exactly. The first line that does not fit ends the run, even if
        // shorter ones follow, because Comments appends the rest in order; a first line over the
        // limit leaves the memo empty.
        while (m_inMemo < std::min(m_comments.size(), kMemoLines) &&
               chars + m_comments.at(m_inMemo).size() <= kMemoChars)
            chars += m_comments.at(m_inMemo++).size() + 1;
        SetBoxLines(*Memo1, m_comments.mid(0, m_inMemo));
        const qsizetype kept = m_comments.size() - m_inMemo;
        KeptNote->setText(Lang3Q("%1 weitere Zeilen bleiben, wie sie sind.", "%1 more lines stay as they are.",
                                 "%1 lignes de plus restent telles quelles.")
                              .arg(kept));
        KeptNote->setVisible(kept > 0);
        m_filled = true;
    }
    QDialog::showEvent(event);
}

TPreviewDlg::TPreviewDlg(QWidget* parent, QPrinter& printer)
    : QDialog(parent)
    , m_printer(printer)
{
    setObjectName(QStringLiteral("TPreviewDlg"));
    setMinimumSize(300, 300);
    auto* layout = new QHBoxLayout(this);
    m_area = new QWidget(this);
    m_area->setObjectName(QStringLiteral("pvPanel"));
    // A plain child widget does not paint its own background by default; without this the grey
    // palette would not show.
    m_area->setAutoFillBackground(true);
    QPalette grey = m_area->palette();
    grey.setColor(QPalette::Window, QColor(128, 128, 128));
    m_area->setPalette(grey);
    layout->addWidget(m_area, 1);
    Paper = new QWidget(m_area);
    Paper->setObjectName(QStringLiteral("Paper"));
    PaintBox = new QWidget(Paper);
    PaintBox->setObjectName(QStringLiteral("pvPaintBox"));
    PaintBox->setCursor(Qt::SizeAllCursor);
    // PaintBox is a bare QWidget: its painting and the dragging are done in this dialog's
    // eventFilter, not in a subclass.
    PaintBox->installEventFilter(this);

    auto* column = new QVBoxLayout;
    layout->addLayout(column);
    auto* setup = new QPushButton(QStringLiteral("&Setup..."), this);
    setup->setObjectName(QStringLiteral("BitBtn1"));
    column->addWidget(setup);
    auto* size = new QGroupBox(Lang3Q("Größe", "Size", "Dimensions"), this);
    size->setObjectName(QStringLiteral("GroupBox1"));
    auto* sizeLayout = new QVBoxLayout(size);
    sizeLayout->addWidget(new TPlainLabel(QStringLiteral("Max"), size), 0, Qt::AlignHCenter);
    ZoomScroller = new QScrollBar(Qt::Vertical, size);
    ZoomScroller->setObjectName(QStringLiteral("ZoomScroller"));
    // The same bounds that ReadPrintSettings clamps a stored position to.
    ZoomScroller->setRange(0, 200);
    ZoomScroller->setMinimumHeight(120);
    sizeLayout->addWidget(ZoomScroller, 1, Qt::AlignHCenter);
    sizeLayout->addWidget(new TPlainLabel(QStringLiteral("Min"), size), 0, Qt::AlignHCenter);
    column->addWidget(size, 1);
    auto* text = new QPushButton(Lang3Q("&Beschriftung...", "&Inscription...", "&Inscription..."), this);
    text->setObjectName(QStringLiteral("TextBtn"));
    column->addWidget(text);
    CB_SW = new QCheckBox(Lang3Q("s/w-&Druck", "&Black&&White", "&Noir&&Blanc"), this);
    CB_SW->setObjectName(QStringLiteral("CB_SW"));
    CB_Mitte = new QCheckBox(Lang3Q("Seitenmitte", "&Center", "&Centrer"), this);
    CB_Mitte->setObjectName(QStringLiteral("CB_Mitte"));
    CB_Mitte->setChecked(true);
    cb_Hintergrund = new QCheckBox(QStringLiteral("&") + Translate(QStringLiteral("Hintergrund")), this);
    cb_Hintergrund->setObjectName(QStringLiteral("cb_Hintergrund"));
    cb_Hintergrund->setChecked(true);
    column->addWidget(CB_SW);
    column->addWidget(CB_Mitte);
    column->addWidget(cb_Hintergrund);
    auto* cancel = new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("BitBtn2"));
    auto* print = new QPushButton(Lang3Q("Drucken", "&Print", "&Imprimer"), this);
    print->setObjectName(QStringLiteral("OK"));
    QPalette maroon = print->palette();
    maroon.setColor(QPalette::ButtonText, QColor(128, 0, 0));
    print->setPalette(maroon);
    column->addWidget(cancel);
    column->addWidget(ok);
    column->addWidget(print);
    TextDlg = new TprTextDlg(this);

    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(print, &QPushButton::clicked, this, [this] {
        // Recorded before accept, which alone would mean OK; RunPrintPreview tells printing from
        // merely keeping the settings by this result.
        SetModalResult(*this, mrYes);
        accept();
    });
    connect(setup, &QPushButton::clicked, this, [this] {
        // Works on the caller's printer, held by reference, which must therefore outlive this
        // dialog. Name and page proportions may both differ afterwards, so the title and the paper
        // are refreshed.
        QPageSetupDialog dlg(&m_printer, this);
        ShowModal(dlg);
        ShowPrinterName();
        FitPaper();
    });
    connect(text, &QPushButton::clicked, this, [this] {
        if (ShowModal(*TextDlg) == mrOk && OnTextChange)
            OnTextChange();
        PaintBox->update();
    });
    // The owner hears of the new position before the repaint, which uses the zoom worked out from
    // it.
    connect(ZoomScroller, &QScrollBar::valueChanged, this, [this](int) {
        if (OnZoomChange)
            OnZoomChange();
        PaintBox->update();
    });
    for (QCheckBox* box : {CB_SW, CB_Mitte, cb_Hintergrund})
        connect(box, &QCheckBox::toggled, this, [this](bool) { PaintBox->update(); });
    ShowPrinterName();
    resize(760, 560);
    setWindowState(Qt::WindowMaximized);
}

void TPreviewDlg::ShowPrinterName()
{
    const QString name = m_printer.printerName();
    setWindowTitle(name.isEmpty() ? Lang3Q("Druckvorschau", "Preview", "Vue préliminaire") : name);
}

void TPreviewDlg::FitPaper()
{
    // The full sheet, margins included; only the ratio of its sides is used below, so the
    // resolution does not matter for the result.
    const QRectF page = m_printer.pageLayout().fullRectPixels(m_printer.resolution());
    const double pw = std::max(1.0, page.width()), ph = std::max(1.0, page.height());
    const int aw = m_area->width(), ah = m_area->height();
    auto byHeight = [&] {
        const int h = std::max(1, ah - 10);
        const int w = int(pw / ph * h);
        return QRect((aw - w) / 2, 5, w, h);
    };
    auto byWidth = [&] {
        const int w = std::max(1, aw - 10);
        const int h = int(ph / pw * w);
        return QRect(5, (ah - h) / 2, w, h);
    };
    QRect r;
    // A portrait page first tries the full height, a landscape or square one the full width, each
    // with 5 pixels free at both ends, and falls back to the other when the result overflows. In
    // an area of 400 x 810, a page of 2100 x 2970 gets 565 x 800, which is too wide, so it becomes
    // 390 x 551.
    if (pw < ph) {
        r = byHeight();
        if (r.width() > aw)
            r = byWidth();
    } else {
        r = byWidth();
        if (r.height() > ah)
            r = byHeight();
    }
    Paper->setGeometry(r);
    // PaintBox is a child of Paper, so its position is relative to the paper and covers it wholly.
    PaintBox->setGeometry(0, 0, r.width(), r.height());
    PaintBox->update();
}

void TPreviewDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    FitPaper();
}

void TPreviewDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ShowPrinterName();
    // The area has its real size only once the dialog is laid out, so the paper is fitted on
    // showing as well as on each resize.
    FitPaper();
}

bool TPreviewDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != PaintBox)
        return QDialog::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(PaintBox);
        if (OnPaint)
            OnPaint(painter, PaintBox->size());
        // True ends the event here, so the widget's own handler does not run after the owner has
        // painted.
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* e = static_cast<QMouseEvent*>(event);
        // Centring has to end when a drag starts, or the next paint would set Offset back to the
        // middle. The chart does not jump, because centred painting has already written its place
        // into Offset.
        CB_Mitte->setChecked(false);
        m_dragging = true;
        m_last = e->position().toPoint();
        return true;
    }
    case QEvent::MouseMove: {
        const auto* e = static_cast<QMouseEvent*>(event);
        if (m_dragging) {
            // Adds the way since the last event, not since the press, so Offset keeps what earlier
            // drags built up.
            Offset += e->position().toPoint() - m_last;
            m_last = e->position().toPoint();
            PaintBox->update();
        }
        return true;
    }
    case QEvent::MouseButtonRelease:
        m_dragging = false;
        return true;
    default:
        return QDialog::eventFilter(watched, event);
    }
}

TKommentarDlg::TKommentarDlg(QWidget* parent, const QString& text, double x, double y, const QFont& font)
    : QDialog(parent)
    , X(x)
    , Y(y)
    , Font(font)
{
    setObjectName(QStringLiteral("TKommentarDlg"));
    setWindowTitle(Lang3Q("Beschriftung bearbeiten", "Edit inscription", "Editer inscription"));
    auto* layout = new QVBoxLayout(this);
    auto* group = new QGroupBox(Lang3Q("kommentierter Punkt", "Point", "Point"), this);
    auto* grid = new QGridLayout(group);
    xEdit = new QLineEdit(ChartNumber(x), group);
    xEdit->setObjectName(QStringLiteral("xEdit"));
    yEdit = new QLineEdit(ChartNumber(y), group);
    yEdit->setObjectName(QStringLiteral("yEdit"));
    QWidget* textEdit = nullptr;
    // Just one of the two editors is made and the other pointer stays null; Comment and SetComment
    // choose by that. Both carry the same object name, so a lookup by name finds whichever exists.
    if (text.size() <= kLineEditChars) {
        KommentarEdit = new QLineEdit(text, group);
        KommentarEdit->setObjectName(QStringLiteral("KommentarEdit"));
        textEdit = KommentarEdit;
    } else {
        KommentarBox = new QPlainTextEdit(group);
        KommentarBox->setObjectName(QStringLiteral("KommentarEdit"));
        KommentarBox->setTabChangesFocus(true);
        KommentarBox->installEventFilter(this);
        KommentarBox->setMinimumSize(360, 160);
        // Also stores the given text, which Comment returns as long as the box is untouched.
        SetComment(text);
        textEdit = KommentarBox;
    }
    grid->addWidget(new TPlainLabel(Lang3Q("x-Wert:", "x-value:", "Valeur x:"), group), 0, 0);
    grid->addWidget(xEdit, 0, 1);
    grid->addWidget(new TPlainLabel(Lang3Q("y-Wert:", "y-value:", "Valeur y:"), group), 1, 0);
    grid->addWidget(yEdit, 1, 1);
    grid->addWidget(new TPlainLabel(Lang3Q("Text:", "Text:", "Texte:"), group), 2, 0);
    grid->addWidget(textEdit, 2, 1);
    auto* defaults = new QPushButton(Lang3Q("&Standardtext", "Default inscription", "Inscription par défaut"), group);
    defaults->setObjectName(QStringLiteral("defaultBtn"));
    auto* fontBtn = new QPushButton(Lang3Q("Schri&ftart...", "&Font...", "&Fonte..."), group);
    fontBtn->setObjectName(QStringLiteral("FontBtn"));
    grid->addWidget(defaults, 3, 0);
    grid->addWidget(fontBtn, 3, 1);
    layout->addWidget(group);
    auto* buttons = new QHBoxLayout;
    auto* del = new QPushButton(Lang3Q("Beschriftung &löschen", "Delete inscription", "Effacer inscription"), this);
    del->setObjectName(QStringLiteral("BitBtn1"));
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("Button1"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this);
    cancel->setObjectName(QStringLiteral("Button2"));
    buttons->addWidget(del);
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(del, &QPushButton::clicked, this, [this] {
        SetModalResult(*this, 5);
        // Calls the base class directly. Deleting needs no valid point, so the number check tied
        // to OK is not run and a half-typed x or y does not stand in the way.
        QDialog::done(5);
    });
    connect(defaults, &QPushButton::clicked, this, [this] {
        // Uses the numbers as typed now, not those the dialog was opened with. If one of them is
        // no number, TakeNumbers has said so and the text stays.
        if (TakeNumbers())
            SetComment(QStringLiteral("x=") + ChartNumber(X) + QStringLiteral(" ; y=") + ChartNumber(Y));
    });
    connect(fontBtn, &QPushButton::clicked, this, [this] {
        QFontDialog dlg(Font, this);
        if (ShowModal(dlg) == mrOk)
            Font = dlg.selectedFont();
    });
}

// The line edit's text is read straight from it. For the box, the text as given wins over the rows
// until something is edited; after that the rows are joined with line feeds.
QString TKommentarDlg::Comment() const
{
    if (KommentarEdit)
        return KommentarEdit->text();
    if (!KommentarBox->document()->isModified())
        return m_given;
    return BoxLines(*KommentarBox).join(u'\n');
}

void TKommentarDlg::SetComment(const QString& text)
{
    if (KommentarEdit)
        KommentarEdit->setText(text);
    else
        SetBoxLines(*KommentarBox, {text});
    // Has to follow each filling of the box, as Comment falls back on it while the box is
    // unmodified.
    m_given = text;
}

bool TKommentarDlg::eventFilter(QObject* watched, QEvent* event)
{
    // Enter takes the dialog's default button, as in a line edit.
    if (watched == KommentarBox && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            // Goes through done with the Accepted result, so the numbers are checked just as with
            // the OK button. Returning true keeps the key from parting the row in the box.
            accept();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool TKommentarDlg::TakeNumbers()
{
    bool okX = false, okY = false;
    // Spaces around are dropped and a decimal comma is taken as a point: " 1,5 " gives 1.5. A text
    // with both, such as "1.234,5", turns into "1.234.5" and is no number.
    const double x = xEdit->text().trimmed().replace(u',', u'.').toDouble(&okX);
    const double y = yEdit->text().trimmed().replace(u',', u'.').toDouble(&okY);
    if (!okX || !okY) {
        MessageDlg(Lang3Q("Der Punkt braucht zwei Zahlen.", "The point needs two numbers.",
                          "Le point nécessite deux nombres."),
                   mtError, mbOK);
        return false;
    }
    // Reached only when both texts are numbers, so X and Y change together or not at all.
    X = x;
    Y = y;
    return true;
}

void TKommentarDlg::done(int result)
{
    // The point is taken only on OK; a number that is no number keeps the dialog open.
    if (result == QDialog::Accepted && !TakeNumbers())
        return;
    QDialog::done(result);
}

// --- Stored print settings -------------------------------------------------------------------

void WriteChartPrintSettings(TWriter& writer, const TGraf& chart)
{
    WritePrintSettings(writer, chart.Print, chart.Headline, chart.CommentLines);
}

// The fields carry no names, so their order and types are the format: ReadPrintSettings reads them
// in just this sequence, and a change on one side needs the same on the other.
void WritePrintSettings(TWriter& writer, const TChartPrintSettings& p, const QString& headline,
                        const QStringList& comments)
{
    writer.WriteInteger(p.Origin.x());
    writer.WriteInteger(p.Origin.y());
    writer.WriteInteger(p.PreviewOffset.x());
    writer.WriteInteger(p.PreviewOffset.y());
    writer.WriteInteger(p.ZoomPos);
    writer.WriteFloat(p.Zoom);
    writer.WriteString(headline);
    writer.WriteBoolean(p.BlackWhite);
    writer.WriteBoolean(p.Centred);
    writer.WriteBoolean(p.Background);
    writer.WriteInteger(p.PrinterIndex);
    writer.WriteInteger(p.Orientation);
    // The count goes before the lines, since it is what tells the reader how many strings follow.
    writer.WriteInteger(int32_t(comments.size()));
    for (const QString& line : comments)
        writer.WriteString(line);
}

void ReadChartPrintSettings(TReader& reader, TGraf& chart)
{
    ReadPrintSettings(reader, chart.Print, chart.Headline, chart.CommentLines);
}

void ReadPrintSettings(TReader& reader, TChartPrintSettings& p, QString& headline, QStringList& comments)
{
    // Read into a variable first because C++ leaves the order of evaluating arguments open; two
    // reads within one QPoint call could swap x and y.
    const int ox = reader.ReadInteger();
    p.Origin = QPoint(ox, reader.ReadInteger());
    const int px = reader.ReadInteger();
    p.PreviewOffset = QPoint(px, reader.ReadInteger());
    // Kept within the zoom scroll bar's range: a stored 250 becomes 200.
    p.ZoomPos = std::clamp(reader.ReadInteger(), 0, 200);
    p.Zoom = double(reader.ReadFloat());
    headline = reader.ReadString();
    p.BlackWhite = reader.ReadBoolean();
    p.Centred = reader.ReadBoolean();
    p.Background = reader.ReadBoolean();
    // Taken as stored; SelectPrinter checks it against the printers present when it is used.
    p.PrinterIndex = reader.ReadInteger();
    // Anything but 1 counts as portrait, as in SelectPrinter.
    p.Orientation = reader.ReadInteger() == 1 ? 1 : 0;
    const int32_t n = reader.ReadInteger();
    // The list is replaced, not added to; a count of zero or less leaves it empty.
    comments.clear();
    for (int32_t i = 0; i < n; ++i)
        comments << reader.ReadString();
}
