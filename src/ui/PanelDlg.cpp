/*
 * A dialog that edits a panel's frame and background and shows the result at once in a small
 * preview. The spin boxes, combo boxes, radio buttons and colour swatches hold the settings
 * themselves; their signals lead to UpdatePreview, which copies them into the preview panel. The
 * radio buttons first pass through FollowPanelColor and swatch clicks through PickShapeColor,
 * because these may change a swatch colour before the preview reads it. The preview panel paints
 * its own bevels and border and fits its child into what remains. DesignPanelColor must be set
 * before a radio button switches to matching, since it is read only at that moment.
 */
#include "ui/PanelDlg.h"

#include "platform/Help.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "ui/ColorPicker.h"
#include "ui/Formats.h"
#include "ui/OwnerDrawButton.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>
#include <QWhatsThis>

namespace {

// The Windows system command for the question mark button in the title bar.
constexpr int SC_CONTEXTHELP = 61824;
constexpr int kHelpTopic = 5200;

// The entries of both bevel combo boxes in the current language, German unless it is 1 or 2. The
// order none, lowered, raised must be the same in each language, because UpdatePreview turns the
// index, not the text, into a bevel.
QStringList BevelItems()
{
    switch (Ctx().CurrentLanguage) {
    case 1:
        return {u"None"_qs, u"Lowered"_qs, u"Raised"_qs};
    case 2:
        return {u"Aucun"_qs, u"Enfoncé"_qs, u"Surélevé"_qs};
    default:
        return {u"Kein"_qs, u"Vertiefung"_qs, u"Erhöhung"_qs};
    }
}

// Swaps the texts of a combo box without changing the choice. clear() drops the index to -1 and
// filling the empty box selects entry 0, so the index is saved first and set again afterwards.
// Signals are blocked meanwhile, or these passing values would reach the preview. An index of -1
// is restored as -1.
void SetItemsKeepingIndex(QComboBox* box, const QStringList& items)
{
    const int index = box->currentIndex();
    const QSignalBlocker block(box);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(index);
}

} // namespace

// --- TPanelShape ----------------------------------------------------------------------------

TPanelShape::TPanelShape(QWidget* parent)
    : QWidget(parent)
{
}

// The setter sends no signal: code that changes a swatch has to call UpdatePreview itself for the
// preview to follow.
void TPanelShape::SetBrushColor(int32_t color)
{
    m_brushColor = color;
    update();
}

void TPanelShape::SetPenColor(int32_t color)
{
    m_penColor = color;
    update();
}

void TPanelShape::SetPenStyle(Qt::PenStyle style)
{
    m_penStyle = style;
    update();
}

void TPanelShape::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), TColorToQColor(m_brushColor));
    QPen pen(TColorToQColor(m_penColor));
    pen.setStyle(m_penStyle);
    // Width 0 is Qt's cosmetic pen, one pixel wide whatever the scaling of the painter.
    pen.setWidth(0);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // drawRect with a one pixel pen covers one pixel more than the rectangle's width and height.
    // For a 25 x 22 swatch it is given 24 x 21, so the right and bottom lines fall on pixels 24
    // and 21, the last visible ones.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// Reports a click on release, and only for the left button inside the shape. Qt keeps sending
// mouse events to the widget that was pressed, so dragging out before letting go cancels the
// click. A disabled shape gets no mouse events and so emits nothing.
void TPanelShape::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit mouseUp();
}

// --- TPreviewPanel --------------------------------------------------------------------------

TPreviewPanel::TPreviewPanel(QWidget* parent)
    : QWidget(parent)
{
}

// The colour does not affect the inner area, so a repaint is enough here; the bevel and width
// setters need Relayout.
void TPreviewPanel::SetColor(int32_t color)
{
    m_color = color;
    update();
}

void TPreviewPanel::SetBevelInner(TBevel bevel)
{
    m_inner = bevel;
    Relayout();
}

void TPreviewPanel::SetBevelOuter(TBevel bevel)
{
    m_outer = bevel;
    Relayout();
}

