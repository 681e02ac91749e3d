#pragma once
// The front-panel window: one root page shown through a row of page tabs, an edit mode in
// which the user arranges elements (grid, nudge and align buttons in the status bar) and a run
// mode in which the elements work and a configurable tool bar offers settings files, print,
// copy, help and configuration. It shows the hint box, activates pages on request (and prints
// them), forwards the keys of the run mode to the elements' hotkeys, and holds the front
// panel's options that the project stores.

#include "platform/AppConnections.h"
#include "frontpanel/FrontPanelRecord.h"
#include "frontpanel/PageTabBar.h"
#include "frontpanel/PanelCommand.h"
#include "platform/IniFile.h"

#include <QImage>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class QLabel;
class QMenu;
class QAction;
class QPainter;
class QPrinter;
struct TChartPrintSettings;
struct TPrintJob;
class QTimer;
class QToolButton;
class QWindow;
class TDesign;
class TFrontPanelHooks;
class TReader;
class TScrollBoxEx;
class TWLXSpeedButton;
class TWebLink;
class TWriter;

// Border styles of the window by mode.
enum TFormBorderStyle { bsNone, bsSingle, bsSizeable, bsToolWindow, bsSizeToolWin };

struct TBorderStyle {
    TFormBorderStyle Style = bsSizeable;
    bool MinMaxButtons = true;  // minimize and maximize buttons in the caption
};

// The multi-line hint box of the front panel (and of the main window).
class THintBox : public QWidget {
public:
    explicit THintBox(QWidget* owner = nullptr);

    QString Text;  // the text given, whole

    // Takes a new text: one line per CR (a single CR at the very end is dropped), broken between
    // words where it is wider than the owner window (the screen without an owner), as many lines
    // as the window's height holds (the last then "…"), a word wider than the window cut, and
    // sizes the box to them. The same text again changes nothing.
    void ShowText(const QString& text);
    // The lines the box shows.
    QStringList Lines() const;
    // Shows a text above a cursor point of the owner window, moved left so that it ends 10
    // pixels before the owner's right edge; an empty text hides the box.
    void ShowNear(const QString& text, QPoint cursor);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QStringList m_lines;
};

// The handlers the application core installs on the front-panel window (the composition in
// src/shell, and tests). Empty handlers are skipped.
struct TFrontPanelEvents {
    std::function<void()> StopHook;       // Esc, closing during a run
    std::function<void()> StartHook;      // F9
    std::function<void()> CloseHook;      // close request in compiled-program mode
    std::function<void()> HardwareHook;   // HWBtn, F6
    std::function<void()> AppConfigHook;  // InternalBtn
    std::function<QString()> ProjectFileNameHook;  // the project's file name (empty: unsaved)
    // The hot-key receiver components of the circuit.
    std::function<void(uint16_t key, uint8_t shift)> HotkeyReceiversDown;
    std::function<void(uint16_t key)> HotkeyReceiversUp;
    // Called with every printer after the window configured it and before it prints (a test
    // points the printer at a PDF file here).
    std::function<void(QPrinter& printer)> OnSetupPrinter;
};

class TFrontplatte : public QWidget {
public:
    explicit TFrontplatte(QWidget* parent = nullptr);
    ~TFrontplatte() override;

    // --- Operations on the window's parts ------------------------------------------------------
    int PageCount() const;  // the page tabs
    // The first page's tab alone, selected (a new project's row).
    void ResetPageTabs();
    // The top strip (tabs and tool bar) shown or hidden.
    void ShowToolStrip(bool show);
    // The edit mode's grid shown, and its step: 4, 8, 16 or 32 snaps to that step; any other
    // step turns snapping off.
    void ShowGrid(bool visible);
    void ApplyGridStep(int32_t grid);

    // --- Handlers of the application core ----------------------------------------------------
    TFrontPanelEvents& Events() { return m_events; }
    const TFrontPanelEvents& Events() const { return m_events; }

    // --- Commands (tool strip, edit-mode bar, the tabs' menu) --------------------------------
    QAction* Command(TPanelCommand command) const { return m_commands[size_t(command)]; }

