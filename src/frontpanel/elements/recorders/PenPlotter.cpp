#include "frontpanel/elements/recorders/PenPlotter.h"

#include "core/model/Translator.h"
#include "frontpanel/ElementRows.h"
#include "frontpanel/elements/PanelRepaint.h"
#include "frontpanel/elements/recorders/ChosenContent.h"
#include "frontpanel/elements/recorders/RecorderTools.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/ValueText.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "ui/WidgetHelpers.h"
#include "widgets/FittedText.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDir>
#include <QLocale>
#include <QMenu>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kPlotHotkeyCount = 10;
enum : int { cmPlotCopy = 1, cmPlotReset = 2, cmPlotSave = 3, cmPlotPrint = 4 };


QString FloatText(double v)
{
    return GeneralText(v, 15, 15, 2, QLocale::system().decimalPoint().at(0));
}

// Shows the plot picture.
class TPlotBox : public QWidget {
public:
    TPlotBox(QWidget* parent, TStiftplotter& plotter) : QWidget(parent), m_plotter(plotter)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        const QImage& plot = m_plotter.Plot();
        if (m_plotter.GridInFront)
            m_plotter.DrawGrid();
        QPainter p(this);
        p.drawImage(event->rect().topLeft(), plot, event->rect());
    }

private:
    TStiftplotter& m_plotter;
};

// The pen marker: a 7 x 7 circle in the pen's colour (yellow at first).
class TPenDot : public QWidget {
public:
    explicit TPenDot(QWidget* parent) : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        resize(7, 7);
    }
    QColor Fill = QColor(255, 255, 0);

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::black);
        p.setBrush(Fill);
        p.drawEllipse(QRectF(0.5, 0.5, 6, 6));
    }
};

QStringList ActionNames()
{
    return {QStringLiteral(" ---"), QStringLiteral("= RST"), QStringLiteral("= SAV"), QStringLiteral("= PRT"),
            QStringLiteral("= CPY")};
}

} // namespace

TStiftplotter::TStiftplotter(QWidget* owner)
    : TFP_Element(owner)
{
    BevelInner = bvLowered;
    BevelOuter = bvNone;
    BevelWidth = 1;
    BorderWidth = 0;
    BackgroundFromPanel = false;
    HintergrundFarbe = 0xFFFFFF;
    Hint = Lang3Q("Stiftplotter", "Pen plotter", "Plotteur");
    setFocusPolicy(Qt::NoFocus);
    Print.Zoom = 0.5;
    Print.ZoomPos = 120;
    Print.Centred = true;
    Print.PrinterIndex = -1;
    PaintBox = new TPlotBox(this, *this);
    PenMarker = new TPenDot(PaintBox);
    PenMarker->move(1, 1);
    PenMarker->hide();
    Popup = BuildRecorderMenu(this,
                              {{cmPlotCopy, Translate(QStringLiteral("Kopieren"))},
                               {cmPlotReset, QStringLiteral("Reset")},
                               {cmPlotSave, Lang3Q("Speichern als...", "Save as...", "Sauvegarder...")},
                               {cmPlotPrint, Translate(QStringLiteral("Drucken")) + QStringLiteral("...")}},
                              [this](int tag) { Command(tag); });
    AddActionHotkeys(*this, kPlotHotkeyCount, [this](int32_t action) { HotkeyPressed(action); },
                     [this](int32_t action) { HotkeyReleased(action); });
    resize(192, 192);
    FitPaintBox();
}

TStiftplotter::~TStiftplotter() = default;

void TStiftplotter::FitPaintBox()
{
    const int f = FrameWidth();
    const QRect inside = rect().adjusted(f, f, -f, -f);
    if (PaintBox->geometry() != inside)
        PaintBox->setGeometry(inside);
    if (inside.size() != m_lastClientSize) {
        m_lastClientSize = inside.size();
        ClearPlot();
    }
}

void TStiftplotter::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    FitPaintBox();
}

QPoint TStiftplotter::PixelOf(double x, double y) const
{
    const double w = m_plot.width(), h = m_plot.height();
    return QPoint(RoundInt(w * (x - XMin) / (XMax - XMin)), RoundInt(h - h * (y - YMin) / (YMax - YMin)));
}

