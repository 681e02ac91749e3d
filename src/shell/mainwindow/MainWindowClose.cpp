// The close of the main window: a run is stopped first and the window closes a second later;
// otherwise the save question, the options written back and the project cleared, and the
// settings whose file's turn another writer held written or, when that writer does not let
// go, named with the question whether to try again. The end on a signal asks nothing and
// leaves the project file alone. A compiled
// program keeps its device settings in a file of its own, read at each run start and written
// at the close.

#include "shell/mainwindow/MainWindow.h"

#include "core/board/Platine.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "hardware/framework/device/HardwareSettings.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/SettlingQuestion.h"
#include "platform/VendorLibrary.h"
#include "shell/mainwindow/NotSavedNote.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "shell/tools/CompileCommand.h"
#include "widgets/FittedText.h"

#include <QDir>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

#include <cstdio>

namespace {

const QString kOptions = QStringLiteral("OPTIONS");
const QString kMainWindow = QStringLiteral("HAUPTFENSTER");
const QString kDirectories = QStringLiteral("DIRECTORIES");
constexpr int kCloseDelayMs = 1000;

// Writes the settings that wait for their file's turn, as long as the turn passes from writer
// to writer or its holder runs. What a writer that does not let go (stopped, hung) keeps from
// being written is named: the person may try again or end without it (the default, taken where
// nobody can answer); the question goes by itself once what it names was written meanwhile. At
// an end on a signal nobody is asked, and a logout may end the program while it waits: what
// waits is noted first for the person's next start (NotSavedNote.h), the note follows the wait,
// and what is left is told on standard error as well.
void WriteWaitingSettings(bool ask)
{
    const auto waitingLines = [] {
        QStringList lines;
        for (const TIniFile::TWaitingWrite& write : TIniFile::WaitingWrites())
            lines << ShownName(QDir::toNativeSeparators(write.fileName))
                         + Lang3Q(": ", ": ", " : ") + write.reason;
        return lines;
    };
    const bool noted = !ask && !TIniFile::WaitingWrites().empty();
    if (noted)
        NoteNotSaved(waitingLines());
    while (!TIniFile::WriteWaiting()) {
        const QStringList lines = waitingLines();
        if (!ask) {
            const QString notSaved =
                Lang3Q("nicht gespeichert", "not saved", "non enregistré");
            for (const QString& line : lines)
                std::fprintf(stderr, "tavrinol40: %s (%s)\n", qPrintable(line),
                             qPrintable(notSaved));
            NoteNotSaved(lines);
            TIniFile::DropWaiting();
            return;
        }
        const QString question =
            Lang3Q("Diese Einstellungen wurden nicht gespeichert:\n\n%1\n\nNoch einmal "
                   "versuchen? Mit „Nein“ endet das Programm ohne sie.",
                   "These settings were not saved:\n\n%1\n\nTry again? With \"No\" the "
                   "program ends without them.",
                   "Ces réglages n'ont pas été enregistrés :\n\n%1\n\nRéessayer ? Avec "
                   "« Non », le programme se termine sans eux.")
                .arg(lines.join(u'\n'));
        // The event loop tries the waiting writes again while the question stands: once they
        // are written, the question closes as answered "Yes", and the trying again finds
        // nothing left.
        if (MessageDlgUntilSettled(question, mtWarning, mbYesNo, mrNo,
                                   [] { return TIniFile::WaitingWrites().empty(); }, mrYes)
            != mrYes)
            break;
    }
    if (noted)
        NoteNotSaved({});
    TIniFile::DropWaiting();
}

} // namespace

bool TForm1::FormCloseQuery()
{
    TFrontplatte* panel = Frontplatte();
    if (panel)
        panel->StopWebServer();
    const bool running = m_simulation->Running();
    // The save question comes also for a second request while the close timer runs: a close
    // never discards the circuit without asking.
    if (!running && !m_projects->AskSaveChanges()) {
        CloseTimer->stop();
        m_simulation->Closing = false;
        return false;
    }
    m_currentDesign = m_rootDesign;
    if (running) {
        m_simulation->StopSimulation();
        m_simulation->Closing = true;
        // The close comes again once the stop has returned: in the editor a second later (a
        // request within it closes at once, after the save question); a compiled program asks
        // nothing and ends at the next turn of the event loop.
        CloseTimer->start(Ctx().RuntimeMode ? 0 : kCloseDelayMs);
        return false;
    }
    CloseTimer->stop();
    m_simulation->Closing = false;

    if (Ctx().RuntimeMode) {
        if (panel && panel->Options().AutoSave) {
            const bool compiled = m_projects->CompiledCopy;
            m_projects->CompiledCopy = true;
            Ctx().RuntimeMode = false;
            const auto restore = qScopeGuard([&] {
                Ctx().RuntimeMode = true;
                m_projects->CompiledCopy = compiled;
            });
            // The write waits for the disk, seconds when it is busy: the panel leaves the
            // screen as soon as its place and states are in the stream.
            m_projects->SaveProject(ProgramPath(QStringLiteral("comp.mod")),
                                    [panel] { panel->hide(); });
        }
        if (panel)
            panel->hide();
        SaveCompiledHardwareSettings();
    }
    m_currentDesign = m_rootDesign;

    if (!Ctx().RuntimeMode) {
        m_projects->NewProject();
        WriteOptions();
    }
    WriteWaitingSettings(true);
    FreeVendorLibraries();  // the makers' libraries that have an unload routine
    return true;
}

