/*
 * Runs one modal property sheet after another for callers that bind rows to their own variables.
 * Default_Dlg picks an instance that is not in use or makes a new one, the caller adds its rows,
 * and Execute then fits, shows, writes back on OK and frees the rows, in that order. The row mark
 * m_standingRows is set for the length of Execute; it tells Default_Dlg which instances are taken
 * and Execute which rows belong to a nested call. FitToRows derives the window size from the rows
 * and the title, and LayoutChildren places the sheet above the fixed button panel. Rows have to be
 * added before Execute, since the sheet is cleared when it ends.
 */
#include "ui/SettingsDialog.h"

#include "platform/Help.h"
#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "widgets/PlainText.h"

#include <QFontMetrics>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QPainter>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStyle>
#include <QToolButton>
#include <QWhatsThis>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Its functions are empty until SetPinPortDialogHooks is called, so each use tests them first.
TPinPortDialogHooks g_pinHooks;
// The shared instances: more than one only while one stands and another is asked for.
std::vector<TDefault_Dlg*> g_defaultDlgs;

// The pin button's picture: a chip with pins on both sides.
QPixmap PinGlyph()
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setPen(QColor(64, 64, 64));
    p.setBrush(QColor(40, 40, 40));
    p.drawRect(4, 1, 7, 13);
    p.setPen(QColor(160, 160, 160));
    // Four pins a side, at y 3, 6, 9 and 12, one pixel clear of the body.
    for (int y = 3; y <= 12; y += 3) {
        p.drawLine(1, y, 3, y);
        p.drawLine(12, y, 14, y);
    }
    return pm;
}

// One picture of a meter movement: the scale in black, the pointer in red.
QPixmap MeterPicture(int type)
{
    constexpr int w = 32;
    constexpr int h = 24;
    QPixmap pm(w, h);
    pm.fill(Qt::white);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(128, 128, 128));
    p.drawRect(0, 0, w - 1, h - 1);
    const QPen scale(Qt::black, 1.5);
    const QPen pointer(Qt::red, 1.5);
    const double pi = 3.14159265358979323846;
    switch (type) {
    case 0: { // round, pivot below
        // The pivot lies at y 33.6, below the 24 pixel picture, so the lower part of the needle is
        // clipped. Arc angles are in sixteenths of a degree: the scale starts at 60 degrees and
        // spans 60 more, and the needle's 1.2 radians, about 69 degrees, fall inside it.
        const QPointF c(w / 2.0, h * 1.4);
        p.setPen(scale);
        p.drawArc(QRectF(c.x() - 24, c.y() - 24, 48, 48), 60 * 16, 60 * 16);
        p.setPen(pointer);
        p.drawLine(c, QPointF(c.x() + 22 * std::cos(1.2), c.y() - 22 * std::sin(1.2)));
        break;
    }
    case 1: // straight horizontal scale, upright needle
        p.setPen(scale);
        p.drawLine(4, 7, w - 5, 7);
        p.setPen(pointer);
        p.drawLine(QPointF(w * 0.6, h - 3), QPointF(w * 0.6, 4));
        break;
    case 2: // vertical scale, needle from the left
        p.setPen(scale);
        p.drawLine(w - 9, 3, w - 9, h - 4);
        p.setPen(pointer);
        p.drawLine(QPointF(2, h * 0.4), QPointF(w - 6, h * 0.4));
        break;
    case 3: // vertical scale, needle from the right
        p.setPen(scale);
        p.drawLine(8, 3, 8, h - 4);
        p.setPen(pointer);
        p.drawLine(QPointF(w - 3, h * 0.4), QPointF(5, h * 0.4));
        break;
    default: { // quarter circles: pivot bottom left, bottom right, top left, top right
        const bool right = type == 5 || type == 7;
        const bool top = type == 6 || type == 7;
        const QPointF c(right ? w - 4 : 4, top ? 4 : h - 4);
        const double r = h - 6;
        // Start angle of the quarter that opens from the pivot into the picture, counted
        // counter-clockwise from three o'clock. Type 5 has its pivot bottom right at (28, 20) and
        // starts at 90, so the arc runs up and to the left.
        const int start = (right ? (top ? 180 : 90) : (top ? 270 : 0));
        p.setPen(scale);
        p.drawArc(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), start * 16, 90 * 16);
        // The needle stands 50 degrees into the quarter. For type 5 that is 140 degrees, and its
        // tip lands near (16, 10); the sine is subtracted because y grows downwards.
        const double a = (start + 50) * pi / 180.0;
        p.setPen(pointer);
        p.drawLine(c, QPointF(c.x() + (r - 2) * std::cos(a), c.y() - (r - 2) * std::sin(a)));
        break;
    }
    }
    return pm;
}

} // namespace

