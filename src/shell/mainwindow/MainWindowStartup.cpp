// Start-up of the main window: the program-wide objects made once at creation, the first
// show (folders, options, compiled-program mode, command line), the window caption, the boards
// made for the window and the list of recent projects.

#include "shell/mainwindow/MainWindow.h"

#include "components/core/SimulationStop.h"
#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "core/editing/BoardEditor.h"
#include "core/model/FormatVersion.h"
#include "shell/Composition.h"
#include "shell/boardview/BoardView.h"
#include "components/core/CoreComponents.h"
#include "shell/mainwindow/NotSavedNote.h"
#include "shell/mainwindow/ProgressWindow.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/palette/PaletteCategories.h"
#include "shell/mainwindow/RegisterClasses.h"
#include "shell/mainwindow/RegisterElements.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/mainwindow/commands/CommandGroup.h"
#include "shell/mainwindow/commands/HelpCommands.h"
#include "shell/mainwindow/commands/MacroCommands.h"
#include "shell/mainwindow/commands/PaletteCommands.h"
#include "shell/mainwindow/commands/WindowParts.h"
#include "shell/tools/InfoDlg.h"
#include "shell/tools/ProgramPictures.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/ApplicationTitle.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/PictureStore.h"
#include "platform/ProgramFolder.h"
#include "platform/ScreenFit.h"
#include "platform/Progress.h"
#include "platform/QtTranslations.h"
#include "widgets/BrowseEdit.h"
#include "widgets/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QCloseEvent>
#include <QComboBox>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QListWidget>
#include <QScreen>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

namespace {

TForm1* g_form = nullptr;

const QString kStartOptions = QStringLiteral("OPTIONS");
const QString kStartMainWindow = QStringLiteral("HAUPTFENSTER");
const QString kStartDirectories = QStringLiteral("DIRECTORIES");

// A project name from the command line as a file: a relative one under the current folder.
QString CommandLinePath(const QString& name)
{
    return QFileInfo(name).isRelative() ? ResolvePath(name, QDir::currentPath()) : ResolvePath(name);
}

} // namespace

// --- Free helpers -----------------------------------------------------------------------------

TStartupOptions CurrentStartupOptions()
{
    TStartupOptions options;
    options.ExecutableName = QCoreApplication::applicationFilePath();
    QStringList args = QCoreApplication::arguments();
    if (!args.isEmpty())
        args.removeFirst();
    options.Arguments = args;
    return options;
}

bool IsCompiledProgramName(const QString& executableFileName)
{
    return QFileInfo(executableFileName).fileName().toLower() != QStringLiteral("tavrinol40");
}

TCommandLine ParseCommandLine(const QStringList& parameters)
{
    TCommandLine result;
    QStringList words;
    for (const QString& parameter : parameters) {
        if (parameter.isEmpty())
            break;
        words << parameter;
    }
    if (words.isEmpty())
        return result;
    // A name with blanks may come split into parameters. Joined, they may name an existing
    // file whose path holds " /RUN": that file is opened, and nothing inside a path asks for a
    // run.
    result.ProjectName = words.join(u' ');
    if (QFileInfo::exists(CommandLinePath(result.ProjectName)))
        return result;
    for (int i = 1; i < words.size(); ++i) {
        if (words[i].compare(QStringLiteral("/RUN"), Qt::CaseInsensitive) == 0) {
            result.RunRequested = true;
            words.removeAt(i);
            break;
        }
    }
    result.ProjectName = words.join(u' ');
    return result;
}

QVector<QColor> MakeBoardPalette(int bitsPerPixel)
{
    if (bitsPerPixel > 7)
        return {QColor(230, 240, 248), QColor(255, 255, 246), QColor(230, 230, 230),
                QColor(220, 220, 250)};
    return QVector<QColor>(4, QColor(255, 255, 255));
}

TForm1* Form1()
{
    return g_form;
}

// --- Creation ---------------------------------------------------------------------------------

TForm1::TForm1(const TStartupOptions& options, QWidget* parent)
    : QMainWindow(parent)
    , m_projects(std::make_unique<TProjectFiles>())
    , m_simulation(std::make_unique<TSimulationControl>())
    , Options(options)
{
    setObjectName(QStringLiteral("Form1"));
    g_form = this;
    ComposeCommands();
    BuildMenus();
    BuildToolBar();
    BuildModePanel();
    BuildPalettePanel();
    BuildBoardArea();
    SetStoredCaptions();
    resize(957, 677 + 60);
    FormCreate();
    ConnectCommands();
}

