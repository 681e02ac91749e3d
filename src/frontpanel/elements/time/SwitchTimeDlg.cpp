/*
 * Edits a programme of switching times in a modal dialog, working on the dialog's own list Zeiten.
 * The Selected mark inside an entry, not a row number, says which entry the controls belong to, so
 * the choice survives sorting. Buttons and controls change Zeiten, sort it and then call ShowList,
 * which rebuilds the visible list from it. m_ignoreChanges keeps the handlers quiet while code,
 * not the person, sets the controls. The caller fills Zeiten and the colours before showing the
 * dialog and reads them back after it closes.
 */
#include "frontpanel/elements/time/SwitchTimeDlg.h"

#include "core/model/Translator.h"
#include "frontpanel/elements/controls/SchalterDlg.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/MessageBox.h"
#include "platform/TimeText.h"
#include "ui/Formats.h"
#include "ui/WidgetHelpers.h"
#include "widgets/PlainText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// Makes one time field with an upper bound, 23 for hours and 59 for minutes and seconds. The
// parent widget owns it.
TWLXSpinEdit* TimeSpin(int max, QWidget* parent)
{
    auto* spin = new TWLXSpinEdit(parent);
    spin->SetMaxValue(max);
    spin->setMinimumWidth(52);
    return spin;
}

// Resolves the colour to plain RGB first, then gives it as "#rrggbb", the form a style sheet
// takes.
QString ColorStyle(int32_t color)
{
    return TColorToQColor(ColorToRGB(color)).name();
}

} // namespace

