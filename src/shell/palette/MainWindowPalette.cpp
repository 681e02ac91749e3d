// The main window's palette: category menu and switching, text-only mode, palette drops onto
// the board, the macro palette with its folder edit and delete item, and the quick find.

#include "shell/mainwindow/MainWindow.h"
#include "widgets/ImageListBox.h"

#include "core/board/BoardHooks.h"
#include "core/board/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/HerstellerDlg.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "shell/boardview/BoardView.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/palette/Bibo.h"
#include "shell/palette/PaletteCategories.h"
#include "widgets/BrowseEdit.h"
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

// Never a category row, so ShownPaletteRow tells the macro palette apart by it.
// FindPaletteMenuPosition refuses negative rows, so stepping on from the macro palette with plus
// starts at the first row of the first group that has rows.
constexpr int kMacroPaletteTag = -1;
// Indexed by group number: the order must match the Group values of the category table and the
// glyphs in GroupIcon, or rows land in the wrong submenu.
const char* const kGroupItems[PaletteGroupCount] = {
    "Frontplattenelemente2", "Frontplattenelemente1", "Analoges1", "Diverses1", "Hardware1"};

// The picture of each group on its menu item and on the palette button.
QIcon GroupIcon(int group)
{
    // In group order, like kGroupItems. A group outside the range gets the plain library picture
    // instead of reading past the array.
    static const TToolGlyph glyphs[PaletteGroupCount] = {
        TToolGlyph::GroupPanel, TToolGlyph::GroupLogic, TToolGlyph::GroupAnalog,
        TToolGlyph::GroupMisc, TToolGlyph::Hardware};
    return ToolGlyphIcon(group >= 0 && group < PaletteGroupCount ? glyphs[group]
                                                                 : TToolGlyph::Library, 16);
}

} // namespace

// Reads the whole header, not just the version byte, so that the reader stands on the circuit data
// when the entries are read.
uint8_t ReadLibraryHeader(TReader& reader)
{
    uint8_t header[TProjectFiles::kHeaderSize] = {};
    reader.ReadBuffer(header, TProjectFiles::kHeaderSize);
    return header[3];
}

// Must run before any other palette method, as they use Bibo without checking it. The scroll area
// takes ownership of Bibo through setWidget, so it is not deleted by hand.
void TForm1::SetUpPalette()
{
    m_paletteMenu = PaletteMenu(); // until the categories are built at the first show
    Bibo = new TBibo(SB_Bibliothek);
    Bibo->OnShowInfo = [this](TIOBauteil& entry) {
        ShowManufacturerLinksOf(entry, HardwareLinks.get(), this);
    };
    SB_Bibliothek->setWidget(Bibo);
    Bibo->OnReadHeader = ReadLibraryHeader;
    Bibo->OnComponentDrag = [this](QIODevice& stream) { BiboDropComponent(stream); };
    // The stream is ignored: a macro is placed from its own file, which BiboDropMacro finds
    // through Bibo->DraggedMacro.
    Bibo->OnMacroDrag = [this](QIODevice&) { BiboDropMacro(); };
    // The palette button's caption keeps fitting when the palette is made wider or narrower.
    BiboButton->installEventFilter(this);
    Bibo->setContextMenuPolicy(Qt::CustomContextMenu);
    // PopupBiboPopup has to come first: it decides from the entry under the mouse whether the
    // delete item shows and which file it means.
    connect(Bibo, &QWidget::customContextMenuRequested, this, [this](const QPoint& p) {
        PopupBiboPopup(p);
        BiboMenu->popup(Bibo->mapToGlobal(p));
    });
}

// Fills the submenu of each group and may run again, since clear() removes the items of the last
// run together with their connections. Each name in kGroupItems must belong to an action that has
// a menu; both are used unchecked.
void TForm1::BuildPaletteCategories()
{
    // Kept in the member so that the plus and minus buttons step through just the rows the menu
    // offers, without the hardware categories left out for having no entries.
    m_paletteMenu = ShownPaletteMenu();
    const TPaletteMenu& menu = m_paletteMenu;
    for (int g = 0; g < PaletteGroupCount; ++g) {
        QAction* groupItem = m_actions.value(QString::fromLatin1(kGroupItems[g]));
        groupItem->setIcon(GroupIcon(g));
        QMenu* group = groupItem->menu();
        group->clear();
        // A negative row marks a separator; other rows are category numbers, captured by value
        // because the loop variable is gone when the item is clicked.
        for (int row : menu[size_t(g)]) {
            if (row < 0) {
                group->addSeparator();
                continue;
            }
            QAction* item = group->addAction(PaletteCategoryCaption(row));
            item->setIcon(ToolGlyphIcon(TToolGlyph::Library, 16));
            item->setData(row);
            connect(item, &QAction::triggered, this, [this, row] { LoadPaletteCategory(row); });
        }
    }
}

