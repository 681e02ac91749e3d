// Simulation control: run start and stop around the state file, the stepping loop with stop
// requests and step errors, the rate text, and the backup at each start.

#include "common/FullDisk.h"
#include "common/StepAllocations.h"
#include "components/file/UserLibrary.h"
#include "core/board/BoardClasses.h"
#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/board/StateFile.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/mainwindow/SimulationControl.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/Canvas.h"
#include "platform/DynamicLibrary.h"
#include "platform/Filer.h"
#include "platform/JudgedFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/RunNoticeWindows.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScreen>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QAbstractButton>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Counts its steps; keeps the count in the state file; can fail or ask for a stop at a step.
class TScCounter : public TGrundBT {
public:
    TV_CLASS_NAME(TScCounter)
    TScCounter()
    {
        SetOutputCount(1);
        SetPrefix(QStringLiteral("CNT"));
    }
    void Calculate() override
    {
        ++Steps;
        if (Steps == FailAt)
            throw std::runtime_error("Zähler übergelaufen");
        if (Steps == StopAt)
            RequestSimulationStop();
        if (Steps == LaterAt && Later) {
            if (LaterInStep)
                Later();  // as the run's own code asks
            else
                QTimer::singleShot(0, Later);  // as a hotkey or the published page asks
        }
        if (NoticeFrom >= 0 && Steps >= NoticeFrom)
            MessageBoxAfterStep(QStringLiteral("Die Datei \"Data/LOG.TXT\" kann nicht geschrieben "
                                               "werden.")
                                    + (NoticeVaries ? QString::number(Steps) : QString()),
                                QStringLiteral("W1"), mtWarning);
    }
    void SaveSettings(TIniFile& ini, const QString& board) override
    {
        ini.WriteInteger(StateSection(board), QStringLiteral("Steps"), Steps);
    }
    bool LoadSettings(TIniFile& ini, const QString& board, bool) override
    {
        Loaded = ini.ReadInteger(StateSection(board), QStringLiteral("Steps"), -1);
        return true;
    }
    int Steps = 0;
    int FailAt = -1;
    int StopAt = -1;
    int NoticeFrom = -1;  // tells of a failure in every step from this one on
    bool NoticeVaries = false;  // with the step count in its text
    int LaterAt = -1;  // posts Later from this step to the event loop
    bool LaterInStep = false;  // calls Later in that step itself instead
    std::function<void()> Later;
    int Loaded = -2;
};

// A device whose preparation fails (its COM port is missing) or asks whether to go on without.
class TScDevice : public TGrundBT {
public:
    TV_CLASS_NAME(TScDevice)
    TScDevice() { SetOutputCount(1); }
    void SimPrepare() override
    {
        const QString failure = QStringLiteral("COM 7 lässt sich nicht öffnen.");
        if (Ask)
            Answer = MessageDlg(failure + QStringLiteral(" Ohne das Gerät weiter?"), mtConfirmation,
                                mbYesNo);
        else
            MessageBoxText(failure, QStringLiteral("Multimeter"), mbOK, mtError);
    }
    bool Ask = false;
    int Answer = mrNone;
};

// Asks for every command that must wait for a preparation from inside its own preparation:
// directly, and posted so that the preparation's event pump delivers them.
class TScImpatient : public TGrundBT {
public:
    TV_CLASS_NAME(TScImpatient)
    TScImpatient() { SetOutputCount(1); }
    void SimPrepare() override
    {
        ++Prepared;
        if (!Control)
            return;
        Control->StartSimulation();
        Control->StartSimulationKey();
        TSimulationControl* control = Control;
        TProjectFiles* files = Files;
        TPlatine* board = Board;
        QTimer::singleShot(0, [control] { control->StartSimulationKey(); });
        QTimer::singleShot(0, [board] {
            board->SelectAll(true);
            board->DeleteSelection();
        });
        QTimer::singleShot(0, [files, this] { Opened = files->OpenProject(OpenName); });
        QTimer::singleShot(0, [files] { files->NewCommand(); });
        Clock->AdvanceMs(100);  // the pump lets the posted commands run before the next item
    }
    TSimulationControl* Control = nullptr;
    TProjectFiles* Files = nullptr;
    TFakeClock* Clock = nullptr;
    QString OpenName;
    int Prepared = 0;
    bool Opened = true;
};

// The message boxes a user sees.
std::vector<QMessageBox*> VisibleBoxes()
{
    std::vector<QMessageBox*> boxes;
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* box = qobject_cast<QMessageBox*>(window); box && box->isVisible())
            boxes.push_back(box);
    return boxes;
}

