// The palette, the macro palette and the quick find: the category menu and stepping, names
// only, hiding the palette, drops from the palette onto the board, the macro palette with its
// folder edit and delete item, and placing a search result.

#include "shell/mainwindow/commands/PaletteCommands.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/HerstellerDlg.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/mainwindow/commands/MacroCommands.h"
#include "shell/palette/Bibo.h"
#include "shell/palette/PaletteCategories.h"
#include "widgets/BrowseEdit.h"
#include "widgets/ImageListBox.h"
#include "widgets/PlainText.h"
#include "widgets/ToolGlyphs.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QToolButton>

#include <cmath>

namespace {

constexpr int kMacroPaletteTag = -1;
const TCommand kGroupItems[PaletteGroupCount] = {
    TCommand::PaletteControls, TCommand::PaletteLogic, TCommand::PaletteAnalog,
    TCommand::PaletteMisc, TCommand::PaletteHardware};

// The picture of each group on its menu item and on the palette button.
QIcon GroupIcon(int group)
{
    static const TToolGlyph glyphs[PaletteGroupCount] = {
        TToolGlyph::GroupPanel, TToolGlyph::GroupLogic, TToolGlyph::GroupAnalog,
        TToolGlyph::GroupMisc, TToolGlyph::Hardware};
    return ToolGlyphIcon(group >= 0 && group < PaletteGroupCount ? glyphs[group]
                                                                 : TToolGlyph::Library, 16);
}

} // namespace

TPaletteCommands::TPaletteCommands(TForm1& window, TWindowParts& parts)
    : TCommandGroup(window, parts)
{
    Add(TCommand::MacroPalette)->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    Add(TCommand::DeleteMacro)->setVisible(false);
    Add(TCommand::SearchAdd);
}

void TPaletteCommands::Connect()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    OnItem(TCommand::MacroPalette, [this] { ShowMacroPalette(); });
    OnItem(TCommand::DeleteMacro, [this] { DeleteMacro(); });
    QObject::connect(p.BiboMenu, &QMenu::aboutToHide, &w,
                     [this] { Item(TCommand::DeleteMacro)->setVisible(false); });
    OnButton("sb_BiboPlus", [this] { NextCategory(); });
    OnButton("sb_BiboMinus", [this] { PreviousCategory(); });
    OnButton("cb_NurText", [this] { ApplyTextOnly(); });
    OnButton("CloseBibo", [this] { ToggleShown(); });
    p.CloseBibo->setText(QStringLiteral("<<<"));
    p.SB_Bibliothek->viewport()->installEventFilter(&w);
    OnButton("SearchBtn", [this] { ToggleSearch(); });
    p.MakroPathEdit->OnChange = [this](void*) { MacroFolderChanged(); };
    QObject::connect(p.SearchEdit, &QLineEdit::textChanged, &w, [this] { FindMatches(); });
    OnItem(TCommand::SearchAdd, [this] { PlaceSearchResult(); });
    // A double click in the search results places the component once the button is released
    // (the window's event filter).
    QObject::connect(p.SearchResultListbox, &QListWidget::itemDoubleClicked, &w,
                     [this] { m_searchMouseDown = true; });
    p.SearchResultListbox->viewport()->installEventFilter(&w);
    p.SearchEdit->installEventFilter(&w);
    p.MakroPathEdit->installEventFilter(&w);
    p.SearchResultListbox->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(p.SearchResultListbox, &QWidget::customContextMenuRequested, &w,
                     [this, &w, results = p.SearchResultListbox](const QPoint& at) {
                         Item(TCommand::SearchAdd)->setEnabled(results->currentItem() != nullptr);
                         if (auto* menu = w.findChild<QMenu*>(QStringLiteral("SearchMenu")))
                             menu->popup(results->viewport()->mapToGlobal(at));
                     });
}

