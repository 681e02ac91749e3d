/*
 * Edits the inserts of 256 screens and shows the chosen screen as the display would. cbScreen
 * picks the screen and the row of lbProgramm picks the insert; the controls write into that insert
 * at once and then call Refresh, which rebuilds the list, queues a repaint and fills the controls
 * again. Refresh and ShowSelectedInsert set m_showing meanwhile, so that the handlers of the
 * insert list and the position fields keep still. List positions double as screen, type and input
 * numbers, so their order must not change.
 */
#include "hardware/lcd/LcdDlg.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/lcd/LcdFormatDlg.h"
#include "hardware/lcd/LcdProtocol.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/ModalDialogs.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"
#include "widgets/PlainText.h"
#include "widgets/SpinEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kMaxTextLength = 40;
constexpr int kMaxFormatDigits = 8;
const QColor kDisplayColor(194, 253, 130);

QFont LcdFont(int pixelSize)
{
    QFont font(QStringLiteral("Courier New"));
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // QFont takes only sizes above 0; the list of inserts passes 0 to keep the default size.
    if (pixelSize > 0)
        font.setPixelSize(pixelSize);
    return font;
}

// Names the types without an input rather than those with one, so any other number, even one
// outside TInsertType, counts as reading an input.
bool UsesInput(int32_t type)
{
    return type != int32_t(TInsertType::Text) && type != int32_t(TInsertType::Time)
           && type != int32_t(TInsertType::Date);
}

} // namespace

// --- Preview ---------------------------------------------------------------------------------

TLcdPreview::TLcdPreview(TLCDDlg& owner, QWidget* parent) : QWidget(parent), m_owner(owner)
{
    setObjectName(QStringLiteral("Preview"));
}

void TLcdPreview::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kDisplayColor);
    TLCDScreen* screen = m_owner.CurrentScreen();
    if (!screen)
        return;
    const int chars = lcd::LcdType(m_owner.LcdType()).Chars;
    const TInsert* selected = m_owner.SelectedInsert();
    const QFont normal = LcdFont(13);
    QFont bold = normal;
    bold.setBold(true);
    for (auto& insert : screen->Inserts) {
        // As the display: nothing outside its lines or left of its first column.
        if (insert->Line < 1 || insert->Line > kLcdLineCount || insert->Column < 1)
            continue;
        painter.setFont(insert.get() == selected ? bold : normal);
        const QString text = FormatLcdNumber(*insert);
        const int y = kCellHeight * (insert->Line - 1) + 2;
        for (int i = 0; i < text.size(); ++i) {
            // Cuts at the right edge instead of wrapping: on 16 characters a text of four from
            // column 15 shows its first two, as 15 + 2 = 17 exceeds 16.
            if (insert->Column + i > chars)
                break;
            const QRect cell(4 + kCellWidth * (insert->Column + i - 1), y, kCellWidth, kCellHeight);
            // Filling 7 by 14 pixels of the 8 by 16 cell leaves a gap between neighbouring blocks,
            // whatever glyph the font has for this character.
            if (text.at(i) == QChar(kLcdFullBlock))
                painter.fillRect(cell.adjusted(0, 1, -1, -1), Qt::black);
            else
                painter.drawText(cell, Qt::AlignCenter, text.at(i));
        }
    }
}

// --- Dialog ----------------------------------------------------------------------------------