void SetPinPortDialogHooks(TPinPortDialogHooks hooks)
{
    g_pinHooks = std::move(hooks);
}

const TPinPortDialogHooks& PinPortDialogHooks()
{
    return g_pinHooks;
}

TDefault_Dlg::TDefault_Dlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("Default_Dlg"));
    setMinimumWidth(kDesignWidth);
    setMaximumHeight(kDesignMaxHeight);
    setSizeGripEnabled(false);

    PropScrollbox = new TPropScrollbox(this);
    PropScrollbox->setObjectName(QStringLiteral("PropScrollbox"));
    PropScrollbox->OnRowsChanged = [this](QObject*) { RowsChanged(); };

    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));

    PinBtn = new QToolButton(Panel1);
    PinBtn->setObjectName(QStringLiteral("PinBtn"));
    PinBtn->setIcon(QIcon(PinGlyph()));
    PinBtn->setAutoRaise(true);
    SetToolTipText(PinBtn, QString::fromUtf8("Anschlüsse..."));
    PinBtn->hide();
    connect(PinBtn, &QToolButton::clicked, this, [this]() { PinBtnClick(); });

    OKBtn = new QPushButton(QStringLiteral("&OK"), Panel1);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);

    Button1 = new QPushButton(QStringLiteral("&Abbrechen"), Panel1);
    Button1->setObjectName(QStringLiteral("Button1"));
    // Without this the button would become the default one when it gets the focus, and Enter would
    // cancel.
    Button1->setAutoDefault(false);
    connect(Button1, &QPushButton::clicked, this, &QDialog::reject);

    BuildMeterBitmaps();
    resize(kDesignWidth, kPanelHeight + 60);
    LayoutChildren();
    TranslateCaptions();
}

TDefault_Dlg::~TDefault_Dlg()
{
    // No pin-editor hook may point into a dialog that is gone.
    if (g_pinHooks.ClearPinEditorHooks)
        g_pinHooks.ClearPinEditorHooks();
    // Default_Dlg walks this list, so a destroyed dialog has to leave it. For an instance that was
    // never listed nothing is erased.
    std::erase(g_defaultDlgs, this);
}

void TDefault_Dlg::BuildMeterBitmaps()
{
    // The position in the list is the type number passed to MeterPicture, so the order must stay 0
    // to 7.
    MeterBitmaps.clear();
    for (int type = 0; type < 8; ++type)
        MeterBitmaps << MeterPicture(type);
}

void TDefault_Dlg::TranslateCaptions()
{
    // Languages other than 1 and 2 leave the captions as they are, which after construction means
    // German.
    switch (Ctx().CurrentLanguage) {
    case 1:
        Button1->setText(QStringLiteral("&Cancel"));
        SetToolTipText(PinBtn, QStringLiteral("Pins connections..."));
        break;
    case 2:
        Button1->setText(QStringLiteral("&Annuler"));
        SetToolTipText(PinBtn, QStringLiteral("Raccordements..."));
        break;
    default: break;
    }
}