void TPaletteCommands::SetUp()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    m_paletteMenu = PaletteMenu(); // until the categories are built at the first show
    p.Bibo = new TBibo(p.SB_Bibliothek);
    p.Bibo->OnShowInfo = [this, &w](TIOBauteil& entry) {
        ShowManufacturerLinksOf(entry, Parts().HardwareLinks.get(), &w);
    };
    p.SB_Bibliothek->setWidget(p.Bibo);
    p.Bibo->OnReadHeader = ReadLibraryHeader;
    p.Bibo->OnComponentDrag = [this](QIODevice& stream) { DropComponent(stream); };
    p.Bibo->OnMacroDrag = [this](QIODevice&) { DropMacro(); };
    // The palette button's caption keeps fitting when the palette is made wider or narrower.
    p.BiboButton->installEventFilter(&w);
    p.Bibo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(p.Bibo, &QWidget::customContextMenuRequested, &w, [this](const QPoint& at) {
        PreparePopup(at);
        Parts().BiboMenu->popup(Parts().Bibo->mapToGlobal(at));
    });
}

void TPaletteCommands::BuildCategories()
{
    TForm1& w = Window();
    m_paletteMenu = ShownPaletteMenu();
    const TPaletteMenu& menu = m_paletteMenu;
    for (int g = 0; g < PaletteGroupCount; ++g) {
        QAction* groupItem = Item(kGroupItems[g]);
        groupItem->setIcon(GroupIcon(g));
        QMenu* group = groupItem->menu();
        group->clear();
        for (int row : menu[size_t(g)]) {
            if (row < 0) {
                group->addSeparator();
                continue;
            }
            QAction* item = group->addAction(PaletteCategoryCaption(row));
            item->setIcon(ToolGlyphIcon(TToolGlyph::Library, 16));
            item->setData(row);
            QObject::connect(item, &QAction::triggered, &w, [this, row] { LoadCategory(row); });
        }
    }
}

