/*
 * Lists the project folder's settings files and loads the one the operator picks. FillList builds
 * the rows and the parallel m_files, so that a row's index also finds its file. Marking and
 * loading are separate steps: Select only moves the mark, while a click or a hotkey goes on to
 * LoadSelected, which checks the file, calls the shared load hook and then rebuilds the list.
 */
#include "frontpanel/elements/entries/Setliste.h"

#include "core/model/Translator.h"
#include "frontpanel/FrontPanelRecord.h"
#include "frontpanel/web/WebPublishing.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/Formats.h"
#include "ui/PropertySheet.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPalette>

#include <cmath>

namespace {

// Clears the flag again however the load ends.
struct TKeepWindowWhileLoading {
    // The flag is shared by the whole program. The destructor sets it to false and does not
    // restore an earlier value, so two of these must not be nested.
    TKeepWindowWhileLoading() { EstKeepWindow() = true; }
    ~TKeepWindowWhileLoading() { EstKeepWindow() = false; }
};

// A settings file the front panel can read: a regular file of a size the INI reader takes,
// which opens.
bool SettingsFileReadable(const QString& file)
{
    // An empty or missing path fails at isFile. The size is checked before the file is opened, and
    // the trial handle closes on return.
    const QFileInfo info(file);
    if (!info.isFile() || info.size() > TIniFile::kMaxIniFileSize)
        return false;
    QFile f(file);
    return f.open(QIODevice::ReadOnly);
}

} // namespace

// --- The list box --------------------------------------------------------------------------------

TSetlisteBox::TSetlisteBox(TSetliste* owner)
    : QListWidget(owner)
    , m_owner(owner)
{
}

void TSetlisteBox::focusOutEvent(QFocusEvent* event)
{
    QListWidget::focusOutEvent(event);
    // Dropping the row loads nothing, because loading hangs on itemClicked and not on a change of
    // the current row.
    setCurrentRow(-1);
    clearSelection();
}

void TSetlisteBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    QListWidget::mouseDoubleClickEvent(event);
    m_owner->DblClickEdit();
}

// --- The element ---------------------------------------------------------------------------------

TSetliste::TSetliste(QWidget* owner)
    : TListElement(owner)
{
    Liste = new TSetlisteBox(this);
    Liste->setFont(QFont(QStringLiteral("Arial")));
    Liste->setFrameShape(QFrame::NoFrame);
    Liste->setSelectionMode(QAbstractItemView::SingleSelection);
    // Qt emits itemClicked for the mouse but not for setCurrentRow, so Select from the stream, the
    // settings or the start value cannot start a load.
    connect(Liste, &QListWidget::itemClicked, this, [this] { LoadSelected(); });
    Hint = Lang3Q("Setliste", "Setlist", "Liste de réglages");
    SetHintergrundFarbe(0);
    // Needed besides the setter, which passes the colours on only when the background really
    // changes.
    ApplyListColors();
    resize(96, 128);
}

void TSetliste::FillList()
{
    // Both lists are emptied before the folder is checked, so without a project folder no stale
    // entry stays. Clearing also drops the pick, and a caller that needs it must select again.
    Liste->clear();
    m_files.clear();
    const QString folder = Ctx().ProjectFolder;
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    // Hidden and system files are listed too, sorted by name without regard to case.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.EST")},
                                                  QDir::Files | QDir::Hidden | QDir::System,
                                                  QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo& info : files) {
        // Only the last suffix is cut: "a.b.EST" is shown as "a.b". Row and path are added
        // together, which keeps their indexes equal.
        Liste->addItem(info.completeBaseName());
        m_files << info.absoluteFilePath();
    }
}

QString TSetliste::EntryFile(int index) const
{
    return index >= 0 && index < m_files.size() ? m_files[index] : QString();
}

void TSetliste::Select(int index)
{
    Liste->setCurrentRow(index >= 0 && index < Count() ? index : -1);
}

