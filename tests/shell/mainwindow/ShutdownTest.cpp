// Closing the main window: the save question, a close during a run (stop, then the close timer),
// a second request while the timer runs, and what a compiled program writes at its end.

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "common/StoppedTurnHolder.h"

#include "components/digital/Gates.h"
#include "frontpanel/FrontPanel.h"
#include "platform/EndSignals.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/RunNoticeWindows.h"
#include "platform/SystemFolders.h"
#include "shell/mainwindow/NotSavedNote.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QScopeGuard>
#include <QTimer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Asks for the end on a signal while its run is being prepared, as the preparation's event
// pump does when a signal came during a long read.
class TEndWhilePreparing : public TBTAnd {
public:
    void SimPrepare() override
    {
        TBTAnd::SimPrepare();
        if (Form)
            Form->EndOnSignal();
    }
    TForm1* Form = nullptr;
};

class ShutdownTest : public MainWindowFixture {
protected:
    // A window with one gate on its board, running in slow mode when asked.
    TForm1& Window(bool running, const QString& exe = QStringLiteral("/usr/local/bin/tavrinol40"))
    {
        WriteFile(QStringLiteral("Settings/SPEED.INI"), "[Speed]\r\nFast=0\r\n");
        TForm1& f = Make({}, exe);
        f.show();
        f.FormShow();
        f.MainBoard()->AddComponent(NewObject<TBTAnd>());
        if (running) {
            f.Simulation()->StartSimulation();
            EXPECT_TRUE(f.Simulation()->Running());
        }
        messages.Clear();
        items = f.MainBoard()->CircuitItems().size();
        return f;
    }
    QString Quorin() const { return dir.filePath(QStringLiteral("Settings/QUORIN.INI")); }

    TScopedMessageResponder messages;
    size_t items = 0;  // items of the board made by Window
};

} // namespace

// The save question decides: Cancel leaves project, run state and settings as they were; No
// closes, clears the project and writes the options back.
TEST_F(ShutdownTest, SaveQuestionDecidesTheClose)
{
    TForm1& f = Window(false);
    messages.Answer(mrCancel);
    EXPECT_FALSE(f.close());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(f.MainBoard()->CircuitItems().size(), items);
    EXPECT_FALSE(TIniFile(Quorin()).SectionExists(QStringLiteral("HAUPTFENSTER")));

    messages.Answer(mrNo);
    EXPECT_TRUE(f.close());
    EXPECT_EQ(messages.Requests().size(), 2u);
    EXPECT_TRUE(f.MainBoard()->CircuitItems().empty());
    const TIniFile ini(Quorin());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("OPTIONS"), QStringLiteral("RASTER")));
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HAUPTFENSTER"), QStringLiteral("W")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("DIRECTORIES"), QStringLiteral("MACROS"), QString()),
              f.MacroFolder());
}

// Two starts, each opening a project and ended by the window's close: the history holds both.
// The settings read at the start are written back at the close without the history's
// entries made since.
TEST_F(ShutdownTest, TheHistoryKeepsTheProjectsOfTwoStarts)
{
    const QString first = dir.filePath(QStringLiteral("Anlage A.prj"));
    const QString second = dir.filePath(QStringLiteral("Anlage B.prj"));
    {
        TForm1& writer = Make();
        ASSERT_TRUE(writer.Projects()->SaveProject(first));
        ASSERT_TRUE(writer.Projects()->SaveProject(second));
        form.reset();
    }
    ASSERT_TRUE(QFile::remove(Quorin()));
    for (const QString& project : {first, second}) {
        TForm1& f = Make();
        f.show();
        f.FormShow();
        ASSERT_TRUE(f.Projects()->OpenProject(project));
        f.move(f.pos() + QPoint(20, 10));  // the close writes the moved window's place
        EXPECT_TRUE(f.close());
        form.reset();
    }
    const TIniFile ini(Quorin());
    EXPECT_EQ(ini.ReadString(QStringLiteral("History"), QStringLiteral("D1"), QString()), second);
    EXPECT_EQ(ini.ReadString(QStringLiteral("History"), QStringLiteral("D2"), QString()), first);
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HAUPTFENSTER"), QStringLiteral("X")));
}