TWochenUhr_Dlg::TWochenUhr_Dlg(bool withWeekday, QWidget* parent)
    : QDialog(parent), m_withWeekday(withWeekday)
{
    // Only a default: TTimeSwitchElement::EditProperties sets a title made from the element's
    // hint.
    setWindowTitle(Lang3Q("Wochenschaltuhr", "Week timer", "Timer semaine"));
    // A compiled program has no help pages.
    setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);
    auto* top = new QHBoxLayout(this);

    // Left: the entry being made and the programme.
    auto* times = new QGroupBox(Lang3Q("Schaltzeiten", "Alarm time", "Heure d´alarme"), this);
    auto* timesLayout = new QGridLayout(times);
    timesLayout->addWidget(new TPlainLabel(QStringLiteral("H   :   M   :   S"), times), 0, 0, 1, 3);
    STD = TimeSpin(23, times);
    MIN = TimeSpin(59, times);
    SEK = TimeSpin(59, times);
    timesLayout->addWidget(STD, 1, 0);
    timesLayout->addWidget(MIN, 1, 1);
    timesLayout->addWidget(SEK, 1, 2);
    TagCombo = new QComboBox(times);
    // The order matters: Sunday comes first, so a combo index plus 1 is the Day of an entry, 1 to
    // 7.
    for (const char* day : {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"})
        TagCombo->addItem(Tr(day));
    // The daily dialog has the combo too, only hidden, so the code that sets its index needs no
    // check for null.
    TagCombo->setVisible(withWeekday);
    timesLayout->addWidget(TagCombo, 2, 0, 1, 3);
    RB_Ein = new QRadioButton(Lang3Q("E&IN", "O&N", "O&N"), times);
    RB_Aus = new QRadioButton(Lang3Q("A&US", "O&FF", "O&FF"), times);
    RB_Ein->setChecked(true);
    auto* onOff = new QHBoxLayout;
    onOff->addWidget(RB_Ein);
    onOff->addWidget(RB_Aus);
    timesLayout->addLayout(onOff, 3, 0, 1, 3);
    NeuBtn = new QPushButton(Lang3Q("&Neu >>>", "&Add >>>", "&Ajouter >>>"), times);
    DeleteBtn = new QPushButton(Lang3Q("&Löschen", "&Delete", "&Effacer"), times);
    DeleteAllBtn = new QPushButton(Lang3Q("&Alle löschen", "&Delete all", "&Effacer tout"), times);
    timesLayout->addWidget(NeuBtn, 4, 0, 1, 3);
    timesLayout->addWidget(DeleteBtn, 5, 0, 1, 3);
    timesLayout->addWidget(DeleteAllBtn, 6, 0, 1, 3);
    // Row 7 takes the spare height and keeps the controls together at the top; the list column
    // spans rows 0 to 7 beside them.
    timesLayout->setRowStretch(7, 1);
    auto* listColumn = new QVBoxLayout;
    listColumn->addWidget(new TPlainLabel(Lang3Q("Schaltfolge", "Sequence", "Séquence"), times));
    ZeitenListbox = new QListWidget(times);
    QFont mono(QStringLiteral("Courier New"));
    // Where Courier New is not installed, the hint asks for another fixed-width font, so that
    // times and actions still line up in columns.
    mono.setStyleHint(QFont::Monospace);
    ZeitenListbox->setFont(mono);
    ZeitenListbox->setMinimumWidth(withWeekday ? 240 : 200);
    listColumn->addWidget(ZeitenListbox);
    timesLayout->addLayout(listColumn, 0, 3, 8, 1);
    top->addWidget(times, 1);

    // Right: preview, colours, hint, run-time editing, the buttons.
    auto* right = new QVBoxLayout;
    auto* preview = new QGroupBox(Lang3Q("Vorschau", "Preview", "Pré-visualisation"), this);
    auto* previewLayout = new QVBoxLayout(preview);
    S_Vorschau = new QFrame(preview);
    S_Vorschau->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    S_Vorschau->setAutoFillBackground(true);
    auto* shapeLayout = new QVBoxLayout(S_Vorschau);
    L_Vorschau = new TPlainLabel(S_Vorschau);
    L_Vorschau2 = new TPlainLabel(S_Vorschau);
    QFont bold(QStringLiteral("Arial"));
    bold.setBold(true);
    L_Vorschau->setFont(bold);
    L_Vorschau2->setFont(bold);
    shapeLayout->addWidget(L_Vorschau);
    shapeLayout->addWidget(L_Vorschau2);
    previewLayout->addWidget(S_Vorschau);
    right->addWidget(preview);

    auto* colours = new QGroupBox(Lang3Q("Farben", "Colour", "Couleur"), this);
    auto* colourLayout = new QGridLayout(colours);
    S_Zeichen = new TColorShape(colours);
    S_BK = new TColorShape(colours);
    colourLayout->addWidget(new TPlainLabel(Lang3Q("Zeichenfarbe:", "Text colour:", "Couleur du texte:"), colours), 0, 0);
    colourLayout->addWidget(S_Zeichen, 0, 1);
    colourLayout->addWidget(new TPlainLabel(Lang3Q("Hintergrund:", "Background:", "Fond:"), colours), 1, 0);
    colourLayout->addWidget(S_BK, 1, 1);
    // RefreshPreview uses the frame and both labels, so the swatches are connected only after
    // those exist.
    S_Zeichen->OnChanged = [this](int32_t) { RefreshPreview(); };
    S_BK->OnChanged = [this](int32_t) { RefreshPreview(); };
    right->addWidget(colours);

    auto* hint = new QGroupBox(Lang3Q("Hinweistext", "Hint", "Commentaire"), this);
    auto* hintLayout = new QVBoxLayout(hint);
    HintEdit = new QLineEdit(hint);
    hintLayout->addWidget(HintEdit);
    right->addWidget(hint);
    cb_Editierbar = new QCheckBox(Lang3Q("Eigenschaften zur Laufzeit einstellbar",
                                         "&Editable at run-time", "&Modifiable en mode-RUN"),
                                  this);
    right->addWidget(cb_Editierbar);
    right->addStretch(1);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole);
    buttons->addButton(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // Accepting and rejecting only end the dialog. Nothing is written to the element here; the
    // caller decides by the result whether to take Zeiten and the other values.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    right->addWidget(buttons);
    top->addLayout(right);

    connect(NeuBtn, &QPushButton::clicked, this, [this] { NeuBtnClick(); });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { DeleteBtnClick(); });
    connect(DeleteAllBtn, &QPushButton::clicked, this, [this] { DeleteAllBtnClick(); });
    // itemClicked comes from the mouse only, so the setCurrentRow call in ShowList does not lead
    // back into ZeitenListboxClick.
    connect(ZeitenListbox, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ZeitenListboxClick(ZeitenListbox->row(item)); });
    for (TWLXSpinEdit* spin : {STD, MIN, SEK})
        OnSpinChange(spin, [this](int) { ControlsChanged(); });
    // One connection serves both radio buttons: they exclude each other, so RB_Ein toggles
    // whichever of the two is chosen.
    connect(RB_Ein, &QRadioButton::toggled, this, [this] { ControlsChanged(); });
    connect(TagCombo, &QComboBox::currentIndexChanged, this, [this] { ControlsChanged(); });
    // Zeiten is still empty here, so this disables both delete buttons. The caller's entries
    // appear when showEvent fills the list again.
    ShowList();
}

