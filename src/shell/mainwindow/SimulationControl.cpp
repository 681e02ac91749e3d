#include "shell/mainwindow/SimulationControl.h"

#include "components/file/UserLibrary.h"
#include "core/board/Platine.h"
#include "core/engine/EventPump.h"
#include "core/engine/HiTimer.h"
#include "core/board/StateFile.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "core/model/Iobt.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/RunNoticeWindows.h"
#include "platform/Types.h"
#include "ui/Formats.h"

#include <QScopedValueRollback>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <exception>
#include <utility>

namespace {

TSimulationControl* g_control = nullptr;

}  // namespace

TSimulationControl* SimulationControl()
{
    return g_control;
}

void RequestSimulationStop()
{
    if (g_control)
        g_control->RequestStop();
}

TSimulationControl::TSimulationControl()
{
    m_simTimer = std::make_unique<TWLXHiTimer>();
    m_simTimer->SetUseThread(false);
    m_simTimer->SetInterval(1);
    m_simTimer->SetOnTimer([this](TWLXHiTimer*) { SimTimerTimer(); });
    m_rateTimer = std::make_unique<TWLXHiTimer>();
    m_rateTimer->SetUseThread(false);
    m_rateTimer->SetInterval(50);
    m_rateTimer->SetOnTimer([this](TWLXHiTimer*) { RateTimerTimer(); });
    // Served by every event loop, also a dialog's: the run goes on at its rate while the user
    // has a file dialog or a question open.
    m_fastTimer = std::make_unique<QTimer>();
    m_fastTimer->setInterval(0);
    QObject::connect(m_fastTimer.get(), &QTimer::timeout, [this] { FastBatch(); });
    if (!g_control)
        g_control = this;
}

TSimulationControl::~TSimulationControl()
{
    m_simTimer->SetEnabled(false);
    m_rateTimer->SetEnabled(false);
    m_fastTimer->stop();
    if (g_control == this)
        g_control = nullptr;
}

TFrontplatte* TSimulationControl::Panel() const
{
    return FrontPanel ? FrontPanel : Frontplatte();
}

QString TSimulationControl::ProjectFileName() const
{
    return Project ? Project->ProjectFileName : QString();
}

bool TSimulationControl::Running() const
{
    return Ctx().SimRunning;
}

bool TSimulationControl::Preparing() const
{
    return MainBoard && MainBoard->Preparing();
}

void TSimulationControl::SetSimTimer(bool on)
{
    m_simTimerOn = on;
    if (RealTimers)
        m_simTimer->SetEnabled(on);
}

void TSimulationControl::SetRateTimer(bool on)
{
    m_rateTimerOn = on;
    if (RealTimers)
        m_rateTimer->SetEnabled(on);
}

void TSimulationControl::ProcessEvents()
{
    // A person's click or key waits for the event loop the run returns to: a question it leads
    // to is asked there, where the run's timers go on, not inside a step's pass that holds them.
    PassEventsHoldingInput();
}

// --- Start ---------------------------------------------------------------------------------------

