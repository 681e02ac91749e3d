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
#include "hardware/framework/HerstellerDlg.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/MainWindow.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/mainwindow/commands/MacroCommands.h"
#include "shell/palette/Bibo.h"
#include "shell/palette/PaletteCategories.h"
#include "widgets/BrowseEdit.h"
#include "widgets/ImageListBox.h"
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
const char* const kGroupItems[PaletteGroupCount] = {
    "Frontplattenelemente2", "Frontplattenelemente1", "Analoges1", "Diverses1", "Hardware1"};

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

TPaletteCommands::TPaletteCommands(TForm1& window) : TCommandGroup(window)
{
    Add("Makros1")->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    Add("Del1")->setVisible(false);
    Add("SearchAdd");
}

void TPaletteCommands::Connect()
{
    TForm1& w = Window();
    OnItem("Makros1", [this] { ShowMacroPalette(); });
    OnItem("Del1", [this] { DeleteMacro(); });
    QObject::connect(w.BiboMenu, &QMenu::aboutToHide, &w, [&w] { w.Del1->setVisible(false); });
    OnButton("sb_BiboPlus", [this] { NextCategory(); });
    OnButton("sb_BiboMinus", [this] { PreviousCategory(); });
    OnButton("cb_NurText", [this] { ApplyTextOnly(); });
    OnButton("CloseBibo", [this] { ToggleShown(); });
    w.CloseBibo->setText(QStringLiteral("<<<"));
    w.SB_Bibliothek->viewport()->installEventFilter(&w);
    OnButton("SearchBtn", [this] { ToggleSearch(); });
    w.MakroPathEdit->OnChange = [this](void*) { MacroFolderChanged(); };
    QObject::connect(w.SearchEdit, &QLineEdit::textChanged, &w, [this] { FindMatches(); });
    OnItem("SearchAdd", [this] { PlaceSearchResult(); });
    // A double click in the search results places the component once the button is released
    // (the window's event filter).
    QObject::connect(w.SearchResultListbox, &QListWidget::itemDoubleClicked, &w,
                     [this] { m_searchMouseDown = true; });
    w.SearchResultListbox->viewport()->installEventFilter(&w);
    w.SearchEdit->installEventFilter(&w);
    w.MakroPathEdit->installEventFilter(&w);
    w.SearchResultListbox->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w.SearchResultListbox, &QWidget::customContextMenuRequested, &w,
                     [this, &w](const QPoint& p) {
                         Item("SearchAdd")->setEnabled(w.SearchResultListbox->currentItem() != nullptr);
                         if (auto* menu = w.findChild<QMenu*>(QStringLiteral("SearchMenu")))
                             menu->popup(w.SearchResultListbox->viewport()->mapToGlobal(p));
                     });
}

void TPaletteCommands::SetUp()
{
    TForm1& w = Window();
    m_paletteMenu = PaletteMenu(); // until the categories are built at the first show
    w.Bibo = new TBibo(w.SB_Bibliothek);
    w.Bibo->OnShowInfo = [&w](TIOBauteil& entry) {
        ShowManufacturerLinksOf(entry, w.HardwareLinks.get(), &w);
    };
    w.SB_Bibliothek->setWidget(w.Bibo);
    w.Bibo->OnReadHeader = ReadLibraryHeader;
    w.Bibo->OnComponentDrag = [this](QIODevice& stream) { DropComponent(stream); };
    w.Bibo->OnMacroDrag = [this](QIODevice&) { DropMacro(); };
    // The palette button's caption keeps fitting when the palette is made wider or narrower.
    w.BiboButton->installEventFilter(&w);
    w.Bibo->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(w.Bibo, &QWidget::customContextMenuRequested, &w, [this, &w](const QPoint& p) {
        PreparePopup(p);
        w.BiboMenu->popup(w.Bibo->mapToGlobal(p));
    });
}

