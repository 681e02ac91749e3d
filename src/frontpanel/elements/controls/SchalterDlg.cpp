/*
 * Lets the user edit a switch or push-button element by working on copies and writing them back
 * only when OK closes the dialog. The constructor builds one page per look, connects the controls
 * to live previews and then copies the element's values in. Showing the dialog starts the preview
 * cycle, in which a one-second timer flips a common on/off phase and redraws the visible page.
 * Picture files come from a picture store that may deliver later by callback, and OK stays
 * disabled until they are settled. Run ties this together: it shows the dialog, stops the timer
 * and, after OK, transfers the values of the chosen look.
 */
#include "frontpanel/elements/controls/SchalterDlg.h"

#include "core/model/Translator.h"
#include "frontpanel/elements/BitmapRotate.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/controls/GradBtn.h"
#include "frontpanel/elements/indicators/LampWidget.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/SwitchPictures.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/Picture.h"
#include "platform/PictureStore.h"
#include "ui/ColorPicker.h"
#include "ui/Formats.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/FontCombo.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lamp shapes in the order of the shape list.
constexpr TIxLedClass kFormShapes[] = {ixlcRect, ixlcRound, ixlcHalfCircle, ixlcTriangle,
                                       ixlcTrapezium, ixlcRomb};

// Language 1 gives the English list, 2 the French, and any other number the German. The three
// lists of a call must have the same length and order, because callers use the position of an
// entry as its value, whatever the language.
QStringList Lang3List(const QStringList& german, const QStringList& english,
                      const QStringList& french)
{
    switch (Ctx().CurrentLanguage) {
    case 1: return english;
    case 2: return french;
    default: return german;
    }
}

QToolButton* ArrowButton(Qt::ArrowType arrow, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setFixedSize(26, 26);
    return button;
}

// The letter button is checkable, so it holds one font attribute as its checked state;
// ApplyFontStyle later reads that state back.
QToolButton* StyleButton(const QString& letter, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(letter);
    button->setCheckable(true);
    button->setFixedSize(24, 24);
    return button;
}

} // namespace

// --- Colour square --------------------------------------------------------------------------

TColorShape::TColorShape(QWidget* parent)
    : QFrame(parent)
{
    setFixedSize(24, 24);
    setFrameStyle(QFrame::Box | QFrame::Plain);
    setCursor(Qt::PointingHandCursor);
}

// Stores and repaints without calling OnChanged. Code that fills the squares must therefore bring
// the preview up to date itself, as SyncPreview does for the two gradient colours.
void TColorShape::SetColor(int32_t color)
{
    m_color = color;
    update();
}

void TColorShape::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The fill stays one pixel inside the edge, 22 x 22 of the 24 x 24 square, and leaves that rim
    // to the frame that the base class draws afterwards.
    painter.fillRect(rect().adjusted(1, 1, -1, -1), TColorToQColor(ColorToRGB(m_color)));
    QFrame::paintEvent(event);
}

void TColorShape::mousePressEvent(QMouseEvent*)
{
    // The picker starts from the present colour and its result is stored before the callback runs.
    // The callback follows even when the same colour comes back, so a handler must tolerate being
    // given an unchanged value.
    SetColor(PickColor(m_color));
    if (OnChanged)
        OnChanged(m_color);
}

// --- Dialog ---------------------------------------------------------------------------------