TWochenUhr_Dlg::~TWochenUhr_Dlg() = default;

// Repaints the preview itself, so the result does not depend on whether setting a swatch from code
// raises OnChanged.
void TWochenUhr_Dlg::SetColors(int32_t text, int32_t background)
{
    S_Zeichen->SetColor(text);
    S_BK->SetColor(background);
    RefreshPreview();
}

int32_t TWochenUhr_Dlg::TextColor() const
{
    return S_Zeichen->Color();
}

int32_t TWochenUhr_Dlg::BackgroundColor() const
{
    return S_BK->Color();
}

void TWochenUhr_Dlg::RefreshPreview()
{
    // QLabel derives from QFrame, so this rule reaches the two labels as well; their own sheet
    // below sets a transparent background to let the frame's colour through.
    S_Vorschau->setStyleSheet(QStringLiteral("QFrame { background: %1; }").arg(ColorStyle(S_BK->Color())));
    const QString text = QStringLiteral("QLabel { color: %1; background: transparent; }")
                             .arg(ColorStyle(S_Zeichen->Color()));
    L_Vorschau->setStyleSheet(text);
    L_Vorschau2->setStyleSheet(text);
}

void TWochenUhr_Dlg::showEvent(QShowEvent* event)
{
    // The preview shows the date and time at the moment of opening and does not run on.
    const QDateTime now = Clock().LocalTime();
    L_Vorschau->setText(SystemDateText(now.date()));
    L_Vorschau2->setText(LongTimeText(now.time()));
    // Moving the combo to Sunday raises ControlsChanged, which would write Sunday into an entry
    // that is still selected from an earlier showing.
    m_ignoreChanges = true;
    TagCombo->setCurrentIndex(0);
    m_ignoreChanges = false;
    ShowList();
    QDialog::showEvent(event);
}

bool TWochenUhr_Dlg::event(QEvent* event)
{
    // Help needs a help number and is left out in run mode; any other event goes on to QDialog.
    if (HelpContext != 0 && !Ctx().RuntimeMode && IsHelpRequest(event)) {
        ShowHelp(HelpContext);
        return true;
    }
    return QDialog::event(event);
}

// Finds the first entry marked Selected. The result -1 means none, which is also the row Qt takes
// for no current row and an index DeleteSwitchTime ignores.
int TWochenUhr_Dlg::SelectedIndex() const
{
    for (size_t i = 0; i < Zeiten.size(); ++i)
        if (Zeiten[i]->Selected)
            return int(i);
    return -1;
}

void TWochenUhr_Dlg::ShowList()
{
    // The former value is put back at the end rather than false, so that a call made while changes
    // are being ignored leaves them ignored.
    const bool wasIgnoring = m_ignoreChanges;
    m_ignoreChanges = true;
    ZeitenListbox->clear();
    // Row i shows Zeiten[i]; ZeitenListboxClick relies on this when it uses the clicked row as an
    // index.
    for (const auto& e : Zeiten)
        ZeitenListbox->addItem(e->LineText(m_withWeekday));
    const int selected = SelectedIndex();
    ZeitenListbox->setCurrentRow(selected);
    DeleteBtn->setEnabled(selected >= 0);
    DeleteAllBtn->setEnabled(!Zeiten.empty());
    m_ignoreChanges = wasIgnoring;
}