void TPaletteCommands::BuildCategories()
{
    TForm1& w = Window();
    m_paletteMenu = ShownPaletteMenu();
    const TPaletteMenu& menu = m_paletteMenu;
    for (int g = 0; g < PaletteGroupCount; ++g) {
        QAction* groupItem = w.m_actions.value(QString::fromLatin1(kGroupItems[g]));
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
    QFile file(w.m_libraryFolder + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    // Without the installed library files the palette shows the registered classes.
    return BuildCategoryLibrary(row);
}

void TPaletteCommands::LoadCategory(int row)
{
    TForm1& w = Window();
    w.MakroPathEdit->hide();
    if (row < 0 || row >= PaletteCategoryCount)
        row = DefaultPaletteRow;
    // The caption keeps "&&", which the button shows as one "&" (a single one would mark an
    // access key).
    const QString caption = PaletteCategoryCaption(row);
    w.BiboButton->setProperty("Caption", caption);
    w.BiboButton->setToolTip(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    FitButtonText();
    w.BiboButton->setIcon(GroupIcon(PaletteCategoryInfo(row).Group));
    w.BiboButton->setProperty("Tag", row);
    w.Bibo->TextOnly = m_textOnly;
    try {
        w.Bibo->LoadLibrary(CategoryLibrary(row),
                            w.m_libraryFolder + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    } catch (const std::exception& error) {
        MessageDlg(Lang3Q("Die Bibliothek konnte nicht gelesen werden: ",
                          "The library could not be read: ",
                          "La librairie n'a pas pu être lue : ") +
                       QString::fromLocal8Bit(error.what()),
                   mtError, mbOK);
    }
    w.SB_Bibliothek->verticalScrollBar()->setValue(0);
}

void TPaletteCommands::FitButtonText()
{
    TForm1& w = Window();
    // Room beside the picture and the menu arrow.
    const int room = w.BiboButton->width() - w.BiboButton->iconSize().width() - 34;
    const QString caption = w.BiboButton->property("Caption").toString();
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
        QFont font = w.P_Bibo->font();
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
    w.BiboButton->setFont(font);
    w.BiboButton->setText(text);
}

int TPaletteCommands::ShownRow() const
{
    TForm1& w = Window();
    return w.BiboButton->property("Tag").toInt();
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
    TForm1& w = Window();
    m_textOnly = w.cb_NurText->isChecked();
    w.Bibo->TextOnly = m_textOnly;
    w.Bibo->Relayout();
    w.Bibo->update();
}

void TPaletteCommands::ToggleShown()
{
    TForm1& w = Window();
    const bool show = !w.P_Bibo->isVisible();
    w.P_Bibo->setVisible(show);
    w.CloseBibo->setText(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
    w.CloseBibo->setChecked(!show);
}

void TPaletteCommands::DropComponent(QIODevice& stream)
{
    TForm1& w = Window();
    if (!w.m_currentBoard || w.m_simulation->Running())
        return;
    TBoardEditor& editor = w.EditorOf(w.m_currentBoard);
    editor.PlacingTool.PlacingFromPalette = true;
    editor.PlacingTool.PasteFromStream(stream, uint8_t(w.m_formatVersion));
    if (w.m_currentDesign)
        w.m_currentDesign->BringSelectionToFront();
    if (editor.Mode == kModePlacing)
        w.PlatineScrollbox->TakePalettePress();
    w.PlatineScrollbox->viewport()->setFocus();
    w.PlatineScrollbox->viewport()->update();
}

void TPaletteCommands::DropMacro()
{
    TForm1& w = Window();
    TMakro* macro = w.Bibo->DraggedMacro;
    if (!macro || macro->MacroFile.isEmpty() || !w.m_currentBoard || w.m_simulation->Running())
        return;
    const QString file = macro->MacroFile;
    w.m_macros->ImportMacroFile(file, true, w.m_currentBoard);
    if (w.EditorOf(w.m_currentBoard).Mode == kModePlacing)
        w.PlatineScrollbox->TakePalettePress();
}

// --- Macro palette ------------------------------------------------------------------------

void TPaletteCommands::ShowMacroPalette()
{
    TForm1& w = Window();
    if (!QFileInfo(w.m_macroFolder).isDir()) {
        w.m_macroFolder = Ctx().ProgramFolder;
        if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("Makros")).isDir())
            w.m_macroFolder = Ctx().ProgramFolder + QStringLiteral("Makros/");
        else if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("MAKROS")).isDir())
            w.m_macroFolder = Ctx().ProgramFolder + QStringLiteral("MAKROS/");
        w.MakroPathEdit->SetPath(w.m_macroFolder);
    }
    w.BiboButton->setProperty("Caption", Lang3Q("Makros", "Macros", "Macros"));
    w.BiboButton->setToolTip(w.BiboButton->property("Caption").toString());
    FitButtonText();
    w.BiboButton->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    w.BiboButton->setProperty("Tag", kMacroPaletteTag);
    if (!w.m_macroFolder.endsWith(u'/'))
        w.m_macroFolder += u'/';
    QStringList files = QDir(w.m_macroFolder).entryList({QStringLiteral("*.mak")}, QDir::Files,
                                                       QDir::Name | QDir::IgnoreCase);

    // While the files are read the progress bar stands in for the palette.
    w.SB_Bibliothek->hide();
    w.ProgressBar1->show();
    w.ProgressBar1->setValue(0);
    const auto palette = qScopeGuard([&w] {
        w.ProgressBar1->hide();
        w.SB_Bibliothek->show();
    });

    // Each macro file becomes a macro block on a board of its own making; the blocks are
    // written without their macro records as the palette's library. Their front-panel groups
    // are made in the root design, which is not painted meanwhile, and hidden; they go with
    // the holder.
    TPlatine holder;
    holder.SetLibraryMode(true);
    holder.SetClipboardStream(w.m_clipboardStream.get());
    w.m_projects->BindBoard(holder);
    const QScopedValueRollback design(w.m_projects->CurrentDesign, w.m_projects->RootDesign());
    TDesign* root = w.m_projects->RootDesign();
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
            TMakro* macro = w.m_macros->LoadMacroFile(w.m_macroFolder + files[k], holder);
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
        w.ProgressBar1->setValue(int(std::lround(double(k + 1) / double(files.size()) * 100.0)));
        w.ProgressBar1->repaint();
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, true);
        w.m_projects->WriteProjectHeader(writer);
        holder.WriteCircuit(writer, false);
    }
    w.Bibo->TextOnly = m_textOnly;
    w.Bibo->LoadLibrary(bytes, QDir::tempPath() + QStringLiteral("/Temp.bib"));
    for (size_t k = 0; k < w.Bibo->Entries.size() && k < size_t(used.size()); ++k) {
        auto* entry = dynamic_cast<TMakro*>(w.Bibo->Entries[k].get());
        if (!entry)
            continue;
        entry->SetMacroName(QFileInfo(used[int(k)]).completeBaseName().left(10));
        entry->MacroFile = w.m_macroFolder + used[int(k)];
        entry->TakePinsFromBoard(*inner[k]);
        entry->LayoutPins();
    }
    w.Bibo->Relayout();
    w.Bibo->update();
    w.MakroPathEdit->setVisible(true);
    w.MakroPathEdit->setToolTip(w.m_macroFolder);
    w.SB_Bibliothek->verticalScrollBar()->setValue(0);
}