TLCDDlg::TLCDDlg(QWidget* parent) : QDialog(parent), Screens(256)
{
    setObjectName(QStringLiteral("LCDDLG"));

    FeldTitel = new QGroupBox(this);
    LPT1Btn = new QRadioButton(QStringLiteral("LPT1 ($378)"), FeldTitel);
    LPT2Btn = new QRadioButton(QStringLiteral("LPT2 ($278)"), FeldTitel);
    AndereBtn = new QRadioButton(FeldTitel);
    NoneBtn = new QRadioButton(FeldTitel);
    PortEdit = new QLineEdit(FeldTitel);
    PortEdit->setMaxLength(4);
    PortEdit->setMaximumWidth(60);
    auto* address = new QGridLayout(FeldTitel);
    address->addWidget(LPT1Btn, 0, 0, 1, 2);
    address->addWidget(LPT2Btn, 1, 0, 1, 2);
    address->addWidget(AndereBtn, 2, 0);
    address->addWidget(PortEdit, 2, 1);
    address->addWidget(NoneBtn, 3, 0, 1, 2);

    gb_Screen = new QGroupBox(this);
    cbScreen = new QComboBox(gb_Screen);
    auto* screenRow = new QHBoxLayout(gb_Screen);
    screenRow->addWidget(cbScreen);

    gbDisplay = new QGroupBox(this);
    TypeCombo = new QComboBox(gbDisplay);
    for (int t = 0; t < lcd::kTypeCount; ++t)
        TypeCombo->addItem(QString::fromLatin1(lcd::LcdType(t).Name));
    Preview = new TLcdPreview(*this, gbDisplay);
    auto* display = new QVBoxLayout(gbDisplay);
    display->addWidget(TypeCombo, 0, Qt::AlignLeft);
    display->addWidget(Preview, 0, Qt::AlignCenter);
    display->addStretch(1);

    gbProgramm = new QGroupBox(this);
    lbInsertType = new QListWidget(gbProgramm);
    for (int t = 0; t < kInsertTypeCount; ++t)
        lbInsertType->addItem(InsertTypeName(t));
    lbInsertType->setMaximumWidth(90);
    lbProgramm = new QListWidget(gbProgramm);
    lbProgramm->setFont(LcdFont(0));
    lbProgramm->setMinimumWidth(170);
    AddBtn = new QPushButton(QStringLiteral(">"), gbProgramm);
    DelBtn = new QPushButton(QStringLiteral("<"), gbProgramm);
    AddBtn->setMaximumWidth(32);
    DelBtn->setMaximumWidth(32);
    ZeileLabel = new TPlainLabel(gbProgramm);
    seZeile = new TWLXSpinEdit(gbProgramm);
    seZeile->SetMaxValue(4);
    seZeile->SetMinValue(1);
    SpalteLabel = new TPlainLabel(gbProgramm);
    seSpalte = new TWLXSpinEdit(gbProgramm);
    // The limits 4 and 40 fit the largest types, not the chosen one; paintEvent cuts what runs
    // past the chosen width.
    seSpalte->SetMaxValue(40);
    seSpalte->SetMinValue(1);
    ParamLabel = new TPlainLabel(gbProgramm);
    TextEdit = new QLineEdit(gbProgramm);
    TextEdit->setMaxLength(kMaxTextLength);
    cbKanal = new QComboBox(gbProgramm);
    FormatBtn = new QPushButton(QStringLiteral("Format..."), gbProgramm);

    auto* moveButtons = new QVBoxLayout;
    moveButtons->addStretch(1);
    moveButtons->addWidget(AddBtn);
    moveButtons->addWidget(DelBtn);
    moveButtons->addStretch(1);
    auto* position = new QHBoxLayout;
    position->addWidget(ZeileLabel);
    position->addWidget(seZeile);
    position->addSpacing(12);
    position->addWidget(SpalteLabel);
    position->addWidget(seSpalte);
    position->addStretch(1);
    auto* parameter = new QHBoxLayout;
    parameter->addWidget(TextEdit, 1);
    parameter->addWidget(cbKanal, 1);
    parameter->addWidget(FormatBtn);
    auto* program = new QGridLayout(gbProgramm);
    program->addWidget(lbInsertType, 0, 0);
    program->addLayout(moveButtons, 0, 1);
    program->addWidget(lbProgramm, 0, 2);
    program->addLayout(position, 1, 0, 1, 3);
    program->addWidget(ParamLabel, 2, 0, 1, 3);
    program->addLayout(parameter, 3, 0, 1, 3);
    program->setRowStretch(0, 1);

    cb_clearOnStop = new QCheckBox(this);
    cb_RuntimeEdit = new QCheckBox(this);
    cb_RuntimeEdit->hide();
    OptionsBtn = new QPushButton(this);
    OKBtn = new QPushButton(QStringLiteral("&OK"), this);
    OKBtn->setDefault(true);
    Button2 = new QPushButton(this);

    PinPanel = new QWidget(this);
    PinEdit = new TPinEdit(PinPanel);
    auto* pinColumn = new QVBoxLayout(PinPanel);
    pinColumn->setContentsMargins(0, 0, 0, 0);
    pinColumn->addWidget(PinEdit);
    PinPanel->hide();

    auto* left = new QVBoxLayout;
    left->addWidget(FeldTitel);
    left->addWidget(gb_Screen);
    left->addWidget(gbDisplay, 1);
    auto* content = new QHBoxLayout;
    content->addLayout(left);
    content->addWidget(gbProgramm, 1);
    content->addWidget(PinPanel);
    auto* options = new QHBoxLayout;
    options->addWidget(cb_clearOnStop);
    options->addWidget(cb_RuntimeEdit);
    options->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OptionsBtn);
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(Button2);
    auto* outer = new QVBoxLayout(this);
    outer->addLayout(content, 1);
    outer->addLayout(options);
    outer->addLayout(buttons);
    // Ties the window to the size its layout asks for: it grows and shrinks by itself when the
    // preview changes size or the pin panel folds out, and the user can't resize it.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    // Connected only once the controls exist: the first entry added to TypeCombo became current at
    // once, and a Refresh at that moment would have reached lists and fields not yet created.
    for (QRadioButton* radio : {LPT1Btn, LPT2Btn, AndereBtn, NoneBtn})
        connect(radio, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                AddressChosen();
        });
    connect(TypeCombo, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (index >= 0)
            m_type = index;
        Refresh();
    });
    connect(cbScreen, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    connect(lbInsertType, &QListWidget::currentRowChanged, this, [this] { Refresh(); });
    connect(lbInsertType, &QListWidget::itemDoubleClicked, this, [this] { AddBtnClick(); });
    connect(lbProgramm, &QListWidget::currentRowChanged, this, [this] {
        if (!m_showing)
            Refresh();
    });
    connect(lbProgramm, &QListWidget::itemDoubleClicked, this, [this] { FormatBtnClick(); });
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    // Writes both numbers whichever one changed, so both spin edits have to belong to the same
    // insert; m_showing covers the time when ShowSelectedInsert has filled only one of them.
    auto placeChanged = [this] {
        if (m_showing)
            return;
        if (TInsert* insert = SelectedInsert()) {
            insert->Line = seZeile->Value();
            insert->Column = seSpalte->Value();
            Refresh();
        }
    };
    seZeile->OnChange = [placeChanged](void*) { placeChanged(); };
    seSpalte->OnChange = [placeChanged](void*) { placeChanged(); };
    connect(TextEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (TInsert* insert = SelectedInsert()) {
            insert->Text = text;
            Refresh();
        }
    });
    connect(cbKanal, &QComboBox::activated, this, [this](int index) {
        if (TInsert* insert = SelectedInsert()) {
            insert->Input = index;
            Refresh();
        }
    });
    connect(FormatBtn, &QPushButton::clicked, this, [this] { FormatBtnClick(); });
    connect(OptionsBtn, &QPushButton::clicked, this, [this] { OptionsBtnClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TLCDDlg::accept);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The captions come first because they fill cbScreen: until it has a current entry,
    // CurrentScreen returns null and Refresh stops before the list.
    TranslateCaptions();
    SetLcdType(lcd::kDefaultType);
    SetAddress(0);
    Refresh();
}