// A close during a run stops it and refuses; the close timer brings the close back, now with
// the save question.
TEST_F(ShutdownTest, CloseDuringARunStopsFirstAndClosesAfterTheTimer)
{
    TForm1& f = Window(true);
    EXPECT_FALSE(f.close());
    EXPECT_FALSE(f.Simulation()->Running());
    EXPECT_TRUE(Control<QTimer>(f, "CloseTimer")->isActive());
    EXPECT_EQ(Control<QTimer>(f, "CloseTimer")->interval(), 1000);
    EXPECT_TRUE(messages.Requests().empty());

    messages.Answer(mrNo);
    f.CloseTimerTimer();
    EXPECT_FALSE(Control<QTimer>(f, "CloseTimer")->isActive());
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(f.MainBoard()->CircuitItems().empty());  // closed: the project was cleared
}

// A second request while the timer runs still asks: Cancel keeps the window and the circuit,
// and the timer does not close it later.
TEST_F(ShutdownTest, SecondRequestDuringTheTimerStillAsks)
{
    TForm1& f = Window(true);
    EXPECT_FALSE(f.close());
    ASSERT_TRUE(Control<QTimer>(f, "CloseTimer")->isActive());
    messages.Answer(mrCancel);
    EXPECT_FALSE(f.close());
    EXPECT_EQ(messages.Requests().size(), 1u);
    EXPECT_FALSE(Control<QTimer>(f, "CloseTimer")->isActive());
    EXPECT_FALSE(f.Simulation()->Closing);
    EXPECT_EQ(f.MainBoard()->CircuitItems().size(), items);
}

// A writer of the settings file stopped while it holds the file's turn: opening a project and
// starting its run ask nothing and wait for nobody. The close asks whether to try the settings
// it could not write again, naming the file (No, the default, ends without them); tried again
// once the turn is free, the settings are written with the history the open put there.
TEST_F(ShutdownTest, AStoppedWriterOfTheSettingsHoldsNoRunAndLosesNoClose)
{
    const QString project = dir.filePath(QStringLiteral("Anlage.prj"));
    TForm1& f = Window(false);
    ASSERT_TRUE(f.Projects()->SaveProject(project));
    ASSERT_TRUE(QFile::remove(Quorin()));  // the open puts the project into the history anew
    TStoppedTurnHolder holder(Quorin());
    ASSERT_TRUE(holder.Held());
    messages.Clear();
    ASSERT_TRUE(f.Projects()->OpenProject(project));
    f.Simulation()->StartSimulation();
    EXPECT_TRUE(f.Simulation()->Running());
    for (const TMessageRequest& request : messages.Requests())
        ADD_FAILURE() << "asked at the open or the start: " << request.text.toStdString();
    f.Simulation()->StopSimulation();
    ASSERT_FALSE(QFileInfo::exists(Quorin()));

    Ctx().CurrentLanguage = 1;
    std::vector<TMessageRequest> asked;
    SetMessageResponder([&](const TMessageRequest& request) {
        asked.push_back(request);
        if (request.buttons != mbYesNo)
            return request.defaultResult;
        holder.End();
        return int(mrYes);
    });
    EXPECT_TRUE(f.close());
    ASSERT_FALSE(asked.empty());
    const TMessageRequest& question = asked.back();
    EXPECT_TRUE(question.text.startsWith(QStringLiteral("These settings were not saved:")))
        << question.text.toStdString();
    EXPECT_TRUE(question.text.contains(QDir::toNativeSeparators(Quorin())));
    EXPECT_EQ(question.defaultResult, mrNo);
    EXPECT_TRUE(TIniFile::WaitingWrites().empty());
    const TIniFile ini(Quorin());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HAUPTFENSTER"), QStringLiteral("W")));
    EXPECT_EQ(ini.ReadString(QStringLiteral("History"), QStringLiteral("D1"), QString()), project);
}

// The question whether to try the settings again stands while the event loop tries them in the
// background: once they were written (here the writer that held the file's turn ended), the
// question goes by itself and the close goes on.
TEST_F(ShutdownTest, TheQuestionToTryAgainGoesOnceTheSettingsWereWritten)
{
    const QString project = dir.filePath(QStringLiteral("Anlage.prj"));
    TForm1& f = Window(false);
    ASSERT_TRUE(f.Projects()->SaveProject(project));
    ASSERT_TRUE(QFile::remove(Quorin()));
    TStoppedTurnHolder holder(Quorin());
    ASSERT_TRUE(holder.Held());
    ASSERT_TRUE(f.Projects()->OpenProject(project));
    SetMessageResponder({});
    const TScopedModalBoxWindows windows;
    int stood = 0;
    int closedByTheTest = 0;
    QDeadlineTimer giveUp;
    QTimer watch;  // the person, who lets the question stand
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        if (stood++ == 0) {
            EXPECT_TRUE(box->text().startsWith(QStringLiteral("Diese Einstellungen wurden nicht gespeichert")))
                << box->text().toStdString();
            holder.End();
            giveUp = QDeadlineTimer(3000);
        } else if (giveUp.hasExpired()) {
            ++closedByTheTest;
            box->done(0);
        }
    });
    watch.start(20);
    EXPECT_TRUE(f.close());
    EXPECT_GT(stood, 0) << "the question was not asked";
    EXPECT_EQ(closedByTheTest, 0) << "the question stood after the settings were written";
    EXPECT_TRUE(TIniFile::WaitingWrites().empty());
    const TIniFile ini(Quorin());
    EXPECT_TRUE(ini.ValueExists(QStringLiteral("HAUPTFENSTER"), QStringLiteral("W")));
}

