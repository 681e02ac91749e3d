#pragma once
// The main window (form Form1): program-wide objects made at start-up (word table, language,
// settings files, class registry, top board, palette area), the menus, the tool bar, the mode
// and run buttons, the board area with its tabs, and the captions in three languages.
//
// Start-up runs in two steps as the window's own events: FormCreate from the constructor and
// FormShow at the first show. The start-up options name the executable (which decides the
// compiled-program mode) and the command-line parameters; tests pass their own.

#include "shell/mainwindow/commands/Command.h"
#include "platform/AppConnections.h"

#include <QMainWindow>
#include <QColor>
#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVector>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class QAction;
class QBuffer;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class TWLXImageListBox;
class QMenu;
class QScrollArea;
class QSplitter;
class QTabBar;
class QToolBar;
class QToolButton;
class QWidget;
class TBauteilPin;
class TBibo;
class TBoardEditor;
class TMakro;
class TBoardView;
class TDesign;
class THintBox;
class TIniFile;
class TPlatine;
class TProjectFiles;
class TSimulationControl;
class TProgressWindow;
class QTimer;
class QProgressBar;
class TInfoDlg;
class TWLXBrowseEdit;
class TCommandGroup;
class THelpCommands;
class TRunControlCommands;
class TViewCommands;
class TMacroCommands;
class TToolCommands;
class TPaletteCommands;
struct TWindowParts;

// What the program was started as: the executable's file name and the command-line parameters
// (without the program name).
struct TStartupOptions {
    QString ExecutableName;
    QStringList Arguments;
};
// The running program's name and parameters.
TStartupOptions CurrentStartupOptions();

// True when an executable of this file name (folder ignored) runs as a compiled project: every
// name other than "tavrinol40", compared in lower case.
bool IsCompiledProgramName(const QString& executableFileName);

// The project named on the command line: the parameters up to the first empty one, joined by
// single blanks (a name with blanks may come split). A later parameter "/RUN" (any case) of its
// own asks for a run after loading and is no part of the name; the first one only, and none
// when the joined parameters name an existing file or folder (relative: under the current
// folder), which is then the project.
struct TCommandLine {
    QString ProjectName;
    bool RunRequested = false;
};
TCommandLine ParseCommandLine(const QStringList& parameters);

// The four colours of the boards' palette for a screen of the given bits per pixel.
QVector<QColor> MakeBoardPalette(int bitsPerPixel);