TForm1::~TForm1()
{
    if (ProgressSink() == ProgressWindow)
        SetProgressSink(nullptr);
    if (m_simulation && m_simulation->Running())
        m_simulation->StopSimulation();
    if (PlatineScrollbox)
        PlatineScrollbox->SetEditor(nullptr);
    // The window's boards go before the controller that their handlers call; their editors
    // before them.
    m_editors.clear();
    m_openBoards.clear();
    m_currentBoard = nullptr;
    m_mainBoard = nullptr;
    m_boards.clear();
    if (TFrontplatte* panel = Frontplatte())
        RemoveFrontPanelWindowHooks(*panel);
    if (g_form == this)
        g_form = nullptr;
}

void TForm1::FormCreate()
{
    // Boxes without a caption of their own carry the program's title.
    ApplicationTitleSetting() = QStringLiteral("Tavrinol 4.0");
    InstallHooks();
    BuildTranslationTable();
    Ctx().ColorSymbols = true;
    // Tool-bar images are painted with the buttons.

    if (Ctx().ProgramFolder.isEmpty())
        InitProgramFolder();
    Ctx().CurrentLanguage = uint8_t(ReadLanguageSetting());
    // Qt's own dialogs and buttons speak the program's language too.
    InstallQtTranslations(Ctx().CurrentLanguage);
    TranslateMenus();

    Ctx().RuntimeMode = IsCompiledProgramName(Options.ExecutableName);
    if (Ctx().RuntimeMode) {
        // The compiled program's own icon, from its own folder, whatever folder it is started in,
        // shown when it has come.
        ShowProgramIcon();
    } else if (!IsHeadlessSession()) {
        // Decoded while the rest is made, so that the splash shows it.
        PictureStore().Find(TitlePictureSource(), nullptr, {});
    }

    HardwareLinks = std::make_unique<TIniFile>(ProgramPath(QStringLiteral("Settings\\HardwareLinks.ini")));
    Settings = std::make_unique<TIniFile>(ProgramPath(QStringLiteral("Settings\\QUORIN.INI")));
    m_headerByte0 = 2;
    m_formatVersion = FormatVersion::kCurrent;
    const QScreen* screen = QGuiApplication::primaryScreen();
    BoardPalette = MakeBoardPalette(screen ? screen->depth() : 24);

    RegisterComponentClasses(ClassRegistry());
    // The element classes, once, before the front-panel window and its pages are made. That
    // every component's element is among them is checked by the tests and the class table
    // tool: a check here would make one object of every class, devices included.
    RegisterFrontPanelElements(ElementRegistry());

    m_clipboardStream = std::make_unique<QBuffer>();
    m_clipboardStream->open(QIODevice::ReadWrite);

    m_mainBoard = CreatePlatine();
    m_currentBoard = m_mainBoard;
    m_openBoards = {m_mainBoard};
    PlatineScrollbox->SetEditor(&EditorOf(m_mainBoard));

    m_libraryFolder = Ctx().ProgramFolder + QStringLiteral("QJN_BIBO/");
    m_palette->BuildCategories();
    m_palette->LoadCategory(DefaultPaletteRow);

    m_projects->MainBoard = m_mainBoard;
    m_projects->CurrentBoard = m_mainBoard;
    m_projects->HistoryIniFile = Settings->FileName();
    // File names are shown as they are written: on this system the lower-case name is that
    // of another file.
    m_projects->OnProjectNameChanged = [this](const QString& name) {
        setWindowTitle(name.isEmpty() ? QStringLiteral("Tavrinol Ombrel 4.0")
                                      : QStringLiteral("Tavrinol Ombrel 4.0 - [") + name + u']');
    };
    m_projects->OnHistoryChanged = [this] { ShowHistory(); };
    m_projects->OnProjectReset = [this] {
        for (TPlatine* board : m_openBoards)
            EditorOf(board).PlacingTool.Cancel();
        ShowBoardTab(0);
    };
    // A macro about to be freed takes its board's tab with it.
    m_projects->OnMacroRemoving = [this](TMakro& macro) {
        TPlatine* inner = macro.InnerBoard();
        for (size_t i = 1; i < m_openBoards.size(); ++i) {
            if (m_openBoards[i] != inner)
                continue;
            if (m_currentBoard == inner)
                ShowBoardTab(0);
            m_openBoards.erase(m_openBoards.begin() + std::ptrdiff_t(i));
            TabSet->removeTab(int(i));
            break;
        }
        if (PlatineScrollbox->Board() != inner)
            m_editors.erase(inner);
    };
    m_projects->OnProjectLoaded = [this] {
        ShowBoardTab(0);
        // An opened project is shown with all its items in view, also once the window has
        // taken its final size.
        PlatineScrollbox->ZoomToItems();
        m_mainBoard->Repaint();
        KeepWindowsOnScreen();
    };
    m_projects->OnMacroFileSaved = [this](const QString& fileName) {
        m_macroFolder = QFileInfo(fileName).absolutePath() + u'/';
        MakroPathEdit->SetPath(m_macroFolder);
        m_palette->ShowMacroPalette();
    };
    m_simulation->MainBoard = m_mainBoard;
    m_simulation->Project = m_projects.get();
    m_simulation->OnStatusText = [this](const QString& text) {
        Status->setText(text);
        Status->repaint();
    };
    m_simulation->OnRunStateChanged = [this](bool running) {
        (running ? SB_Start : SB_Stop)->setChecked(true);
        UpdateTools();
        // The board's background and grid show whether a run is going on.
        if (m_currentBoard)
            m_currentBoard->Repaint();
        // After a run the editor takes the keys again, without a click: the front panel had
        // them while it ran. Once the stop is through (it raises the front panel last).
        if (!running && !Ctx().RuntimeMode && isVisible())
            QTimer::singleShot(0, this, [this] {
                if (Ctx().SimRunning || !isVisible())
                    return;
                activateWindow();
                PlatineScrollbox->viewport()->setFocus(Qt::OtherFocusReason);
            });
    };
    m_simulation->OnLockEditing = [this](bool lock) { LockEditing(lock); };
    m_simulation->OnShowFrontPanel = [] {
        if (TFrontplatte* panel = Frontplatte())
            panel->show();
    };
    m_simulation->OnSpeedStored = [](bool fast) {
        TIniFile speed(ProgramPath(QStringLiteral("Settings\\SPEED.INI")));
        speed.WriteBool(QStringLiteral("Speed"), QStringLiteral("Fast"), fast);
        speed.UpdateFile();
    };

    // Long operations report to the shared progress window.
    ProgressWindow = new TProgressWindow(this);
    SetProgressSink(ProgressWindow);

    SetProjectName(QString());
    Ctx().SimRunning = false;
    m_projects->LoadingProject = false;
    m_projects->CompiledCopy = false;
    Action(TCommand::NextTab)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab));
    ReadHistory();
    StandardBtn->setChecked(true);
    SB_Stop->setChecked(true);
    Ctx().ProjectFolder = Ctx().ProgramFolder;
    m_simulation->StartArmed = false;

    UpdateTools();
    Ctx().PerfFrequency = Clock().PerformanceFrequency();
    HintBox = new THintBox(this);
    HintBox->setObjectName(QStringLiteral("HintBox"));
    // Hint texts of board items, and the pin value shown while the mouse is on a wire.
    PlatineScrollbox->OnHint = [this](const QString& text) {
        ShowBoardHint(text, mapFromGlobal(QCursor::pos()));
    };
    PlatineScrollbox->OnHover = [this](QPoint screenPoint, QPoint devicePoint) {
        HoverOverBoard(screenPoint, devicePoint);
    };
    m_simulation->OnPinHint = [this](const QString& text) { ShowPinHint(text); };
    Timer10Sec = new QTimer(this);
    Timer10Sec->setInterval(10000);
    connect(Timer10Sec, &QTimer::timeout, this, [this] { Timer10SecTimer(); });

    const TIniFile speed(ProgramPath(QStringLiteral("Settings\\SPEED.INI")));
    m_simulation->SimFast = speed.ReadBool(QStringLiteral("Speed"), QStringLiteral("Fast"), true);

    CloseTimer = new QTimer(this);
    CloseTimer->setObjectName(QStringLiteral("CloseTimer"));
    CloseTimer->setSingleShot(true);
    connect(CloseTimer, &QTimer::timeout, this, [this] { CloseTimerTimer(); });
    // A compiled program reads its device settings at every start of a run.
    m_simulation->OnPrepareDevices = [this] { LoadCompiledHardwareSettings(); };
    // The about box stands as the splash until the first show (not for a compiled program,
    // nor where nobody would see it).
    if (!Ctx().RuntimeMode && !IsHeadlessSession()) {
        PictureStore().HandOver();  // the title picture, when it has come meanwhile
        m_splash = new TInfoDlg(this);
        m_splash->ArrangeAsSplash();
        m_splash->show();
        m_splash->repaint();
    }
    cbSpeed->setCurrentIndex(m_simulation->SimFast ? 0 : 1);
    Created = true;
}