void TPaletteCommands::MacroFolderChanged()
{
    TForm1& w = Window();
    const QString text = w.MakroPathEdit->Path();
    if (!w.MakroPathEdit->isVisible() || text.isEmpty() || !QFileInfo(text).isDir())
        return;
    w.m_macroFolder = text;
    w.MakroPathEdit->setToolTip(text);
    ShowMacroPalette();
}

void TPaletteCommands::PreparePopup(QPoint palettePoint)
{
    TForm1& w = Window();
    TMakro* macro = nullptr;
    if (ShownRow() == kMacroPaletteTag)
        macro = dynamic_cast<TMakro*>(w.Bibo->EntryAt(palettePoint));
    m_deleteMacro = macro ? macro->MacroFile : QString();
    w.Del1->setVisible(macro != nullptr);
    if (macro)
        w.Del1->setText(w.m_deleteMacroPrefix + macro->GetTypeName());
    w.Bibo->DraggedMacro = nullptr;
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
    if (!QFile::remove(m_deleteMacro))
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
    m_searchClasses.clear();
    TBibo index;
    index.OnReadHeader = ReadLibraryHeader;
    index.NoPaint = true;
    for (int row = 0; row < PaletteCategoryCount; ++row) {
        try {
            index.LoadLibrary(CategoryLibrary(row), QString());
        } catch (const std::exception&) {
            continue;  // an unreadable library is left out of the search
        }
        for (const auto& entry : index.Entries) {
            if (dynamic_cast<const TMakro*>(entry.get()))
                continue;
            const QString name = TBibo::OneLineCaption(*entry);
            if (m_searchNames.contains(name))
                continue;
            m_searchNames << name;
            m_searchClasses << (entry->IsHardware()
                                  ? QStringLiteral("Hardware") + QString::fromLatin1(entry->ClassName())
                                  : QString::fromLatin1(entry->ClassName()));
        }
    }
}

void TPaletteCommands::ToggleSearch()
{
    TForm1& w = Window();
    w.SearchPanel->setVisible(w.SearchBtn->isChecked());
    if (w.SearchPanel->isVisible()) {
        if (m_searchNames.isEmpty())
            BuildSearchIndex();
        FindMatches();
        w.SearchEdit->setFocus();
    }
}

void TPaletteCommands::FindMatches()
{
    TForm1& w = Window();
    const QStringList words = SearchWords(w.SearchEdit->text());
    QStringList found;
    for (const QString& name : m_searchNames)
        if (MatchesAllWords(name, words))
            found.append(name);
    w.SearchResultListbox->SetItems(found);
}

void TPaletteCommands::PlaceSearchResult()
{
    TForm1& w = Window();
    QListWidgetItem* selected = w.SearchResultListbox->currentItem();
    if (!selected || !w.m_currentBoard || w.m_simulation->Running())
        return;
    const int index = m_searchNames.indexOf(selected->text());
    if (index < 0)
        return;
    QString className = m_searchClasses[index];
    if (className.startsWith(QStringLiteral("Hardware")))
        className = className.mid(8);
    std::unique_ptr<TBauteil> item = TPlatine::CreateStoredItem(className);
    auto* component = dynamic_cast<TIOBauteil*>(item.get());
    if (!component)
        return;
    component->LayoutPins();
    // Placed like a pasted component, through its own stream: the clipboard stays as it was.
    QByteArray bytes = TBibo::DragStream(*component);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    w.m_currentBoard->SelectAll(false);
    w.EditorOf(w.m_currentBoard).PlacingTool.PasteFromStream(stream, uint8_t(w.m_formatVersion));
    if (w.m_currentDesign)
        w.m_currentDesign->BringSelectionToFront();
    w.PlatineScrollbox->viewport()->setFocus();
    w.m_currentBoard->Repaint();
}

bool TPaletteCommands::TakeSearchDoubleClick()
{
    const bool pending = m_searchMouseDown;
    m_searchMouseDown = false;
    return pending;
}