TLCDDlg::~TLCDDlg() = default;

void TLCDDlg::TranslateCaptions()
{
    FeldTitel->setTitle(Lang3Q("Anschluß", "Port address [HEX]", "Adresse port [HEX]"));
    AndereBtn->setText(Lang3Q("Selbstdefiniert:", "User defined:", "Définition:"));
    NoneBtn->setText(Lang3Q("KEIN", "None", "Aucun"));
    gb_Screen->setTitle(Lang3Q("Schirmauswahl", "Screen selection", "Écran choisi"));
    gbDisplay->setTitle(Lang3Q("Display", "Display", "Affichage"));
    gbProgramm->setTitle(Lang3Q("Programm", "Program", "Programme"));
    ZeileLabel->setText(Lang3Q("Zeile:", "Row", "Ligne"));
    SpalteLabel->setText(Lang3Q("Spalte:", "Column", "Colonne"));
    ParamLabel->setText(Lang3Q("Parameter", "Parameter", "Paramètre"));
    cb_clearOnStop->setText(
        Lang3Q("Anzeige bei Stop löschen", "Clear display on stop", "Affichage clair sur l´arrêt"));
    OptionsBtn->setText(Lang3Q("erweitert >>>", "&Pin information >>>", "&Information broche >>>"));
    Button2->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
    cb_RuntimeEdit->setText(Translate(QStringLiteral("Zur Laufzeit einstellbar")));
    const QString screenWord = Lang3Q("Schirm ", "Screen ", "Écran ");
    // Refilling makes entry 0 current and so fires Refresh: the controls must exist by now, and a
    // screen chosen earlier is lost.
    cbScreen->clear();
    for (int n = 0; n < 256; ++n)
        cbScreen->addItem(QStringLiteral("%1%2 ($%3)")
                              .arg(screenWord)
                              .arg(n)
                              .arg(QStringLiteral("%1").arg(n, 2, 16, QLatin1Char('0')).toUpper()));
    const QString inputWord = Lang3Q("Eingang ", "Input ", "Entrée ");
    cbKanal->clear();
    for (int n = 0; n < 8; ++n)
        cbKanal->addItem(inputWord + QString::number(n));
}

void TLCDDlg::SetPorts(TPortList* ports)
{
    PinEdit->SetPortliste(ports);
}