    // --- State ------------------------------------------------------------------------------
    TDesign* RootDesign() const { return m_rootDesign; }      // owned
    TDesign* ActiveDesign() const { return m_activeDesign; }  // the page the window works on
    bool RunMode() const { return m_runMode; }
    // The run mode flag alone, without the layout SetRunMode applies.
    void SetRunModeFlag(bool run) { m_runMode = run; }
    const QString& Title() const { return m_title; }
    void SetTitle(const QString& title) { m_title = title; }
    // Restored when leaving run mode (unless AutoSave).
    const QRect& SavedBounds() const { return m_savedBounds; }
    void SetSavedBounds(const QRect& bounds) { m_savedBounds = bounds; }
    const QString& IconFile() const { return m_iconFile; }
    const QString& HelpFile() const { return m_helpFile; }
    void SetHelpFile(const QString& file) { m_helpFile = file; }
    TFrontPanelOptions& Options() { return m_options; }
    const TFrontPanelOptions& Options() const { return m_options; }
    // 0 open, 1 auto, 2 closed.
    int32_t ToolbarMode() const { return m_toolbarMode; }
    void SetToolbarMode(int32_t mode) { m_toolbarMode = mode; }
    // 0 never, 1 only at run time, 2 always. SetPublishMode below also starts or stops the
    // link; the flag alone is what the window record stores.
    int32_t PublishMode() const { return m_publishMode; }
    void SetPublishModeFlag(int32_t mode) { m_publishMode = mode; }
    TPanelPrintSettings& Print() { return m_print; }
    const TPanelPrintSettings& Print() const { return m_print; }
    // Page mismatches the web link still takes before it stops (CheckToken).
    int32_t TokenMisses() const { return m_tokenMisses; }
    void SetTokenMisses(int32_t misses) { m_tokenMisses = misses; }
    // The server program's path as the project stores it: kept for the file, never started
    // (StartWebServer starts only the program's own server beside it).
    const QString& WebServerPath() const { return m_webServerPath; }
    // The path a new window and a project that stores none (before version 43) write: the one
    // beside this program, as the project's path spells it.
    static QString DefaultWebServerPath();
    void SetWebServerPath(const QString& path) { m_webServerPath = path; }
    int32_t WebRefreshSeconds() const { return m_webRefreshSeconds; }
    void SetWebRefreshSeconds(int32_t seconds) { m_webRefreshSeconds = seconds; }
    // The window's hint display.
    bool ShowHints() const { return m_showHints; }
    void SetShowHints(bool show) { m_showHints = show; }
    // The file of the last settings load, proposed by the next one.
    void SetOpenDialogFileName(const QString& file) { m_openDialogFileName = file; }

    // --- Pages and modes (FrontPanel.cpp) ----------------------------------------------------
    void DeleteAllElements();
    void ActivateDesign(TDesign* page);
    void SetDesignEditing(bool edit, TDesign* page);
    // The active page shows the elements of the selected tab.
    void ShowSelectedTab();
    void SetRunMode(bool run);
    // The layout of the current mode; maximized gives edit mode the maximised window back.
    void ApplyModeLayout(bool maximized = false);
    // The border of the current mode.
    TBorderStyle BorderStyleForMode() const;
    bool ToolbarHasButtons() const;
    bool EditLayout() const;  // not RunMode and not RuntimeMode
    // Adds tabs until every element of the root page has one for its page number (addTabs),
    // within a fixed most; an element beyond the tabs goes to the last tab. Waits while a
    // project is read.
    void CheckeFrontplattenNummern(bool addTabs = true);
    // While a project is read its tabs come from its window record, and the elements' pages
    // are checked against them afterwards: no file makes tabs that it does not hold.
    bool ReadingProject() const { return m_readingProject; }
    void SetReadingProject(bool reading) { m_readingProject = reading; }
    // Page activation request (message 0x47B): bits 0..11 the page from 1, bit 12 print.
    void ActivatePageRequest(uint32_t lParam);
    // Hint text request (message 0x410): an empty text hides the box. The box goes near the
    // mouse cursor (given in window coordinates by the second form).
    void HintMessage(const QString& text);
    void HintMessage(const QString& text, QPoint cursor);
    // The grid colour button shows color.
    void ShowGridColor(int32_t color);
    // Keys (the window sees every key first; the hot-key sender component sends its own).
    void KeyDown(uint16_t key, uint8_t shift);
    void KeyUp(uint16_t key, uint8_t shift);
    // Takes the icon file as the window's icon (an empty name: the program's); one that is not
    // taken leaves the program's icon, and *why says why (platform/Picture.h), or without why a
    // box once (platform/NotShownNotice.h).
    // The window's icon from the file, shown once decoded; `chosen` in the settings: read anew,
    // and a file not taken is told in a box.
    void SetIcon(const QString& file, bool chosen = false);
    void ApplyLanguage();
    // The web-server link (a later addition): start, stop, publish mode.
    void StartWebServer();
    void StopWebServer();
    void SetPublishMode(int32_t mode);
    // Where browsers find the published pages, shown on the tool strip as a link while the
    // server is linked; empty hides it.
    void ShowWebAddress(const QString& url);
    // A page mismatch token: counts down TokenMisses, and past it stops the link.
    void CheckToken(const QString& line);
    // The published page n (frontpanel/web/ElementWeb.cpp): nothing with PublishMode 0; the
    // page head, then the page's elements (only the detail page of `path` when one is given).
    void BuildWebPage(int32_t page, const QString& path, QStringList& lines);
    void WritePageHead(int32_t page, QStringList& lines);
    TWebLink* WebLink() const { return m_webLink; }