void TPreviewPanel::SetBevelWidth(int width)
{
    // Negative widths count as 0, so the inset in InnerRect cannot grow outwards.
    m_bevelWidth = std::max(width, 0);
    Relayout();
}

void TPreviewPanel::SetBorderWidth(int width)
{
    m_borderWidth = std::max(width, 0);
    Relayout();
}

// The area left inside the border and the bevels. A bevel takes up width only when it is not
// bvNone. With a border of 3, a bevel width of 2, a raised outer and no inner bevel the inset is 3
// + 2 = 5, so an 80 x 60 panel leaves 70 x 50 at (5, 5). It has to agree with the frames drawn in
// paintEvent, or the child would cover the bevels or leave a gap.
QRect TPreviewPanel::InnerRect() const
{
    int inset = m_borderWidth;
    if (m_outer != bvNone)
        inset += m_bevelWidth;
    if (m_inner != bvNone)
        inset += m_bevelWidth;
    return rect().adjusted(inset, inset, -inset, -inset);
}

// Fits the direct child widgets into the inner area. The panel has no layout, so this is what
// positions them, and it must run after each change of size, bevel or width. A child added later
// gets its place at the next run.
void TPreviewPanel::Relayout()
{
    const QRect inner = InnerRect();
    for (QObject* child : children()) {
        if (auto* w = qobject_cast<QWidget*>(child))
            w->setGeometry(inner);
    }
    update();
}

void TPreviewPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    Relayout();
}

// Paints from the outside in: outer bevel, border in the panel colour, inner bevel, then the fill.
// DrawFrame3D shrinks r by the width it has drawn, so each step starts where the last one ended
// and the order cannot be changed. bvNone draws nothing and leaves r alone, as InnerRect expects.
void TPreviewPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor light = TColorToQColor(clBtnHighlight);
    const QColor dark = TColorToQColor(clBtnShadow);
    const QColor face = TColorToQColor(m_color);
    QRect r = rect();
    // Light at the left and top looks raised; swapping the two colours makes the frame look
    // sunken.
    auto bevel = [&](TBevel b) {
        if (b == bvRaised)
            DrawFrame3D(p, r, light, dark, m_bevelWidth);
        else if (b == bvLowered)
            DrawFrame3D(p, r, dark, light, m_bevelWidth);
    };
    bevel(m_outer);
    DrawFrame3D(p, r, face, face, m_borderWidth);
    bevel(m_inner);
    p.fillRect(r, face);
}

// --- TPanelDlg ------------------------------------------------------------------------------