void TLCDDlg::SetAddress(uint16_t address)
{
    // An address without a button of its own goes to the user-defined one: 0x2F8 shows as 2F8,
    // 0x3F is padded to 03F.
    QRadioButton* radio = address == 0        ? NoneBtn
                          : address == 0x0278 ? LPT2Btn
                          : address == 0x0378 ? LPT1Btn
                                              : AndereBtn;
    radio->setChecked(true);
    // setChecked emits nothing if the button was already checked, so the field is updated by a
    // direct call. The user-defined text is set afterwards, since AddressChosen leaves the text
    // alone for that choice.
    AddressChosen();
    if (radio == AndereBtn)
        PortEdit->setText(QStringLiteral("%1").arg(address, 3, 16, QLatin1Char('0')).toUpper());
}

uint16_t TLCDDlg::Address() const
{
    // The text serves all four choices, because AddressChosen writes the fixed addresses and the 0
    // for none into the field too.
    return HexToWord(PortEdit->text());
}

void TLCDDlg::AddressChosen()
{
    const bool own = AndereBtn->isChecked();
    PortEdit->setEnabled(own);
    if (LPT1Btn->isChecked())
        PortEdit->setText(QStringLiteral("378"));
    else if (LPT2Btn->isChecked())
        PortEdit->setText(QStringLiteral("278"));
    else if (NoneBtn->isChecked())
        PortEdit->setText(QStringLiteral("0"));
}

void TLCDDlg::SetLcdType(int32_t type)
{
    // A number outside the table is kept, and LcdType() returns it until the user picks an entry:
    // 20 leaves the combo empty and the preview one character large.
    m_type = type;
    const QSignalBlocker block(TypeCombo);
    TypeCombo->setCurrentIndex(type >= 0 && type < lcd::kTypeCount ? type : -1);
    Refresh();
}

void TLCDDlg::SetScreen(int32_t screen)
{
    cbScreen->setCurrentIndex(std::clamp(screen, 0, 255));
}

int32_t TLCDDlg::Screen() const
{
    return std::max(0, cbScreen->currentIndex());
}

void TLCDDlg::SetClearOnStop(bool on)
{
    cb_clearOnStop->setChecked(on);
}

bool TLCDDlg::ClearOnStop() const
{
    return cb_clearOnStop->isChecked();
}

TLCDScreen* TLCDDlg::CurrentScreen()
{
    const int index = cbScreen->currentIndex();
    return index >= 0 && size_t(index) < Screens.size() ? &Screens[size_t(index)] : nullptr;
}

// The row in lbProgramm serves as index into Inserts, which fits only once Refresh has rebuilt the
// list. The size check covers the moment after a change of screen, when the list still holds the
// previous screen's rows. The screen owns the insert returned.
TInsert* TLCDDlg::SelectedInsert()
{
    TLCDScreen* screen = CurrentScreen();
    const int row = lbProgramm->currentRow();
    if (!screen || row < 0 || size_t(row) >= screen->Inserts.size())
        return nullptr;
    return screen->Inserts[size_t(row)].get();
}

QSize TLCDDlg::PreviewSize() const
{
    const lcd::TLcdType& type = lcd::LcdType(m_type);
    // 4x16 gives 8 * 16 + 8 = 136 by 16 * 4 + 4 = 68 pixels; an unknown type counts as 1x1 and
    // gives 16 by 20.
    return QSize(kCellWidth * type.Chars + 8, kCellHeight * type.Lines + 4);
}

void TLCDDlg::Refresh()
{
    AddBtn->setEnabled(lbInsertType->currentRow() >= 0);
    Preview->setFixedSize(PreviewSize());
    Preview->update();
    TLCDScreen* screen = CurrentScreen();
    if (!screen)
        return;
    screen->Render();
    // clear and setCurrentRow emit currentRowChanged, whose handler would otherwise call Refresh
    // again from within itself.
    m_showing = true;
    // Taken before clear, which loses it. The number carries over to another screen: row 2 stays
    // selected if that screen has at least three inserts, otherwise row 0 is.
    const int row = lbProgramm->currentRow();
    lbProgramm->clear();
    for (const auto& insert : screen->Inserts)
        lbProgramm->addItem(InsertSourceText(*insert));
    if (row >= 0 && row < lbProgramm->count())
        lbProgramm->setCurrentRow(row);
    else if (lbProgramm->count() > 0)
        lbProgramm->setCurrentRow(0);
    m_showing = false;
    ShowSelectedInsert();
}