// A compiled program writes its device settings at every close, and comp.mod only with the
// front panel's auto-save option. Closed during its run, it ends as soon as the stop has
// returned: there is no question to leave a second for. The panel leaves the screen before
// the files are written.
TEST_F(ShutdownTest, CompiledProgramWritesItsFilesAtClose)
{
    for (const bool autoSave : {false, true}) {
        SCOPED_TRACE(autoSave);
        form.reset();
        const QString compMod = dir.filePath(QStringLiteral("comp.mod"));
        {
            TForm1& writer = Make();
            writer.MainBoard()->AddComponent(NewObject<TBTAnd>());
            writer.Projects()->CompiledCopy = true;
            ASSERT_TRUE(writer.Projects()->SaveProject(compMod));
            form.reset();
        }
        {
            QFile file(compMod);
            ASSERT_TRUE(file.open(QIODevice::ReadWrite));
            ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 1, 1), QTime(0, 0)),
                                         QFileDevice::FileModificationTime));
        }
        QFile::remove(dir.filePath(QStringLiteral("Settings/HARDWARE.INI")));
        TFrontplatte panel;
        TForm1& f = Make({}, QStringLiteral("/opt/anlage/Messplatz"));
        f.Simulation()->SimFast = false;
        f.show();
        f.FormShow();
        ASSERT_TRUE(f.Simulation()->Running());
        panel.Options().AutoSave = autoSave;  // the option as the opened project has it
        EXPECT_TRUE(panel.isVisible());
        EXPECT_FALSE(f.close());
        EXPECT_FALSE(QFileInfo::exists(dir.filePath(QStringLiteral("Settings/HARDWARE.INI"))));
        QCoreApplication::processEvents();  // the next turn of the event loop
        EXPECT_FALSE(Control<QTimer>(f, "CloseTimer")->isActive());
        EXPECT_TRUE(messages.Requests().empty());
        EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Settings/HARDWARE.INI"))));
        EXPECT_EQ(QFileInfo(compMod).lastModified().date().year() != 2001, autoSave);
        EXPECT_FALSE(panel.isVisible());  // gone before the files wait for the disk
        EXPECT_TRUE(Ctx().RuntimeMode);
        form.reset();
    }
}

// SIGTERM and SIGINT end the program without a question, idle or running: the run stops, the
// project file stays as it was, the circuit with its unsaved change is in the backup, the
// options are written, and the window reports itself closed.
TEST_F(ShutdownTest, EndOnSignalAsksNothingAndLeavesTheProjectFile)
{
    for (const bool running : {false, true}) {
        SCOPED_TRACE(running);
        form.reset();
        Ctx().Ending = false;  // a program of its own
        QFile::remove(Quorin());
        const QString project = dir.filePath(QStringLiteral("Anlage.prj"));
        const QString backup = dir.filePath(QStringLiteral("Backup.prj"));
        QFile::remove(backup);
        TForm1& f = Window(false);
        ASSERT_TRUE(f.Projects()->SaveProject(project));
        QFile before(project);
        ASSERT_TRUE(before.open(QIODevice::ReadOnly));
        const QByteArray saved = before.readAll();
        before.close();
        f.MainBoard()->AddComponent(NewObject<TBTAnd>());  // unsaved work
        if (running) {
            f.Simulation()->StartSimulation();
            ASSERT_TRUE(f.Simulation()->Running());
            QFile::remove(backup);  // the one the start wrote: the end must write its own
        }
        int closed = 0;
        f.SetOnClosed([&closed] { ++closed; });
        messages.Clear();

        f.EndOnSignal();
        EXPECT_EQ(closed, 1);
        EXPECT_FALSE(f.Simulation()->Running());
        EXPECT_TRUE(messages.Requests().empty());
        QFile after(project);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), saved);

        form.reset();
        TForm1& reader = Make();
        ASSERT_TRUE(reader.Projects()->OpenProject(backup));
        EXPECT_EQ(reader.MainBoard()->CircuitItems().size(), 2 * items);  // both gates
        EXPECT_TRUE(TIniFile(Quorin()).ValueExists(QStringLiteral("HAUPTFENSTER"), QStringLiteral("W")));
    }
}

