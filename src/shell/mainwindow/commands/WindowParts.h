#pragma once
// What the main window's command groups work with beyond the window's public accessors: its
// controls and the state that only the window and its groups share. The window hands it to
// every group it makes; each reference is bound to the window's own member, so a control made
// later (or made by a group) is seen through it.

#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QComboBox;
class QLineEdit;
class QMenu;
class QProgressBar;
class QScrollArea;
class QTabBar;
class QToolButton;
class QWidget;
class TBibo;
class TBoardEditor;
class TBoardView;
class TIniFile;
class TMacroCommands;
class TPaletteCommands;
class TPlatine;
class TWLXBrowseEdit;
class TWLXImageListBox;

struct TWindowParts {
    // The board area, its tabs and the mode and run buttons.
    TBoardView*& PlatineScrollbox;
    QTabBar*& TabSet;
    QToolButton*& StandardBtn;
    QToolButton*& LineBtn;
    QToolButton*& ZoomBtn;
    QToolButton*& SB_Start;
    QToolButton*& SB_Stop;
    QToolButton*& SB_HILO;
    QToolButton*& SB_Status;
    QToolButton*& HintBtn;
    QToolButton*& SB_Raster;
    QComboBox*& cbSpeed;
    // The palette area.
    QWidget*& P_Bibo;
    TBibo*& Bibo;
    QToolButton*& BiboButton;
    QMenu*& BiboMenu;
    QScrollArea*& SB_Bibliothek;
    QProgressBar*& ProgressBar1;
    TWLXBrowseEdit*& MakroPathEdit;
    QWidget*& SearchPanel;
    TWLXImageListBox*& SearchResultListbox;
    QLineEdit*& SearchEdit;
    QToolButton*& SearchBtn;
    QToolButton*& cb_NurText;
    QToolButton*& CloseBibo;
    // Shared state.
    std::vector<TPlatine*>& OpenBoards;  // index = tab index
    std::map<TPlatine*, std::unique_ptr<TBoardEditor>>& Editors;
    QString& MacroFolder;
    bool& GridVisible;
    bool& ShowHints;
    bool& UpdateInfo;
    std::unique_ptr<TIniFile>& HardwareLinks;
    std::function<QString(bool save, const QString& folder)>& AskMacroFileName;
    // The groups that others call.
    TMacroCommands*& Macros;
    TPaletteCommands*& Palette;
};