QByteArray TPaletteCommands::CategoryLibrary(int row) const
{
    TForm1& w = Window();
    QFile file(w.LibraryFolder() + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    // Without the installed library files the palette shows the registered classes.
    return BuildCategoryLibrary(row);
}

void TPaletteCommands::LoadCategory(int row)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    p.MakroPathEdit->hide();
    if (row < 0 || row >= PaletteCategoryCount)
        row = DefaultPaletteRow;
    // The caption keeps "&&", which the button shows as one "&" (a single one would mark an
    // access key).
    const QString caption = PaletteCategoryCaption(row);
    p.BiboButton->setProperty("Caption", caption);
    SetToolTipText(p.BiboButton, QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    FitButtonText();
    p.BiboButton->setIcon(GroupIcon(PaletteCategoryInfo(row).Group));
    p.BiboButton->setProperty("Tag", row);
    p.Bibo->TextOnly = m_textOnly;
    try {
        p.Bibo->LoadLibrary(CategoryLibrary(row),
                            w.LibraryFolder() + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    } catch (const std::exception& error) {
        MessageDlg(Lang3Q("Die Bibliothek konnte nicht gelesen werden: ",
                          "The library could not be read: ",
                          "La librairie n'a pas pu être lue : ") +
                       QString::fromLocal8Bit(error.what()),
                   mtError, mbOK);
    }
    p.SB_Bibliothek->verticalScrollBar()->setValue(0);
}

void TPaletteCommands::FitButtonText()
{
    TWindowParts& p = Parts();
    // Room beside the picture and the menu arrow.
    const int room = p.BiboButton->width() - p.BiboButton->iconSize().width() - 34;
    const QString caption = p.BiboButton->property("Caption").toString();
    if (caption.isEmpty())
        return;
    const auto widest = [](const QFont& font, const QString& text) {
        int w = 0;
        for (const QString& line : QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")).split(u'\n'))
            w = std::max(w, QFontMetrics(font).horizontalAdvance(line));
        return w;
    };
    // A smaller font first; a caption still too wide breaks at its middle blank into two lines.
    const auto fit = [&](const QString& text, double smallest) {
        QFont font = p.P_Bibo->font();
        while (widest(font, text) > room && font.pointSizeF() > smallest)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        return font;
    };
    QString text = caption;
    QFont font = fit(text, 7.5);
    if (widest(font, text) > room) {
        int blank = -1;
        for (int i = 0; i < caption.size(); ++i)
            if (caption[i] == u' ' && (blank < 0 || std::abs(i - caption.size() / 2) < std::abs(blank - caption.size() / 2)))
                blank = i;
        if (blank > 0) {
            text[blank] = u'\n';
            font = fit(text, 6.0);
        }
    }
    p.BiboButton->setFont(font);
    p.BiboButton->setText(text);
}

int TPaletteCommands::ShownRow() const
{
    return Parts().BiboButton->property("Tag").toInt();
}

void TPaletteCommands::NextCategory()
{
    LoadCategory(NextPaletteRow(ShownRow(), m_paletteMenu));
}

void TPaletteCommands::PreviousCategory()
{
    LoadCategory(PreviousPaletteRow(ShownRow(), m_paletteMenu));
}

void TPaletteCommands::ApplyTextOnly()
{
    TWindowParts& p = Parts();
    m_textOnly = p.cb_NurText->isChecked();
    p.Bibo->TextOnly = m_textOnly;
    p.Bibo->Relayout();
    p.Bibo->update();
}

void TPaletteCommands::ToggleShown()
{
    TWindowParts& p = Parts();
    const bool show = !p.P_Bibo->isVisible();
    p.P_Bibo->setVisible(show);
    p.CloseBibo->setText(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
    p.CloseBibo->setChecked(!show);
}

void TPaletteCommands::DropComponent(QIODevice& stream)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    if (!w.CurrentBoard() || w.Simulation()->Running())
        return;
    TBoardEditor& editor = w.EditorOf(w.CurrentBoard());
    editor.PlacingTool.PlacingFromPalette = true;
    editor.PlacingTool.PasteFromStream(stream, uint8_t(w.FormatVersion()));
    if (w.CurrentDesign())
        w.CurrentDesign()->BringSelectionToFront();
    if (editor.Mode == kModePlacing)
        p.PlatineScrollbox->TakePalettePress();
    p.PlatineScrollbox->viewport()->setFocus();
    p.PlatineScrollbox->viewport()->update();
}

void TPaletteCommands::DropMacro()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    TMakro* macro = p.Bibo->DraggedMacro;
    if (!macro || macro->MacroFile.isEmpty() || !w.CurrentBoard() || w.Simulation()->Running())
        return;
    const QString file = macro->MacroFile;
    p.Macros->ImportMacroFile(file, true, w.CurrentBoard());
    if (w.EditorOf(w.CurrentBoard()).Mode == kModePlacing)
        p.PlatineScrollbox->TakePalettePress();
}

// --- Macro palette ------------------------------------------------------------------------

void TPaletteCommands::ShowMacroPalette()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    if (!QFileInfo(p.MacroFolder).isDir()) {
        p.MacroFolder = Ctx().ProgramFolder;
        if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("Makros")).isDir())
            p.MacroFolder = Ctx().ProgramFolder + QStringLiteral("Makros/");
        else if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("MAKROS")).isDir())
            p.MacroFolder = Ctx().ProgramFolder + QStringLiteral("MAKROS/");
        p.MakroPathEdit->SetPath(p.MacroFolder);
    }
    p.BiboButton->setProperty("Caption", Lang3Q("Makros", "Macros", "Macros"));
    SetToolTipText(p.BiboButton, p.BiboButton->property("Caption").toString());
    FitButtonText();
    p.BiboButton->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    p.BiboButton->setProperty("Tag", kMacroPaletteTag);
    if (!p.MacroFolder.endsWith(u'/'))
        p.MacroFolder += u'/';
    QStringList files = QDir(p.MacroFolder).entryList({QStringLiteral("*.mak")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase);

    // While the files are read the progress bar stands in for the palette.
    p.SB_Bibliothek->hide();
    p.ProgressBar1->show();
    p.ProgressBar1->setValue(0);
    const auto palette = qScopeGuard([this] {
        Parts().ProgressBar1->hide();
        Parts().SB_Bibliothek->show();
    });

    // Each macro file becomes a macro block on a board of its own making; the blocks are
    // written without their macro records as the palette's library. Their front-panel groups
    // are made in the root design, which is not painted meanwhile, and hidden; they go with
    // the holder.
    TPlatine holder;
    holder.SetLibraryMode(true);
    holder.SetClipboardStream(w.ClipboardStream());
    w.Projects()->BindBoard(holder);
    const QScopedValueRollback design(w.Projects()->CurrentDesign, w.Projects()->RootDesign());
    TDesign* root = w.Projects()->RootDesign();
    const bool painting = root && root->updatesEnabled();
    if (root)
        root->setUpdatesEnabled(false);
    const auto paintAgain = qScopeGuard([root, painting] {
        if (root)
            root->setUpdatesEnabled(painting);
    });
    std::vector<TPlatine*> inner;
    QStringList used;
    for (qsizetype k = 0; k < files.size(); ++k) {
        try {
            TMakro* macro = p.Macros->LoadMacroFile(p.MacroFolder + files[k], holder);
            if (macro->Design && macro->ParentDesign) {
                macro->ParentDesign->DeselectElement(macro->Design);
                macro->Design->SetisVisible(false);
            }
            macro->OnReadData = nullptr;
            macro->OnWriteData = nullptr;
            inner.push_back(macro->InnerBoard());
            used << files[k];
        } catch (const std::exception&) {
            // A macro file that cannot be read is left out of the palette.
        }
        p.ProgressBar1->setValue(int(std::lround(double(k + 1) / double(files.size()) * 100.0)));
        p.ProgressBar1->repaint();
    }
    const QByteArray bytes = w.Projects()->HeaderAndCircuitBytes(holder);
    p.Bibo->TextOnly = m_textOnly;
    p.Bibo->LoadLibrary(bytes, QDir::tempPath() + QStringLiteral("/Temp.bib"));
    for (size_t k = 0; k < p.Bibo->Entries.size() && k < size_t(used.size()); ++k) {
        auto* entry = dynamic_cast<TMakro*>(p.Bibo->Entries[k].get());
        if (!entry)
            continue;
        entry->SetMacroName(QFileInfo(used[int(k)]).completeBaseName().left(10));
        entry->MacroFile = p.MacroFolder + used[int(k)];
        entry->TakePinsFromBoard(*inner[k]);
        entry->LayoutPins();
    }
    p.Bibo->Relayout();
    p.Bibo->update();
    p.MakroPathEdit->setVisible(true);
    SetToolTipText(p.MakroPathEdit, p.MacroFolder);
    p.SB_Bibliothek->verticalScrollBar()->setValue(0);
}