// A person at the screen: looks at the first box that comes for 3000 passes of the event loop,
// then closes it by its OK (a question by its escape button); notes the steps made meanwhile.
class TScReader {
public:
    explicit TScReader(const TScCounter& counter)
    {
        m_timer.setInterval(0);
        QObject::connect(&m_timer, &QTimer::timeout, [this, &counter] {
            const std::vector<QMessageBox*> open = VisibleBoxes();
            if (open.empty() || StepsWhileShown >= 0)
                return;
            if (m_seenAt < 0) {
                m_seenAt = counter.Steps;
                Text = open.front()->text();
                Modal = open.front()->isModal();
            }
            if (++m_passes < 3000)
                return;
            StepsWhileShown = counter.Steps - m_seenAt;
            QAbstractButton* button = open.front()->escapeButton();
            if (button)
                button->click();
        });
        m_timer.start();
    }
    int StepsWhileShown = -1;
    QString Text;
    bool Modal = false;

private:
    QTimer m_timer;
    int m_seenAt = -1;
    int m_passes = 0;
};

class SimulationControlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ResetBoardHooks();
        ResetSimulationHooks();
        RegisterCoreBaseClasses(ClassRegistry());
        RegisterBoardClasses(ClassRegistry());
        ClassRegistry().RegisterClass<TScCounter>();
        ClassRegistry().RegisterClass<TScImpatient>();
        ClassRegistry().RegisterClass<TScDevice>();
        ASSERT_TRUE(dir.isValid());
        Ctx().ProgramFolder = dir.path() + u'/';
        counter = static_cast<TScCounter*>(board.AddComponent(NewObject<TScCounter>()));
        files.MainBoard = &board;
        files.BindBoard(board);
        control.MainBoard = &board;
        control.Project = &files;
        control.RealTimers = false;
        control.SimFast = false;  // the tests drive the steps
        control.OnStatusText = [this](const QString& t) { status = t; };
    }
    void TearDown() override
    {
        if (Ctx().SimRunning)
            control.StopSimulation();
        ResetSimulationHooks();
        ResetBoardHooks();
        ResetContext();
    }

    QTemporaryDir dir;
    TPlatine board;
    TProjectFiles files;
    TSimulationControl control;
    TScCounter* counter = nullptr;
    TScopedMessageResponder messages;
    QString status;
};

TEST_F(SimulationControlTest, StepRateTexts)
{
    SetDecimalSeparatorForTesting(QLatin1Char(','));
    struct Case {
        int32_t steps;
        const char* text;
    } cases[] = {
        {0, "0 Hz"}, {57, "57 Hz"}, {9999, "9999 Hz"}, {10000, "10,0 kHz"},
        {12345, "12,3 kHz"}, {99950, "100,0 kHz"}, {1234567, "1234,6 kHz"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TSimulationControl::StepRateText(c.steps), QString::fromLatin1(c.text)) << c.steps;
    SetDecimalSeparatorForTesting(QLatin1Char('.'));
    EXPECT_EQ(TSimulationControl::StepRateText(10000), QStringLiteral("10.0 kHz"));
    SetDecimalSeparatorForTesting(QChar());
}

TEST_F(SimulationControlTest, RunWritesTheStateFileAndReadsItAtTheNextStart)
{
    const QString stateFile = dir.filePath(QStringLiteral("UNSAVED_Default.set"));
    control.StartSimulation();
    ASSERT_TRUE(control.Running());
    EXPECT_TRUE(control.SimTimerOn());
    EXPECT_TRUE(control.RateTimerOn());
    EXPECT_EQ(counter->Loaded, -1);  // no state file yet
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Backup.prj"))));

    EXPECT_EQ(control.RunSteps(40), 40);
    EXPECT_EQ(board.StepCount(), 40);
    control.StopSimulation();
    EXPECT_FALSE(control.Running());
    EXPECT_FALSE(control.SimTimerOn());
    EXPECT_FALSE(control.RateTimerOn());
    EXPECT_EQ(status, QStringLiteral("---"));
    {
        TIniFile ini(stateFile);
        EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN.CNT1"), QStringLiteral("Steps"), -1), 40);
    }
    control.StartSimulation();
    EXPECT_EQ(counter->Loaded, 40);
    control.StopSimulation();

    // A named project keeps its state file beside it.
    files.SetProjectName(dir.filePath(QStringLiteral("anlage.prj")));
    control.StartSimulation();
    control.RunSteps(3);
    control.StopSimulation();
    TIniFile named(dir.filePath(QStringLiteral("ANLAGE_Default.set")));
    EXPECT_EQ(named.ReadInteger(QStringLiteral("MAIN.CNT1"), QStringLiteral("Steps"), -1), 43);
    EXPECT_TRUE(messages.Requests().empty());
}

// With "Letzte Einstellung merken" a run takes the front panel's options from the state file
// but starts where the user has put the window: the file's place is the last stop's, or that
// of another unsaved project.
TEST_F(SimulationControlTest, ARunStartLeavesTheFrontPanelWhereItStands)
{
    ResetFrontPanelState();
    TFrontplatte panel;
    control.FrontPanel = &panel;
    files.FrontPanel = &panel;
    panel.Options().AutoSave = true;
    {
        TIniFile ini(dir.filePath(QStringLiteral("UNSAVED_Default.set")));
        const QString section = QStringLiteral("Tavrinol");
        ini.WriteBool(section, QStringLiteral("AutoSave"), true);
        ini.WriteBool(section, QStringLiteral("HelpBtn"), true);
        ini.WriteInteger(section, QStringLiteral("Window state"), 0);
        for (const auto& [key, value] : {std::pair{"Left", 1400}, {"Top", 900}, {"Width", 300},
                                         {"Height", 200}})
            ini.WriteInteger(section, QString::fromLatin1(key), value);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    }
    const QRect placed(40, 60, 500, 350);
    panel.SetWindowBounds(placed);
    control.StartSimulation();
    ASSERT_TRUE(control.Running());
    EXPECT_EQ(panel.WindowBounds(), placed);
    EXPECT_TRUE(panel.Options().HelpBtn) << "the options come from the state file";
    control.StopSimulation();
    EXPECT_EQ(panel.WindowBounds(), placed);
    control.FrontPanel = nullptr;
    files.FrontPanel = nullptr;
    ResetFrontPanelState();
}

TEST_F(SimulationControlTest, StopRequestFromAStepEndsTheFastLoop)
{
    counter->StopAt = 25;
    control.SimFast = true;
    control.StartSimulation();  // the fast loop runs in the event loop until the request
    for (int i = 0; i < 1000 && control.Running(); ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(control.Running());
    EXPECT_EQ(counter->Steps, 25);
    EXPECT_FALSE(control.StopRequested());
    TIniFile ini(dir.filePath(QStringLiteral("UNSAVED_Default.set")));
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MAIN.CNT1"), QStringLiteral("Steps"), -1), 25);
}

TEST_F(SimulationControlTest, ErrorInAStepStopsTheRunWithAMessage)
{
    struct Case {
        const char* what;
        bool fast;
    } cases[] = {{"fast loop", true}, {"slow timer", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        counter->Steps = 0;
        counter->FailAt = 5;
        messages.Clear();
        control.SimFast = c.fast;
        control.StartSimulation();
        for (int i = 0; i < 10 && control.Running(); ++i) {
            if (c.fast)
                QCoreApplication::processEvents();
            else
                control.SimTimerTimer();
        }
        EXPECT_FALSE(control.Running());
        EXPECT_FALSE(control.SimTimerBusy);
        EXPECT_FALSE(control.SimTimerOn());
        EXPECT_FALSE(control.RateTimerOn());
        EXPECT_EQ(counter->Steps, 5);
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].type, mtError);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QString::fromUtf8("Zähler übergelaufen")));
        // The next run starts normally.
        counter->FailAt = -1;
        control.SimFast = false;
        control.StartSimulation();
        EXPECT_TRUE(control.Running());
        EXPECT_EQ(control.RunSteps(3), 3);
        control.StopSimulation();
    }
}