    // --- Picture, clipboard, printing (FrontPanelPrint.cpp) ----------------------------------
    // The window's picture with the tool strip closed, the hidden panel out of the way and
    // nothing of the edit mode (grid, selection frames, the bar of grid and align buttons).
    QImage CapturePanelImage();
    // The preview (print settings), then on request the print dialog (a printer or a PDF file)
    // and printing.
    void PrintPanel(const QImage& image);
    // Prints the picture with the stored settings, without a preview; false when nothing
    // could be printed (the user was told).
    bool PrintDirect(const QImage& image);

    // --- Window record and settings files (FrontPanelRecord.cpp) -----------------------------
    void WritePanelData(TWriter& writer);
    void ReadPanelData(TReader& reader, uint8_t version);
    void WriteWindowOptions(TIniFile& ini);
    // keepWindow: the window keeps its place, size, state and full-screen flag.
    void ReadWindowOptions(TIniFile& ini, bool keepWindow = false);
    // Saves the options and element states into a settings file (a failure is told to the
    // user).
    TIniFile::TSave SaveEstFile(const QString& fileName);
    void LoadEstFile(const QString& fileName);
    TIniFile::TSave SaveDefaultSettings(const QString& projectFile);
    void LoadDefaultSettings(const QString& projectFile, bool keepWindow = false);
    TIniFile::TSave SaveDefaultWindowOptions(const QString& projectFile);
    // The front panel's part of a run's start and stop: the bounds to return to, and with
    // AutoSave the states from and to the state file, else the elements' start values.
    void RunStarting(const QString& projectFile);
    void RunStopped(const QString& projectFile);
    // 0 normal, 1 minimized, 2 maximized.
    int32_t WindowStateCode() const;
    void SetWindowStateCode(int32_t code);
    // Sets the bounds also when the current border fixes the size. Bounds are the window's
    // position with its frame and the size of its client area, as stored in projects.
    void SetWindowBounds(const QRect& bounds);
    QRect WindowBounds() const;
    // Shows the window in front, also when it was minimised.
    void BringToFront();
    // Makes the window a tool window of `owner`: the window system keeps it above the owner,
    // and it keeps its own caption buttons. The editor's main window is the owner.
    void SetToolWindowOf(QWidget* owner);
    QString ProjectFileName() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void ShowIcon(const QString& chosenName);
    // Minimised by its own button while it is its owner's tool window: hidden, owner kept.
    void MinimiseIntoOwner();
    // The commands' actions, and the buttons that trigger them (a button is enabled as its
    // action is).
    void BuildCommands();
    void OnCommand(TPanelCommand command, const std::function<void()>& handler);
    void LinkButton(QToolButton* button, TPanelCommand command);
    void Trigger(TPanelCommand command) const;
    void BuildToolStrip();
    void BuildStatusbar();
    void BuildTabMenu();
    void ApplyBorderStyle(const TBorderStyle& border);
    void ReleaseFixedSize();
    // Tells the window system the layout's least size again after a release.
    void KeepLayoutLeastSize();
    void MoveTabPage(int from, int to);
    // The picture as a job of the shared preview and printing, on the given settings and texts.
    TPrintJob PanelJob(const QImage& image, TChartPrintSettings& print, QString& headline,
                       QStringList& comments);
    void ShowPageInScrollBox(TDesign* page);
    void RestoreShownPage();
    // The grid step buttons with their steps, smallest first.
    std::array<std::pair<QToolButton*, int>, 4> GridStepButtons() const;

    // The commands' handlers.
    void LoadSettingsFile();   // FrontPanelRecord.cpp
    void SaveSettingsFile();
    void PrintPicture();       // FrontPanelPrint.cpp
    void CopyPicture();
    void EditProperties();     // FrontPanelSetup.cpp
    void TakeHintSwitch();
    void ShowHelp();
    // Snapping on or off by its button; the grid step and its showing apply only with it.
    void ApplySnapping();
    void SetGridStep(int grid);
    void ApplyGridShown();
    void PickGridColor();
    void NudgeSelection(int dx, int dy);  // in grid steps
    void AlignSelection(int how);         // TDesign::AlignSelection's codes
    void AddPage();                       // FrontPanelPages.cpp
    void DeleteSelectedPage();
    void MoveSelectedPage(int by);
    void UpdateTabMenu();
    // The tool strip's and status bar's heights by ToolbarMode and the pointer
    // (FrontPanelInput.cpp): the timer's check, and the pointer over either.
    void FollowPointer();
    void ToolStripPointerEntered();
    void StatusbarPointerMoved();
    void SetToolStripHeight(int height);
    void SetStatusbarHeight(int height);