TSchalterDlg::TSchalterDlg(TSchalter& element, QWidget* parent)
    : QDialog(parent)
    , m_element(element)
{
    // The order of the constructor matters: the lists get their entries first, then the signals
    // are connected, then Fill runs. Filling the lists thus triggers no handler, while the values
    // that Fill sets do reach the previews.
    auto* main = new QVBoxLayout(this);

    // Look and start state.
    auto* top = new QHBoxLayout;
    auto* lookBox = new QGroupBox(Lang3Q("Darstellung", "Representation", "Représentation"), this);
    auto* lookLayout = new QVBoxLayout(lookBox);
    TypCombo = new QComboBox(lookBox);
    // The entries stand in the order of the look constants, from dsBild at 0 to dsPlastik at 3.
    // The index is written to Darstellung as it is, so a new look needs the same place here, in
    // the constants and among the pages.
    TypCombo->addItems(Lang3List(
        {QStringLiteral("Schalter / Taster"), QStringLiteral("Schaltfläche"),
         QStringLiteral("Benutzerdefinierte Bitmap"), QStringLiteral("Plastiklampenschalter")},
        {QStringLiteral("Switch / Push button"), QStringLiteral("Active area"),
         QStringLiteral("User-defined bitmap"), QStringLiteral("Plastic lamp switch")},
        {QStringLiteral("Interrupteur / Bouton-poussoir"), QStringLiteral("Zone active"),
         QStringLiteral("Avec image personnalisée"), QStringLiteral("Interrupteur avec lampe plastique")}));
    lookLayout->addWidget(TypCombo);
    top->addWidget(lookBox, 1);
    DefaultBox = new QGroupBox(Lang3Q("Default", "Default", "Par défaut"), this);
    auto* defaultLayout = new QHBoxLayout(DefaultBox);
    RB_DefOn = new QRadioButton(QStringLiteral("O&N"), DefaultBox);
    RB_DefOff = new QRadioButton(QStringLiteral("O&FF"), DefaultBox);
    RB_DefOff->setChecked(true);
    defaultLayout->addWidget(RB_DefOn);
    defaultLayout->addWidget(RB_DefOff);
    top->addWidget(DefaultBox);
    main->addLayout(top);

    // Pages must be added in the order of the looks: ShowPage takes the look number as page index,
    // and Blink decides by the same index which preview to redraw.
    Pages = new QStackedWidget(this);
    Pages->setMinimumSize(351, 217);

    // Page 0: the picture set.
    GB_Bitmap = new QGroupBox(Lang3Q("Eigenschaften", "Properties", "Propriétés"), Pages);
    {
        auto* grid = new QGridLayout(GB_Bitmap);
        Typ = new QComboBox(GB_Bitmap);
        Typ->setMaxVisibleItems(11);
        // The position is the TSchalterTyp value: the fifth entry, index 4, is Kippschalter2.
        // Eleven visible rows let the whole list open without scrolling.
        Typ->addItems(Lang3List(
            {QStringLiteral("Kippschalter I"), QStringLiteral("Druckschalter"),
             QStringLiteral("Wippschalter"), QStringLiteral("Drehschalter I"),
             QStringLiteral("Kippschalter II"), QStringLiteral("Wippschalter ein/aus"),
             QStringLiteral("Wippschalter einfach"), QStringLiteral("Wippschalter mit Beleuchtung I"),
             QStringLiteral("Wippschalter mit Beleuchtung II"), QStringLiteral("Drehschalter II"),
             QStringLiteral("Drucktaster")},
            {QStringLiteral("Flip switch I"), QStringLiteral("Button switch"),
             QStringLiteral("Bob switch"), QStringLiteral("Rotary switch I"),
             QStringLiteral("Flip switch II"), QStringLiteral("Bob switch on/off"),
             QStringLiteral("Bob switch simple"), QStringLiteral("Bob switch with illumination I"),
             QStringLiteral("Bob switch with illumination II"), QStringLiteral("Rotary switch II"),
             QStringLiteral("Push button")},
            {QStringLiteral("Modèle à levier - 1"), QStringLiteral("Modèle à poussoir carré"),
             QStringLiteral("Modèle à bascule"), QStringLiteral("Modèle rotatif - 1"),
             QStringLiteral("Modèle à levier - 2"), QStringLiteral("Modèle à bascule on/off"),
             QStringLiteral("Modèle à bascule simple"),
             QStringLiteral("Modèle à bascule avec éclairage - 1"),
             QStringLiteral("Modèle à bascule avec éclairage - 2"), QStringLiteral("Modèle rotatif - 2"),
             QStringLiteral("Modèle à poussoir rond")}));
        Farbe = new QComboBox(GB_Bitmap);
        // The same rule as for the types holds here: index 0 is schwarz and index 4 is blau, and
        // WriteBack passes the index to SetFarbe unchanged.
        Farbe->addItems(Lang3List(
            {QStringLiteral("schwarz/weiß"), QStringLiteral("grün"), QStringLiteral("gelb"),
             QStringLiteral("rot"), QStringLiteral("blau")},
            {QStringLiteral("Black / White"), QStringLiteral("Green"), QStringLiteral("Yellow"),
             QStringLiteral("Red"), QStringLiteral("Blue")},
            {QStringLiteral("Noir / Blanc"), QStringLiteral("Vert"), QStringLiteral("Jaune"),
             QStringLiteral("Rouge"), QStringLiteral("Bleu")}));
        VorschauPanel = new QFrame(GB_Bitmap);
        VorschauPanel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        VorschauPanel->setFixedSize(137, 129);
        Image1 = new TPlainLabel(VorschauPanel);
        // Scaling lets the label be smaller than its pixmap, which RefreshPicturePreview uses to
        // show the large rocker pictures at half size.
        Image1->setScaledContents(true);
        BitBtn1 = ArrowButton(Qt::LeftArrow, GB_Bitmap);
        BitBtn2 = ArrowButton(Qt::RightArrow, GB_Bitmap);
        auto* turn = new QHBoxLayout;
        turn->addWidget(BitBtn1);
        turn->addWidget(BitBtn2);
        turn->addStretch();
        grid->addWidget(Typ, 0, 0);
        grid->addWidget(Farbe, 1, 0);
        grid->addLayout(turn, 2, 0);
        grid->setRowStretch(3, 1);
        grid->addWidget(VorschauPanel, 0, 1, 4, 1);
        grid->setColumnStretch(0, 1);
    }
    Pages->addWidget(GB_Bitmap);

    // Page 1: the button face.
    GB_Button = new QGroupBox(Pages);
    {
        auto* layout = new QVBoxLayout(GB_Button);
        auto* caption = new QGroupBox(Lang3Q("Beschriftung", "Inscription", "Inscription"), GB_Button);
        auto* cg = new QGridLayout(caption);
        Text = new QLineEdit(caption);
        cbFontName = new TWLXFontComboBox(caption);
        cbFontSize = new TWLXFontSizeComboBox(caption);
        cbFontSize->SetFontCombo(cbFontName);
        cbFontSize->DefaultSize = 8;
        BoldBtn = StyleButton(QStringLiteral("B"), caption);
        ItalicBtn = StyleButton(QStringLiteral("I"), caption);
        UnderlineBtn = StyleButton(QStringLiteral("U"), caption);
        StrikeoutBtn = StyleButton(QStringLiteral("S"), caption);
        cbFontFX = new QComboBox(caption);
        // The index is cast straight to TTextStyle, so these entries have to follow the order of
        // that enumeration up to tsInset.
        cbFontFX->addItems({Translate(QStringLiteral("Kein")), Translate(QStringLiteral("Erhöhung")),
                            Translate(QStringLiteral("Vertiefung"))});
        FontColShape = new TColorShape(caption);
        cg->addWidget(Text, 0, 0, 1, 4);
        cg->addWidget(cbFontName, 1, 0, 1, 3);
        cg->addWidget(cbFontSize, 1, 3);
        auto* styles = new QHBoxLayout;
        styles->addWidget(BoldBtn);
        styles->addWidget(ItalicBtn);
        styles->addWidget(UnderlineBtn);
        styles->addWidget(StrikeoutBtn);
        styles->addWidget(cbFontFX, 1);
        styles->addWidget(FontColShape);
        cg->addLayout(styles, 2, 0, 1, 4);
        layout->addWidget(caption);
        auto* bottom = new QHBoxLayout;
        auto* gradient = new QGroupBox(Lang3Q("Farbverlauf", "Colour", "Couleur"), GB_Button);
        auto* gl = new QHBoxLayout(gradient);
        VonColShape = new TColorShape(gradient);
        cbVerlauf = new QComboBox(gradient);
        cbVerlauf->addItems({Translate(QStringLiteral("Horizontal")), Translate(QStringLiteral("Vertikal"))});
        bisColShape = new TColorShape(gradient);
        gl->addWidget(VonColShape);
        gl->addWidget(cbVerlauf, 1);
        gl->addWidget(bisColShape);
        bottom->addWidget(gradient, 1);
        auto* preview = new QGroupBox(Lang3Q("Vorschau", "Preview", "Vue préliminaire"), GB_Button);
        auto* pl = new QHBoxLayout(preview);
        GradBtn1 = new TGradBtn(preview);
        GradBtn1->setFixedSize(109, 41);
        GradBtn1->ShowFocus = false;
        pl->addWidget(GradBtn1);
        bottom->addWidget(preview);
        layout->addLayout(bottom);
    }
    Pages->addWidget(GB_Button);

    // Page 2: the user's pictures.
    GB_Btmap3 = new QGroupBox(Pages);
    {
        auto* grid = new QGridLayout(GB_Btmap3);
        BitBtn3 = new QPushButton(Lang3Q("Bitmap für &ausgeschalteten Zustand laden...",
                                         "Load bitmap for OFF status", "Charger image pour état OFF"),
                                  GB_Btmap3);
        BitBtn4 = new QPushButton(Lang3Q("Bitmap für &eingeschalteten Zustand laden...",
                                         "Load bitmap for ON status", "Charger image pour état ON"),
                                  GB_Btmap3);
        auto* panel = new QFrame(GB_Btmap3);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setMinimumSize(137, 110);
        auto* pl = new QVBoxLayout(panel);
        Image2 = new TPlainLabel(panel);
        Image2->setAlignment(Qt::AlignCenter);
        // This label shows words as well as pictures: while a chosen file is still coming,
        // RefreshUserPreview puts a text here, which may need more than one line.
        Image2->setWordWrap(true);
        pl->addWidget(Image2);
        BitBtn5 = ArrowButton(Qt::LeftArrow, GB_Btmap3);
        BitBtn6 = ArrowButton(Qt::RightArrow, GB_Btmap3);
        cb_Transparent = new QCheckBox(QStringLiteral("&transparent"), GB_Btmap3);
        grid->addWidget(BitBtn3, 0, 0, 1, 3);
        grid->addWidget(BitBtn4, 1, 0, 1, 3);
        grid->addWidget(panel, 2, 0, 2, 1);
        grid->addWidget(BitBtn5, 2, 1);
        grid->addWidget(BitBtn6, 2, 2);
        grid->addWidget(cb_Transparent, 3, 1, 1, 2);
        grid->setColumnStretch(0, 1);
    }
    Pages->addWidget(GB_Btmap3);

    // Page 3: the plastic lamp.
    GB_Plastik = new QGroupBox(Pages);
    {
        auto* layout = new QHBoxLayout(GB_Plastik);
        auto* design = new QGroupBox(QStringLiteral("Design"), GB_Plastik);
        auto* dg = new QGridLayout(design);
        PlastikColShape = new TColorShape(design);
        CB_Form = new QComboBox(design);
        CB_Form->addItems(Lang3List(
            {QStringLiteral("Rechteck"), QStringLiteral("Kreis"), QStringLiteral("Halbkreis"),
             QStringLiteral("Dreieck"), QStringLiteral("Trapez"), QStringLiteral("Raute")},
            {QStringLiteral("Rectangle"), QStringLiteral("Circle"), QStringLiteral("Semicircle"),
             QStringLiteral("Triangle"), QStringLiteral("Trapezium"), QStringLiteral("Rhomb")},
            {QStringLiteral("Rectangle"), QStringLiteral("Cercle"), QStringLiteral("Demi-cercle"),
             QStringLiteral("Triangle"), QStringLiteral("Trapèze"), QStringLiteral("Losange")}));
        // The fixed dialog width leaves the list little room: it keeps its longest entry.
        CB_Form->setSizeAdjustPolicy(QComboBox::AdjustToContents);
        // The index counts quarter turns, and the lamp takes tenths of a degree: index 1 becomes
        // 900, index 2 becomes 1800.
        cbWinkel = new QComboBox(design);
        cbWinkel->addItems({QStringLiteral("0°"), QStringLiteral("90°"), QStringLiteral("180°"),
                            QStringLiteral("270°")});
        SE_Rand = new TWLXSpinEdit(design);
        SE_Rand->SetMaxValue(8);
        SE_Rand->SetValue(2);
        dg->addWidget(new TPlainLabel(Lang3Q("Farbe:", "Colour:", "Couleur:"), design), 0, 0);
        dg->addWidget(PlastikColShape, 0, 1);
        dg->addWidget(new TPlainLabel(Lang3Q("Form:", "Shape:", "Forme:"), design), 1, 0);
        dg->addWidget(CB_Form, 1, 1);
        dg->addWidget(new TPlainLabel(Lang3Q("Winkel:", "Angle:", "Angle:"), design), 2, 0);
        dg->addWidget(cbWinkel, 2, 1);
        dg->addWidget(new TPlainLabel(Lang3Q("Randstärke:", "Borderwidth:", "Bordure:"), design), 3, 0);
        dg->addWidget(SE_Rand, 3, 1);
        layout->addWidget(design, 1);
        auto* preview = new QGroupBox(Lang3Q("Vorschau", "Preview", "Vue préliminaire"), GB_Plastik);
        preview->setMinimumSize(120, 130);
        // Room for the 95 x 61 lamp, also turned upright.
        auto* holder = new QWidget(preview);
        holder->setFixedSize(100, 100);
        auto* pl = new QVBoxLayout(preview);
        pl->addWidget(holder, 0, Qt::AlignCenter);
        Lampe = new TITemboLED(holder);
        Lampe->SetGap(1);
        Lampe->SetGapColor(0x000000);
        Lampe->SetOuterBorderStyle(ixblsUp);
        Lampe->SetLedOn(true);
        // Comes after the gap and border settings because the size of the lamp body is worked out
        // from the margin they leave.
        SizePreviewLamp(61);
        layout->addWidget(preview);
    }
    Pages->addWidget(GB_Plastik);
    // The pages' own least sizes count where a language's texts need more.
    Pages->setMinimumSize(Pages->minimumSize().expandedTo(Pages->minimumSizeHint()));
    main->addWidget(Pages);

    auto* hintBox = new QGroupBox(Lang3Q("Hinweistext", "Hint", "Commentaire"), this);
    auto* hl = new QVBoxLayout(hintBox);
    HintEdit = new QLineEdit(hintBox);
    hl->addWidget(HintEdit);
    main->addWidget(hintBox);
    cb_Editierbar = new QCheckBox(Lang3Q("Eigenschaften zur Laufzeit einstellbar",
                                         "&Editable at run-time", "&Modifiable en mode-RUN"),
                                  this);
    main->addWidget(cb_Editierbar);

    auto* buttons = new QHBoxLayout;
    HotBtn = new QPushButton(Lang3Q("&Hotkeys...", "&Hotkeys...", "&Raccourcis..."), this);
    auto* ok = new QPushButton(QStringLiteral("&OK"), this);
    // Kept as a member so that TakeComingPictures can disable the button while a chosen picture
    // has not arrived.
    m_ok = ok;
    ok->setDefault(true);
    auto* cancel = new QPushButton(Lang3Q("A&bbrechen", "&Cancel", "&Annuler"), this);
    buttons->addWidget(HotBtn);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    main->addLayout(buttons);

    VorschauTimer = new QTimer(this);
    // One tick shows one state, so a full on and off cycle takes two seconds. The timer is not
    // started here but in ShowPage, which knows whether the page has anything to alternate.
    VorschauTimer->setInterval(1000);

    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(HotBtn, &QPushButton::clicked, this, [this] { EditHotkeys(); });
    connect(VorschauTimer, &QTimer::timeout, this, [this] { Blink(); });
    // Qt sends this signal only when the index really changes. An element with look 0 changes
    // nothing in Fill, which is why showEvent calls ShowPage once more by itself.
    connect(TypCombo, &QComboBox::currentIndexChanged, this, [this](int i) { ShowPage(i); });
    connect(Typ, &QComboBox::currentIndexChanged, this, [this] { RefreshPicturePreview(); });
    connect(Farbe, &QComboBox::currentIndexChanged, this, [this] { RefreshPicturePreview(); });
    connect(BitBtn1, &QToolButton::clicked, this, [this] { TurnPictureSet(-1); });
    connect(BitBtn2, &QToolButton::clicked, this, [this] { TurnPictureSet(1); });
    connect(Text, &QLineEdit::textChanged, this, [this](const QString& t) { GradBtn1->SetCaption(t); });
    connect(cbVerlauf, &QComboBox::currentIndexChanged, this, [this](int i) {
        GradBtn1->SetGradientStyle(i != 0 ? gsVertical : gsHorizontal);
    });
    // Family, size and style handlers each start from the font the preview has now and replace
    // their own part, so they can run in any order without undoing one another.
    cbFontName->OnChange = [this](void*) {
        if (cbFontName->currentIndex() < 0)
            return;
        QFont font = GradBtn1->font();
        font.setFamily(cbFontName->GetFontName());
        GradBtn1->setFont(font);
    };
    cbFontSize->OnChange = [this](void*) {
        // A size box without a number keeps the size.
        const int size = cbFontSize->GetFontSize();
        if (size < 1)
            return;
        QFont font = GradBtn1->font();
        font.setPointSize(size);
        GradBtn1->setFont(font);
    };
    for (QToolButton* b : {BoldBtn, ItalicBtn, UnderlineBtn, StrikeoutBtn})
        connect(b, &QToolButton::toggled, this, [this] { ApplyFontStyle(); });
    connect(cbFontFX, &QComboBox::currentIndexChanged, this, [this](int i) {
        // The index is -1 when nothing is selected; the range check keeps that, and anything past
        // tsInset, out of the cast.
        if (i >= 0 && i <= tsInset)
            GradBtn1->SetTextStyle(TTextStyle(i));
    });
    FontColShape->OnChanged = [this](int32_t c) { GradBtn1->SetFontColor(c); };
    // The begin colour also serves as the highlight of the text effect, and the end colour as its
    // shadow. SyncPreview and WriteBack keep the same pairs; changing a pair in one place only
    // would make the preview differ from the element.
    VonColShape->OnChanged = [this](int32_t c) {
        GradBtn1->SetBeginColor(c);
        GradBtn1->SetTxtHiliteClr(c);
    };
    bisColShape->OnChanged = [this](int32_t c) {
        GradBtn1->SetEndColor(c);
        GradBtn1->SetTxtShadowClr(c);
    };
    PlastikColShape->OnChanged = [this](int32_t c) { Lampe->SetLedPlasticColor(c); };
    connect(BitBtn3, &QPushButton::clicked, this, [this] { ChooseUserPicture(false); });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { ChooseUserPicture(true); });
    connect(BitBtn5, &QToolButton::clicked, this, [this] { TurnUserPictures(false); });
    connect(BitBtn6, &QToolButton::clicked, this, [this] { TurnUserPictures(true); });
    connect(cb_Transparent, &QCheckBox::toggled, this, [this] { RefreshUserPreview(); });
    connect(CB_Form, &QComboBox::currentIndexChanged, this, [this](int i) {
        Lampe->SetLedClass(TIxLedClass(ShapeOfFormIndex(i)));
    });
    connect(cbWinkel, &QComboBox::currentIndexChanged, this, [this](int i) {
        if (i >= 0)
            Lampe->SetAngle(i * 900);
        SizePreviewLamp(61);
    });
    // A thicker border raises the margin, so the lamp body has to be sized again after each change
    // of depth.
    OnSpinChange(SE_Rand, [this](int v) {
        Lampe->SetOuterBorderDepth(v);
        SizePreviewLamp(60);
    });

    Fill();
    // A compiled program has no help pages.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);
    // 375 x 394 at the least, more where a language's texts need it.
    setFixedSize(QSize(375, 394).expandedTo(minimumSizeHint()));
}