void TForm1::EndOnSignal()
{
    // Nothing waits for a person any more: the boxes and dialogs that stand close as by Escape,
    // and what fails from now on is told on stderr. One that stood ran its own event loop: the
    // code that showed it goes on first, and the end comes after it. A run being prepared lets
    // events run: the end waits for the run it would else leave behind, and then stops it.
    if (CloseEveryBoxForTheEnd() || m_simulation->Preparing()) {
        QTimer::singleShot(10, this, [this] { EndOnSignal(); });
        return;
    }
    TFrontplatte* panel = Frontplatte();
    if (panel)
        panel->StopWebServer();
    CloseTimer->stop();
    m_simulation->Closing = false;
    if (m_simulation->Running()) {
        m_simulation->StopSimulation();
        // Asked from inside a step, the stop waits for the step's end: come back after it.
        if (m_simulation->Running()) {
            QTimer::singleShot(10, this, [this] { EndOnSignal(); });
            return;
        }
    }
    if (Ctx().RuntimeMode) {
        SaveCompiledHardwareSettings();
    } else {
        // A script's signal must never change the user's project: what is unsaved is kept in
        // the backup, and a backup that cannot be written is only told on stderr.
        QString error;
        if (!m_projects->SaveBackup(&error))
            std::fprintf(stderr, "tavrinol40: %s: %s\n",
                         qPrintable(QDir::toNativeSeparators(m_projects->BackupFileName())),
                         qPrintable(error));
        WriteOptions();
    }
    WriteWaitingSettings(false);
    FreeVendorLibraries();
    if (m_onClosed)
        m_onClosed();
}

void TForm1::CloseTimerTimer()
{
    CloseTimer->stop();
    m_simulation->Closing = false;
    close();
}

void TForm1::WriteOptions()
{
    TFrontplatte* panel = Frontplatte();
    Settings->WriteInteger(kOptions, QStringLiteral("FPGridColor"), FPState().FPGridColor);
    Settings->WriteBool(kOptions, QStringLiteral("FPGridVisible"), FPState().FPGridVisible);
    Settings->WriteInteger(kOptions, QStringLiteral("FPGrid"), FPState().FPGrid);
    Settings->WriteBool(kOptions, QStringLiteral("UpdateInfo"), m_updateInfo);
    Settings->WriteBool(kOptions, QStringLiteral("RASTER"), GridVisible);
    Settings->WriteBool(kOptions, QStringLiteral("TextOnly"), cb_NurText->isChecked());
    Settings->WriteBool(kOptions, QStringLiteral("HINT"), m_showHints);
    Settings->WriteBool(kOptions, QStringLiteral("COMPONENTHINT"), HintBtn->isChecked());
    if (panel) {
        const QRect r = panel->WindowBounds();
        Settings->WriteBool(kOptions, QStringLiteral("FPMAX"), panel->isMaximized());
        Settings->WriteInteger(kOptions, QStringLiteral("FPX"), r.x());
        Settings->WriteInteger(kOptions, QStringLiteral("FPY"), r.y());
        Settings->WriteInteger(kOptions, QStringLiteral("FPW"), r.width());
        Settings->WriteInteger(kOptions, QStringLiteral("FPH"), r.height());
    }
    const QRect r(pos(), size());  // with the frame, as it is placed again
    Settings->WriteBool(kMainWindow, QStringLiteral("MAX"), isMaximized());
    Settings->WriteInteger(kMainWindow, QStringLiteral("X"), r.x());
    Settings->WriteInteger(kMainWindow, QStringLiteral("Y"), r.y());
    Settings->WriteInteger(kMainWindow, QStringLiteral("W"), r.width());
    Settings->WriteInteger(kMainWindow, QStringLiteral("H"), r.height());
    Settings->WriteString(kDirectories, QStringLiteral("MACROS"), m_macroFolder);
    Settings->WriteString(kDirectories, QStringLiteral("PROJECTS"), Ctx().ProjectFolder);
    Settings->UpdateFile();
}

// --- A compiled program's device settings ---------------------------------------------------

void TForm1::SaveCompiledHardwareSettings()
{
    // A failure here does not hold up the end of the program.
    WriteHardwareSettingsFile(*m_mainBoard, ProgramPath(QStringLiteral("Settings\\HARDWARE.INI")),
                              nullptr);
}

void TForm1::LoadCompiledHardwareSettings()
{
    if (!Ctx().RuntimeMode)
        return;
    TIniFile ini(ProgramPath(QStringLiteral("Settings\\HARDWARE.INI")));
    int32_t number = 1;
    LoadHardwareSettings(*m_mainBoard, ini, number);
}
