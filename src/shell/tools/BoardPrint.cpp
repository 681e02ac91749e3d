/*
 * Scales a board's items onto one page and paints them, for the preview and for the printed page
 * alike. RenderBoardPrint does both, reading scale, centring and offset from the board's own print
 * settings, so whoever calls it must put the wanted values there first. The dialog does so only
 * for the length of each preview paint and then puts the old settings back. PrintBoard runs the
 * dialog, stores its choices unless it was cancelled, and only then paints to the same printer
 * object the preview used.
 */
#include "shell/tools/BoardPrint.h"

#include "core/board/Platine.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Printing.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {

// Board units per pixel at zoom 1: 254 units are 16 pixels.
constexpr double kPixelsPerUnit = 16.0 / 254.0;

// Pixels per board unit of a canvas mapped at this zoom (as TCanvas rounds it).
double DevicePerUnit(double zoom)
{
    // Rounds 16 * zoom to whole pixels, at least one, so offsets computed with it match what the
    // canvas draws: zoom 1.55 gives 24.8, hence 25 / 254 and not 24.8 / 254.
    return std::max<double>(1.0, std::round(16.0 * zoom)) / 254.0;
}

} // namespace

double PrintScaleOf(int sliderPosition)
{
    // Logarithmic, so equal slider steps change the size by equal factors: ten positions are
    // always a factor of 10^0.1, about 1.26. Position 150 gives about 0.316.
    return std::pow(10.0, (200 - sliderPosition) / 100.0) / 10.0;
}

double PrintZoom(QSize page, const TPlatine& board, double scale)
{
    // At least one pixel each way, so that a board without extent does not divide by zero.
    const double width = std::max(1.0, board.BoardWidth() * kPixelsPerUnit);
    const double height = std::max(1.0, board.BoardHeight() * kPixelsPerUnit);
    // The tighter direction decides, which keeps the proportions: a board of 2540 x 2540 units is
    // 160 pixels square, and a page of 4800 x 3200 gives min(30, 20) = 20 before the scale.
    return std::min(page.width() / width, page.height() / height) * scale;
}

void RenderBoardPrint(TPlatine& board, QPainter& painter, QSize page, bool blackWhite)
{
    // A reference, not a copy: centring below changes the board's stored offset, which the preview
    // picks up afterwards.
    TPrintSettings& s = board.PrintSettings();
    const double zoom = PrintZoom(page, board, s.Scale);
    if (s.Centered) {
        const TRect r = board.GetItemsBounds(false);
        const double k = DevicePerUnit(zoom);
        // Half the page in board units less the middle of the items. With 4000 pixels at zoom 10,
        // k is 160 / 254 and half the page 3175 units; items from 254 with width 508 give 3175 -
        // 254 - 254 = 2667. The mapping takes the offset negated, so a positive one moves the
        // items right and down.
        s.Offset = QPoint(int(std::lround(page.width() / 2.0 / k - r.Left - r.Width() / 2.0)),
                          int(std::lround(page.height() / 2.0 / k - r.Top - r.Height() / 2.0)));
    }
    TCanvas canvas(&painter);
    canvas.SetMapping(zoom, -s.Offset);
    // The old value is captured here, so this guard has to stand before the call that changes it.
    // Both this flag and the program-wide colour setting return to their former values on leaving.
    const auto monochrome = qScopeGuard([&board, was = board.MonochromePrint()] {
        board.SetMonochromePrint(was);
    });
    board.SetMonochromePrint(blackWhite);
    const QScopedValueRollback colours(Ctx().ColorSymbols, !blackWhite);
    board.PaintItems(canvas);
}

// --- Preview ----------------------------------------------------------------------------------