// A box raised during a run waits beside it: the steps go on while it stands open, in the fast
// loop and in the slow timer's steps, and a failure told in every step shows one box.
TEST_F(SimulationControlTest, TheRunGoesOnWhileABoxOfTheRunWaits)
{
    SetMessageResponder({});  // shown as a window, as to a user
    const TScopedRunNoticeWindows windows;
    for (const bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast loop" : "slow timer");
        counter->Steps = 0;
        counter->NoticeFrom = 10;
        int seenAt = -1;
        int closedAt = -1;
        int passes = 0;
        size_t boxes = 0;
        // The user looks at the box for 3000 passes of the event loop, then clicks OK (and OK
        // on every box that comes after).
        QTimer user;
        user.setInterval(0);
        QObject::connect(&user, &QTimer::timeout, [&] {
            const std::vector<QMessageBox*> open = VisibleBoxes();
            if (open.empty())
                return;
            if (seenAt < 0)
                seenAt = counter->Steps;
            if (closedAt < 0) {
                if (++passes < 3000)
                    return;
                closedAt = counter->Steps;
                boxes = open.size();
                counter->NoticeFrom = -1;  // else the next step's failure opens the next box
                control.RequestStop();
            }
            for (QMessageBox* box : open)
                box->buttons().front()->click();
        });
        user.start();
        control.SimFast = fast;
        control.StartSimulation();
        for (int i = 0; i < 100000 && control.Running(); ++i)
            control.SimTimerTimer();
        EXPECT_FALSE(control.Running());
        EXPECT_GE(seenAt, 10);
        EXPECT_GT(closedAt, seenAt + 5) << "the steps stood still while the box waited";
        EXPECT_EQ(boxes, 1u);
        QCoreApplication::processEvents();
        EXPECT_TRUE(VisibleBoxes().empty());
    }
}

