#pragma once
// The palette, the macro palette and the quick find: category steps, names only, hide, the
// macro delete item, and placing a search result.

#include "shell/mainwindow/commands/CommandGroup.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

class TPaletteCommands final : public TCommandGroup {
public:
    TPaletteCommands(TForm1& window, TWindowParts& parts);
    void Connect() override;

    // The palette in its scroll area, with its drops and pop-up.
    void SetUp();
    void BuildCategories();
    // The palette menu as built (hardware categories without devices left out); the buttons
    // step through it.
    const std::vector<std::vector<int>>& MenuShown() const { return m_paletteMenu; }
    // Shows a category (an invalid row shows the default one).
    void LoadCategory(int row);
    // The palette button's caption in a font small enough to show it whole (down to 6 points).
    void FitButtonText();
    // Row shown by the palette, -1 for the macro palette.
    int ShownRow() const;
    // A category's library: the installed file, else built from the registered classes.
    QByteArray CategoryLibrary(int row) const;
    void NextCategory();
    void PreviousCategory();
    // Names only, as the button says.
    void ApplyTextOnly();
    // Hides or shows the palette beside the board.
    void ToggleShown();
    // A palette entry pressed: its stream is pasted on the current board for placing.
    void DropComponent(QIODevice& stream);
    void DropMacro();
    // The macro files of the macro folder as the palette.
    void ShowMacroPalette();
    void MacroFolderChanged();
    // The palette pop-up at a point of the palette: the delete item for a macro entry there.
    void PreparePopup(QPoint palettePoint);
    void DeleteMacro();
    void BuildSearchIndex();
    void ToggleSearch();
    void FindMatches();
    // Places the selected search result on the current board.
    void PlaceSearchResult();
    // A double click in the search results waits for the button's release to place it.
    bool TakeSearchDoubleClick();

private:
    std::vector<std::vector<int>> m_paletteMenu;
    QStringList m_searchNames;    // component names, each once
    // Parallel: the palette entry a name stands for, its category and its place in it.
    struct TSearchEntry {
        int Row;
        int Index;
    };
    std::vector<TSearchEntry> m_searchEntries;
    QStringList m_searchKeys;     // parallel: the name, the block's caption, further names
    QString m_deleteMacro;        // macro file the palette pop-up offers to delete
    bool m_textOnly = false;      // palette shows names only
    bool m_searchMouseDown = false;
};