TBoardPrintDlg::TBoardPrintDlg(TPlatine& board, QWidget* parent)
    : QDialog(parent)
    , m_board(board)
    , m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
    , m_previewOffset(board.PrintSettings().Offset)
{
    setObjectName(QStringLiteral("TPreviewDlg"));
    setWindowTitle(Lang3Q("Druckvorschau", "Print preview", "Aperçu avant impression"));
    resize(720, 640);
    const TPrintSettings& s = board.PrintSettings();

    auto* layout = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    top->addWidget(new TPlainLabel(Lang3Q("Drucker:", "Printer:", "Imprimante :"), this));
    PrinterBox = Named(new QComboBox(this), "PrinterBox");
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    for (const QPrinterInfo& info : printers)
        PrinterBox->addItem(info.printerName());
    // This entry stands at index 0 while the printer list is empty; ApplyPrinter therefore sets no
    // name for it and StoreSettings writes -1.
    if (printers.isEmpty())
        PrinterBox->addItem(Lang3Q("(kein Drucker)", "(no printer)", "(aucune imprimante)"));
    // A stored printer beyond those installed falls back to the default printer.
    int index = 0;
    if (s.PrinterIndex >= 0 && s.PrinterIndex < printers.size())
        index = s.PrinterIndex;
    else
        for (int i = 0; i < printers.size(); ++i)
            if (printers[i].isDefault())
                index = i;
    PrinterBox->setCurrentIndex(index);
    top->addWidget(PrinterBox, 1);
    OrientationBox = Named(new QComboBox(this), "OrientationBox");
    OrientationBox->addItems({Lang3Q("Hochformat", "Portrait", "Portrait"),
                              Lang3Q("Querformat", "Landscape", "Paysage")});
    OrientationBox->setCurrentIndex(s.Orientation == 1 ? 1 : 0);
    top->addWidget(OrientationBox);
    layout->addLayout(top);

    Preview = Named(new QPrintPreviewWidget(m_printer.get(), this), "pvPaintBox");
    layout->addWidget(Preview, 1);

    auto* options = new QHBoxLayout;
    CB_Mitte = Named(new QCheckBox(Lang3Q("Seitenmitte", "Centre of page", "Centre de page"), this),
                     "CB_Mitte");
    CB_Mitte->setChecked(s.Centered);
    CB_SW = Named(new QCheckBox(Lang3Q("s/w-&Druck", "b/w &print", "Impression n/&b"), this), "CB_SW");
    CB_SW->setChecked(s.BlackWhite);
    options->addWidget(CB_Mitte);
    options->addWidget(CB_SW);
    options->addSpacing(12);
    options->addWidget(new TPlainLabel(Lang3Q("Größe:", "Size:", "Taille :"), this));
    ZoomScroller = Named(new QSlider(Qt::Horizontal, this), "ZoomScroller");
    ZoomScroller->setRange(0, 200);
    // The slider grows to the right: its value is the stored position turned round.
    ZoomScroller->setInvertedAppearance(true);
    ZoomScroller->setValue(std::clamp(s.Size, 0, 200));
    options->addWidget(ZoomScroller, 1);
    layout->addLayout(options);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    PrintBtn = Named(new QPushButton(Lang3Q("&Drucken...", "&Print...", "&Imprimer..."), this),
                     "PrintBtn");
    OKBtn = Named(new QPushButton(QStringLiteral("&OK"), this), "OKBtn");
    CancelBtn = Named(new QPushButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), this),
                      "CancelBtn");
    for (QPushButton* b : {PrintBtn, OKBtn, CancelBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    // Paints with the dialog's current values placed in the board's settings for a moment. Without
    // centring, the offset used is the one stored in the board, so unticking the box returns to
    // it.
    connect(Preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        QPainter painter(printer);
        const QRect page = printer->pageLayout().paintRectPixels(printer->resolution());
        TPrintSettings& settings = m_board.PrintSettings();
        // Must be a copy taken before the first change, since settings refers to the board's own
        // data.
        const TPrintSettings kept = settings;
        settings.Centered = CB_Mitte->isChecked();
        settings.Scale = PrintScaleOf(ZoomScroller->value());
        RenderBoardPrint(m_board, painter, page.size(), CB_SW->isChecked());
        // The preview shows; only OK or printing keeps what it shows.
        const QPoint offset = settings.Offset;
        settings = kept;
        // Kept apart from the restored settings so that StoreSettings can take over the offset
        // last shown.
        m_previewOffset = offset;
    });
    // Connected only after the controls have their starting values, so filling them in triggers no
    // repaint.
    const auto refresh = [this] { Preview->updatePreview(); };
    connect(CB_Mitte, &QCheckBox::toggled, this, refresh);
    connect(CB_SW, &QCheckBox::toggled, this, refresh);
    connect(ZoomScroller, &QSlider::valueChanged, this, refresh);
    connect(PrinterBox, &QComboBox::currentIndexChanged, this, [this] {
        ApplyPrinter();
        Preview->updatePreview();
    });
    connect(OrientationBox, &QComboBox::currentIndexChanged, this, [this] {
        ApplyPrinter();
        Preview->updatePreview();
    });
    connect(PrintBtn, &QPushButton::clicked, this, [this] {
        // This result is what makes PrintBoard go on to print; OK only stores the settings.
        SetModalResult(*this, mrYes);
        accept();
    });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The boxes were set before their signals were connected, so the printer has to be given the
    // initial choice here.
    ApplyPrinter();
    Preview->fitInView();
}