void TSimulationControl::StartSimulation()
{
    if (Preparing() || m_askingLibraries)
        return;  // the start going on goes on
    if (Ctx().Ending)
        return;  // the program ends: a dialog closed for the end brings no run back
    // A start never waits for a person: what it tells (a backup not written, a device missing,
    // a port taken) stands beside the windows and the run starts without it; a question it
    // asks takes the answer of nobody's choice.
    const QScopedValueRollback starting(Ctx().SimStarting, true);
    TFrontplatte* panel = Panel();
    const bool running = Ctx().SimRunning;
    // The bounds to come back to are those of edit mode.
    if (panel && !running)
        panel->SetSavedBounds(panel->WindowBounds());
    // A failed backup is reported and does not hold up the run.
    if (!Ctx().RuntimeMode && Project)
        Project->SaveBackup();
    StartArmed = false;
    if (running || !MainBoard)
        return;
    // The user libraries the project names that the user agreed to are loaded before the
    // preparation (a library may change its component's pins); the others are told, and the
    // run starts without them.
    {
        const QScopedValueRollback asking(m_askingLibraries, true);
        std::vector<TIOBauteil*> components;
        MainBoard->CollectLeafComponents(components);
        LoadWaitingLibraries(components, ProjectFileName());
    }

    m_stopRequested = false;
    m_statesSaved = false;
    m_stateFileError.clear();
    if (OnStatusText)
        OnStatusText(QStringLiteral("Start..."));
    // The preparation lets events run: nothing may edit the circuit meanwhile.
    if (OnLockEditing)
        OnLockEditing(true);
    try {
        if (OnPrepareDevices)
            OnPrepareDevices();
        MainBoard->StartSimulation();
    } catch (const std::exception& e) {
        // A component that cannot be prepared: release what was set up and stay idle.
        MainBoard->EndSimulation();
        if (OnLockEditing)
            OnLockEditing(Ctx().RuntimeMode);
        if (OnStatusText)
            OnStatusText(QStringLiteral("---"));
        MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        ShowRunNoticeCounts();
        return;
    }
    Ctx().SimFrequency = 0;

    TDesign* design = Project ? Project->ActiveDesign() : (panel ? panel->RootDesign() : nullptr);
    if (design) {
        design->Deselect(-1);
        design->RestoreZOrder();
    }
    if (panel)
        panel->SetRunMode(true);
    if (OnLockEditing)
        OnLockEditing(true);
    if (OnShowFrontPanel)
        OnShowFrontPanel();

    MainBoard->ResetStepCount();
    RateTicks = 0;
    m_rateStart = Clock().PerformanceCounter();
    SetRateTimer(true);
    Ctx().SimRunning = true;
    SetSimTimer(true);
    if (OnRunStateChanged)
        OnRunStateChanged(true);

    const QString project = ProjectFileName();
    if (panel && panel->RootDesign()) {
        // In the editor the panel runs where the user has put it: the state file's place is
        // that of the last stop (or of another unsaved project) and would undo a drag.
        if (panel->Options().AutoSave)
            panel->LoadDefaultSettings(project, !Ctx().RuntimeMode);
        else
            panel->RootDesign()->ApplyStartValue();
    }
    if (OnShowFrontPanel)
        OnShowFrontPanel();
    LoadComponentStateFile(project);
    if (panel)
        panel->StartWebServer();
    if (panel && panel->ActiveDesign()) {
        panel->ActiveDesign()->RefreshTransparency(panel);
        panel->ActiveDesign()->update();
    }

    // The start ends here: what the run itself tells, and what its stop tells, is told as in a
    // run started slow.
    Ctx().SimStarting = false;
    ShowRunNoticeCounts();
    if (SimFast && Ctx().SimRunning)
        RunFast();
}

void TSimulationControl::StartSimulationKey()
{
    if (!Ctx().SimRunning)
        StartSimulation();
}

void TSimulationControl::StartButtonPressed()
{
    StartArmed = true;
}

void TSimulationControl::StartIfArmed()
{
    if (StartArmed)
        StartSimulation();
}

// --- Stop ----------------------------------------------------------------------------------------

void TSimulationControl::RequestStop()
{
    if (!Ctx().SimRunning || m_stopRequested)
        return;
    m_stopRequested = true;
    // From inside a step the states are saved as the stop fires: the components after the stop
    // must not step once more before they are saved. The teardown waits for the end of the step.
    if (MainBoard && MainBoard->StepDepth() > 0) {
        SaveRunStates(&m_stateFileError);
        m_statesSaved = true;
    }
}

void TSimulationControl::StopSimulation()
{
    // Never from inside a step: the loop carries the stop out once the step is done.
    if (MainBoard && MainBoard->StepDepth() > 0) {
        RequestStop();
        return;
    }
    SetSimTimer(false);
    m_fastTimer->stop();
    if (!Ctx().SimRunning)
        return;
    SetRateTimer(false);
    Ctx().SimRunning = false;
    m_stopRequested = false;

    TFrontplatte* panel = Panel();
    QString stateFileError = std::exchange(m_stateFileError, QString());
    if (!std::exchange(m_statesSaved, false))
        SaveRunStates(&stateFileError);
    if (!stateFileError.isEmpty())
        ReportStateFileError(ProjectFileName(), stateFileError);
    if (panel)
        panel->SetRunMode(false);
    if (OnLockEditing)
        OnLockEditing(Ctx().RuntimeMode);
    if (OnStatusText)
        OnStatusText(QStringLiteral("---"));
    if (MainBoard) {
        if (MainBoard->ShowWireStates())
            MainBoard->SetShowWireStates(false);
        try {
            MainBoard->EndSimulation();
        } catch (const std::exception& e) {
            MessageDlg(QString::fromUtf8(e.what()), mtError, mbOK);
        }
    }
    if (OnRunStateChanged)
        OnRunStateChanged(false);
    if (panel) {
        panel->ActivateDesign(panel->ActiveDesign() ? panel->ActiveDesign() : panel->RootDesign());
        panel->SetPublishMode(panel->PublishMode());
        if (!panel->Options().AutoSave && panel->RootDesign())
            panel->RootDesign()->ApplyStartValue();
        if (panel->isVisible())
            panel->raise();
    }
    ShowRunNoticeCounts();
}