TPlatine* TForm1::CreatePlatine()
{
    m_boards.push_back(std::make_unique<TPlatine>());
    TPlatine* board = m_boards.back().get();
    board->SetClipboardStream(m_clipboardStream.get());
    board->Events().OnChange = [this](TPlatine* sender) { PlatineChange(sender); };
    board->Events().OnModeChange = [this](TPlatine* sender) { PlatineModeChange(sender); };
    board->Events().OnAktTools = [this](TPlatine*) { UpdateTools(); };
    board->Events().OnPopupRequest = [this](TPlatine*) {
        if (!BauteilMenu)
            return;
        PlatinePopupRequest();
        BauteilMenu->popup(QCursor::pos());
    };
    m_projects->BindBoard(*board);
    board->Events().OnMacroRenamed = [this](TMakro& macro) { m_macros->RenameMacroWindow(&macro); };
    board->SetTopBoard(m_mainBoard ? m_mainBoard : board);
    return board;
}

TBoardEditor& TForm1::EditorOf(TPlatine* board)
{
    std::unique_ptr<TBoardEditor>& editor = m_editors[board];
    if (!editor) {
        editor = std::make_unique<TBoardEditor>(*board);
        editor->View.GridVisible = GridVisible;
    }
    return *editor;
}

void TForm1::SetProjectName(const QString& name)
{
    m_projects->SetProjectName(name);  // the caption follows through OnProjectNameChanged
}