TSchalterDlg::~TSchalterDlg() = default;

bool TSchalterDlg::event(QEvent* event)
{
    // In a compiled program the request is not caught here and goes to QDialog like any other
    // event.
    if (!Ctx().RuntimeMode && IsHelpRequest(event)) {
        ShowHelp(kHelpContext);
        return true;
    }
    return QDialog::event(event);
}

// Searches the shape table for the list position, so ixlcHalfCircle gives 2. A shape that the list
// does not offer gives 0 and is shown as a rectangle.
int TSchalterDlg::FormIndexOfShape(int shape)
{
    for (int i = 0; i < 6; ++i)
        if (kFormShapes[i] == shape)
            return i;
    return 0;
}

// The inverse of FormIndexOfShape for the six listed shapes. An index outside the table, such as
// the -1 of an empty selection, gives the rectangle and never reads past the array.
int TSchalterDlg::ShapeOfFormIndex(int index)
{
    return index >= 0 && index < 6 ? kFormShapes[index] : ixlcRect;
}

void TSchalterDlg::Fill()
{
    TSchalter& e = m_element;
    TypCombo->setCurrentIndex(e.Darstellung);
    setWindowTitle(TitleShowing(e.Hint));
    Text->setText(e.Schaltflaeche->Caption());
    // The face's colours in their off order.
    const bool swapped = e.Schaltflaeche->Down();
    const int32_t begin = swapped ? e.Schaltflaeche->EndColor() : e.Schaltflaeche->BeginColor();
    const int32_t end = swapped ? e.Schaltflaeche->BeginColor() : e.Schaltflaeche->EndColor();
    VonColShape->SetColor(begin);
    bisColShape->SetColor(end);
    cbVerlauf->setCurrentIndex(e.Schaltflaeche->GradientStyle() != gsHorizontal ? 1 : 0);
    GradBtn1->SetTextStyle(e.Schaltflaeche->TextStyle());
    GradBtn1->SetFontColor(e.Schaltflaeche->FontColor());
    FontColShape->SetColor(e.Schaltflaeche->FontColor());
    // Needed because setting the colour squares calls no handler, and setting a text or list index
    // that is already there sends no signal either.
    SyncPreview();

    Typ->setCurrentIndex(e.Typ);
    Farbe->setCurrentIndex(e.Farbe);
    Drehung = e.Drehung;
    // QImage shares its data until one side is changed, so these copies are cheap, and turning
    // them later leaves the element's own pictures untouched until WriteBack.
    BildEin = e.BildEin;
    BildAus = e.BildAus;
    cb_Transparent->setChecked(e.GetBisteTransparent());

    // The preview lamp takes the element's values first, and the controls below are then set from
    // the lamp. Their handlers write the same values back into it, which changes nothing.
    Lampe->SetLedPlasticColor(e.Lampe->LedPlasticColor());
    Lampe->SetLedClass(e.Lampe->LedClass());
    Lampe->SetAngle(e.Lampe->Angle());
    Lampe->SetOuterBorderDepth(e.Lampe->OuterBorderDepth());
    Lampe->SetOuterBorderStyle(e.Lampe->OuterBorderStyle());
    PlastikColShape->SetColor(Lampe->LedPlasticColor());
    CB_Form->setCurrentIndex(FormIndexOfShape(Lampe->LedClass()));
    // The fourth entry is recognised by -900, the same direction as 2700. An angle that is not a
    // quarter turn selects nothing and leaves the list where it was.
    switch (Lampe->Angle()) {
    case 0: cbWinkel->setCurrentIndex(0); break;
    case 900: cbWinkel->setCurrentIndex(1); break;
    case 1800: cbWinkel->setCurrentIndex(2); break;
    case -900: cbWinkel->setCurrentIndex(3); break;
    default: break;
    }
    SE_Rand->SetValue(Lampe->OuterBorderDepth());
    SizePreviewLamp(61);

    HintEdit->setText(e.Hint);
    // A push button is on only while held, so it has no start state to choose: the group is
    // disabled and shows OFF. WriteBack applies the same rule again when it stores Vorgabe.
    if (e.Taster) {
        DefaultBox->setEnabled(false);
        RB_DefOff->setChecked(true);
    } else {
        (e.Vorgabe ? RB_DefOn : RB_DefOff)->setChecked(true);
    }
    GradBtn1->setFont(e.Schaltflaeche->font());
    cb_Editierbar->setChecked(e.LaufzeitEinstellbar);
    // The box stays hidden but has been given the element's value, so WriteBack returns that value
    // unchanged instead of clearing it.
    cb_Editierbar->hide();
}