void TPaletteCommands::MacroFolderChanged()
{
    TWindowParts& p = Parts();
    const QString text = p.MakroPathEdit->Path();
    if (!p.MakroPathEdit->isVisible() || text.isEmpty() || !QFileInfo(text).isDir())
        return;
    p.MacroFolder = text;
    SetToolTipText(p.MakroPathEdit, text);
    ShowMacroPalette();
}

void TPaletteCommands::PreparePopup(QPoint palettePoint)
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    TMakro* macro = nullptr;
    if (ShownRow() == kMacroPaletteTag)
        macro = dynamic_cast<TMakro*>(p.Bibo->EntryAt(palettePoint));
    m_deleteMacro = macro ? macro->MacroFile : QString();
    QAction* deleteItem = Item(TCommand::DeleteMacro);
    deleteItem->setVisible(macro != nullptr);
    if (macro)
        deleteItem->setText(w.DeleteMacroPrefix() + macro->GetTypeName());
    p.Bibo->DraggedMacro = nullptr;
}

void TPaletteCommands::DeleteMacro()
{
    if (m_deleteMacro.isEmpty())
        return;
    const QString name = QFileInfo(m_deleteMacro).completeBaseName().left(10);
    const QString quoted = u'"' + name + u'"';
    const int answer = MessageBoxText(
        Lang3Q("Möchten Sie das Makro ", "OK to delete macro ", "OK pour effacer la macro ") +
            quoted + Lang3Q(" wirklich löschen?", " ?", " ?"),
        Lang3Q("Makro löschen", "Delete macro", "Effacer macro"), mbOKCancel, mtConfirmation);
    if (answer != mrOk)
        return;
    if (!RemoveFile(m_deleteMacro))
        MessageDlg(Lang3Q("Die Datei konnte nicht gelöscht werden: ",
                          "The file could not be deleted: ",
                          "Le fichier n'a pas pu être effacé : ") +
                       QDir::toNativeSeparators(m_deleteMacro),
                   mtError, mbOK);
    m_deleteMacro.clear();
    ShowMacroPalette();
}