QString TForm1::ProjectFileName() const
{
    return m_projects->ProjectFileName;
}

// --- Recent projects --------------------------------------------------------------------------

void TForm1::ReadHistory()
{
    m_projects->ReadHistory();  // the menu follows through OnHistoryChanged
}

void TForm1::ShowHistory()
{
    for (int i = 0; i < 4; ++i) {
        const QString& name = m_projects->History[size_t(i)];
        QAction* item = Action(kHistoryCommands[size_t(i)]);
        item->setText(QStringLiteral("&%1 ").arg(i + 1) + name);
        item->setVisible(name.size() > 1);
    }
    HistoryTrenner->setVisible(Action(TCommand::History1)->isVisible());
}

void TForm1::AddToHistory(const QString& fileName)
{
    m_projects->AddToHistory(fileName);  // the menu follows through OnHistoryChanged
}

// --- First show -------------------------------------------------------------------------------

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!Shown) {
        // After the window is on the screen, as its show event does.
        QTimer::singleShot(0, this, [this] { FormShow(); });
    }
}

void TForm1::ShowAtStart()
{
    // As after a show: once the event loop runs, which a run's end then leaves.
    if (Ctx().RuntimeMode)
        QTimer::singleShot(0, this, [this] { FormShow(); });
    else
        show();
}

void TForm1::FormShow()
{
    if (Shown)
        return;
    Shown = true;
    delete m_splash;
    m_splash = nullptr;
    Timer10Sec->start();
    // Windows that a change of the screens leaves outside come back.
    auto onScreens = [this] { KeepWindowsOnScreen(); };
    m_appSignals.Connect(qApp, &QGuiApplication::screenAdded, this, onScreens);
    m_appSignals.Connect(qApp, &QGuiApplication::screenRemoved, this, onScreens);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        m_appSignals.Connect(screen, &QScreen::availableGeometryChanged, this, onScreens);
    const bool compiled = Ctx().RuntimeMode;
    TFrontplatte* panel = Frontplatte();

    if (panel) {
        panel->hide();
        m_mainBoard->SetDesign(panel->RootDesign());
        InstallFrontPanelWindowHooks(*panel, *this);
        m_rootDesign = m_currentDesign = panel->RootDesign();
        m_projects->FrontPanel = panel;
        m_simulation->FrontPanel = panel;
    }

    m_macroFolder = Ctx().ProgramFolder;
    const QString ttl = ProgramPath(QStringLiteral("MAKROS\\TTL"));
    if (QFileInfo(ttl).isDir())
        m_macroFolder = ttl + u'/';
    m_macroFolder = Settings->ReadString(kStartDirectories, QStringLiteral("MACROS"), m_macroFolder);
    Ctx().ProjectFolder = Settings->ReadString(kStartDirectories, QStringLiteral("PROJECTS"), Ctx().ProjectFolder);
    MakroPathEdit->SetPath(m_macroFolder);

    if (compiled) {
        const QString compMod = ProgramPath(QStringLiteral("comp.mod"));
        if (QFileInfo::exists(compMod)) {
            m_projects->CompiledCopy = true;
            const bool opened = m_projects->OpenProject(compMod);
            m_projects->CompiledCopy = false;
            if (!opened) {
                close();
                return;
            }
        } else {
            close();
            return;
        }
        // Only the front panel shows; the editor's window stays hidden.
        hide();
        StartSimulation();
        ShowNotSavedNotes();
        return;
    }

    Action(TCommand::Compile)->setVisible(true);
    N3->setVisible(true);
    m_compileTool->setVisible(true);
    // The file commands' keys work from the front panel too (Ctrl+S after moving it). A run
    // locks them as it locks the menu, so the panel's hotkeys keep theirs then.
    if (panel)
        for (QAction* item : Datei1->actions())
            if (!item->shortcut().isEmpty())
                panel->addAction(item);

    ApplyGridOptions();
    ApplyWindowBounds();

    const TCommandLine line = ParseCommandLine(Options.Arguments);
    m_runRequested = line.RunRequested;
    if (!Options.Arguments.isEmpty()) {
        const QString name = CommandLinePath(line.ProjectName);
        // A run is started only for the project asked for, never for the empty board left by
        // a failed open.
        if (!m_projects->OpenProject(name) && m_runRequested) {
            m_runRequested = false;
            MessageDlg(Lang3Q("Das Projekt wurde nicht geöffnet; die Simulation wird nicht "
                              "gestartet.",
                              "The project was not opened; the simulation is not started.",
                              "Le projet n'a pas été ouvert ; la simulation n'est pas lancée."),
                       mtWarning, mbOK);
        }
    }

    if (panel)
        panel->show();
    KeepWindowsOnScreen();
    if (m_updateInfo)
        m_help->CheckForUpdate();
    if (m_runRequested)
        StartSimulationKey();
    ShowNotSavedNotes();
}