void TStiftplotter::MovePen()
{
    if (!(PenX >= XMin && PenY >= YMin && PenX <= XMax && PenY <= YMax)) {
        Connected = false;
    } else {
        const QPoint p = PixelOf(PenX, PenY);
        const QRgb colour = qRgb(PenRed, PenGreen, PenBlue);
        if (p != LastPixel) {
            if (PenDown && Connected && !m_plot.isNull()) {
                const TPenLine line{LastPixel, p, colour, PenWidth};
                // A pen going to and fro over the same lines in one colour adds nothing.
                const size_t n = m_lines.size();
                const bool again = n >= 2 && (m_lines[n - 1] == line || m_lines[n - 2] == line) &&
                                   m_lines[n - 1].colour == colour && m_lines[n - 1].width == PenWidth &&
                                   m_lines[n - 2].colour == colour && m_lines[n - 2].width == PenWidth;
                if (!again) {
                    // Bounded while the page is hidden and no tick draws them.
                    if (m_lines.size() >= 4096)
                        DrawPending();
                    m_lines.push_back(line);
                    m_drawn = true;
                    const int grow = 1 + PenWidth / 2;
                    m_linesArea |= QRect(LastPixel, p).normalized().adjusted(-grow, -grow, grow, grow);
                    RequestRepaintChanged(*PaintBox, *this);
                }
            }
            // The marker's own flag: on a page not shown it still follows the pen.
            if (!PenMarker->isHidden())
                PenMarker->setGeometry(p.x() - 3, p.y() - 3, 7, 7);
            LastPixel = p;
            Connected = true;
        }
        if (!PenMarker->isHidden() && static_cast<TPenDot*>(PenMarker)->Fill != QColor(colour)) {
            static_cast<TPenDot*>(PenMarker)->Fill = QColor(colour);
            RequestRepaint(*PenMarker);
        }
    }
    // The labels are texts of the ranges: made again only when a range or unit changed.
    const std::array<double, 4> range{XMin, XMax, YMin, YMax};
    if (m_labelsMade && std::memcmp(range.data(), m_labelRange.data(), sizeof range) == 0 && XUnit == m_labelXUnit &&
        YUnit == m_labelYUnit)
        return;
    m_labelRange = range;
    m_labelXUnit = XUnit;
    m_labelYUnit = YUnit;
    m_labelsMade = true;
    const std::array<QString, 4> labels{FloatText(XMin) + XUnit, FloatText(XMax) + XUnit, FloatText(YMin) + YUnit,
                                        FloatText(YMax) + YUnit};
    if (labels != Labels) {
        Labels = labels;
        if (FadeStrength == 0)
            ClearPlot();
    }
}