// A failure told in every step with a text that changes opens a few boxes, not one per step.
TEST_F(SimulationControlTest, ARunOpensAFewBoxesHoweverItsTextsChange)
{
    SetMessageResponder({});
    const TScopedRunNoticeWindows windows;
    counter->Steps = 0;
    counter->NoticeFrom = 10;
    counter->NoticeVaries = true;
    control.SimFast = false;
    control.StartSimulation();
    for (int i = 0; i < 200 && control.Running(); ++i) {
        control.SimTimerTimer();
        QCoreApplication::processEvents();
    }
    EXPECT_GT(counter->Steps, 100);
    EXPECT_GT(VisibleBoxes().size(), 1u);
    EXPECT_LE(VisibleBoxes().size(), 8u);
    counter->NoticeFrom = -1;
    counter->NoticeVaries = false;
    control.StopSimulation();
}

// A preparation that fails (a COM port missing) or asks tells it beside the windows: the run
// starts without that device and steps while the box stands; the question takes the answer of
// nobody's choice.
TEST_F(SimulationControlTest, APreparationThatFailsOrAsksDoesNotHoldTheStart)
{
    SetMessageResponder({});
    const TScopedRunNoticeWindows windows;
    const TScopedModalBoxWindows modal;
    for (const bool ask : {false, true}) {
        SCOPED_TRACE(ask ? "question" : "failure");
        auto* device = static_cast<TScDevice*>(board.AddComponent(NewObject<TScDevice>()));
        device->Ask = ask;
        counter->Steps = 0;
        const TScReader reader(*counter);
        control.StartSimulation();
        EXPECT_TRUE(control.Running());
        for (int i = 0; i < 1000 && reader.StepsWhileShown < 0; ++i)
            control.SimTimerTimer();
        EXPECT_FALSE(reader.Modal);
        EXPECT_GT(reader.StepsWhileShown, 5) << "the steps stood still while the box waited";
        EXPECT_TRUE(reader.Text.startsWith(QStringLiteral("COM 7 lässt sich nicht öffnen.")));
        if (ask) {
            EXPECT_EQ(device->Answer, mrNo);
            EXPECT_TRUE(reader.Text.endsWith(QStringLiteral("beantwortet mit „Nein“.")));
        }
        control.StopSimulation();
        board.RemoveObject(device);
    }
}

// A run with its front panel and a settings file that does not match the project (the
// panel's question comes with it), the boxes shown as windows, as to a user.
class SimulationControlPanelTest : public SimulationControlTest {
protected:
    void SetUp() override
    {
        SimulationControlTest::SetUp();
        ResetFrontPanelState();
        panel = std::make_unique<TFrontplatte>();
        control.FrontPanel = panel.get();
        settings = dir.filePath(QStringLiteral("ANDERS.EST"));
        TIniFile ini(settings);
        ini.WriteString(QStringLiteral("Tavrinol"), QStringLiteral("Project"), QStringLiteral("ANDERS"));
        ini.WriteBool(QStringLiteral("Tavrinol"), QStringLiteral("HelpBtn"), true);
        ini.WriteInteger(QStringLiteral("MainModul.Frontplatte.S9"), QStringLiteral("Status"), 1);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
        SetMessageResponder({});
    }
    void TearDown() override
    {
        SimulationControlTest::TearDown();  // the run stops with its panel
        control.FrontPanel = nullptr;
        panel.reset();
        ResetFrontPanelState();
    }

    std::unique_ptr<TFrontplatte> panel;
    QString settings;
    const TScopedRunNoticeWindows windows;
    const TScopedModalBoxWindows modal;
};

// A question that a run raises (a settings file that does not match the project, chosen by the
// hotkey component in a step or on the published page) is not asked: the file is not loaded,
// the answer is told beside the windows, and the run steps while that box stands.
TEST_F(SimulationControlPanelTest, AQuestionDuringARunTakesTheAnswerOfNobodysChoice)
{
    TFrontplatte& panel = *this->panel;
    // In a step, also while a dialog the user opened stands (a slow run's timer steps in the
    // dialog's loop); and as a peer's request, which the event loop carries out.
    enum TAsker { Peer, Step, StepUnderADialog };
    for (const TAsker asker : {Peer, Step, StepUnderADialog}) {
        SCOPED_TRACE(asker);
        counter->Later = [&panel, this, asker] {
            std::optional<TScopedPeerRequest> peer;
            if (asker == Peer)
                peer.emplace();
            panel.LoadEstFile(settings);
        };
        counter->Steps = 0;
        counter->LaterAt = 10;
        counter->LaterInStep = asker != Peer;
        const TScReader reader(*counter);
        const auto run = [&] {
            control.StartSimulation();
            for (int i = 0; i < 1000 && reader.StepsWhileShown < 0; ++i)
                control.SimTimerTimer();
        };
        if (asker == StepUnderADialog) {
            TScopedDialogResponder dialogs;
            dialogs.Answer([&run](QDialog&) { return run(), int(mrOk); });
            QDialog opened;
            ShowModal(opened);
        } else {
            run();
        }
        EXPECT_FALSE(reader.Modal);
        EXPECT_GT(reader.StepsWhileShown, 5) << "the steps stood still while the question waited";
        EXPECT_TRUE(reader.Text.startsWith(
            QStringLiteral("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.")));
        EXPECT_TRUE(reader.Text.endsWith(QStringLiteral("beantwortet mit „Nein“.")));
        EXPECT_FALSE(panel.Options().HelpBtn) << "loaded without the user's word";
        control.StopSimulation();
    }
    counter->Later = nullptr;
    counter->LaterInStep = false;
}