void TSchalterDlg::SizePreviewLamp(int height)
{
    // The body takes what the borders leave of the preview's size; a turned lamp is centred.
    const int m = Lampe->Margin();
    // With a margin of 3 and a height of 61 the body becomes 89 x 55, so that body and borders
    // together fill 95 x 61. In the 100 x 100 holder such a lamp is then placed at 2, 19.
    Lampe->SetLedWidth(95 - 2 * m);
    Lampe->SetLedHeight(height - 2 * m);
    const QWidget* holder = Lampe->parentWidget();
    Lampe->move((holder->width() - Lampe->width()) / 2, (holder->height() - Lampe->height()) / 2);
}

// Copies text, gradient direction and colours from the controls to the preview button. Font, text
// style and font colour are not covered: Fill sets those on the preview directly.
void TSchalterDlg::SyncPreview()
{
    GradBtn1->SetCaption(Text->text());
    GradBtn1->SetGradientStyle(cbVerlauf->currentIndex() != 0 ? gsVertical : gsHorizontal);
    GradBtn1->SetEndColor(bisColShape->Color());
    GradBtn1->SetTxtShadowClr(bisColShape->Color());
    GradBtn1->SetBeginColor(VonColShape->Color());
    GradBtn1->SetTxtHiliteClr(VonColShape->Color());
}

void TSchalterDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The copy is essential. Each setChecked below that changes a button runs ApplyFontStyle,
    // which reads all four buttons. With a bold italic font, checking bold first takes italic off
    // the preview, because its button is still up; the next line still finds italic in the copy
    // and restores it.
    const QFont f = GradBtn1->font();
    BoldBtn->setChecked(f.bold());
    ItalicBtn->setChecked(f.italic());
    UnderlineBtn->setChecked(f.underline());
    StrikeoutBtn->setChecked(f.strikeOut());
    cbFontName->SetFontName(f.family());
    cbFontSize->SetFontSize(f.pointSize());
    cbFontFX->setCurrentIndex(GradBtn1->TextStyle());
    ShowPage(TypCombo->currentIndex());
}

// An index outside 0 to 3 keeps the current page. The button look has no on/off preview, so it
// stops the timer; the others restart it, which gives the page a full second before the first
// flip. Both picture pages are drawn at once so as not to show an outdated picture during that
// second.
void TSchalterDlg::ShowPage(int look)
{
    if (look < 0 || look > 3)
        return;
    Pages->setCurrentIndex(look);
    if (look == 1)
        VorschauTimer->stop();
    else
        VorschauTimer->start();
    if (look == 0)
        RefreshPicturePreview();
    if (look == 2)
        RefreshUserPreview();
}

