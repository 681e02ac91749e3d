/*
 * Shows the connection settings of a project's devices as a list, one row per connection key, and
 * lets the user change several rows of the same kind at once. The devices write their settings
 * into an ini held in memory, LoadHardwareIni turns that into Grid, FillList shows Grid and
 * ChangeSelected edits it. On OK, SaveHardwareIni and LoadHardwareSettings carry the values back
 * to the devices; on Cancel the devices stay as they were, because only Grid has changed. A row's
 * place in the visible list is its index in Grid, so both must keep the same order and the list is
 * refilled after Grid changes.
 */
#include "hardware/framework/device/HardwareDlg.h"

#include "core/board/Platine.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/HardwareSettings.h"
#include "hardware/framework/device/IoPort.h"
#include "platform/Context.h"
#include "platform/Help.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/SerialLine.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/ColumnListBox.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Pairs a settings key with the kind shown in the third column. The kind decides how
// ChangeSelected edits and stores the value. Rows can be changed together only if their kinds
// match, so Device and DeviceIndex, both ID, can be.
struct TKeyKind {
    const char* Key;
    const char* Kind;
};
// The connection keys in the order the rows of one section are listed.
constexpr TKeyKind kKeys[] = {
    {"Basisadresse", "PORT"}, {"COM", "COM"},         {"LPT", "LPT"},
    {"Device", "ID"},         {"DeviceIndex", "ID"},  {"Joystick#", "JOYST"},
    {"MIDIIN", "MIDI IN"},    {"MIDIOUT", "MIDI OUT"}, {"ADDRESS", "ADDRESS"},
};

// Null before the first use and again after the post routine registered in Hardware_Dlg has
// deleted the dialog.
THardware_Dlg* g_dialog = nullptr;

// Puts the entry for no device at index 0, so the first real item has index 1 and a stored 0
// selects none.
QStringList NoneAnd(const QStringList& items)
{
    QStringList list{Translate(QStringLiteral("Kein"))};
    list << items;
    return list;
}

// A decimal value of a drop-down kind; 0 (none) for a value that is no number.
int DecimalValue(const QString& value)
{
    // The whole trimmed text has to be a number: " 3 " gives 3, while "COM3" gives 0.
    bool ok = false;
    const int n = value.trimmed().toInt(&ok, 10);
    return ok ? n : 0;
}

} // namespace

// The returned object is shared and can be changed: functions put into it are used from the next
// FillList or ChangeSelected on.
THardwareDialogSources& HardwareDialogSources()
{
    static THardwareDialogSources sources;
    return sources;
}