void TLCDDlg::ShowSelectedInsert()
{
    const TInsert* insert = SelectedInsert();
    DelBtn->setEnabled(insert != nullptr);
    for (QWidget* control : std::initializer_list<QWidget*>{seZeile, seSpalte, TextEdit, cbKanal})
        control->setEnabled(insert != nullptr);
    if (!insert) {
        FormatBtn->setEnabled(false);
        return;
    }
    m_showing = true;
    // Typing comes back here through Refresh after each key. Setting the same text again would
    // move the cursor to the end, so editing in the middle would be impossible.
    if (TextEdit->text() != insert->Text)
        TextEdit->setText(insert->Text);
    seZeile->SetValue(insert->Line);
    seSpalte->SetValue(insert->Column);
    const bool input = UsesInput(insert->Type);
    cbKanal->setVisible(input);
    TextEdit->setVisible(!input);
    // Time and Date show this field too, but disabled: only Text inserts have a text to enter.
    TextEdit->setEnabled(insert->Type == int32_t(TInsertType::Text));
    FormatBtn->setEnabled(input);
    cbKanal->setCurrentIndex(insert->Input >= 0 && insert->Input < 8 ? insert->Input : -1);
    m_showing = false;
    Preview->update();
}

void TLCDDlg::FormShow()
{
    lbInsertType->setCurrentRow(0);
    // Screens is public and may have been filled since the last Refresh, and setCurrentRow is
    // silent if row 0 was already current, so the list is rebuilt here before its count is used.
    Refresh();
    if (lbProgramm->count() > 0)
        lbProgramm->setCurrentRow(0);
    Refresh();
    SetPinPanel(false);
}

void TLCDDlg::AddBtnClick()
{
    TLCDScreen* screen = CurrentScreen();
    const int type = lbInsertType->currentRow();
    if (!screen || type < 0)
        return;
    auto insert = std::make_unique<TInsert>();
    insert->Type = type;
    screen->Inserts.push_back(std::move(insert));
    // The new row exists only after this Refresh. It also leaves m_showing false, so the flag has
    // to be set after it, not before. With three inserts at the start the list now has four and
    // row 3 gets selected; the second Refresh then fills the controls for it.
    Refresh();
    m_showing = true;
    lbProgramm->setCurrentRow(lbProgramm->count() - 1);
    m_showing = false;
    Refresh();
}

void TLCDDlg::DelBtnClick()
{
    TLCDScreen* screen = CurrentScreen();
    const int row = lbProgramm->currentRow();
    if (!screen || !SelectedInsert())
        return;
    m_showing = true;
    // Moves the selection up before the row goes: deleting row 2 selects row 1, deleting row 0
    // gives -1, for which Refresh picks the new row 0.
    lbProgramm->setCurrentRow(row - 1);
    m_showing = false;
    // Destroys the insert, so a pointer taken from SelectedInsert earlier must not be used after
    // this.
    screen->Inserts.erase(screen->Inserts.begin() + row);
    Refresh();
}

void TLCDDlg::FormatBtnClick()
{
    TInsert* insert = SelectedInsert();
    if (!insert)
        return;
    // Bars and strings may fill a whole line, 16 digits on a 4x16 display; the other types stop at
    // 8.
    const bool wide =
        insert->Type == int32_t(TInsertType::Bar) || insert->Type == int32_t(TInsertType::String);
    TLCDFormatDLG format(this);
    format.Load(*insert, wide ? lcd::LcdType(m_type).Chars : kMaxFormatDigits);
    if (ShowModal(format) == mrOk) {
        format.Store(*insert);
        Refresh();
    }
}

void TLCDDlg::OptionsBtnClick()
{
    SetPinPanel(!m_pinPanelShown);
}

void TLCDDlg::SetPinPanel(bool shown)
{
    m_pinPanelShown = shown;
    PinPanel->setVisible(shown);
}

bool TLCDDlg::event(QEvent* e)
{
    if (IsHelpRequest(e)) {
        if (!Ctx().RuntimeMode)
            ShowHelp(kHelpContext);
        return true;
    }
    return QDialog::event(e);
}

void TLCDDlg::showEvent(QShowEvent* e)
{
    QDialog::showEvent(e);
    // Spontaneous events come from the window system, such as when a minimised window returns.
    // Running FormShow for them would reset the selection and fold the pin panel in.
    if (!e->spontaneous())
        FormShow();
}

void TLCDDlg::accept()
{
    // Reached by OK but not by Cancel, which goes to reject. The inserts need no step here, as
    // each change went straight into Screens; they hold the edits after Cancel too, so the caller
    // has to go by the dialog's result.
    PinEdit->StoreDescriptions(PinEdit->CurrentPort);
    QDialog::accept();
}