TPanelDlg::TPanelDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(u"TPanelDlg"_qs);
    QFont f(u"MS Sans Serif"_qs);
    f.setPixelSize(11);
    setFont(f);
    // The colour picker is held as a replaceable function; by default it is the global PickColor.
    PickColor = [](int32_t color) { return ::PickColor(color); };

    // Frame settings.
    GroupBox1 = Named(new QGroupBox(this), "GroupBox1");
    Label3 = Named(new TPlainLabel(GroupBox1), "Label3");
    se_Border = Named(new TWLXSpinEdit(GroupBox1), "se_Border");
    se_Border->SetMaxValue(999);
    Label1 = Named(new TPlainLabel(GroupBox1), "Label1");
    cb_Outer = Named(new QComboBox(GroupBox1), "cb_Outer");
    Label2 = Named(new TPlainLabel(GroupBox1), "Label2");
    cb_Inner = Named(new QComboBox(GroupBox1), "cb_Inner");
    Label4 = Named(new TPlainLabel(GroupBox1), "Label4");
    se_Bevel = Named(new TWLXSpinEdit(GroupBox1), "se_Bevel");
    se_Bevel->SetMaxValue(999);
    Label3->setBuddy(se_Border);
    Label1->setBuddy(cb_Outer);
    Label2->setBuddy(cb_Inner);
    Label4->setBuddy(se_Bevel);
    auto* g1 = new QGridLayout(GroupBox1);
    g1->addWidget(Label3, 0, 0);
    g1->addWidget(se_Border, 0, 1);
    g1->addWidget(Label1, 1, 0);
    g1->addWidget(cb_Outer, 1, 1);
    g1->addWidget(Label2, 2, 0);
    g1->addWidget(cb_Inner, 2, 1);
    g1->addWidget(Label4, 3, 0);
    g1->addWidget(se_Bevel, 3, 1);

    // Frame colour.
    GroupBox2 = Named(new QGroupBox(this), "GroupBox2");
    // Radio buttons with the same parent exclude one another. The separate group boxes let frame
    // and background colour be chosen independently.
    rb_Individuell = Named(new QRadioButton(GroupBox2), "rb_Individuell");
    rb_Anpassen = Named(new QRadioButton(GroupBox2), "rb_Anpassen");
    ColorShape = Named(new TPanelShape(GroupBox2), "ColorShape");
    ColorShape->setFixedSize(25, 22);
    auto* g2 = new QGridLayout(GroupBox2);
    g2->addWidget(rb_Individuell, 0, 0);
    g2->addWidget(ColorShape, 0, 1);
    g2->addWidget(rb_Anpassen, 1, 0, 1, 2);

    // Preview.
    GroupBox3 = Named(new QGroupBox(this), "GroupBox3");
    VorschauPanel = Named(new TPreviewPanel(GroupBox3), "VorschauPanel");
    VorschauPanel->setMinimumSize(80, 60);
    // Child of the preview panel and in no layout: Relayout gives it its geometry.
    VorschauShape = Named(new TPanelShape(VorschauPanel), "VorschauShape");
    VorschauShape->SetBrushColor(clSilver);
    VorschauShape->SetPenColor(clGray);
    VorschauShape->SetPenStyle(Qt::DotLine);
    auto* g3 = new QVBoxLayout(GroupBox3);
    g3->addWidget(VorschauPanel);

    cb_Transparent = Named(new QCheckBox(this), "cb_Transparent");

    // Background colour.
    GroupBox4 = Named(new QGroupBox(this), "GroupBox4");
    rb_BK_Individuell = Named(new QRadioButton(GroupBox4), "rb_BK_Individuell");
    rb_BK_Anpassen = Named(new QRadioButton(GroupBox4), "rb_BK_Anpassen");
    BK_Shape = Named(new TPanelShape(GroupBox4), "BK_Shape");
    BK_Shape->setFixedSize(25, 22);
    auto* g4 = new QGridLayout(GroupBox4);
    g4->addWidget(rb_BK_Individuell, 0, 0);
    g4->addWidget(BK_Shape, 0, 1);
    g4->addWidget(rb_BK_Anpassen, 1, 0, 1, 2);

    OKBtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"&OK"_qs,
                                  this),
                  "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = Named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton),
                                      u"&Abbrechen"_qs, this),
                      "CancelBtn");

    auto* left = new QVBoxLayout;
    left->addWidget(GroupBox1);
    left->addWidget(GroupBox2);
    left->addWidget(GroupBox4);
    auto* right = new QVBoxLayout;
    right->addWidget(GroupBox3, 1);
    right->addWidget(cb_Transparent);
    right->addStretch();
    right->addWidget(OKBtn);
    right->addWidget(CancelBtn);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(right);

    // The German texts are set first and stay unless TranslateCaptions replaces them.
    setWindowTitle(u"Rahmen & Hintergrund"_qs);
    GroupBox1->setTitle(u"Rand"_qs);
    GroupBox2->setTitle(u"Randfarbe"_qs);
    GroupBox3->setTitle(u"Vorschau"_qs);
    GroupBox4->setTitle(u"Hintergrundfarbe"_qs);
    Label3->setText(u"Randbreite:"_qs);
    Label1->setText(u"Äusserer Rand:"_qs);
    Label2->setText(u"Innerer Rand:"_qs);
    Label4->setText(u"Höhe/Tiefe:"_qs);
    rb_Individuell->setText(u"&individuelle Farbe:"_qs);
    rb_Anpassen->setText(u"an &Frontplatte anpassen"_qs);
    cb_Transparent->setText(u"&transparent (Rahmen unsichtbar)"_qs);
    rb_BK_Individuell->setText(u"i&ndividuelle Farbe:"_qs);
    rb_BK_Anpassen->setText(u"an F&rontplatte anpassen"_qs);
    // Filled before the signals are connected, so the jump from no selection to entry 0 does not
    // start a preview update.
    cb_Outer->addItems(BevelItems());
    cb_Inner->addItems(BevelItems());

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ColorShape, &TPanelShape::mouseUp, this, [this] { ColorShapeMouseUp(); });
    connect(BK_Shape, &TPanelShape::mouseUp, this, [this] { BK_ShapeMouseUp(); });
    // Switching emits toggled for both buttons, one going off and one going on. Reacting only to
    // the one going on runs the handler once per switch. toggled also fires when code changes the
    // choice, unlike clicked.
    for (QRadioButton* rb : {rb_Individuell, rb_Anpassen})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rb_IndividuellClick();
        });
    for (QRadioButton* rb : {rb_BK_Individuell, rb_BK_Anpassen})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                rb_BK_IndividuellClick();
        });
    connect(cb_Transparent, &QCheckBox::toggled, this, [this] { cb_TransparentClick(); });
    for (TWLXSpinEdit* se : {se_Border, se_Bevel})
        OnSpinChange(se, [this](int) { UpdatePreview(); });
    for (QComboBox* cb : {cb_Outer, cb_Inner})
        connect(cb, &QComboBox::currentIndexChanged, this, [this] { UpdatePreview(); });

    TranslateCaptions();
}