void TSchalterDlg::Blink()
{
    // The phase is flipped before drawing and is shared by the pages, so a change of page
    // continues in the phase reached so far.
    Blinker = !Blinker;
    switch (Pages->currentIndex()) {
    case 0:
        RefreshPicturePreview();
        break;
    case 2:
        RefreshUserPreview();
        break;
    case 3:
        Lampe->SetLedOn(Blinker);
        Lampe->SetOuterBorderStyle(Blinker ? ixblsDown : ixblsUp);
        break;
    default:
        break;
    }
}

void TSchalterDlg::RefreshPicturePreview()
{
    const int typ = Typ->currentIndex();
    QImage picture = SwitchPicture(Farbe->currentIndex(), typ, Blinker);
    // Turned before the corner pixel is read below, so the key colour is the one at the top left
    // of the picture as shown. Drehung is applied to a freshly fetched picture each time and
    // therefore never accumulates.
    RotateBitmapQuarters(picture, Drehung);
    if (picture.isNull()) {
        Image1->clear();
        return;
    }
    if (IsTransparentTyp(typ)) {
        // The conversion provides an alpha channel, without which writing 0 would give black
        // instead of transparent. The key is held in a variable because the loop clears the pixel
        // at 0, 0 first; comparing with that pixel directly would then find no further match.
        picture = picture.convertToFormat(QImage::Format_ARGB32);
        const QRgb key = picture.pixel(0, 0);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixel(x, y) == key)
                    picture.setPixel(x, y, 0);
    }
    QSize size = picture.size();
    // Relies on Wippe1 to Wippe4 being consecutive in the enumeration. A picture of 90 x 120 gets
    // a label of 45 x 60, placed at 46, 34 in the 137 x 129 panel.
    if (typ >= Wippe1 && typ <= Wippe4)
        size /= 2;
    Image1->setPixmap(QPixmap::fromImage(picture));
    Image1->setGeometry((VorschauPanel->width() - size.width()) / 2,
                        (VorschauPanel->height() - size.height()) / 2, size.width(), size.height());
}