void TSimulationControl::StopSimulationKey()
{
    if (Ctx().SimRunning)
        StopSimulation();
}

// --- Stepping ------------------------------------------------------------------------------------

bool TSimulationControl::StepOnce()
{
    try {
        const QScopedValueRollback stepping(Ctx().Stepping, true);
        MainBoard->SimStep();
    } catch (const std::exception& e) {
        HandleStepError(QString::fromUtf8(e.what()));
        return false;
    } catch (...) {
        HandleStepError(QString());
        return false;
    }
    RepaintAfterStep();
    if (m_stopRequested) {
        StopSimulation();
        return false;
    }
    return true;
}

void TSimulationControl::RepaintAfterStep()
{
    if (!MainBoard->ShowWireStates() && !MainBoard->ShowComponentStates())
        return;
    const int32_t frequency = Ctx().SimFrequency;
    if (frequency > 60 && MainBoard->StepCount() % (frequency / 57) == 0)
        MainBoard->RepaintLiveStates();
}

void TSimulationControl::HandleStepError(const QString& message)
{
    m_stopRequested = false;
    StopSimulation();
    QString text = Lang3Q("Fehler im Simulationsschritt, die Simulation wurde angehalten.",
                          "Error in a simulation step; the simulation was stopped.",
                          "Erreur dans un pas de simulation ; la simulation a été arrêtée.");
    if (!message.isEmpty())
        text += QLatin1Char('\n') + message;
    MessageDlg(text, mtError, mbOK);
}

int TSimulationControl::RunSteps(int n)
{
    int done = 0;
    while (done < n && Ctx().SimRunning && MainBoard) {
        if (!StepOnce())
            return done + (Ctx().SimRunning ? 1 : 0);
        ++done;
        if (MainBoard->StepCount() % kEventInterval == 0)
            ProcessEvents();
    }
    return done;
}

void TSimulationControl::RunFast()
{
    if (Ctx().SimRunning && SimFast && MainBoard && !m_fastTimer->isActive()) {
        // Started by the loop, which has taken the input an earlier step held back: a note of it
        // left from before would keep the run's passes from stepping where no loop turns.
        HeldInputWaitsForTheLoop();
        m_fastTimer->start();
    }
}

void TSimulationControl::FastBatch()
{
    if (!Ctx().SimRunning || !SimFast || !MainBoard) {
        m_fastTimer->stop();
        return;
    }
    // A step that lets events run (a device waiting for its answer) is not stepped into.
    if (m_inFastBatch || MainBoard->StepDepth() > 0)
        return;
    // Input held back in the last batch's waits goes first: the loop takes it in this turn,
    // or, inside the run's passes, once they have given the loop back.
    if (HeldInputWaitsForTheLoop())
        return;
    const QScopedValueRollback inBatch(m_inFastBatch, true);
    do {
        if (!StepOnce())
            return;
    } while (Ctx().SimRunning && SimFast && MainBoard->StepCount() % kEventInterval != 0);
}

void TSimulationControl::SetShowWireStates(bool on)
{
    if (!MainBoard)
        return;
    MainBoard->SetShowWireStatesFlag(on);
    if (Running()) {
        MainBoard->SetShowWireStates(on);
        if (on)
            MainBoard->RepaintLiveStates();
    }
    if (OnShowFrontPanel)
        OnShowFrontPanel();
}

void TSimulationControl::SetShowComponentStates(bool on)
{
    if (!MainBoard)
        return;
    MainBoard->SetShowComponentStatesFlag(on);
    MainBoard->SetShowComponentStates(on);
    if (on && Running())
        MainBoard->RepaintLiveStates();
    if (OnShowFrontPanel)
        OnShowFrontPanel();
}

void TSimulationControl::SetSpeed(bool fast)
{
    SimFast = fast;
    if (OnSpeedStored)
        OnSpeedStored(fast);
    if (SimFast)
        RunFast();
    else
        SetSimTimer(Ctx().SimRunning);
}