// Replaces the German captions with English (1) or French (2) ones. With another language value it
// returns and leaves the captions as they are.
void TPanelDlg::TranslateCaptions()
{
    const int lang = Ctx().CurrentLanguage;
    if (lang != 1 && lang != 2)
        return;
    const bool en = lang == 1;
    auto t = [en](const char* english, const char* french) {
        return QString::fromUtf8(en ? english : french);
    };
    setWindowTitle(t("Frame & Background", "Cadre & Fond"));
    GroupBox1->setTitle(t("Frame", "Bordure"));
    GroupBox2->setTitle(t("Frame colour", "Couleur bordure"));
    GroupBox3->setTitle(t("Preview", "Prévision"));
    GroupBox4->setTitle(t("Background colour", "Couleur fond"));
    Label3->setText(t("Frame width:", "Largeur bordure:"));
    Label1->setText(t("Outer frame:", "Bordure externe:"));
    Label2->setText(t("Inner frame:", "Bordure intérieur:"));
    Label4->setText(t("Pen width:", "Pen width:"));
    cb_Transparent->setText(t("transparent (invisible frame)", "&transparent"));
    rb_Individuell->setText(t("&individual colour:", "&couleur individuellement:"));
    rb_Anpassen->setText(t("&match with frontpanel", "a&dapter avant panneau de contrôle"));
    rb_BK_Individuell->setText(t("&individual colour:", "c&ouleur individuellement:"));
    rb_BK_Anpassen->setText(t("&match with frontpanel", "ada&pter avant panneau de contrôle"));
    CancelBtn->setText(t("&Cancel", "&Annuler"));
    // The entries are replaced in place, so a bevel already chosen stays chosen.
    SetItemsKeepingIndex(cb_Outer, BevelItems());
    SetItemsKeepingIndex(cb_Inner, BevelItems());
}