// An installed library file wins over the built-in classes. The folder and file name are joined as
// they are, so LibraryFolder must end with a slash, and the row must lie inside the category
// table, as PaletteCategoryInfo does not check it.
QByteArray TForm1::CategoryLibrary(int row) const
{
    QFile file(LibraryFolder + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    if (file.open(QIODevice::ReadOnly))
        return file.readAll();
    // Without the installed library files the palette shows the registered classes.
    return BuildCategoryLibrary(row);
}

// Shows one category: sets caption, icon and Tag of the button, then loads the entries. The Tag is
// set before loading, so after a failed load the plus and minus buttons still step on from the
// chosen row rather than from the one before it.
void TForm1::LoadPaletteCategory(int row)
{
    MakroPathEdit->hide();
    // A row outside the table, such as the macro palette's -1, falls back to the default category;
    // the table lookups below rely on this.
    if (row < 0 || row >= PaletteCategoryCount)
        row = DefaultPaletteRow;
    // The caption keeps "&&", which the button shows as one "&" (a single one would mark an
    // access key).
    const QString caption = PaletteCategoryCaption(row);
    BiboButton->setProperty("Caption", caption);
    BiboButton->setToolTip(QString(caption).replace(QStringLiteral("&&"), QStringLiteral("&")));
    FitPaletteButtonText();
    BiboButton->setIcon(GroupIcon(PaletteCategoryInfo(row).Group));
    BiboButton->setProperty("Tag", row);
    // Set before LoadLibrary, so that the mode is already right when the entries are read.
    Bibo->TextOnly = TextOnly;
    try {
        Bibo->LoadLibrary(CategoryLibrary(row),
                          LibraryFolder + QString::fromLatin1(PaletteCategoryInfo(row).FileName));
    } catch (const std::exception& error) {
        MessageDlg(Lang3Q("Die Bibliothek konnte nicht gelesen werden: ",
                          "The library could not be read: ",
                          "La librairie n'a pas pu être lue : ") +
                       QString::fromLocal8Bit(error.what()),
                   mtError, mbOK);
    }
    SB_Bibliothek->verticalScrollBar()->setValue(0);
}

// Picks font size and line break so that the caption fits beside the icon. It works from the
// Caption property, not from the button's text, because the text may already hold a line break
// from an earlier, narrower width.
void TForm1::FitPaletteButtonText()
{
    // Room beside the picture and the menu arrow.
    const int room = BiboButton->width() - BiboButton->iconSize().width() - 34;
    const QString caption = BiboButton->property("Caption").toString();
    if (caption.isEmpty())
        return;
    // Measures the widest line as it is drawn: "&&" counts as one "&", and a caption broken in two
    // is as wide as its longer line.
    const auto widest = [](const QFont& font, const QString& text) {
        int w = 0;
        for (const QString& line : QString(text).replace(QStringLiteral("&&"), QStringLiteral("&")).split(u'\n'))
            w = std::max(w, QFontMetrics(font).horizontalAdvance(line));
        return w;
    };
    // A smaller font first; a caption still too wide breaks at its middle blank into two lines.
    const auto fit = [&](const QString& text, double smallest) {
        // Starts from the panel's font, not from the button's: that one was set by the last call,
        // and starting there would let the text shrink but never grow back.
        QFont font = P_Bibo->font();
        while (widest(font, text) > room && font.pointSizeF() > smallest)
            font.setPointSizeF(font.pointSizeF() - 0.5);
        return font;
    };
    QString text = caption;
    // First try on one line, shrinking in half-point steps until the text fits or the size is no
    // longer above 7.5.
    QFont font = fit(text, 7.5);
    if (widest(font, text) > room) {
        int blank = -1;
        // Finds the blank nearest the middle; of two equally near, the first stays. "Ram && Rom"
        // has 10 characters, so the middle is 5; the blanks at 3 and 6 are 2 and 1 away, and the
        // one at 6 wins.
        for (int i = 0; i < caption.size(); ++i)
            if (caption[i] == u' ' && (blank < 0 || std::abs(i - caption.size() / 2) < std::abs(blank - caption.size() / 2)))
                blank = i;
        // A caption without a blank, or with its only one at the very start, stays on one line
        // even if it is still too wide.
        if (blank > 0) {
            text[blank] = u'\n';
            // Fitted afresh from the full font size, since the halves are shorter; with two lines
            // the size may go down to 6.0.
            font = fit(text, 6.0);
        }
    }
    BiboButton->setFont(font);
    BiboButton->setText(text);
}

// The category row stored in the button's Tag, or kMacroPaletteTag for the macro palette. Before
// anything is loaded the Tag is unset and reads as 0, which is also a real row.
int TForm1::ShownPaletteRow() const
{
    return BiboButton->property("Tag").toInt();
}

void TForm1::SB_BiboPlusClick()
{
    LoadPaletteCategory(NextPaletteRow(ShownPaletteRow(), m_paletteMenu));
}

void TForm1::SB_BiboMinusClick()
{
    LoadPaletteCategory(PreviousPaletteRow(ShownPaletteRow(), m_paletteMenu));
}

// The entries stay loaded; only their slots change with the mode, so Relayout has to run before
// the repaint.
void TForm1::CB_NurTextClick()
{
    TextOnly = cb_NurText->isChecked();
    Bibo->TextOnly = TextOnly;
    Bibo->Relayout();
    Bibo->update();
}

// Toggles from the panel's real visibility rather than from the button's state, then sets the
// button to match: checked means hidden.
void TForm1::CloseBiboClick()
{
    const bool show = !P_Bibo->isVisible();
    P_Bibo->setVisible(show);
    CloseBibo->setText(show ? QStringLiteral("<<<") : QStringLiteral(">>>"));
    CloseBibo->setChecked(!show);
}

// Starts placing the entry pressed in the palette. The stream is valid only during this call, so
// it is read here and not kept. Without a board, or while the simulation runs, the press does
// nothing.
void TForm1::BiboDropComponent(QIODevice& stream)
{
    if (!CurrentBoard || Simulation->Running())
        return;
    TBoardEditor& editor = EditorOf(CurrentBoard);
    // Set before the paste, so that the placing tool already knows the source when it reads the
    // stream.
    editor.PlacingTool.PlacingFromPalette = true;
    editor.PlacingTool.PasteFromStream(stream, uint8_t(FormatVersion));
    if (CurrentDesign)
        CurrentDesign->BringSelectionToFront();
    // The button is still held over the palette: the board takes the mouse until it is
    // released there.
    if (editor.Mode == kModePlacing && QApplication::mouseButtons() != Qt::NoButton)
        PlatineScrollbox->viewport()->grabMouse();
    PlatineScrollbox->viewport()->setFocus();
    PlatineScrollbox->viewport()->update();
}

void TForm1::BiboDropMacro()
{
    // DraggedMacro is null after the context menu was opened, and MacroFile is empty for an entry
    // that was not matched to a file; both end the drop here.
    TMakro* macro = Bibo->DraggedMacro;
    if (!macro || macro->MacroFile.isEmpty() || !CurrentBoard || Simulation->Running())
        return;
    const QString file = macro->MacroFile;
    ImportMacroFile(file, true, CurrentBoard);
    if (EditorOf(CurrentBoard).Mode == kModePlacing && QApplication::mouseButtons() != Qt::NoButton)
        PlatineScrollbox->viewport()->grabMouse();
}

// --- Macro palette ------------------------------------------------------------------------

void TForm1::MakroClick()
{
    // Only when the current folder is gone: falls back to "Makros" or "MAKROS" below the program
    // folder, and to the program folder itself if neither exists. Both spellings are tried because
    // some file systems tell upper and lower case apart.
    if (!QFileInfo(MacroFolder).isDir()) {
        MacroFolder = Ctx().ProgramFolder;
        if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("Makros")).isDir())
            MacroFolder = Ctx().ProgramFolder + QStringLiteral("Makros/");
        else if (QFileInfo(Ctx().ProgramFolder + QStringLiteral("MAKROS")).isDir())
            MacroFolder = Ctx().ProgramFolder + QStringLiteral("MAKROS/");
        MakroPathEdit->SetPath(MacroFolder);
    }
    BiboButton->setProperty("Caption", Lang3Q("Makros", "Macros", "Macros"));
    BiboButton->setToolTip(BiboButton->property("Caption").toString());
    FitPaletteButtonText();
    BiboButton->setIcon(ToolGlyphIcon(TToolGlyph::GroupMacro, 16));
    BiboButton->setProperty("Tag", kMacroPaletteTag);
    // The file names are appended directly below, so the folder needs its closing slash; a path
    // taken over by MakroPathEditChange may come without one.
    if (!MacroFolder.endsWith(u'/'))
        MacroFolder += u'/';
    // Sorted by name without regard to case; this order becomes the order of the entries in the
    // palette.
    QStringList files = QDir(MacroFolder).entryList({QStringLiteral("*.mak")}, QDir::Files,
                                                     QDir::Name | QDir::IgnoreCase);

    // While the files are read the progress bar stands in for the palette.
    SB_Bibliothek->hide();
    ProgressBar1->show();
    ProgressBar1->setValue(0);
    // Created before the holder, so it runs after the holder is gone, and it brings the palette
    // back even if an exception leaves the method.
    const auto palette = qScopeGuard([this] {
        ProgressBar1->hide();
        SB_Bibliothek->show();
    });

    // Each macro file becomes a macro block on a board of its own making; the blocks are
    // written without their macro records as the palette's library. Their front-panel groups
    // are made in the root design, which is not painted meanwhile, and hidden; they go with
    // the holder.
    TPlatine holder;
    holder.LibraryMode = true;
    holder.ClipboardStream = ClipboardStream.get();
    Projects->BindBoard(holder);
    // The root design stands in as the current one while the macros are loaded; the old value
    // returns when the method is left, on whatever path.
    const QScopedValueRollback design(Projects->CurrentDesign, Projects->RootDesign());
    TDesign* root = Projects->RootDesign();
    const bool painting = root && root->updatesEnabled();
    if (root)
        root->setUpdatesEnabled(false);
    const auto paintAgain = qScopeGuard([root, painting] {
        if (root)
            root->setUpdatesEnabled(painting);
    });
    // Both lists grow together and only for files that loaded, so index k means the same macro in
    // each, and the same entry in the library written from the holder.
    std::vector<TPlatine*> inner;
    QStringList used;
    for (qsizetype k = 0; k < files.size(); ++k) {
        try {
            TMakro* macro = LoadMacroFile(MacroFolder + files[k], holder);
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
        // The share of files done, counting unreadable ones: with three files it shows 33, 67 and
        // 100. With no files the loop does not run, so nothing is divided by zero.
        ProgressBar1->setValue(int(std::lround(double(k + 1) / double(files.size()) * 100.0)));
        // Drawn at once, as the event loop does not run during the loading.
        ProgressBar1->repaint();
    }
    QByteArray bytes;
    {
        // The inner block ends the writer and the buffer before the bytes are used, so that
        // nothing is still held back in them.
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, true);
        Projects->WriteProjectHeader(writer);
        holder.WriteCircuit(writer, false);
    }
    Bibo->TextOnly = TextOnly;
    Bibo->LoadLibrary(bytes, QDir::tempPath() + QStringLiteral("/Temp.bib"));
    // Entry k is matched to file k purely by position, so the holder must write its macros in the
    // order they were loaded. The second bound covers a library with more entries than files.
    for (size_t k = 0; k < Bibo->Entries.size() && k < size_t(used.size()); ++k) {
        auto* entry = dynamic_cast<TMakro*>(Bibo->Entries[k].get());
        if (!entry)
            continue;
        // The name is cut to ten characters: "Blinklicht_neu.mak" shows as "Blinklicht". Files
        // that agree in their first ten characters therefore look alike; MacroFile keeps the full
        // path to tell them apart.
        entry->SetMacroName(QFileInfo(used[int(k)]).completeBaseName().left(10));
        entry->MacroFile = MacroFolder + used[int(k)];
        // The entry came back from the stream without its inner circuit, so its pins are taken
        // from the board loaded above. That board lives only as long as the holder, so this cannot
        // be moved out of the method.
        entry->TakePinsFromBoard(*inner[k]);
        entry->LayoutPins();
    }
    // Needed again after LoadLibrary, because names and pins were given to the entries only now.
    Bibo->Relayout();
    Bibo->update();
    MakroPathEdit->setVisible(true);
    MakroPathEdit->setToolTip(MacroFolder);
    SB_Bibliothek->verticalScrollBar()->setValue(0);
}