// The user opens a settings file on the front panel during a fast run, eight boxes of the run
// standing: the question the file leads to comes on the screen with its own buttons, whatever
// boxes stand, and his Yes loads it. Meanwhile, in the question's own event loop, the run keeps
// the rate it has in the main loop. The note that follows his Yes, or his choice in a file
// dialog, is his too: it comes as a box of its own, not counted among the run's boxes, with its
// line break.
TEST_F(SimulationControlPanelTest, TheUsersOwnQuestionIsAskedWhileTheRunGoesOnAtItsRate)
{
    TScopedDialogResponder dialogs;
    dialogs.Answer([this](QDialog& d) {
        auto* files = qobject_cast<QFileDialog*>(&d);
        if (!files)
            return int(mrCancel);
        files->selectFile(settings);
        return int(mrOk);
    });
    counter->StopAt = 1000000;  // ends a run that would never give the event loop back
    control.SimFast = true;
    control.StartSimulation();
    ASSERT_TRUE(control.Running()) << "the start did not return before the run's end";
    for (int k = 1; k <= 8; ++k)
        MessageBoxText(QStringLiteral("Fehler %1").arg(k), QStringLiteral("Zähler"), mbOK, mtError);
    QCoreApplication::processEvents();
    ASSERT_EQ(VisibleBoxes().size(), 8u);

    // Steps per pass of an event loop: the main one's, then the question's.
    constexpr int kPasses = 3000;
    int passes = 0;
    int stepsAtFirstPass = -1;
    int mainLoopSteps = -1;
    int questionSteps = -1;
    QString question;
    QStringList buttons;
    bool questionModal = false;
    QString note;
    QTimer person;
    person.setInterval(0);
    QObject::connect(&person, &QTimer::timeout, [&] {
        QMessageBox* box = nullptr;
        for (QMessageBox* shown : VisibleBoxes())
            if (shown->isModal())
                box = shown;
        if (!box)
            return;
        if (questionSteps >= 0) {  // the box after his Yes: read, and closed by its OK
            note = box->text();
            box->buttons().front()->click();
            return;
        }
        if (stepsAtFirstPass < 0) {
            stepsAtFirstPass = counter->Steps;
            question = box->text();
            questionModal = box->isModal();
            for (const QAbstractButton* button : box->buttons())
                buttons << button->text();
        }
        if (++passes < kPasses)
            return;
        questionSteps = counter->Steps - stepsAtFirstPass;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Ja"))
                button->click();
    });
    person.start();
    for (int i = 0; i < kPasses; ++i)
        QCoreApplication::processEvents();
    mainLoopSteps = counter->Steps;
    // The user's click on the panel's open button; what standard error took until the counts of
    // the run's boxes are told.
    const auto clickOpen = [&] {
        bool clickHandled = false;
        QTimer::singleShot(0, [&] {
            panel->Command(TPanelCommand::LoadSettings)->trigger();
            clickHandled = true;
        });
        testing::internal::CaptureStderr();
        for (int i = 0; i < 100000 && !clickHandled && control.Running(); ++i)
            QCoreApplication::processEvents();
        for (int tick = 0; tick < TSimulationControl::kTicksPerSecond; ++tick)
            control.RateTimerTimer();
        EXPECT_TRUE(clickHandled);
        return testing::internal::GetCapturedStderr();
    };
    const std::string err = clickOpen();
    EXPECT_EQ(note, QStringLiteral("Bitte überprüfen Sie die Einstellungen und\n"
                                   "speichern Sie die Einstellungsdatei neu ab."));
    for (QMessageBox* box : VisibleBoxes())
        EXPECT_FALSE(box->text().contains(QStringLiteral("weitere Meldung"))) << "counted";
    EXPECT_EQ(err.find("[message]"), std::string::npos) << err;
    EXPECT_TRUE(control.Running());
    EXPECT_TRUE(questionModal);
    EXPECT_TRUE(question.startsWith(
        QStringLiteral("Die Einstellungsdatei stimmt nicht mit dem Projekt überein.")));
    EXPECT_FALSE(question.contains(QStringLiteral("ohne Rückfrage")));
    EXPECT_EQ(buttons, QStringList({QStringLiteral("Ja"), QStringLiteral("Nein")}));
    EXPECT_TRUE(panel->Options().HelpBtn) << "the user's Yes did not load the file";
    EXPECT_GT(mainLoopSteps, kPasses * TSimulationControl::kEventInterval / 2);
    EXPECT_GT(questionSteps, mainLoopSteps / 2) << "the run slowed down while the question stood";

    // So is the note that follows his answer to a dialog: a chosen file that holds no settings.
    const QString notSettings = dir.filePath(QStringLiteral("LEER.EST"));
    {
        QFile file(notSettings);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[Andere]\r\nX=1\r\n");
    }
    dialogs.Answer([&](QDialog& d) {
        static_cast<QFileDialog&>(d).selectFile(notSettings);
        return int(mrOk);
    });
    note.clear();
    const std::string afterDialog = clickOpen();
    EXPECT_EQ(note, QStringLiteral("Diese Datei enthält keine gültigen Einstellungen!"));
    EXPECT_EQ(afterDialog.find("[message]"), std::string::npos) << afterDialog;
    control.StopSimulation();
}

