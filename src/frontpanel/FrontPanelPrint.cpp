// The front panel's picture: copying it to the clipboard, the print preview and printing.

#include "frontpanel/FrontPanel.h"

#include "frontpanel/Design.h"
#include "frontpanel/chart/Chart.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QLayout>
#include <QPainter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

QFont ArialFont(bool bold, Extended pixelHeight)
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(bold);
    font.setPixelSize(std::max(1, static_cast<int>(RoundHalfEven(pixelHeight))));
    return font;
}

// What the texts take on the page, in picture pixels (their fonts grow with the picture): the
// headline's room above the picture and its width, the comment lines' room below it.
struct TTextRoom {
    Extended Above = 0;
    Extended HeadlineWidth = 0;
    Extended Below = 0;
};

TTextRoom RoomOfTexts(const QString& headline, const QStringList& comments)
{
    constexpr Extended kProbe = 100;  // the scale at which the fonts are measured
    TTextRoom room;
    if (!headline.isEmpty()) {
        const QFontMetricsF head(ArialFont(true, kProbe * 20));
        room.Above = 1.5L * head.height() / kProbe;
        room.HeadlineWidth = head.horizontalAdvance(headline) / kProbe;
    }
    if (!comments.isEmpty())
        room.Below = Extended(comments.size() + 1)
                     * QFontMetricsF(ArialFont(false, kProbe * 12)).height() / kProbe;
    return room;
}

// The page of the preview or the printer: the picture as large as the page takes it with the
// headline above and the comment lines below, at the zoom; placed where the preview put it
// (its origin kept in print.Origin), or in the middle of this very page with "Seitenmitte".
void PaintPanelPage(QPainter& painter, const QImage& image, const TPageOptions& o,
                    TChartPrintSettings& print)
{
    const bool preview = o.Target == TPaintTarget::Preview;
    if (preview)
        painter.fillRect(QRect(QPoint(), o.Page), Qt::white);
    if (image.isNull() || o.Page.isEmpty())
        return;
    const auto round = [](Extended v) { return static_cast<int>(RoundHalfEven(v)); };
    const Extended iw = image.width();
    const Extended ih = image.height();
    const Extended pw = o.Page.width();
    const Extended ph = o.Page.height();
    const TTextRoom room = RoomOfTexts(o.Headline, o.Comments);
    const Extended s = std::min(pw / std::max(iw, room.HeadlineWidth),
                                ph / (room.Above + ih + room.Below))
                       * Extended(o.Zoom);
    if (!(s > 0))
        return;
    QPoint position = print.Origin;
    if (preview && o.Offset)
        position = QPoint(round(o.Offset->x() / s), round(o.Offset->y() / s));
    if (preview ? o.Centred : print.Centred) {
        position = QPoint(round((pw / s - iw) / 2),
                          round((ph / s - room.Above - ih - room.Below) / 2 + room.Above));
        if (preview && o.Offset)
            *o.Offset = QPoint(round(position.x() * s), round(position.y() * s));
    }
    if (preview)
        print.Origin = position;

    const Extended x = position.x();
    const Extended y = position.y();
    const QRect target(round(s * x), round(s * y), round(s * iw), round(s * ih));
    painter.drawImage(target, image);

    // Texts are drawn at their base line, unclipped.
    painter.setPen(Qt::black);
    const QFont headFont = ArialFont(true, s * 20);
    painter.setFont(headFont);
    const QFontMetricsF head(headFont, painter.device());
    const Extended headX = target.x() + (target.width() - head.horizontalAdvance(o.Headline)) / 2;
    const Extended headY = s * y - 1.5L * head.height();
    painter.drawText(QPointF(double(headX), double(headY + head.ascent())), o.Headline);

    const QFont commentFont = ArialFont(false, s * 12);
    painter.setFont(commentFont);
    const QFontMetricsF comment(commentFont, painter.device());
    for (int k = 0; k < o.Comments.size(); ++k) {
        const Extended ly = s * (ih + y) + (k + 1) * comment.height();
        painter.drawText(QPointF(double(s * x), double(ly + comment.ascent())), o.Comments.at(k));
    }
}