// Reloads the palette for a newly entered folder. Text that names no folder, as while a path is
// still being typed, is passed over, and so are changes made while the edit is hidden.
void TForm1::MakroPathEditChange()
{
    const QString text = MakroPathEdit->Path();
    if (!MakroPathEdit->isVisible() || text.isEmpty() || !QFileInfo(text).isDir())
        return;
    MacroFolder = text;
    MakroPathEdit->setToolTip(text);
    MakroClick();
}

// Prepares the context menu for the entry under the mouse. The file path is copied, as the entry
// itself is replaced with the next library; outside the macro palette, or beside its entries, the
// delete item is hidden and the path left empty.
void TForm1::PopupBiboPopup(QPoint palettePoint)
{
    TMakro* macro = nullptr;
    if (ShownPaletteRow() == kMacroPaletteTag)
        macro = dynamic_cast<TMakro*>(Bibo->EntryAt(palettePoint));
    m_deleteMacro = macro ? macro->MacroFile : QString();
    Del1->setVisible(macro != nullptr);
    if (macro)
        Del1->setText(DeleteMacroPrefix + macro->GetTypeName());
    Bibo->DraggedMacro = nullptr;
}

void TForm1::Del1Click()
{
    if (m_deleteMacro.isEmpty())
        return;
    // Cut to ten characters as in MakroClick, so that the question names the macro as the palette
    // shows it.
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
    // The path is cleared before the reload, so a second call cannot ask about the same file; the
    // folder is read again even after a failed removal.
    m_deleteMacro.clear();
    MakroClick();
}