TBoardPrintDlg::~TBoardPrintDlg() = default;

void TBoardPrintDlg::ApplyPrinter()
{
    const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
    const int index = PrinterBox->currentIndex();
    // Box entries were added in the order of the printer list, so the index serves for both; one
    // outside the list leaves the printer name as it is.
    if (index >= 0 && index < printers.size())
        m_printer->setPrinterName(printers.at(index).printerName());
    m_printer->setPageOrientation(OrientationBox->currentIndex() == 1 ? QPageLayout::Landscape
                                                                      : QPageLayout::Portrait);
}

void TBoardPrintDlg::StoreSettings()
{
    TPrintSettings& s = m_board.PrintSettings();
    // With no printer installed the box still has a current entry, so -1 is stored instead of its
    // index.
    s.PrinterIndex = QPrinterInfo::availablePrinters().isEmpty() ? -1 : PrinterBox->currentIndex();
    s.Orientation = OrientationBox->currentIndex();
    s.Centered = CB_Mitte->isChecked();
    s.BlackWhite = CB_SW->isChecked();
    s.Size = ZoomScroller->value();
    // Size is the slider position and Scale the factor derived from it; RenderBoardPrint uses
    // Scale, the dialog restores its slider from Size, so the two must be set together.
    s.Scale = PrintScaleOf(s.Size);
    s.Offset = m_previewOffset;
}

int PrintBoard(TPlatine& board, QWidget* parent)
{
    board.SelectAll(false);
    TBoardPrintDlg dialog(board, parent);
    const int result = ShowModal(dialog);
    if (result == mrCancel)
        return result;
    // Has to come before painting, because RenderBoardPrint takes scale, centring and offset from
    // the board. After OK the work ends here.
    dialog.StoreSettings();
    if (result != mrYes)
        return result;
    QPrinter& printer = dialog.Printer();
    printer.setDocName(QStringLiteral("Tavrinol"));
    QPainter painter;
    // If printing cannot begin, the result is still mrYes and the settings stay stored.
    if (!BeginPrinting(painter, printer, parent,
                       Lang3Q("Die Schaltung kann nicht gedruckt werden.",
                              "The circuit cannot be printed.", "Impossible d'imprimer le circuit.")))
        return result;
    // The printable area at the printer's resolution, measured as in the preview, so both give the
    // same layout.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    RenderBoardPrint(board, painter, page.size(), board.PrintSettings().BlackWhite);
    painter.end();
    return result;
}