void TDefault_Dlg::AddOptionRows(QString& label, bool& runTimeAdjustable)
{
    if (Ctx().SimRunning || Ctx().RuntimeMode)
        return;
    PropScrollbox->AddCaptionProp(Translate(QStringLiteral("Optionen")));
    // Wide enough for the name it holds (a long type name is the default), within reason.
    const int width = std::clamp(fontMetrics().horizontalAdvance(label) + 16, 120, 320);
    PropScrollbox->AddEditProp(Translate(QStringLiteral("Name")), label, 0, width);
    PropScrollbox->AddCheckProp(Translate(QStringLiteral("Zur Laufzeit einstellbar")),
                                runTimeAdjustable);
}

int TDefault_Dlg::ExecuteWithOptions(TIOBauteil& component)
{
    // The rows are bound to these local copies. If AddOptionRows adds none, or the dialog is
    // cancelled, the copies keep what was read here and that is written back.
    QString label = component.GetLabel();
    bool adjustable = component.RunTimeAdjustable;
    AddOptionRows(label, adjustable);
    const int result = Execute();
    component.SetLabel(label);
    component.RunTimeAdjustable = adjustable;
    return result;
}

int TDefault_Dlg::Execute()
{
    // Not closed from within its own opening: what a nested use added goes, the rest stays.
    if (Standing()) {
        PropScrollbox->ClearFrom(*m_standingRows);
        return mrCancel;
    }
    // Taken before the dialog is shown, as the boundary for nested calls: with five rows standing,
    // a nested call that added two has only those two removed.
    m_standingRows = PropScrollbox->Rows().size();
    // Resets the mark on every way out, an exception included; otherwise Standing would stay true
    // and Default_Dlg would pass this instance over for good.
    const auto stood = qScopeGuard([this] { m_standingRows.reset(); });
    FormShow();
    FormActivate();
    const int result = ShowModal(*this);
    // The values have to be written before FormClose, which frees the rows that hold them.
    if (result == mrOk)
        OKBtnClick();
    FormClose();
    return result;
}

void TDefault_Dlg::FormShow()
{
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const int screenHeight = s ? s->geometry().height() : 768;
    // Three quarters of the screen height replace the limit set in the constructor: 1080 gives
    // 810.
    setMaximumHeight(screenHeight - screenHeight / 4);

    // The first carriage return becomes a space. This comes before FitToRows, which measures the
    // title.
    QString caption = windowTitle();
    const qsizetype cr = caption.indexOf(u'\r');
    if (cr >= 0) {
        caption[cr] = u' ';
        setWindowTitle(caption);
    }

    // Filled first: a hotkey row's lists widen it, and the dialog is fitted to that width.
    PropScrollbox->FillRows();
    FitToRows();
    FocusFirstRow();
}

void TDefault_Dlg::FormActivate()
{
    const bool help = !Ctx().RuntimeMode && HelpContext != 0;
    // Changing a window flag hides a visible window in Qt, so it is done before ShowModal and only
    // when the flag really differs.
    if (help != windowFlags().testFlag(Qt::WindowContextHelpButtonHint))
        setWindowFlag(Qt::WindowContextHelpButtonHint, help);
}

void TDefault_Dlg::OKBtnClick()
{
    PropScrollbox->WriteBack();
}

void TDefault_Dlg::FormClose()
{
    // The rows refer to the caller's variables, so they must not outlive the call. Hiding the pin
    // button gives the next user of a shared instance a clean start.
    PropScrollbox->Clear();
    PinBtn->hide();
}

void TDefault_Dlg::FitToRows()
{
    PropScrollbox->ArrangeRows();
    PropScrollbox->FitNameColumn();
    PropScrollbox->FitValueColumn();

    int w = width();
    const auto& rows = PropScrollbox->Rows();
    if (!rows.empty())
        w = rows.front()->Editor->width();
    // Wide enough for the caption beside the title bar's buttons, so that it is not cut.
    QFont title = font();
    title.setBold(true);
    w = std::max(w, QFontMetrics(title).horizontalAdvance(windowTitle()) + kTitleButtonsRoom);
    resize(w, PropScrollbox->TotalHeight + kPanelHeight); // the size limits apply
    // The height may have been cut by the maximum. With rows of 900 and a limit of 810, 763 remain
    // above the panel, so the bar is needed.
    if (height() - kPanelHeight < PropScrollbox->TotalHeight) {
        // The rows do not fit: room for the vertical scroll bar.
        const int bar = std::max(kScrollBarRoom, style()->pixelMetric(QStyle::PM_ScrollBarExtent));
        resize(width() + bar, height());
    }
    // Called directly because a resize to the same size sends no event, and a hidden dialog gets
    // its event only when shown.
    LayoutChildren();
}