void TWochenUhr_Dlg::NeuBtnClick()
{
    auto entry = std::make_unique<TSchaltZeit>();
    entry->Hour = uint16_t(STD->Value());
    entry->Minute = uint16_t(MIN->Value());
    entry->Second = uint16_t(SEK->Value());
    // Index 0, Sunday, becomes day 1. The daily dialog stores 0, every day, whatever the hidden
    // combo holds.
    entry->Day = uint16_t(m_withWeekday ? TagCombo->currentIndex() + 1 : 0);
    entry->SwitchOn = RB_Ein->isChecked();
    // At most one entry may be marked, because SelectedIndex stops at the first it finds.
    for (auto& e : Zeiten)
        e->Selected = false;
    entry->Selected = true;
    Zeiten.push_back(std::move(entry));
    // The new entry was appended at the end; sorting moves it to its place and its mark goes
    // along. An entry equal to an existing one is kept as a second line.
    SortSwitchTimes(Zeiten);
    ShowList();
}

void TWochenUhr_Dlg::DeleteBtnClick()
{
    // Without a selection the index is -1 and nothing is removed. After a deletion no entry is
    // marked, so ShowList disables the button until another line is clicked.
    DeleteSwitchTime(Zeiten, SelectedIndex());
    SortSwitchTimes(Zeiten);
    ShowList();
}

void TWochenUhr_Dlg::DeleteAllBtnClick()
{
    // Any answer other than yes keeps the list.
    if (MessageDlg(Lang3Q("Liste mit Schaltzeiten komplett löschen?", "Delete all times from list?",
                          "Effacer toutes les heures de la liste ?"),
                   mtConfirmation, mbYesNo) != mrYes)
        return;
    Zeiten.clear();
    ShowList();
}

void TWochenUhr_Dlg::ZeitenListboxClick(int row)
{
    if (row < 0 || size_t(row) >= Zeiten.size())
        return;
    // Each control set below would raise ControlsChanged, which writes all controls into the entry
    // just selected. With 06:30 clicked while the controls show 22:15, setting the hour would
    // store 06:15 before the minute was loaded.
    m_ignoreChanges = true;
    for (size_t i = 0; i < Zeiten.size(); ++i)
        Zeiten[i]->Selected = int(i) == row;
    const TSchaltZeit& e = *Zeiten[size_t(row)];
    // An entry for every day has day 0 and no line in the combo, which then stays as it is.
    if (e.Day >= 1 && e.Day <= 7)
        TagCombo->setCurrentIndex(e.Day - 1);
    STD->SetValue(e.Hour);
    MIN->SetValue(e.Minute);
    SEK->SetValue(e.Second);
    (e.SwitchOn ? RB_Ein : RB_Aus)->setChecked(true);
    DeleteBtn->setEnabled(true);
    m_ignoreChanges = false;
}

void TWochenUhr_Dlg::ControlsChanged()
{
    // With no entry selected the controls only prepare the next new entry, so their changes are
    // not stored anywhere.
    const int selected = SelectedIndex();
    if (m_ignoreChanges || selected < 0)
        return;
    TSchaltZeit& e = *Zeiten[size_t(selected)];
    e.Hour = uint16_t(STD->Value());
    e.Minute = uint16_t(MIN->Value());
    e.Second = uint16_t(SEK->Value());
    // The daily dialog leaves the entry's day alone.
    if (m_withWeekday)
        e.Day = uint16_t(TagCombo->currentIndex() + 1);
    e.SwitchOn = RB_Ein->isChecked();
    // A new time can move the entry: with entries at 08:00 and 22:00, changing the first to 23:00
    // puts it below the second. The mark moves with it, so further changes reach the same entry.
    SortSwitchTimes(Zeiten);
    ShowList();
}