// --- Timers --------------------------------------------------------------------------------------

void TSimulationControl::SimTimerTimer()
{
    if (SimTimerBusy || !MainBoard || Closing)
        return;
    {
        const QScopedValueRollback busy(SimTimerBusy, true);
        SetSimTimer(false);
        // In a fast run these passes step too: they give the loop back as soon as input waits.
        for (int i = 0; i < kSlowPasses && !(SimFast && InputHeldInAStep()); ++i)
            ProcessEvents();
        if (Ctx().SimRunning && !SimFast && MainBoard) {
            if (StepOnce())
                for (int i = 0; i < kSlowPasses; ++i)
                    ProcessEvents();
        }
    }
    if (Ctx().SimRunning)
        SetSimTimer(true);
}

void TSimulationControl::RateTimerTimer()
{
    if (!MainBoard || Closing || !Ctx().SimRunning)
        return;
    if (++RateTicks >= kTicksPerSecond) {
        // Steps per second over the time that really passed (ticks may come late).
        const int64_t now = Clock().PerformanceCounter();
        const int64_t elapsed = now - m_rateStart;
        const int64_t frequency = Clock().PerformanceFrequency();
        int64_t rate = MainBoard->StepCount();
        if (elapsed > 0 && frequency > 0)
            rate = int64_t(RoundHalfEven(Extended(rate) * Extended(frequency) / Extended(elapsed)));
        Ctx().SimFrequency = int32_t(std::min<int64_t>(rate, INT32_MAX));
        if (OnStatusText)
            OnStatusText(StepRateText(Ctx().SimFrequency));
        ShowRunNoticeCounts();
        RateTicks = 0;
        MainBoard->ResetStepCount();
        m_rateStart = now;
    }
    try {
        const QScopedValueRollback stepping(Ctx().Stepping, true);
        MainBoard->TickClockedObjects();
    } catch (const std::exception& e) {
        HandleStepError(QString::fromUtf8(e.what()));
        return;
    }
    MainBoard->RepaintLiveStates();
    if (OnPinHint) {
        if (HoverPin) {
            const QString name = HoverPin->Name();
            const QString value = name.startsWith(QLatin1Char('$'))
                                      ? HoverPin->GetPinText()
                                      : ValueToText(HoverPin->Value.Get());
            OnPinHint(name + QStringLiteral(" = ") + value);
        } else {
            OnPinHint(QString());
        }
    }
}

QString TSimulationControl::StepRateText(int32_t stepsPerSecond)
{
    if (stepsPerSecond < 10000)
        return QString::number(stepsPerSecond) + QStringLiteral(" Hz");
    QString number = QString::number(double(stepsPerSecond) / 1000.0, 'f', 1);
    number.replace(QLatin1Char('.'), LocaleDecimalSeparator());
    return number + QStringLiteral(" kHz");
}

// --- Component state file ------------------------------------------------------------------------

bool TSimulationControl::SaveComponentStateFile(const QString& projectFileName)
{
    if (!MainBoard)
        return false;
    QString error;
    if (::SaveComponentStateFile(*MainBoard, projectFileName, &error))
        return true;
    ReportStateFileError(projectFileName, error);
    return false;
}

void TSimulationControl::SaveRunStates(QString* error)
{
    TFrontplatte* panel = Panel();
    const QString project = ProjectFileName();
    // Both write the same state file: a failure is reported once (the panel's by its INI file).
    if (panel && panel->Options().AutoSave
        && panel->SaveDefaultSettings(project) == TIniFile::TSave::Failed)
        return;
    if (MainBoard)
        ::SaveComponentStateFile(*MainBoard, project, error);
}

void TSimulationControl::ReportStateFileError(const QString& projectFileName, const QString& error)
{
    MessageDlg(Lang3Q("Die Zustandsdatei konnte nicht gespeichert werden:\n",
                      "The state file could not be saved:\n",
                      "Le fichier d'état n'a pas pu être enregistré :\n") +
                   ComponentStateFileName(projectFileName) + QLatin1Char('\n') + error,
               mtWarning, mbOK);
}

void TSimulationControl::LoadComponentStateFile(const QString& projectFileName)
{
    if (!MainBoard)
        return;
    try {
        ::LoadComponentStateFile(*MainBoard, projectFileName);
    } catch (const std::exception& e) {
        MessageDlg(QString::fromUtf8(e.what()), mtWarning, mbOK);
    }
}