// More failures than boxes: those beyond the eighth box cost their step only the count (no
// allocation, nothing written, the box not laid out again in each); after the steps, once a
// second with the step rate, they go to standard error (one that comes again with another
// text once), and the last box shows their count.
TEST_F(SimulationControlTest, FailuresBeyondTheEighthBoxAreCountedInTheLast)
{
    SetMessageResponder({});
    const TScopedRunNoticeWindows windows;
    control.StartSimulation();
    std::vector<QString> texts;  // made before the steps: a component's own text is its own cost
    for (int k = 0; k <= 40; ++k)
        texts.push_back(QStringLiteral("Fehler %1").arg(k));
    const QString counterCaption = QStringLiteral("Zähler");
    const QString netCaption = QStringLiteral("Netz");
    const auto fail = [&](int k, bool net) {
        if (net)
            MessageBoxText(texts[size_t(k)], netCaption, mbOK, mtError);
        else
            MessageBoxAfterStep(texts[size_t(k)], counterCaption, mtError);
    };
    testing::internal::CaptureStderr();
    for (int k = 1; k <= 10; ++k)
        fail(k, false);
    fail(11, true);
    QCoreApplication::processEvents();
    const std::vector<QMessageBox*> boxes = VisibleBoxes();
    ASSERT_EQ(boxes.size(), 8u);
    QMessageBox* last = nullptr;
    for (QMessageBox* box : boxes)
        if (box->text().startsWith(QStringLiteral("Fehler 8")))
            last = box;
    ASSERT_NE(last, nullptr);
    const QString shownBefore = last->text();
    // Two failures in turn, each in a step with the event loop's pass after it.
    bool counted = true;
    for (int k = 12; k <= 40; ++k) {
        SCOPED_TRACE(k);
        const long allocations = AllocationsOf([&] { fail(k, k % 2 == 0); });
        counted = allocations >= 0;
        EXPECT_LE(allocations, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(last->text(), shownBefore) << "the box was laid out again in the step";
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr().find("[message]"), std::string::npos)
        << "written in the steps";

    testing::internal::CaptureStderr();
    for (int tick = 0; tick < TSimulationControl::kTicksPerSecond; ++tick)
        control.RateTimerTimer();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(last->text(), QStringLiteral("Fehler 8\n\n… und 32 weitere Meldungen"));
    EXPECT_NE(err.find("[message] Zähler: Fehler 9\n"), std::string::npos) << err;
    EXPECT_NE(err.find("[message] Netz: Fehler 11\n"), std::string::npos) << err;
    EXPECT_EQ(err.find("Fehler 10"), std::string::npos) << err;
    EXPECT_EQ(err.find("Fehler 13"), std::string::npos) << err;
    control.StopSimulation();
    if (!counted)
        GTEST_SKIP() << "the steps' allocations are counted under the address sanitizer only";
}

// The boxes of a run come up where their window puts them, one on top of the other: each stands
// so that the title of every one is seen (no box that came after it covers its top left
// corner), also one of another size, and one that comes after another closed.
TEST_F(SimulationControlTest, TheBoxesOfARunStandApart)
{
    SetMessageResponder({});
    const TScopedRunNoticeWindows windows;
    control.StartSimulation();
    const QStringList texts = {
        QStringLiteral("COM 1 fehlt."),
        QStringLiteral("COM 2 fehlt.\nDas Gerät an COM 2 antwortet nicht.\nDie Pins behalten ihre Werte."),
        QStringLiteral("COM 3 fehlt."),
        QStringLiteral("COM 4 fehlt."),
    };
    const auto box = [](const QString& text) -> QMessageBox* {
        for (QMessageBox* shown : VisibleBoxes())
            if (shown->text() == text)
                return shown;
        return nullptr;
    };
    const auto seen = [&](const QStringList& inOrder) {
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        for (qsizetype i = 0; i < inOrder.size(); ++i) {
            const QMessageBox* earlier = box(inOrder[i]);
            ASSERT_NE(earlier, nullptr) << i;
            EXPECT_TRUE(area.contains(earlier->frameGeometry())) << i;
            const int h = earlier->fontMetrics().height();
            const QPoint title = earlier->pos() + QPoint(h / 2, h / 2);
            for (qsizetype j = i + 1; j < inOrder.size(); ++j) {
                const QMessageBox* later = box(inOrder[j]);
                ASSERT_NE(later, nullptr) << j;
                EXPECT_FALSE(later->frameGeometry().contains(title))
                    << j << " covers the title of " << i;
            }
        }
    };
    for (int k = 0; k < 3; ++k)
        MessageBoxText(texts[k], QStringLiteral("COM"), mbOK, mtError);
    QCoreApplication::processEvents();
    seen({texts[0], texts[1], texts[2]});
    box(texts[1])->buttons().front()->click();
    MessageBoxText(texts[3], QStringLiteral("COM"), mbOK, mtError);
    QCoreApplication::processEvents();
    seen({texts[0], texts[2], texts[3]});
    control.StopSimulation();
}

TEST_F(SimulationControlTest, RateTickMeasuresOnceASecond)
{
    TScopedFakeClock clock;
    control.StartSimulation();
    control.RunSteps(12000);
    for (int i = 0; i < TSimulationControl::kTicksPerSecond - 1; ++i) {
        clock.clock.AdvanceMs(50);
        control.RateTimerTimer();
    }
    EXPECT_EQ(Ctx().SimFrequency, 0);
    EXPECT_EQ(board.StepCount(), 12000);
    clock.clock.AdvanceMs(50);
    control.RateTimerTimer();
    EXPECT_EQ(Ctx().SimFrequency, 12000);
    EXPECT_EQ(board.StepCount(), 0);
    EXPECT_EQ(control.RateTicks, 0);
    EXPECT_EQ(status, TSimulationControl::StepRateText(12000));

    // Ticks that came late: the rate is taken over the time that passed.
    control.RunSteps(3000);
    for (int i = 0; i < TSimulationControl::kTicksPerSecond; ++i) {
        clock.clock.AdvanceMs(100);
        control.RateTimerTimer();
    }
    EXPECT_EQ(Ctx().SimFrequency, 1500);
    EXPECT_EQ(status, QStringLiteral("1500 Hz"));
}

TEST_F(SimulationControlTest, AStateFileThatCannotBeWrittenIsReportedOnce)
{
    // A folder where the state file should be: neither readable nor replaceable.
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("UNSAVED_Default.set")));
    control.StartSimulation();
    ASSERT_TRUE(control.Running());
    control.RunSteps(3);
    messages.Clear();
    control.StopSimulation();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("UNSAVED_Default.set")));
}