// At an end on a signal (a logout) nobody is asked: settings that a writer who does not let go
// keeps waiting are noted, and the next start shows them in a box that waits for nobody and
// takes the note away.
TEST_F(ShutdownTest, WhatASignalsEndCouldNotWriteIsShownAtTheNextStart)
{
    SetSystemFolderRoot(dir.filePath(QStringLiteral("config")));
    const auto restore = qScopeGuard([] { SetSystemFolderRoot(QString()); });
    WriteFile(QStringLiteral("SPRACHE.INI"), "[Sprache]\r\nSprache=1\r\n");
    TForm1& f = Window(false);
    TStoppedTurnHolder holder(Quorin());
    ASSERT_TRUE(holder.Held());
    f.EndOnSignal();
    EXPECT_TRUE(messages.Requests().empty()) << "asked at the end on a signal";
    holder.End();
    form.reset();
    Ctx().Ending = false; // the next start, a program of its own

    messages.Clear();
    TForm1& next = Make();
    next.show();
    next.FormShow();
    for (QDeadlineTimer deadline(5000); messages.Requests().empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(messages.Requests().size(), 1u);
    const TMessageRequest& shown = messages.Requests()[0];
    EXPECT_TRUE(shown.text.startsWith(QStringLiteral("When the program last ended"))) << shown.text.toStdString();
    EXPECT_TRUE(shown.text.contains(QDir::toNativeSeparators(Quorin()))) << shown.text.toStdString();
    EXPECT_EQ(shown.buttons, mbOK);
    EXPECT_TRUE(QDir(dir.filePath(QStringLiteral("config"))).entryList(QDir::Files | QDir::Hidden).isEmpty())
        << "the note stays";
}

// A note of what was not saved is no link: one put under its name (by another who may write the
// configuration folder, or the user's own when root runs with it) is neither written through nor
// shown, and goes.
TEST_F(ShutdownTest, ANoteOfWhatWasNotSavedIsNeverALink)
{
    const QString config = dir.filePath(QStringLiteral("config"));
    SetSystemFolderRoot(config);
    const auto restore = qScopeGuard([] { SetSystemFolderRoot(QString()); });
    WriteFile(QStringLiteral("secret.txt"), "secret\n");
    const QByteArray secret = QFile::encodeName(dir.filePath(QStringLiteral("secret.txt")));
    ASSERT_TRUE(QDir().mkpath(config));
    for (const QString& name : {QStringLiteral("not-saved-%1.txt").arg(::getpid()),
                                QStringLiteral("not-saved-1.txt")})
        ASSERT_EQ(::symlink(secret.constData(), QFile::encodeName(config + u'/' + name).constData()), 0);
    NoteNotSaved({QStringLiteral("QUORIN.INI: held")});
    QFile target(QFile::decodeName(secret));
    ASSERT_TRUE(target.open(QIODevice::ReadOnly));
    EXPECT_EQ(target.readAll(), QByteArray("secret\n")) << "the note was written through a link";
    // The note of an ended process (one that ran and is gone).
    const pid_t ended = ::fork();
    ASSERT_GE(ended, 0);
    if (ended == 0)
        ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    WriteFile(QStringLiteral("config/not-saved-%1.txt").arg(ended), "SPEED.INI: held\n");
    ShowNotSavedNotes();
    for (QDeadlineTimer deadline(5000); messages.Requests().empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("SPEED.INI")));
    EXPECT_FALSE(messages.Requests()[0].text.contains(QStringLiteral("secret")))
        << "what a link led to was shown";
    EXPECT_TRUE(QDir(config).entryList({QStringLiteral("not-saved-*")}, QDir::Files | QDir::System).isEmpty());
}

// The note of another instance still in its end's wait is neither shown nor taken away: that
// instance may yet write what it names. Once it has ended, the note is shown.
TEST_F(ShutdownTest, TheNoteOfAnInstanceStillEndingIsLeftToIt)
{
    const QString config = dir.filePath(QStringLiteral("config"));
    SetSystemFolderRoot(config);
    const auto restore = qScopeGuard([] { SetSystemFolderRoot(QString()); });
    ASSERT_TRUE(QDir().mkpath(config));
    const pid_t ending = ::fork();
    ASSERT_GE(ending, 0);
    if (ending == 0) {
        ::pause();
        ::_exit(0);
    }
    const QString note = QStringLiteral("config/not-saved-%1.txt").arg(ending);
    WriteFile(note, "SPEED.INI: held\n");
    ShowNotSavedNotes();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(messages.Requests().empty()) << "the note of a running instance was shown";
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(note)));
    ::kill(ending, SIGKILL);
    ::waitpid(ending, nullptr, 0);
    ShowNotSavedNotes();
    for (QDeadlineTimer deadline(5000); messages.Requests().empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("SPEED.INI")));
    EXPECT_FALSE(QFileInfo::exists(dir.filePath(note)));
}