// --- Quick find -----------------------------------------------------------------------------

void TPaletteCommands::BuildSearchIndex()
{
    m_searchNames.clear();
    m_searchEntries.clear();
    m_searchKeys.clear();
    TBibo index;
    index.OnReadHeader = ReadLibraryHeader;
    index.NoPaint = true;
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        try {
            index.LoadLibrary(CategoryLibrary(row), QString());
        } catch (const std::exception&) {
            continue;  // an unreadable library is left out of the search
        }
        for (size_t k = 0; k < index.Entries.size(); ++k) {
            const TIOBauteil& entry = *index.Entries[k];
            if (dynamic_cast<const TMakro*>(&entry))
                continue;
            const QString name = TBibo::OneLineCaption(entry);
            if (m_searchNames.contains(name))
                continue;
            m_searchNames << name;
            m_searchKeys << SearchKeys(entry);
            m_searchEntries.push_back({row, int(k)});
        }
    }
}

void TPaletteCommands::ToggleSearch()
{
    TWindowParts& p = Parts();
    p.SearchPanel->setVisible(p.SearchBtn->isChecked());
    if (p.SearchPanel->isVisible()) {
        if (m_searchNames.isEmpty())
            BuildSearchIndex();
        FindMatches();
        p.SearchEdit->setFocus();
    }
}

void TPaletteCommands::FindMatches()
{
    TWindowParts& p = Parts();
    const QStringList words = SearchWords(p.SearchEdit->text());
    QStringList found;
    for (qsizetype i = 0; i < m_searchNames.size(); ++i)
        if (MatchesAllWords(m_searchKeys[i], words))
            found.append(m_searchNames[i]);
    p.SearchResultListbox->SetItems(found);
}

void TPaletteCommands::PlaceSearchResult()
{
    TForm1& w = Window();
    TWindowParts& p = Parts();
    QListWidgetItem* selected = p.SearchResultListbox->currentItem();
    if (!selected || !w.CurrentBoard() || w.Simulation()->Running())
        return;
    const qsizetype index = m_searchNames.indexOf(selected->text());
    if (index < 0)
        return;
    // The hit is its palette entry, read again from its category, and is put down as a press on
    // the palette puts it down: a fresh object of the entry's class would lack the entry's data.
    const TSearchEntry place = m_searchEntries[size_t(index)];
    TBibo library;
    library.OnReadHeader = ReadLibraryHeader;
    library.NoPaint = true;
    try {
        library.LoadLibrary(CategoryLibrary(place.Row), QString());
    } catch (const std::exception&) {
        return;  // the library changed and cannot be read now
    }
    if (size_t(place.Index) >= library.Entries.size())
        return;
    // What hangs goes before the selection is cleared, or it would stay where it hangs.
    w.EditorOf(w.CurrentBoard()).PlacingTool.TakeBackHanging();
    w.CurrentBoard()->SelectAll(false);
    QByteArray bytes = TBibo::DragStream(*library.Entries[size_t(place.Index)]);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    DropComponent(stream);
    w.EditorOf(w.CurrentBoard()).PlacingTool.MoveIntoView();
}

bool TPaletteCommands::TakeSearchDoubleClick()
{
    const bool pending = m_searchMouseDown;
    m_searchMouseDown = false;
    return pending;
}