void TStiftplotter::DrawPending()
{
    if (m_clearDue) {
        m_clearDue = false;
        m_plot.fill(Qt::black);
        QPainter p(&m_plot);
        p.setPen(QPen(TColorToQColor(GridColor), 2));
        p.setBrush(TColorToQColor(HintergrundFarbe));
        p.drawRect(QRect(QPoint(1, 1), QPoint(m_plot.width() - 1, m_plot.height() - 1)));
        p.end();
        DrawGrid();
        PaintBox->update();
    }
    if (m_lines.empty())
        return;
    QPainter painter(&m_plot);
    for (const TPenLine& line : m_lines) {
        painter.setPen(QPen(QColor(line.colour), line.width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(line.from, line.to);
    }
    painter.end();
    m_lines.clear();
    const QRect area = m_linesArea;
    m_linesArea = QRect();
    PaintBox->update(area);
}

void TStiftplotter::RepaintChanged()
{
    DrawPending();
}

const QImage& TStiftplotter::Plot()
{
    DrawPending();
    return m_plot;
}

void TStiftplotter::SetMarkerVisible(bool visible)
{
    if (PenMarker->isHidden() == visible)
        PenMarker->setVisible(visible);
}

void TStiftplotter::ClearPlot()
{
    // A range input that changes in every step clears in every step: the picture is cleared
    // when it is drawn next (at the tick, or when it is painted or asked for).
    if (m_drawn)
        ++Clearings;
    m_drawn = false;
    m_lines.clear();
    m_linesArea = QRect();
    const QSize size = PaintBox->size().expandedTo(QSize(1, 1));
    if (m_plot.size() != size)
        m_plot = QImage(size, QImage::Format_RGB32);
    Connected = false;
    m_clearDue = true;
    RequestRepaintChanged(*PaintBox, *this);
}

void TStiftplotter::DrawGrid()
{
    if (m_plot.isNull())
        return;
    QPainter p(&m_plot);
    const QColor grid = TColorToQColor(GridColor);
    const int W = m_plot.width(), H = m_plot.height();
    const int w = W - 1, h = H - 1;
    if (CentreLineY) {
        p.setPen(QPen(grid, 2));
        p.drawLine(RoundInt(w / 2.0), 0, RoundInt(w / 2.0), h);
    }
    if (CentreLineX) {
        p.setPen(QPen(grid, 2));
        p.drawLine(0, RoundInt(h / 2.0), w, RoundInt(h / 2.0));
    }
    p.setPen(QPen(grid, 0));
    if (GridType == 1) {
        for (int i = 0; i <= 20; ++i) {
            const int x = RoundInt(w * i / 20.0), y = RoundInt(h * i / 20.0);
            p.drawLine(x, 0, x, h);
            p.drawLine(0, y, w, y);
        }
    } else if (GridType == 2) {
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i <= 10; ++i)
            p.drawEllipse(QRect(QPoint(RoundInt(w * i / 20.0), RoundInt(h * i / 20.0)),
                                QPoint(RoundInt(w - w * i / 20.0), RoundInt(h - h * i / 20.0))));
    }
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(12);
    p.setFont(font);
    p.setBackgroundMode(Qt::OpaqueMode);
    p.setBackground(TColorToQColor(HintergrundFarbe));
    p.setPen(TColorToQColor(TextColor));
    const QFontMetrics m = p.fontMetrics();
    const auto text = [&](int x, int y, const QString& s) { p.drawText(x, y + m.ascent(), s); };
    if (LabelLeft)
        text(3, H / 2 + 3, Labels[0]);
    if (LabelRight)
        text(W - m.horizontalAdvance(Labels[1]) - 3, H / 2 + 3, Labels[1]);
    if (LabelTop)
        text(W / 2 + 3, 3, Labels[3]);
    if (LabelBottom)
        text(W / 2 + 3, H - m.height() - 3, Labels[2]);
}

void TStiftplotter::Fade()
{
    if (FadeStrength == 0 || m_plot.isNull())
        return;
    DrawPending();
    QPainter p(&m_plot);
    QColor veil = TColorToQColor(HintergrundFarbe);
    veil.setAlpha(FadeStrength);
    p.fillRect(m_plot.rect(), veil);
    p.end();
    DrawGrid();
    RequestRepaint(*PaintBox);
}

void TStiftplotter::SetHintergrundFarbe(int32_t color)
{
    TFP_Element::SetHintergrundFarbe(color);
    ClearPlot();
}

QImage TStiftplotter::Snapshot()
{
    DrawPending();
    if (GridInFront)
        DrawGrid();
    return m_plot.copy();
}

void TStiftplotter::CopyToClipboard()
{
    QApplication::clipboard()->setImage(Snapshot());
}

bool TStiftplotter::SaveImage(const QString& fileName, TLinkPolicy links, TSeenFile* seen)
{
    Saving = true;
    QString reason;
    const bool ok = EnsureFolderFor(fileName, &reason) &&
                    WriteImageFile(fileName, Snapshot(), ExportFormat == 0 ? "JPG" : "BMP", &reason, links, seen);
    Saving = false;
    if (!ok)
        MessageDlg(Lang3Q("Das Bild kann nicht gespeichert werden:", "The picture cannot be saved:",
                          "Impossible d'enregistrer l'image :") +
                       u'\n' + ShownName(QDir::toNativeSeparators(fileName)) + QStringLiteral("\n") + reason,
                   mtError, mbOK);
    return ok;
}

QString TStiftplotter::AutoFileName(const QDateTime& now) const
{
    return Ctx().ProgramFolder + QStringLiteral("Data/") + TimeStampedName(Hint, now) +
           (ExportFormat == 0 ? QStringLiteral(".JPG") : QStringLiteral(".BMP"));
}

void TStiftplotter::SaveAs()
{
    // What the pen draws while the file is chosen is saved with the rest; a plot cleared
    // meanwhile only when the person agrees.
    const TChosenContent chosen(
        [this] { return Clearings; }, nullptr,
        {QString(),
         Lang3Q("Die Zeichnung wurde gelöscht, während die Datei gewählt wurde.\n"
                "Die jetzt gezeigte Zeichnung als „%1“ speichern?",
                "The plot was cleared while the file was being chosen.\n"
                "Save the plot shown now as \"%1\"?",
                "Le tracé a été effacé pendant le choix du fichier.\n"
                "Enregistrer le tracé affiché maintenant sous «\u00a0%1\u00a0»\u00a0?"),
         Lang3Q("„%1“ wurde nicht gespeichert: die Zeichnung wurde wieder gelöscht, während die "
                "Frage offen war.",
                "\"%1\" was not saved: the plot was cleared again while the question was open.",
                "« %1 » n'a pas été enregistré : le tracé a de nouveau été effacé pendant que la "
                "question était ouverte.")});
    const QString file = ExportFormat == 0 ? AskRecorderFile(this, true, QStringLiteral("JPEG (*.JPG)"), QStringLiteral("JPG"))
                                           : AskRecorderFile(this, true, QStringLiteral("Bitmap (*.BMP)"), QStringLiteral("BMP"));
    if (!file.isEmpty() && chosen.MayActOn(file))
        SaveImage(file, TLinkPolicy::FollowFixed);
}

void TStiftplotter::Command(int tag)
{
    switch (tag) {
    case cmPlotCopy: CopyToClipboard(); break;
    case cmPlotReset: ClearPlot(); break;
    case cmPlotSave: SaveAs(); break;
    case cmPlotPrint: PrintPreview(); break;
    default: break;
    }
}

void TStiftplotter::contextMenuEvent(QContextMenuEvent* event)
{
    if (ElementEnabled())
        Popup->popup(event->globalPos());
}

void TStiftplotter::HotkeyPressed(int32_t action)
{
    switch (action) {
    case 1: ClearPlot(); break;
    case 2: SaveImage(AutoFileName(Clock().LocalTime()), TLinkPolicy::Follow, &AutoSaved); break;
    case 4: CopyToClipboard(); break;
    default: break;
    }
}

void TStiftplotter::HotkeyReleased(int32_t action)
{
    if (action == 3)
        PrintNow();
}

// --- Printing --------------------------------------------------------------------------------

TPrintJob TStiftplotter::PrintJob()
{
    TPrintJob job{Print, Headline, Comments, {}, {}};
    job.OnSetupPrinter = OnSetupPrinter;
    job.PaintPage = [this](QPainter& painter, const TPageOptions& o) { PaintPrintPage(painter, o); };
    return job;
}

void TStiftplotter::PrintPreview()
{
    TPrintJob job = PrintJob();
    RunPrintPreview(this, job);
}

bool TStiftplotter::PrintNow()
{
    TPrintJob job = PrintJob();
    return PrintPageDirect(job);
}

void TStiftplotter::PaintPrintPage(QPainter& painter, const TPageOptions& o)
{
    if (!BeginInstrumentPage(painter, o, size(), Print.Origin))
        return;
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setPixelSize(12);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const int headWidth = painter.fontMetrics().horizontalAdvance(o.Headline);
    painter.drawText(QPoint((width() - headWidth) / 2, -RoundInt(1.5 * 12) + painter.fontMetrics().ascent()), o.Headline);
    font.setBold(false);
    font.setPixelSize(10);
    painter.setFont(font);
    // Only the lines the page shows, each at most a character per pixel of the plot's width.
    const auto [first, last] = RowsOnPage(painter, o.Page, height(), 10, int(o.Comments.size()));
    for (int i = first; i < last; ++i)
        painter.drawText(QPoint(0, height() + 10 * i + painter.fontMetrics().ascent()),
                         ShownHead(o.Comments.at(i), std::max(1, width())));
    painter.drawImage(QPoint(0, 0), Snapshot());
    painter.restore();
}

// --- Element data ----------------------------------------------------------------------------

void TStiftplotter::WriteElementData(TWriter& writer)
{
    TFP_Element::WriteElementData(writer);
    WriteExtent(writer, width());
    WriteExtent(writer, height());
    writer.WriteBoolean(GridInFront);
    writer.WriteBoolean(CentreLineX);
    writer.WriteBoolean(CentreLineY);
    writer.WriteRawInt32(TextColor);
    writer.WriteRawInt32(HintergrundFarbe);
    writer.WriteRawInt32(GridColor);
    for (const QString& label : Labels)
        writer.WriteString(label);
    writer.WriteString(XUnit);
    writer.WriteString(YUnit);
    writer.WriteInteger(GridType);
    writer.WriteInteger(ExportFormat);
    writer.WriteBoolean(LabelTop);
    writer.WriteBoolean(LabelBottom);
    writer.WriteBoolean(LabelRight);
    writer.WriteBoolean(LabelLeft);
    WritePrintSettings(writer, Print, Headline, Comments);
}

void TStiftplotter::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    const int w = reader.ReadRawInt16();
    const int h = reader.ReadRawInt16();
    GridInFront = reader.ReadBoolean();
    CentreLineX = reader.ReadBoolean();
    CentreLineY = reader.ReadBoolean();
    TextColor = reader.ReadRawInt32();
    HintergrundFarbe = reader.ReadRawInt32();
    GridColor = reader.ReadRawInt32();
    for (QString& label : Labels)
        label = reader.ReadString();
    XUnit = reader.ReadString();
    YUnit = reader.ReadString();
    const int grid = reader.ReadInteger();
    GridType = grid >= 0 && grid <= 2 ? grid : 1;
    ExportFormat = reader.ReadInteger() == 1 ? 1 : 0;
    LabelTop = reader.ReadBoolean();
    LabelBottom = reader.ReadBoolean();
    LabelRight = reader.ReadBoolean();
    LabelLeft = reader.ReadBoolean();
    ReadPrintSettings(reader, Print, Headline, Comments);
    setGeometry(x(), y(), std::max(0, w), std::max(0, h));
    FitPaintBox();
    ClearPlot();
}