// The window's print settings as the shared preview and printing take them.
TChartPrintSettings ChartSettings(const TPanelPrintSettings& p)
{
    TChartPrintSettings c;
    c.Zoom = double(p.PrintScale);
    c.ZoomPos = p.Zoom;
    c.BlackWhite = p.Hidden;
    c.Centred = p.Centered;
    c.Background = p.Background;
    c.PrinterIndex = p.PrinterIndex;
    c.Orientation = p.Orientation;
    c.Origin = p.PrintPosition;
    c.PreviewOffset = p.PreviewOffset;
    return c;
}

} // namespace

Extended PrintScaleForZoom(int32_t zoom)
{
    return std::pow(10.0L, static_cast<Extended>(100 - zoom) / 100.0L);
}

QImage TFrontplatte::CapturePanelImage()
{
    SetToolStripHeight(2);
    // The picture shows the panel as it runs: no grid, selection frames or edit-mode bar.
    // They come back after it is taken.
    const QScopedValueRollback picture(FPState().TakingPicture, true);
    const auto bar = qScopeGuard([this, shown = !Statusbar->isHidden()] {
        Statusbar->setVisible(shown);
        if (layout())
            layout()->activate();
    });
    Statusbar->hide();
    if (layout())
        layout()->activate();
    Panel1->hide();
    return grab().toImage();
}

void TFrontplatte::CopyPicture()
{
    if (CopyBtn->isHidden())
        return;
    const QImage image = CapturePanelImage();
    QApplication::clipboard()->setImage(image);
    m_rootDesign->RefreshTransparency(this);
}

void TFrontplatte::PrintPicture()
{
    if (PrintBtn->isHidden())
        return;
    PrintPanel(CapturePanelImage());
}

void TFrontplatte::PrintPanel(const QImage& image)
{
    TChartPrintSettings print = ChartSettings(m_print);
    QString headline = m_print.Headline;
    QStringList comments = m_print.Comment;
    TPrintJob job = PanelJob(image, print, headline, comments);
    if (RunPrintPreview(this, job) == mrCancel)
        return;
    m_print.Centered = print.Centred;
    m_print.Hidden = print.BlackWhite;
    m_print.Background = print.Background;
    m_print.Zoom = print.ZoomPos;
    m_print.PrintScale = PrintScaleForZoom(print.ZoomPos);
    m_print.PrinterIndex = print.PrinterIndex;
    m_print.Orientation = print.Orientation;
    m_print.PrintPosition = print.Origin;
    m_print.PreviewOffset = print.PreviewOffset;
    m_print.Headline = headline;
    m_print.Comment = comments;
}

bool TFrontplatte::PrintDirect(const QImage& image)
{
    TChartPrintSettings print = ChartSettings(m_print);
    QString headline = m_print.Headline;
    QStringList comments = m_print.Comment;
    TPrintJob job = PanelJob(image, print, headline, comments);
    if (image.isNull()) {
        MessageDlg(job.Failure, mtError, mbOK);
        return false;
    }
    return PrintPageDirect(job);
}

TPrintJob TFrontplatte::PanelJob(const QImage& image, TChartPrintSettings& print,
                                 QString& headline, QStringList& comments)
{
    TPrintJob job{print, headline, comments, {}, m_events.OnSetupPrinter};
    job.PaintPage = [image, &print](QPainter& painter, const TPageOptions& options) {
        PaintPanelPage(painter, image, options, print);
    };
    job.DocName = QStringLiteral("FPL");
    job.ColourOptions = false;
    job.Failure = Lang3Q("Die Frontplatte kann nicht gedruckt werden.",
                         "The front panel cannot be printed.",
                         "Impossible d'imprimer le panneau de contrôle.");
    return job;
}