// Copies the controls into the preview; it can be called at any time and changes no setting. A
// transparent panel hides the preview, but its values are still brought up to date, so it is right
// when shown again.
void TPanelDlg::UpdatePreview()
{
    VorschauPanel->setVisible(!cb_Transparent->isChecked());
    VorschauPanel->SetColor(ColorShape->BrushColor());
    // Index 1 gives bvLowered and 2 bvRaised, in the order of BevelItems. Any other value, such as
    // -1 for no selection, keeps the bevel the preview already has.
    auto bevelOf = [](int index, TPreviewPanel::TBevel current) {
        switch (index) {
        case 0: return TPreviewPanel::bvNone;
        case 1: return TPreviewPanel::bvLowered;
        case 2: return TPreviewPanel::bvRaised;
        default: return current;
        }
    };
    VorschauPanel->SetBevelInner(bevelOf(cb_Inner->currentIndex(), VorschauPanel->BevelInner()));
    VorschauPanel->SetBevelOuter(bevelOf(cb_Outer->currentIndex(), VorschauPanel->BevelOuter()));
    VorschauPanel->SetBevelWidth(se_Bevel->Value());
    VorschauPanel->SetBorderWidth(se_Border->Value());
    VorschauShape->SetBrushColor(BK_Shape->BrushColor());
}

// Returns true when the command was the help command and has been handled, false to leave it to
// others.
bool TPanelDlg::WMSysCommand(int command)
{
    if (command != SC_CONTEXTHELP)
        return false;
    ShowHelp(kHelpTopic);
    return true;
}

// A click on a swatch means an individual colour, so the radio button is switched on before the
// picker opens and stays on whatever colour comes back. If that switch changes anything, it runs
// FollowPanelColor first, which leaves the swatch alone because the individual button is already
// checked. Without a picker function the colour stays as it is.
void TPanelDlg::PickShapeColor(QRadioButton* individual, TPanelShape* shape)
{
    individual->setFocus();
    individual->setChecked(true);
    shape->SetBrushColor(PickColor ? PickColor(shape->BrushColor()) : shape->BrushColor());
    UpdatePreview();
}

// When matching is chosen, the swatch takes over the panel colour. This overwrites the individual
// colour: switching back keeps the panel colour in the swatch until another one is picked. Qt
// unchecks the old button before the new one emits toggled, so isChecked() already shows the new
// choice here.
void TPanelDlg::FollowPanelColor(QRadioButton* individual, TPanelShape* shape)
{
    if (!individual->isChecked())
        shape->SetBrushColor(DesignPanelColor);
    UpdatePreview();
}

void TPanelDlg::ColorShapeMouseUp()
{
    PickShapeColor(rb_Individuell, ColorShape);
}

void TPanelDlg::BK_ShapeMouseUp()
{
    PickShapeColor(rb_BK_Individuell, BK_Shape);
}

void TPanelDlg::rb_IndividuellClick()
{
    FollowPanelColor(rb_Individuell, ColorShape);
}

void TPanelDlg::rb_BK_IndividuellClick()
{
    FollowPanelColor(rb_BK_Individuell, BK_Shape);
}

void TPanelDlg::cb_TransparentClick()
{
    const bool enabled = !cb_Transparent->isChecked();
    // The controls are listed along with their group boxes. A widget disabled by its own call
    // stays disabled when its parent is enabled again, so the same list must serve both
    // directions. The labels are not listed and follow their group box. The check box itself stays
    // usable, so the choice can be undone.
    const QList<QWidget*> settings = {GroupBox1,      GroupBox2,   GroupBox3,         GroupBox4,
                                      se_Border,      cb_Outer,    cb_Inner,          se_Bevel,
                                      rb_Individuell, rb_Anpassen, ColorShape,        BK_Shape,
                                      rb_BK_Individuell, rb_BK_Anpassen};
    for (QWidget* w : settings)
        w->setEnabled(enabled);
    UpdatePreview();
}

// Setting a swatch colour from code sends no signal, so the preview is brought up to date here for
// values filled in before the dialog opens.
void TPanelDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    UpdatePreview();
}

bool TPanelDlg::event(QEvent* event)
{
    // Help requests take the same path as the system command. Returning true ends the handling
    // here, so QDialog does not process the event as well.
    if (IsHelpRequest(event)) {
        WMSysCommand(SC_CONTEXTHELP);
        return true;
    }
    return QDialog::event(event);
}