// On a full disk the state file of the last run stays whole and the user is told which file.
TEST_F(SimulationControlTest, AFullDiskKeepsTheOldStateFile)
{
    TFullDisk disk;
    if (!disk.Mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    for (int k = 0; k < 60; ++k) {
        auto more = NewObject<TScCounter>();
        more->MoveBy(200 * (k + 1), 0);
        board.AddComponent(std::move(more));
    }
    files.SetProjectName(disk.Path(QStringLiteral("anlage.prj")));
    const QString stateFile = disk.Path(QStringLiteral("ANLAGE_Default.set"));
    control.StartSimulation();
    control.RunSteps(3);
    control.StopSimulation();
    QFile old(stateFile);
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    const QByteArray before = old.readAll();
    old.close();
    disk.Fill();

    control.StartSimulation();
    control.RunSteps(100000 - 3);  // longer numbers: the file grows
    messages.Clear();
    control.StopSimulation();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("ANLAGE_Default.set")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), before);
}

TEST_F(SimulationControlTest, FailedBackupIsReportedAndTheRunStarts)
{
    files.SetProjectName(dir.filePath(QStringLiteral("anlage.prj")));
    files.AddToHistory(files.ProjectFileName);
    Ctx().ProgramFolder = dir.filePath(QStringLiteral("gone")) + u'/';
    control.StartSimulation();
    EXPECT_TRUE(control.Running());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(files.ProjectFileName, dir.filePath(QStringLiteral("anlage.prj")));
    EXPECT_EQ(files.History[1], QString());

    // A start command while running only saves the backup again.
    messages.Clear();
    Ctx().ProgramFolder = dir.path() + u'/';
    control.RunSteps(2);
    control.StartSimulation();
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("Backup.prj"))));
    EXPECT_EQ(board.StepCount(), 2);
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(SimulationControlTest, StopWhileIdleOnlySwitchesTheSlowTimerOff)
{
    control.StopSimulation();
    EXPECT_FALSE(control.SimTimerOn());
    EXPECT_TRUE(status.isEmpty());
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("UNSAVED_Default.set"))));
}