    TFrontPanelEvents m_events;
    std::array<QAction*, kPanelCommandCount> m_commands{};

    // Parts of the window; tests find them by their object names.
    QWidget* NewToolPanel = nullptr;    // top strip: tabs and tool bar
    TPageTabBar* TabControl1 = nullptr;
    QToolButton* OpenBtn = nullptr;
    QToolButton* PrintBtn = nullptr;
    QToolButton* HintBtn = nullptr;     // a check button
    QToolButton* HelpBtn = nullptr;
    TScrollBoxEx* ScrollBox = nullptr;  // holds the shown page and the hint box
    QWidget* Statusbar = nullptr;       // edit mode: grid, nudge and align buttons
    QToolButton* SB_Raster = nullptr;   // snapping on/off
    QToolButton* SB_R4 = nullptr;
    QToolButton* SB_R8 = nullptr;
    QToolButton* SB_R16 = nullptr;
    QToolButton* SB_R32 = nullptr;
    QToolButton* SB_ZeichneRaster = nullptr;  // grid shown
    TWLXSpeedButton* GridColorBtn = nullptr;  // its face shows the grid colour
    QWidget* HiddenPanel = nullptr;     // parent of the elements of other page numbers
    THintBox* HintBox = nullptr;

    QWidget* ToolBar1 = nullptr;
    QLabel* WebAddress = nullptr;       // the published pages' address, while linked
    QToolButton* SaveBtn = nullptr;
    QToolButton* CopyBtn = nullptr;
    QToolButton* InternalBtn = nullptr;
    QToolButton* HWBtn = nullptr;
    QToolButton* DlgBtn = nullptr;
    QToolButton* SB_Left = nullptr;
    QToolButton* SB_Up = nullptr;
    QToolButton* SB_Down = nullptr;
    QToolButton* SB_Right = nullptr;
    QToolButton* ar_Links_Btn = nullptr;
    QToolButton* ar_Rechts_Btn = nullptr;
    QToolButton* ar_Oben_Btn = nullptr;
    QToolButton* ar_Unten_Btn = nullptr;
    QToolButton* SpeedButton3 = nullptr;  // horizontal centres
    QToolButton* SpeedButton4 = nullptr;  // vertical centres
    QWidget* Panel1 = nullptr;
    QMenu* FPopup = nullptr;            // the tabs' context menu
    QTimer* Timer1 = nullptr;           // tool-strip visibility, every second

    TDesign* m_rootDesign = nullptr;
    TDesign* m_activeDesign = nullptr;
    TDesign* m_shownDesign = nullptr;    // the page placed in the scroll box now
    bool m_runMode = false;
    QString m_title;
    QRect m_savedBounds;
    QString m_iconFile;
    QString m_iconAsked;  // the icon file asked for last, shown when it comes
    QString m_helpFile;
    TFrontPanelOptions m_options;
    int32_t m_toolbarMode = 0;
    int32_t m_publishMode = 0;
    TPanelPrintSettings m_print;
    int32_t m_tokenMisses = 25;
    QString m_webServerPath;
    int32_t m_webRefreshSeconds = 5;
    bool m_showHints = true;
    QString m_openDialogFileName;
    bool m_justShown = false;
    bool m_tabMenuAttached = false;       // the tabs' context menu (edit mode only)
    bool m_readingProject = false;

    QWidget* m_shownParent = nullptr;
    QRect m_shownBounds;
    TBorderStyle m_border;
    bool m_maximizedBeforeRun = false;  // the window's state as the last run started
    QPointer<QWidget> m_owner;      // the window this one is a tool window of
    QPointer<QWindow> m_lastFocused;  // the program's window that had the focus last
    // Where the frame of the window was last put, and where its client area stood then: until
    // the window has moved (the window system reports it, or the program moves it), the
    // window system's own idea of a shown window's frame lags behind.
    std::optional<QPoint> m_placedFrame;
    QPoint m_placedFromClient;
    TWebLink* m_webLink = nullptr;  // owned; exists while the link is up
    // Last: cut before ~QWidget runs.
    TAppConnections m_appSignals;
};

// The front-panel window of the program (nullptr before it is created). Other parts reach
// it here, e.g. the page-activation component with ActivatePageRequest.
TFrontplatte* Frontplatte();

// The core's front-panel hooks answered by the front panel's pages and elements, installed by
// the composition at start-up. The web link goes to the window of Frontplatte() and does
// nothing without one.
TFrontPanelHooks& DesignBoardHooks();