void TForm1::ApplyGridOptions()
{
    GridVisible = Settings->ReadBool(kStartOptions, QStringLiteral("RASTER"), false);
    for (auto& [board, editor] : m_editors)
        editor->View.GridVisible = GridVisible;
    if (GridVisible) {
        m_mainBoard->Repaint();
        SB_Raster->setChecked(true);
        Action(TCommand::Grid)->setChecked(true);
    }
    FPGridVisible = Settings->ReadBool(kStartOptions, QStringLiteral("FPGridVisible"), false);
    FPGridColor = Settings->ReadInteger(kStartOptions, QStringLiteral("FPGridColor"), 0xC0C0C0);
    FPGrid = Settings->ReadInteger(kStartOptions, QStringLiteral("FPGrid"), 16);
    if (TFrontplatte* panel = Frontplatte()) {
        FPState().FPGridVisible = FPGridVisible;
        panel->ShowGrid(FPGridVisible);
        FPState().FPGridColor = FPGridColor;
        panel->ShowGridColor(FPGridColor);
        panel->ApplyGridStep(FPGrid);
    }
    m_updateInfo = Settings->ReadBool(kStartOptions, QStringLiteral("UpdateInfo"), false);
    cb_NurText->setChecked(Settings->ReadBool(kStartOptions, QStringLiteral("TextOnly"), false));
    m_palette->ApplyTextOnly();
    ShowComponentHints = Settings->ReadBool(kStartOptions, QStringLiteral("COMPONENTHINT"), true);
    HintBtn->setChecked(ShowComponentHints);
    m_showHints = Settings->ReadBool(kStartOptions, QStringLiteral("HINT"), true);
    Action(TCommand::Hints)->setChecked(m_showHints);
}

void TForm1::ApplyWindowBounds()
{
    if (Settings->ReadBool(kStartMainWindow, QStringLiteral("MAX"), true)) {
        // Fitted first: without a window manager nothing maximises the window.
        setGeometry(FitToScreen(geometry()));
        setWindowState(windowState() | Qt::WindowMaximized);
        return;
    }
    const QRect r(pos(), size());
    const QRect stored(Settings->ReadInteger(kStartMainWindow, QStringLiteral("X"), r.x()),
                       Settings->ReadInteger(kStartMainWindow, QStringLiteral("Y"), r.y()),
                       Settings->ReadInteger(kStartMainWindow, QStringLiteral("W"), r.width()),
                       Settings->ReadInteger(kStartMainWindow, QStringLiteral("H"), r.height()));
    // The position places the frame, so that the title bar stays on the screen.
    const QRect fitted = FitToScreen(stored);
    resize(fitted.size());
    move(fitted.topLeft());
}

void TForm1::closeEvent(QCloseEvent* event)
{
    if (!FormCloseQuery()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
    if (m_onClosed)
        m_onClosed();
}