void TSchalterDlg::RefreshUserPreview()
{
    const QImage& picture = Blinker ? BildEin : BildAus;
    // A pending file comes before the picture already held: until the new one arrives, the old one
    // would otherwise look like the result of the choice.
    if (const QString& coming = Blinker ? m_comingOn : m_comingOff; !coming.isEmpty())
        Image2->setText(PictureComingWord(coming));
    else if (picture.isNull())
        Image2->clear();
    else
        Image2->setPixmap(QPixmap::fromImage(picture));
}

void TSchalterDlg::TurnPictureSet(int step)
{
    // The 4 is added because the remainder of a negative number is negative in C++. From 0 one
    // step left gives 3 % 4 = 3, and from 3 one step right gives 8 % 4 = 0.
    Drehung = (Drehung + step + 4) % 4;
    RefreshPicturePreview();
}

// Turns the pixels of both states together so that they keep matching; a missing picture is
// skipped. Unlike the picture set there is no turn counter: the turned pictures themselves are
// what WriteBack hands over.
void TSchalterDlg::TurnUserPictures(bool clockwise)
{
    for (QImage* picture : {&BildEin, &BildAus}) {
        if (picture->isNull())
            continue;
        if (clockwise)
            RotateBitmapRight(*picture);
        else
            RotateBitmapLeft(*picture);
    }
    RefreshUserPreview();
}

// Only the name is noted here, and the fetch follows at once. Choosing another file for the same
// state before the first has arrived overwrites the name, so the latest choice wins.
void TSchalterDlg::LoadUserPicture(bool on, const QString& fileName)
{
    (on ? m_comingOn : m_comingOff) = fileName;
    TakeComingPictures();
}

// Runs after a choice and again whenever the store calls back. It goes through both states each
// time and skips those without a pending name, so a call too many does no harm.
void TSchalterDlg::TakeComingPictures()
{
    for (const bool on : {true, false}) {
        QString& coming = on ? m_comingOn : m_comingOff;
        if (coming.isEmpty())
            continue;
        const QString file = coming;
        // The file as it is now: a picture kept waits for the look at its file, and for its new
        // picture where it changed.
        const TFilePicture found = PictureStore().Find(file, this, [this] { TakeComingPictures(); }, true);
        // The name stays pending here, and the callback given to Find brings control back to this
        // method for another try.
        if (found.State == TPictureState::Coming || found.ReadAnew)
            continue;
        // Cleared before the message box opens, so that a callback arriving meanwhile does not
        // report the same file again. This is also why the name was copied first: the message
        // still needs it. After a failure the picture held before stays in place.
        coming.clear();
        if (found.State == TPictureState::NotShown)
            MessageDlg(PictureNotShownText(QDir::toNativeSeparators(file), found.Why), mtError, mbOK);
        else
            (on ? BildEin : BildAus) = found.Picture;
    }
    // OK is possible only when neither state waits for a file; otherwise WriteBack could store the
    // previous picture in place of the chosen one.
    m_ok->setEnabled(m_comingOn.isEmpty() && m_comingOff.isEmpty());
    RefreshUserPreview();
}