// A signal taken up while a run is being prepared ends the program after that run has
// started and stopped again: the run is not left going once the end was told.
TEST_F(ShutdownTest, EndOnSignalDuringAPreparationStopsTheRunItPrepared)
{
    TForm1& f = Window(false);
    auto asker = std::make_unique<TEndWhilePreparing>();
    asker->Form = &f;
    f.MainBoard()->AddComponent(std::move(asker));
    int closed = 0;
    f.SetOnClosed([&closed] { ++closed; });
    f.Simulation()->StartSimulation();
    QDeadlineTimer deadline(10000);
    while (closed == 0 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(f.Simulation()->Running());
    EXPECT_TRUE(messages.Requests().empty());
}

// A signal ends the program within a second whatever box stands: the save question of a close stands as a modal window, as under a window manager, and is
// closed as by Escape (Cancel: the project file stays as it was); the settings file that the
// end cannot write is told on standard error, not in a box that waits for a click.
TEST_F(ShutdownTest, ASignalEndsTheProgramWhateverBoxStands)
{
    TForm1& f = Window(false);
    const QString project = dir.filePath(QStringLiteral("Anlage.prj"));
    ASSERT_TRUE(f.Projects()->SaveProject(project));
    const QDateTime saved = QFileInfo(project).lastModified();
    f.MainBoard()->AddComponent(NewObject<TBTAnd>());  // unsaved work: the close asks
    const size_t unsaved = f.MainBoard()->CircuitItems().size();
    ASSERT_TRUE(QFile::remove(Quorin()));
    ASSERT_TRUE(QDir().mkdir(Quorin()));  // the settings cannot be written
    SetMessageResponder({});
    const TScopedModalBoxWindows windows;
    bool ended = false;
    f.SetOnClosed([&ended] { ended = true; });
    OnEndSignal([&f](int) { f.EndOnSignal(); });
    QElapsedTimer took;
    QString standing;
    QTimer::singleShot(100, [&] {
        if (QWidget* box = QApplication::activeModalWidget())
            standing = box->windowTitle();
        took.start();
        std::raise(SIGTERM);
    });
    int clicked = 0;
    QTimer watchdog;  // an end that waits for a click must not hang the test
    watchdog.setInterval(3000);
    QObject::connect(&watchdog, &QTimer::timeout, [&clicked] {
        if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            ++clicked;
            box->done(QDialog::Accepted);
        }
    });
    watchdog.start();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f.close());
    QDeadlineTimer deadline(5000);
    while (!ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    const qint64 elapsed = took.elapsed();
    OnEndSignal(nullptr);
    EXPECT_EQ(f.MainBoard()->CircuitItems().size(), unsaved);  // not cleared by a close
    form.reset();  // as the program's entry does after the end: the settings are written last
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(standing, QStringLiteral("Tavrinol")) << "the save question stood";
    EXPECT_TRUE(ended);
    EXPECT_LT(elapsed, 1000);
    EXPECT_EQ(clicked, 0) << "a box of the end waited for a click";
    EXPECT_EQ(QFileInfo(project).lastModified(), saved);
    EXPECT_NE(err.find("QUORIN.INI"), std::string::npos) << err;
    QDir().rmdir(Quorin());
}

// A signal while a dialog of the run stands (the device settings from the front panel, which
// stop the run around the dialog): the dialog ends as by Escape and no run starts again.
TEST_F(ShutdownTest, ASignalBringsNoRunBackAfterTheDialogItClosed)
{
    TForm1& f = Window(true);
    int closed = 0;
    f.SetOnClosed([&closed] { ++closed; });
    OnEndSignal([&f](int) { f.EndOnSignal(); });
    TScopedDialogResponder dialogs;
    dialogs.Answer([&closed](QDialog&) {
        std::raise(SIGTERM);
        QDeadlineTimer deadline(5000);
        while (closed == 0 && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return mrCancel;
    });
    f.FrontPanelHardwareConfig();
    OnEndSignal(nullptr);
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(f.Simulation()->Running());
}