void TSetliste::LoadSelected()
{
    // The index is kept in a local variable, because the load and the rebuilt list can both change
    // the current row.
    const int index = ItemIndex();
    if (index < 0)
        return;
    const QString file = EntryFile(index);
    if (!SettingsFileReadable(file)) {
        MessageBoxText(QString::fromUtf8(Lang3("Die Einstellungsdatei \"%1\" kann nicht gelesen werden.",
                                               "The settings file \"%1\" cannot be read.",
                                               "Le fichier de réglages \"%1\" ne peut pas être lu."))
                           .arg(QDir::toNativeSeparators(file)),
                       Hint, mbOK, mtError);
        return;
    }
    // Without a bound hook there is nothing to load with, and the list stays as it is.
    if (!EstLoadHook())
        return;
    {
        // The inner block ends the flag's life as soon as the hook returns, before the list is
        // rebuilt.
        const TKeepWindowWhileLoading keep;
        EstLoadHook()(file);
    }
    FillList();
    // Restores the mark that FillList cleared, without loading again.
    Select(index);
}

void TSetliste::HotkeyAction(int32_t action)
{
    TListElement::HotkeyAction(action);
    // Loads even when the index did not move: at the last entry, action 4 loads that file once
    // more.
    LoadSelected();
}

QStringList TSetliste::Items() const
{
    QStringList items;
    for (int i = 0; i < Count(); ++i)
        items << Liste->item(i)->text();
    return items;
}

void TSetliste::ApplyListColors()
{
    if (!Liste)
        return;
    QPalette pal = Liste->palette();
    pal.setColor(QPalette::Base, TColorToQColor(HintergrundFarbe));
    pal.setColor(QPalette::Window, TColorToQColor(HintergrundFarbe));
    pal.setColor(QPalette::Text, TColorToQColor(ListFontColor));
    Liste->setPalette(pal);
}

void TSetliste::SaveSettings(TIniFile& ini, const QString& path)
{
    ini.WriteInteger(path + QLatin1Char('.') + ElementName, QStringLiteral("Index"), ItemIndex());
}

bool TSetliste::LoadSettings(TIniFile& ini, const QString& path, bool checkOnly)
{
    const QString section = path + QLatin1Char('.') + ElementName;
    if (checkOnly)
        return ini.ValueExists(section, QStringLiteral("Index"));
    // A missing key falls back to the start index. A saved -1 clears the pick, while an index
    // beyond the list, such as 5 with 3 entries, leaves the present pick alone.
    const int index = ini.ReadInteger(section, QStringLiteral("Index"), Vorgabe);
    if (index < Count())
        Select(index);
    return true;
}

void TSetliste::WriteElementData(TWriter& writer)
{
    // ReadElementData expects the colour first and then the start index.
    TFP_Element::WriteElementData(writer);
    writer.WriteInteger(ListFontColor);
    writer.WriteInteger(Vorgabe);
}

void TSetliste::ReadElementData(TReader& reader, uint8_t version)
{
    TFP_Element::ReadElementData(reader, version);
    ListFontColor = reader.ReadInteger();
    Vorgabe = reader.ReadInteger();
    ApplyListColors();
    // Only marks the entry; if the list has not been filled yet, nothing is picked.
    Select(Vorgabe);
    update();
}

int TSetliste::EditProperties()
{
    int32_t colour = ListFontColor;
    // There are no rows of its own, hence the empty function. The background is already taken
    // inside the call, so only the text colour is left to do.
    const int result = RunListDialog(18140, Translate(QStringLiteral("Text")), colour, [](TPropScrollbox&) {});
    if (result == 1) {
        ListFontColor = colour;
        ApplyListColors();
    }
    update();
    return result;
}

void TSetliste::resizeEvent(QResizeEvent* event)
{
    TFP_Element::resizeEvent(event);
    const int f = FrameWidth();
    Liste->setGeometry(f, f, std::max(0, width() - 2 * f), std::max(0, height() - 2 * f));
}

// --- Web -----------------------------------------------------------------------------------------

void TSetliste::WriteWebElement(QStringList& lines)
{
    // The published field is half as wide again as the list: 94 pixels give 141. The null pointer
    // leaves out the value attribute.
    WriteListForm(lines,
                  QStringLiteral("<form style=\"display:inline;\" action=\"%1/Submit\">")
                      .arg(HtmlText(WebState().BaseAddress)),
                  int(std::nearbyint(1.5 * Liste->width())), ListFontColor, nullptr);
}