TEST_F(SimulationControlTest, StepsRepaintAtAboutFiftySevenPerSecond)
{
    struct Case {
        int32_t frequency;
        bool visible;
        bool wires;
        bool states;
        int expectedPaints;  // in 30 steps
    };
    const Case cases[] = {
        {570, true, true, false, 3},   // every 10th step
        {570, true, false, true, 3},
        {570, true, true, true, 6},    // wires and live displays each time
        {60, true, true, true, 0},     // at 60 and below the 50-ms tick repaints
        {61, true, true, false, 30},   // 61 div 57 = 1: every step
        {114, true, true, false, 15},  // every 2nd step
        {570, false, true, true, 0},   // a board that is not shown
        {570, true, false, false, 0},
    };
    int paints = 0;
    board.Events().OnLivePaint = [&paints](const std::function<void(TCanvas&)>& painter) {
        QImage image(200, 200, QImage::Format_RGB32);
        QPainter painter2(&image);
        TCanvas canvas(&painter2);
        canvas.SetMapping(1.0);
        painter(canvas);
        ++paints;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frequency << " Hz, visible " << c.visible
                                        << ", wires " << c.wires << ", states " << c.states);
        board.SetVisible(c.visible);
        board.SetShowWireStatesFlag(c.wires);
        board.SetShowComponentStatesFlag(c.states);
        control.StartSimulation();
        Ctx().SimFrequency = c.frequency;
        board.ResetStepCount();
        paints = 0;
        control.RunSteps(30);
        EXPECT_EQ(paints, c.expectedPaints);

        // The step alone never paints.
        paints = 0;
        board.SimStep();
        EXPECT_EQ(paints, 0);

        // The 50-ms tick repaints a shown board whatever the rate.
        control.RateTimerTimer();
        EXPECT_EQ(paints, c.visible ? int(c.wires) + int(c.states) : 0);
        control.StopSimulation();
    }
}

TEST_F(SimulationControlTest, CommandsDuringThePreparationDoNothing)
{
    TScopedFakeClock clock;
    // A project that could be opened, so that only the preparation keeps it out.
    files.SetProjectName(dir.filePath(QStringLiteral("anlage.prj")));
    ASSERT_TRUE(files.Save());
    auto* impatient = static_cast<TScImpatient*>(board.AddComponent(NewObject<TScImpatient>()));
    impatient->Control = &control;
    impatient->Files = &files;
    impatient->Clock = &clock.clock;
    impatient->OpenName = files.ProjectFileName;
    board.AddComponent(NewObject<TScCounter>());  // the pump runs before this one's turn
    const size_t items = board.CircuitItems().size();
    auto locks = std::make_shared<std::vector<bool>>();
    control.OnLockEditing = [locks](bool lock) { locks->push_back(lock); };
    messages.Clear();

    control.StartSimulation();
    QCoreApplication::processEvents();  // nothing left over either

    EXPECT_TRUE(control.Running());
    EXPECT_FALSE(control.Preparing());
    EXPECT_EQ(impatient->Prepared, 1);
    EXPECT_FALSE(impatient->Opened);
    EXPECT_EQ(board.CircuitItems().size(), items);
    EXPECT_EQ(files.ProjectFileName, dir.filePath(QStringLiteral("anlage.prj")));
    ASSERT_FALSE(locks->empty());
    EXPECT_TRUE(locks->front());  // locked before the preparation let any event through
    EXPECT_TRUE(messages.Requests().empty());
    control.RunSteps(3);
    EXPECT_EQ(counter->Steps, 3);
    impatient->Control = nullptr;
}

}  // namespace

// A run's start asks nothing about the user libraries the project names: one the user agreed
// to is loaded into its component before the preparation, one he did not agree to is told
// once the run is going, and the run starts without it at once.
TEST_F(SimulationControlTest, TheRunsStartLoadsAgreedUserLibrariesAndWaitsForNobody)
{
    const QString library = dir.filePath(QStringLiteral("libx.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), library));
    QDir().mkpath(dir.filePath(QStringLiteral("Settings")));
    TBTDLL record;
    record.SetInputCount(2);
    record.LibraryFile = library;
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer, false);
        record.WriteData(writer);
    }
    for (const bool agreed : {false, true}) {
        if (agreed) {
            ASSERT_TRUE(AgreeToUserLibrary(OpenLibraryFile(library)));
        }
        auto* dll = static_cast<TBTDLL*>(board.AddComponent(NewObject<TBTDLL>()));
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer, false);
        dll->ReadData(reader, 44);
        ASSERT_TRUE(dll->WaitsForAgreement());
        messages.Clear();
        control.StartSimulation();
        EXPECT_TRUE(control.Running());
        EXPECT_TRUE(messages.Requests().empty()) << "the start waited for a person";
        EXPECT_EQ(dll->WaitsForAgreement(), !agreed);
        EXPECT_EQ(dll->InputCount, agreed ? 3 : 2);
        control.RunSteps(2);
        QCoreApplication::processEvents();
        ASSERT_EQ(messages.Requests().size(), agreed ? 0u : 1u);
        if (!agreed) {
            EXPECT_TRUE(messages.Requests()[0].text.contains(library)) << messages.Requests()[0].text.toStdString();
        }
        control.StopSimulation();
    }
}