int TStiftplotter::EditProperties()
{
    TDefault_Dlg& dlg = Default_Dlg(Hint, 18081);
    TPropScrollbox& sheet = *dlg.PropScrollbox;
    QString xUnit = XUnit, yUnit = YUnit;
    sheet.AddEditProp(Tr("Einheit") + QStringLiteral(" [X]"), xUnit, 0, 64);
    sheet.AddEditProp(Tr("Einheit") + QStringLiteral(" [Y]"), yUnit, 0, 64);
    sheet.AddCaptionProp(Tr("Bereich"));
    sheet.AddCheckProp(Tr("Oben"), LabelTop);
    sheet.AddCheckProp(Tr("Unten"), LabelBottom);
    sheet.AddCheckProp(Tr("Links"), LabelLeft);
    sheet.AddCheckProp(Tr("Rechts"), LabelRight);
    sheet.AddCaptionProp(Tr("Raster"));
    int32_t grid = GridType;
    sheet.AddComboProp(Tr("Raster"), grid, {Tr("Kein"), Tr("Kartesisch"), Tr("Polar")}, 120);
    sheet.AddCheckProp(Tr("Mittellinie") + QStringLiteral(" [X]"), CentreLineX);
    sheet.AddCheckProp(Tr("Mittellinie") + QStringLiteral(" [Y]"), CentreLineY);
    sheet.AddCheckProp(Tr("Raster im Vordergrund"), GridInFront);
    sheet.AddCaptionProp(Tr("Farbe"));
    int32_t background = HintergrundFarbe;
    sheet.AddColorProp(Tr("Raster"), GridColor);
    sheet.AddColorProp(Tr("Text"), TextColor);
    sheet.AddColorProp(Tr("Hintergrund"), background);
    sheet.AddCaptionProp(Tr("Export"));
    int32_t format = ExportFormat;
    sheet.AddComboProp(Tr("Format"), format, {QStringLiteral("JPEG (*.JPG)"), QStringLiteral("BITMAP (*.BMP)")}, 120);
    const QStringList actions = ActionNames();
    AddHotkeyRows(*this, sheet, actions);
    AddOptionRows(*this, sheet, nullptr, 120);
    const int result = dlg.Execute();
    if (result == 1) {
        XUnit = xUnit;
        YUnit = yUnit;
        GridType = std::clamp(grid, 0, 2);
        ExportFormat = format == 1 ? 1 : 0;
        HintergrundFarbe = background;
        ClearPlot();
    }
    update();
    return result;
}