THardware_Dlg::THardware_Dlg(QWidget* parent) : QDialog(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    NewGrid = new TWLXListBox(this);
    // Tabs never stand in names or values, so the fields come back as they went in.
    NewGrid->SetDelimiter(u'\t');
    NewGrid->SetGridLines(TWLXLBGridLines::glVertical);
    NewGrid->SetBooleanProp(3, true);    // MultiSelect
    NewGrid->SetBooleanProp(14, true);   // AlternateColors
    NewGrid->SetColorProp(5, 0xF5F5F5);  // AltLineColor
    NewGrid->SetColorProp(6, clWindowText);
    // Four sections, matching the entries of Header and the four fields FillList joins for a row.
    // Their texts stay empty until FillList sets them.
    NewGrid->Header().ClearSections();
    NewGrid->Header().AddSection(QString(), 90);
    NewGrid->Header().AddSection(QString(), 230);
    NewGrid->Header().AddSection(QString(), 84); // room for "Verbindung" and "Connexion"
    NewGrid->Header().AddSection(QString(), 140);
    NewGrid->Header().setStretchLastSection(true);
    layout->addWidget(NewGrid, 1);
    auto* buttons = new QHBoxLayout;
    ChangeBtn = new QPushButton(this);
    ChangeBtn->setEnabled(false);
    buttons->addWidget(ChangeBtn);
    buttons->addStretch(1);
    OK_Btn = new QPushButton(this);
    OK_Btn->setDefault(true);
    CancelBtn = new QPushButton(this);
    buttons->addWidget(OK_Btn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    // The modal result is set before the dialog closes; EditHardwareConnections writes back only
    // for mrOk.
    connect(OK_Btn, &QPushButton::clicked, this, [this] { SetModalResult(*this, mrOk); accept(); });
    connect(CancelBtn, &QPushButton::clicked, this,
            [this] { SetModalResult(*this, mrCancel); reject(); });
    connect(ChangeBtn, &QPushButton::clicked, this, [this] { ChangeSelected(); });
    connect(&NewGrid->List(), &QListWidget::itemSelectionChanged, this, [this] { UpdateChangeButton(); });
    // A double click takes the same path as the button, so ChangeSelected has to check for itself
    // whether a change is allowed.
    connect(&NewGrid->List(), &QListWidget::itemDoubleClicked, this, [this] { ChangeSelected(); });
    resize(581, 291);
    TranslateCaptions();
}

// Sets the column titles in Header only; the list shows them once FillList has run.
void THardware_Dlg::TranslateCaptions()
{
    setWindowTitle(QStringLiteral("Hardware"));
    Header = {Lang3Q("Bezeichnung", "Designation", "Désignation"),
              Lang3Q("Name", "Name", "Nom"),
              Lang3Q("Verbindung", "Connection", "Connexion"),
              Lang3Q("Wert", "Value", "Valeur")};
    OK_Btn->setText(QStringLiteral("&OK"));
    CancelBtn->setText(Lang3Q("&Abbrechen", "&Cancel", "&Annuler"));
    ChangeBtn->setText(Lang3Q("&Ändern...", "&Modify...", "&Modifier..."));
}

bool THardware_Dlg::event(QEvent* e)
{
    // With a HelpContext of 0 a help request goes on to QDialog like any other event.
    if (HelpContext != 0 && IsHelpRequest(e)) {
        ShowHelp(HelpContext);
        return true;
    }
    return QDialog::event(e);
}

void THardware_Dlg::LoadHardwareIni(const TIniFile& ini)
{
    // The dialog object is reused, so its texts are fetched again here in case the language has
    // changed since it was created.
    TranslateCaptions();
    const QStringList sections = ini.ReadSections();
    Grid.clear();
    m_noHardware = sections.isEmpty();
    if (m_noHardware) {
        // A placeholder row with an empty Key: SaveHardwareIni skips it, and m_noHardware keeps
        // SelectedRows from returning it.
        Grid.push_back({QStringLiteral("-"),
                        Lang3Q("Projekt verwendet keine Hardware", "No hardware devices in project",
                                 "Aucun module matériel dans le projet"),
                        QStringLiteral("-"), QStringLiteral("-"), QString()});
    } else {
        for (const QString& section : sections) {
            const QString name = ini.ReadString(section, QStringLiteral("Name"), QString());
            // A section gives one row for each of these keys it holds. A device with MIDIIN and
            // MIDIOUT takes two rows, and one with none of the keys does not appear.
            for (const TKeyKind& key : kKeys) {
                const QString k = QString::fromLatin1(key.Key);
                if (ini.ValueExists(section, k))
                    Grid.push_back({section, name, QString::fromLatin1(key.Kind),
                                    ini.ReadString(section, k, QString()), k});
            }
        }
    }
    NewGrid->setEnabled(!m_noHardware);
    FillList();
}

void THardware_Dlg::SaveHardwareIni(TIniFile& ini) const
{
    for (const TRow& row : Grid) {
        if (row.Key.isEmpty() || !ini.ValueExists(row.Section, row.Key))
            continue;
        ini.WriteString(row.Section, row.Key, row.Value);
    }
}

void THardware_Dlg::FillList()
{
    // Replacing the items could otherwise report selection changes and run UpdateChangeButton in
    // the middle of the refill. ChangeSelected therefore calls it itself afterwards.
    const QSignalBlocker block(&NewGrid->List());
    for (int k = 0; k < int(Header.size()); ++k)
        NewGrid->Header().SetSectionText(k, Header[size_t(k)]);
    QStringList rows;
    THardwareDialogSources& sources = HardwareDialogSources();
    const QStringList midiIn = NoneAnd(sources.MidiInputs ? sources.MidiInputs() : QStringList());
    const QStringList midiOut = NoneAnd(sources.MidiOutputs ? sources.MidiOutputs() : QStringList());
    for (const TRow& row : Grid) {
        QString value = row.Value;
        // MIDI values are stored as numbers but shown as names. With devices A and B the names are
        // none, A, B, so a stored 2 shows B; a number outside the list is shown as it is.
        if (row.Kind == QLatin1String("MIDI IN") || row.Kind == QLatin1String("MIDI OUT")) {
            const QStringList& names = row.Kind == QLatin1String("MIDI IN") ? midiIn : midiOut;
            bool ok = false;
            const int index = value.toInt(&ok, 10);
            if (ok && index >= 0 && index < names.size())
                value = names[index];
        }
        // A carriage return in a device name becomes a blank, so that the name stays on one line.
        rows.append(QStringList{row.Section, QString(row.Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), row.Kind, value}
                        .join(NewGrid->Delimiter()));
    }
    NewGrid->List().SetItems(rows);
}

std::vector<int> THardware_Dlg::SelectedRows() const
{
    std::vector<int> rows;
    if (m_noHardware)
        return rows;
    for (int i = 0; i < NewGrid->List().Count(); ++i)
        if (NewGrid->GetSelected(i))
            rows.push_back(i);
    return rows;
}

// Leaves the button off unless something is selected and the selection is of one kind. SelectedRow
// becomes the first selected row, whose value ChangeSelected offers as the starting value.
void THardware_Dlg::UpdateChangeButton()
{
    ChangeBtn->setEnabled(false);
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    SelectedRow = rows.front();
    const QString kind = Grid[size_t(SelectedRow)].Kind;
    for (int row : rows)
        if (Grid[size_t(row)].Kind != kind)
            return;
    ChangeBtn->setEnabled(true);
}

void THardware_Dlg::ChangeSelected()
{
    if (!ChangeBtn->isEnabled())
        return;
    const std::vector<int> rows = SelectedRows();
    if (rows.empty())
        return;
    const TRow& first = Grid[size_t(SelectedRow)];
    const QString kind = first.Kind;
    TDefault_Dlg& dialog = Default_Dlg(
        rows.size() == 1 ? QString(first.Name).replace(QLatin1Char('\r'), QLatin1Char(' ')) : kind, 0);
    dialog.PinBtn->hide();
    TPropScrollbox& sheet = *dialog.PropScrollbox;

    THardwareDialogSources& sources = HardwareDialogSources();
    const bool combo = kind == QLatin1String("COM") || kind == QLatin1String("JOYST")
                       || kind == QLatin1String("LPT") || kind == QLatin1String("MIDI IN")
                       || kind == QLatin1String("MIDI OUT");
    // index and text are handed to the property sheet and read again after Execute, so they have
    // to live until the dialog has closed.
    int32_t index = 0;
    QString text = first.Value;
    std::vector<int> joysticks; // entry k + 1 is joystick joysticks[k]
    QStringList items;
    int width = 120;
    if (kind == QLatin1String("COM")) {
        items = ComChoices(99, QString());
        width = 200;
        // COM, LPT and MIDI values are list positions themselves: once NoneAnd has added entry 0,
        // a stored 2 selects the second item.
        index = DecimalValue(first.Value);
    } else if (kind == QLatin1String("LPT")) {
        items << QStringLiteral("LPT1") << QStringLiteral("LPT2") << QStringLiteral("LPT3");
        index = DecimalValue(first.Value);
    } else if (kind == QLatin1String("JOYST")) {
        if (sources.Joysticks)
            joysticks = sources.Joysticks();
        const int current = DecimalValue(first.Value);
        // Joystick numbers may have gaps, so the list position is searched for. With joysticks 1
        // and 3 present, a stored 3 selects entry 2; a number that is not present leaves entry 0.
        for (size_t k = 0; k < joysticks.size(); ++k) {
            items << QStringLiteral("Joystick #") + QString::number(joysticks[k]);
            if (joysticks[k] == current)
                index = int32_t(k + 1);
        }
        width = 200;
    } else if (kind == QLatin1String("MIDI IN") || kind == QLatin1String("MIDI OUT")) {
        const auto& list = kind == QLatin1String("MIDI IN") ? sources.MidiInputs : sources.MidiOutputs;
        if (list)
            items = list();
        index = DecimalValue(first.Value);
        width = 200;
    }
    if (combo) {
        items = NoneAnd(items);
        // A stored number beyond the list, for instance of a MIDI device no longer present, starts
        // at none.
        if (index < 0 || index >= items.size())
            index = 0;
        sheet.AddComboProp(kind, index, items, width);
    } else if (kind == QLatin1String("ADDRESS")) {
        sheet.AddEditProp(kind, text, 15, 120);
    } else {
        sheet.AddEditProp(kind, text, 4, 120);
    }
    if (dialog.Execute() != mrOk)
        return;
    QString value;
    // Turns the choice back into the stored form. With joysticks 1 and 3, entry 2 stores
    // joysticks[1], which is 3. PORT and ID texts are brought to four hexadecimal digits, so "378"
    // is stored as "0378".
    if (kind == QLatin1String("JOYST"))
        value = QString::number(index > 0 ? joysticks[size_t(index - 1)] : 0);
    else if (combo)
        value = QString::number(index);
    else if (kind == QLatin1String("ADDRESS"))
        value = text;
    else
        value = WordToHex(HexToWord(text));
    // The one value goes to the whole selection, which is why the button is enabled only for rows
    // of one kind.
    for (int row : rows)
        Grid[size_t(row)].Value = value;
    // Refilling replaces the list's items, so the rows noted before are selected again and the
    // button is brought up to date.
    FillList();
    for (int row : rows)
        NewGrid->List().SetSelected(row, true);
    UpdateChangeButton();
}

THardware_Dlg& Hardware_Dlg()
{
    // The dialog has no parent that would delete it. Qt runs the post routine while the
    // application object is being destroyed, when a widget can still be deleted properly.
    if (!g_dialog) {
        g_dialog = new THardware_Dlg;
        qAddPostRoutine([] {
            delete g_dialog;
            g_dialog = nullptr;
        });
    }
    return *g_dialog;
}

int EditHardwareConnections(TPlatine& topBoard)
{
    // The sections go from the devices to the dialog and back in memory: a file under a fixed
    // name in the shared temporary folder could be another user's link or squatted file.
    TIniFile ini = TIniFile::InMemory();
    int32_t number = 1;
    SaveHardwareSettings(topBoard, ini, number);
    THardware_Dlg& dialog = Hardware_Dlg();
    dialog.LoadHardwareIni(ini);
    dialog.setWindowFlag(Qt::WindowContextHelpButtonHint, !Ctx().RuntimeMode);
    const int result = ShowModal(dialog);
    if (result == mrOk) {
        dialog.SaveHardwareIni(ini);
        // Saving has moved the number on by one for each macro. Loading must start at 1 again to
        // find the same section names; with two macros it would otherwise begin at 3.
        number = 1;
        LoadHardwareSettings(topBoard, ini, number);
    }
    return result;
}