// The main window: menus, tool bar, board tabs, run buttons and the palette area.
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(const TStartupOptions& options = CurrentStartupOptions(),
                    QWidget* parent = nullptr);
    ~TForm1() override;

    // --- Start-up (MainWindowStartup.cpp) ---------------------------------------------------
    void FormCreate();
    // The first show's work (runs once; showEvent calls it).
    void FormShow();
    // The program's start: the editor shows this window; a compiled program does the first
    // show's work without it, so that only its front panel shows.
    void ShowAtStart();
    void SetProjectName(const QString& name);
    QString ProjectFileName() const;
    // A new board owned by the window, wired to its handlers.
    TPlatine* CreatePlatine();
    void ReadHistory();
    void ShowHistory();
    void AddToHistory(const QString& fileName);
    void ApplyGridOptions();
    void ApplyWindowBounds();

    // --- Captions (MainWindowCaptions.cpp) ----------------------------------------------------
    // Captions, hints, dialog titles and filters for Ctx().CurrentLanguage.
    void TranslateMenus();

    // --- Commands (MainWindowCommands.cpp; each group in shell/mainwindow/commands) ----------
    // The run control's keys, the board tabs and the editing modes.
    void StartSimulationKey();
    void StopSimulationKey();
    void StartSimulation();
    // Shows the board of tab index (0: the main board).
    void ShowBoardTab(int index);
    void UpdateTools();
    void PlatineModeChange(TPlatine* board);
    void PlatineChange(TPlatine* board);

    // Enabled and ticked states of the menus, computed when a menu opens.
    void UpdateMenuStates();
    // A run locks editing: the menus, the tool bar (but the speed box), the palette area, the
    // mode buttons and the board's input. Unlocking gives back what the lock took.
    void LockEditing(bool lock);
    bool EditingLocked() const { return m_editingLocked; }
    // Fills the component pop-up's states for the current selection.
    void PlatinePopupRequest();

    // --- Hints, window placement and the web link (MainWindowScreen.cpp) ----------------------
    // The hint of the board item under the mouse above a cursor point of this window, ending
    // 10 pixels before the right edge at the latest; an empty text hides it.
    void ShowBoardHint(const QString& text, QPoint cursor);
    // The mouse at a point of the board: a wire that carries a pin's value makes that pin the
    // one whose value the run shows in the hint box, placed beside the mouse.
    void HoverOverBoard(QPoint screenPoint, QPoint devicePoint);
    // The pin value the run shows every 50 ms (empty: no pin under the mouse).
    void ShowPinHint(const QString& text);
    // Windows of the program that lie off the screen area go to (50, 50), (70, 70) ... of it.
    void BringFormsOnScreen(const QRect& area);
    // The front-panel window is moved to lie within the screen area.
    void KeepFrontPanelOnScreen(const QRect& area);
    // Both, for the screens as they are now (after loading and when the screens change).
    void KeepWindowsOnScreen();
    void StartWebLink();
    void StopWebLink();
    // Every 10 s: a front panel that publishes and has no link gets one again.
    void Timer10SecTimer();

    // --- Forwarders to the command groups, for the front panel's window and tests --------------
    // The commands themselves are given through their items (Action, ActionByName) and
    // buttons (ButtonByName).
    // Palette (PaletteCommands): the menu as built, a category shown, the row shown (-1 for
    // the macro palette).
    const std::vector<std::vector<int>>& PaletteMenuShown() const;
    void LoadPaletteCategory(int row);
    int ShownPaletteRow() const;
    // Macros (MacroCommands): a macro file imported (with paste it hangs at the mouse; nullptr
    // on failure), a macro's tab opened.
    TMakro* ImportMacroFile(const QString& fileName, bool paste, TPlatine* board);
    void OpenMacroWindow(TMakro* macro);
    // Tools (ToolCommands): the front panel's hardware and configuration requests during a run
    // (stop, the dialog, start again).
    void FrontPanelHardwareConfig();
    void FrontPanelAppConfig();

    // --- Closing (MainWindowClose.cpp) ----------------------------------------------------------
    // The close request: a run is stopped first and the window closes a second later (the
    // close timer); otherwise the save question, the settings written back and the project
    // cleared. False refuses the close.
    bool FormCloseQuery();
    void CloseTimerTimer();
    // The end asked for by SIGTERM, SIGINT or SIGHUP: a run is stopped, nothing is asked and the
    // project file is never written; the circuit goes to the backup as at a run start, the
    // options are written back, and the window reports itself closed.
    void EndOnSignal();

    // --- State others read -----------------------------------------------------------------
    // The main board (owned, with every board made by CreatePlatine) and the board of the tab
    // shown; the boards of the open tabs (index = tab index).
    TPlatine* MainBoard() const { return m_mainBoard; }
    TPlatine* CurrentBoard() const { return m_currentBoard; }
    const std::vector<TPlatine*>& OpenBoards() const { return m_openBoards; }
    // A board (a macro's inner board) in a new tab at the end; its tab index.
    int AddBoardTab(TPlatine* board, const QString& caption);
    // The editor (view state, mode, tools) of a board's tab, made on first use.
    TBoardEditor& EditorOf(TPlatine* board);
    // The front panel's root design and the design new elements go to.
    TDesign* RootDesign() const { return m_rootDesign; }
    TDesign* CurrentDesign() const { return m_currentDesign; }
    // Project name, history, file version and the compiled-copy flag live in the project
    // files; the speed mode, the armed start and the step-rate ticks in the run control.
    TProjectFiles* Projects() const { return m_projects.get(); }
    TSimulationControl* Simulation() const { return m_simulation.get(); }
    // The boards' clipboard (a circuit stream).
    QBuffer* ClipboardStream() const { return m_clipboardStream.get(); }
    // Set up at start-up: the settings' header byte and file format version, the folders.
    uint8_t HeaderByte0() const { return m_headerByte0; }
    uint16_t FormatVersion() const { return m_formatVersion; }
    const QString& MacroFolder() const { return m_macroFolder; }
    const QString& LibraryFolder() const { return m_libraryFolder; }
    // The command line asked for a run; the update check and the hints are on.
    bool RunRequested() const { return m_runRequested; }
    bool UpdateInfo() const { return m_updateInfo; }
    bool ShowHints() const { return m_showHints; }

    // Texts of the file dialogs: title and filter by dialog name ("OpenDialog1", "SaveDialog1",
    // "SaveMakroDialog").
    struct TFileDialogTexts {
        QString Title;
        QString Filter;
    };
    TFileDialogTexts FileDialogTexts(const QString& dialogName) const
    {
        return m_fileDialogs.value(dialogName);
    }
    // Prefix of the macro palette's delete item ("Makro löschen: ").
    const QString& DeleteMacroPrefix() const { return m_deleteMacroPrefix; }

    // File dialogs of macro files; empty: a file dialog through ShowModal.
    void SetMacroFileAsker(std::function<QString(bool save, const QString& folder)> ask)
    {
        m_askMacroFileName = std::move(ask);
    }
    // Called when the window was closed for good (the program's entry ends the program then).
    void SetOnClosed(std::function<void()> closed) { m_onClosed = std::move(closed); }

    // The item of a command (every one is made with the window, before its command groups).
    QAction* Action(TCommand command) const { return m_commandActions[size_t(command)]; }
    // A menu item or tool button by its object name (nullptr when there is none).
    QAction* ActionByName(const QString& name) const;
    QToolButton* ButtonByName(const QString& name) const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void ComposeCommands();
    void BuildMenus();
    void BuildToolBar();
    void BuildModePanel();
    void BuildPalettePanel();
    void BuildBoardArea();
    void ConnectCommands();
    // Options, window bounds and folders into the settings file.
    void WriteOptions();
    // Reads the device settings of a compiled program at each run start, and writes them at
    // its end.
    void LoadCompiledHardwareSettings();
    void SaveCompiledHardwareSettings();
    void SetStoredCaptions();
    void ApplyCaptions(int column);
    void SetCaption(const QString& name, int kind, const QString& text);
    // The hint of a tool button; one that gives an item's command takes it through the item.
    void SetButtonHint(QToolButton& button, const QString& text);
    // Disables what the editing lock covers, noting what was enabled before.
    void ApplyEditingLock();

    // State and controls that only the window and its command groups use.
    TPlatine* m_mainBoard = nullptr;
    TPlatine* m_currentBoard = nullptr;
    std::vector<TPlatine*> m_openBoards;
    TDesign* m_currentDesign = nullptr;
    TDesign* m_rootDesign = nullptr;
    uint8_t m_headerByte0 = 0;
    uint16_t m_formatVersion = 0;
    QString m_macroFolder;
    QString m_libraryFolder;
    std::unique_ptr<QBuffer> m_clipboardStream;
    bool m_runRequested = false;
    bool m_updateInfo = false;
    bool m_showHints = true;             // tool-tip hints of the main window
    QHash<QString, TFileDialogTexts> m_fileDialogs;
    QString m_deleteMacroPrefix;
    std::function<QString(bool save, const QString& folder)> m_askMacroFileName;
    std::function<void()> m_onClosed;
    std::unique_ptr<TProjectFiles> m_projects;
    std::unique_ptr<TSimulationControl> m_simulation;
    TProgressWindow* ProgressWindow = nullptr;  // shared progress window (child of this window)
    THintBox* HintBox = nullptr;
    QTimer* CloseTimer = nullptr;               // single shot, 1 s

    // Controls (names as the window's published fields; tests find them by object name).
    QMenu* Datei1 = nullptr;
    QAction* HistoryTrenner = nullptr;
    QAction* N3 = nullptr;
    QComboBox* cbSpeed = nullptr;
    QToolButton* StandardBtn = nullptr;
    QToolButton* LineBtn = nullptr;
    QToolButton* SB_Start = nullptr;
    QToolButton* SB_Stop = nullptr;
    QToolButton* SB_HILO = nullptr;
    QToolButton* SB_Status = nullptr;
    QToolButton* HintBtn = nullptr;
    QToolButton* SB_Raster = nullptr;
    QToolButton* BiboButton = nullptr;
    QScrollArea* SB_Bibliothek = nullptr;
    QProgressBar* ProgressBar1 = nullptr;  // shown while the macro palette loads
    QWidget* SearchPanel = nullptr;
    TWLXImageListBox* SearchResultListbox = nullptr;
    QLineEdit* SearchEdit = nullptr;
    QToolButton* cb_NurText = nullptr;
    QToolButton* SearchBtn = nullptr;
    TWLXBrowseEdit* MakroPathEdit = nullptr;   // the macro palette's folder
    TBibo* Bibo = nullptr;
    TBoardView* PlatineScrollbox = nullptr;
    QTabBar* TabSet = nullptr;
    QTimer* Timer10Sec = nullptr;
    TStartupOptions Options;
    bool GridVisible = false;            // "RASTER": every board tab shows the grid
    std::unique_ptr<TIniFile> Settings;
    std::unique_ptr<TIniFile> HardwareLinks;
    QVector<QColor> BoardPalette;
    bool Created = false;                // FormCreate done
    bool Shown = false;                  // FormShow done
    // The front panel's grid options read at the first show.
    bool FPGridVisible = false;
    int32_t FPGridColor = 0xC0C0C0;
    int32_t FPGrid = 16;
    QMenu* Bearbeiten1 = nullptr;
    QMenu* Frontplatte1 = nullptr;
    QMenu* Option = nullptr;
    QMenu* Fenster1 = nullptr;
    QMenu* Hilfe1 = nullptr;
    QMenu* BiboMenu = nullptr;           // palette categories
    QMenu* BauteilMenu = nullptr;        // component pop-up
    QToolBar* ToolBar1 = nullptr;
    QLabel* Status = nullptr;            // step rate
    QWidget* Panel7 = nullptr;
    QToolButton* ZoomBtn = nullptr;
    QToolButton* CloseBibo = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* P_Bibo = nullptr;
    QWidget* Panel4 = nullptr;

    // The command groups reach the window through its public accessors and these parts.
    std::unique_ptr<TWindowParts> m_parts;
    std::vector<std::unique_ptr<TCommandGroup>> m_commandGroups;
    TViewCommands* m_view = nullptr;
    TRunControlCommands* m_run = nullptr;
    THelpCommands* m_help = nullptr;
    TMacroCommands* m_macros = nullptr;
    TToolCommands* m_tools = nullptr;
    TPaletteCommands* m_palette = nullptr;
    std::vector<std::unique_ptr<TPlatine>> m_boards;  // every board made by CreatePlatine
    std::map<TPlatine*, std::unique_ptr<TBoardEditor>> m_editors;  // one per board tab
    std::array<QAction*, kCommandCount> m_commandActions{};
    QHash<QString, QToolButton*> m_buttons;
    TInfoDlg* m_splash = nullptr;      // the about box as the start-up splash
    QAction* m_compileTool = nullptr;  // tb_Compile's place in the tool bar
    bool m_editingLocked = false;
    std::vector<QPointer<QAction>> m_lockedActions;  // enabled before the lock took them
    std::vector<QPointer<QWidget>> m_lockedWidgets;
    // Last: cut before ~QWidget runs.
    TAppConnections m_appSignals;
};

// The main window of the running program (nullptr before it is made and after it is gone).
TForm1* Form1();