void TDefault_Dlg::RowsChanged()
{
    // The second pass starts from the size and layout that the first one left.
    FitToRows();
    FitToRows();
}

void TDefault_Dlg::FocusFirstRow()
{
    for (const auto& b : PropScrollbox->Rows()) {
        const auto controls =
            b->Editor->PropPanel->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* c : controls) {
            // The dialog is not on screen yet, so isVisible would be false for every control;
            // isVisibleTo asks whether it will show along with the dialog.
            if ((c->focusPolicy() & Qt::TabFocus) && c->isEnabled() && c->isVisibleTo(this)) {
                c->setFocus();
                return;
            }
        }
    }
}

void TDefault_Dlg::PinBtnClick()
{
    if (g_pinHooks.Show)
        g_pinHooks.Show(windowTitle());
}

bool TDefault_Dlg::event(QEvent* e)
{
    // The title bar's help button.
    if (HelpContext != 0 && IsHelpRequest(e)) {
        ShowHelp(HelpContext);
        return true;
    }
    return QDialog::event(e);
}

void TDefault_Dlg::resizeEvent(QResizeEvent* e)
{
    QDialog::resizeEvent(e);
    LayoutChildren();
}

void TDefault_Dlg::LayoutChildren()
{
    const int w = width();
    const int h = height();
    PropScrollbox->setGeometry(0, 0, w, std::max(0, h - kPanelHeight));
    Panel1->setGeometry(0, h - kPanelHeight, w, kPanelHeight);
    PinBtn->setGeometry(5, 19, 24, 24);
    // OK and cancel keep their distance from the right edge.
    OKBtn->setGeometry(w - (kDesignWidth - 35), 18, 75, 25);
    // At the design width of 198 OK starts at 35 and this button at 113; at 300 they start at 137
    // and 215.
    Button1->setGeometry(w - (kDesignWidth - 113), 18, 75, 25);
}

TDefault_Dlg& Default_Dlg()
{
    // A standing dialog is skipped, so a nested request never adds rows to a sheet in use.
    for (TDefault_Dlg* dialog : g_defaultDlgs)
        if (!dialog->Standing())
            return *dialog;
    if (g_defaultDlgs.empty()) {
        // Freed while the application still exists.
        qAddPostRoutine([]() {
            // Each destructor takes its own entry out of the list, which is what ends the loop.
            while (!g_defaultDlgs.empty())
                delete g_defaultDlgs.back();
        });
    }
    g_defaultDlgs.push_back(new TDefault_Dlg);
    return *g_defaultDlgs.back();
}

TDefault_Dlg& Default_Dlg(const QString& caption, int helpContext)
{
    TDefault_Dlg& dlg = Default_Dlg();
    dlg.setWindowTitle(TitleShowing(caption));
    // Set on every use, zero included, so the topic of the previous user does not linger.
    dlg.HelpContext = helpContext;
    return dlg;
}

int EditInputCount(TIOBauteil& component)
{
    QStringList counts;
    for (int n = 2; n <= 16; ++n)
        counts << QString::number(n);
    TDefault_Dlg& dialog = Default_Dlg(component.GetTypeName(), component.HelpContext);
    // The list begins at 2, so eight inputs are entry 6, and adding 2 afterwards gives 8 again.
    int32_t index = component.InputCount - 2;
    dialog.PropScrollbox->AddComboProp(Translate(QStringLiteral("Eingänge")), index, counts, 64);
    const int result = dialog.Execute();
    // The row writes back only on OK, so Cancel keeps the count and the pins.
    component.SetInputCount(index + 2);
    return result;
}