// --- Quick find -----------------------------------------------------------------------------

void TForm1::BuildSearchIndex()
{
    SearchNames.clear();
    SearchClasses.clear();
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
            // Of several entries with the same name the first one found is kept, so a name leads
            // to just one class; SearchAddClick looks classes up by name and depends on this.
            if (SearchNames.contains(name))
                continue;
            SearchNames << name;
            // Hardware classes carry the prefix "Hardware", which SearchAddClick takes off again
            // before it creates the component.
            SearchClasses << (entry->IsHardware()
                                  ? QStringLiteral("Hardware") + QString::fromLatin1(entry->ClassName())
                                  : QString::fromLatin1(entry->ClassName()));
        }
    }
}

void TForm1::SearchBtnClick()
{
    SearchPanel->setVisible(SearchBtn->isChecked());
    if (SearchPanel->isVisible()) {
        // Built only when first needed, as it loads all the categories; later openings reuse it.
        if (SearchNames.isEmpty())
            BuildSearchIndex();
        // Filters at once with whatever text the edit still holds; an empty edit gives no words
        // and therefore lists every name.
        SearchEditChange();
        SearchEdit->setFocus();
    }
}

void TForm1::SearchEditChange()
{
    const QStringList words = SearchWords(SearchEdit->text());
    QStringList found;
    for (const QString& name : SearchNames)
        if (MatchesAllWords(name, words))
            found.append(name);
    SearchResultListbox->SetItems(found);
}