void TSchalterDlg::ChooseUserPicture(bool on)
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // No ending is added to a name typed without one: the file so named is read, by its content,
    // as in the projector's list.
    dialog.setNameFilter(PictureFileFilter());
    if (ShowModal(dialog) != mrOk || dialog.selectedFiles().isEmpty())
        return;
    LoadUserPicture(on, dialog.selectedFiles().first());
}

// Sets all four attributes from the buttons at once and leaves family and size as the preview font
// has them.
void TSchalterDlg::ApplyFontStyle()
{
    QFont f = GradBtn1->font();
    f.setBold(BoldBtn->isChecked());
    f.setItalic(ItalicBtn->isChecked());
    f.setUnderline(UnderlineBtn->isChecked());
    f.setStrikeOut(StrikeoutBtn->isChecked());
    GradBtn1->setFont(f);
}

void TSchalterDlg::EditHotkeys()
{
    // The shared settings dialog: with a topic of its own, not the last one it was shown with.
    TDefault_Dlg& dlg = Default_Dlg(Translate(QStringLiteral("Hotkeys")), kHotkeysHelpContext);
    // The captions count from 1. The hotkeys are handed over straight from the element, and
    // WriteBack does not deal with them.
    int n = 1;
    for (auto& hotkey : m_element.Hotkeys)
        dlg.PropScrollbox->AddHotkeyProp(Translate(QStringLiteral("Hotkey")) + u' ' + QString::number(n++),
                                         *hotkey, &m_element.ActionNames);
    dlg.Execute();
}

// The timer is stopped whichever way the dialog was closed. Any result other than OK leaves
// WriteBack out, so the edited copies are simply dropped with the dialog.
int TSchalterDlg::Run()
{
    const int result = ShowModal(*this);
    VorschauTimer->stop();
    if (result == mrOk)
        WriteBack();
    return result;
}

void TSchalterDlg::WriteBack()
{
    TSchalter& e = m_element;
    e.LaufzeitEinstellbar = cb_Editierbar->isChecked();
    e.Hint = HintEdit->text();
    const int look = TypCombo->currentIndex();
    // State is used rather than GetEingeschaltet because the latter may end a running pulse of a
    // published-page click, and saving the state here must not have that effect.
    const bool state = e.State();
    // The face goes back to its off order before its colours are replaced.
    e.SetEingeschaltet(false);
    e.Darstellung = int16_t(look >= 0 && look <= 3 ? look : 0);
    // Darstellung is already set at this point, because the setters below act according to the
    // current look. Only the values of the chosen look are transferred: changes made on another
    // page before switching the look are discarded.
    switch (e.Darstellung) {
    case dsBild:
        e.SetFarbe(uint8_t(Farbe->currentIndex()));
        e.SetTyp(uint8_t(Typ->currentIndex()));
        e.Drehung = uint8_t(Drehung);
        // The second call is not redundant. SetFarbe reloads the pictures turned by Drehung, and
        // Drehung received its new value only on the line before. Without it, a change from 0 to 1
        // would be stored while the pictures stayed unturned.
        e.SetFarbe(uint8_t(Farbe->currentIndex()));
        break;
    case dsSchaltflaeche:
        e.Schaltflaeche->SetCaption(Text->text());
        e.Schaltflaeche->SetBeginColor(VonColShape->Color());
        e.Schaltflaeche->SetEndColor(bisColShape->Color());
        e.Schaltflaeche->SetTxtHiliteClr(VonColShape->Color());
        e.Schaltflaeche->SetTxtShadowClr(bisColShape->Color());
        e.Schaltflaeche->SetGradientStyle(cbVerlauf->currentIndex() != 0 ? gsVertical : gsHorizontal);
        e.Schaltflaeche->SetTextStyle(GradBtn1->TextStyle());
        e.Schaltflaeche->SetFontColor(GradBtn1->FontColor());
        e.Schaltflaeche->setFont(GradBtn1->font());
        break;
    case dsBenutzerBild:
        e.BildAus = BildAus;
        e.BildEin = BildEin;
        e.SetBisteTransparent(cb_Transparent->isChecked());
        break;
    case dsPlastik:
        e.Lampe->SetLedPlasticColor(Lampe->LedPlasticColor());
        e.Lampe->SetLedClass(Lampe->LedClass());
        e.Lampe->SetAngle(Lampe->Angle());
        e.Lampe->SetOuterBorderDepth(Lampe->OuterBorderDepth());
        e.Lampe->SetOuterBorderStyle(Lampe->OuterBorderStyle());
        break;
    default:
        break;
    }
    // A stored picture that was not shown says so no more once replaced, or in another look.
    e.SayStoredPicturesNotShown(false);
    e.ShowLookFaces();
    e.Vorgabe = !e.Taster && RB_DefOn->isChecked();
    // Edited, the switch shows its start state; in a run it keeps the state it has (the
    // person's, a browser's or a settings file's), which this dialog does not show.
    const bool shown = e.userEdit ? e.Vorgabe : state;
    // The state has been off since the start of this method, so setting off alone would be no
    // change. Going through the opposite value makes the last call a real change in both cases:
    // for off the sequence is on, off, and for on it is off, on.
    e.SetEingeschaltet(!shown);
    e.SetEingeschaltet(shown);
}