void TForm1::SearchAddClick()
{
    QListWidgetItem* selected = SearchResultListbox->currentItem();
    if (!selected || !CurrentBoard || Simulation->Running())
        return;
    // The list box shows only the matches, so its row number does not fit the index; the name is
    // looked up instead.
    const int index = SearchNames.indexOf(selected->text());
    if (index < 0)
        return;
    QString className = SearchClasses[index];
    // The prefix has 8 letters, so mid(8) leaves the bare class name: "HardwareTBTHardware"
    // becomes "TBTHardware".
    if (className.startsWith(QStringLiteral("Hardware")))
        className = className.mid(8);
    std::unique_ptr<TBauteil> item = TPlatine::CreateStoredItem(className);
    auto* component = dynamic_cast<TIOBauteil*>(item.get());
    if (!component)
        return;
    // Done before the component is written to the stream. The object made here is only a template:
    // the board gets its own copy by reading the stream, and this one is deleted at the end of the
    // method.
    component->LayoutPins();
    // Placed like a pasted component, through its own stream: the clipboard stays as it was.
    QByteArray bytes = TBibo::DragStream(*component);
    QBuffer stream(&bytes);
    stream.open(QIODevice::ReadOnly);
    // Clears the old selection, so that it is not mixed with the pasted component.
    CurrentBoard->SelectAll(false);
    EditorOf(CurrentBoard).PlacingTool.PasteFromStream(stream, uint8_t(FormatVersion));
    if (CurrentDesign)
        CurrentDesign->BringSelectionToFront();
    PlatineScrollbox->viewport()->setFocus();
    CurrentBoard->Repaint();
}
