// What a failure told in every step costs a fast run once the boxes of the run stand: a board of
// one component that tells a failure in each of its steps, with a text that changes (its step
// number in it), as a box after the step (MessageBoxAfterStep, "Posted") or as a box of its own
// (MessageBoxText with OK, "Direct"); the first eight stand as boxes of the run (windows on the
// offscreen platform), every later one goes beyond them. "Quiet" tells nothing: the run's own
// cost. The run control steps as in the program: the fast loop with the events every 17th step,
// the two timers real (the rate is measured once a second). An iteration is one run of 20 000
// steps, timed from its first step to its last; the counter "steps/s" is the run's rate and
// "us/step" its time per step.
//
// Run (Release build):
//   cmake --build build/release --target bench_run_boxes
//   build/release/bench_run_boxes [--benchmark_repetitions=5]

#include "core/board/BoardClasses.h"
#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/RunNoticeWindows.h"
#include "shell/mainwindow/SimulationControl.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <chrono>

namespace {

enum class TTelling { Quiet, Posted, Direct };

// Tells a failure in every step; asks for the stop at its last step.
class TBenchTeller : public TGrundBT {
public:
    TV_CLASS_NAME(TBenchTeller)
    TBenchTeller()
    {
        SetOutputCount(1);
        SetPrefix(QStringLiteral("TELL"));
    }
    void Calculate() override
    {
        ++Steps;
        if (Steps == 1)
            First = std::chrono::steady_clock::now();
        if (Telling != TTelling::Quiet) {
            const QString text =
                QStringLiteral("Das Gerät an COM 3 antwortet nicht (Anfrage %1).").arg(++Told);
            if (Telling == TTelling::Posted)
                MessageBoxAfterStep(text, QStringLiteral("Multimeter"), mtWarning);
            else
                MessageBoxText(text, QStringLiteral("Multimeter"), mbOK, mtWarning);
        }
        if (Steps == StopAt) {
            Last = std::chrono::steady_clock::now();
            RequestSimulationStop();
        }
    }
    TTelling Telling = TTelling::Quiet;
    int Steps = 0;
    int StopAt = 0;
    long Told = 0;
    std::chrono::steady_clock::time_point First;
    std::chrono::steady_clock::time_point Last;
};

constexpr int kStepsPerRun = 20000;

// One run of n steps in the fast loop; returns its time from the first step to the last.
double RunOnce(TSimulationControl& control, TBenchTeller& teller, int n)
{
    teller.Steps = 0;
    teller.StopAt = n;
    control.StartSimulation();
    while (control.Running())
        QCoreApplication::processEvents();
    return std::chrono::duration<double>(teller.Last - teller.First).count();
}

void BM_FastRun(benchmark::State& state, TTelling telling)
{
    ResetContext();
    ResetBoardHooks();
    RegisterCoreBaseClasses(ClassRegistry());
    RegisterBoardClasses(ClassRegistry());
    ClassRegistry().RegisterClass<TBenchTeller>();
    QTemporaryDir dir;
    Ctx().ProgramFolder = dir.path() + u'/';
    SetMessageResponder({});
    const TScopedRunNoticeWindows windows;
    {
        TPlatine board;
        auto* teller = static_cast<TBenchTeller*>(board.AddComponent(NewObject<TBenchTeller>()));
        TSimulationControl control;
        control.MainBoard = &board;
        control.SimFast = true;
        teller->Telling = telling;
        RunOnce(control, *teller, 100);  // the first failures stand as boxes from here on
        for (auto _ : state)
            state.SetIterationTime(RunOnce(control, *teller, kStepsPerRun));
        const double steps = double(state.iterations()) * kStepsPerRun;
        state.counters["steps/s"] = benchmark::Counter(steps, benchmark::Counter::kIsRate);
        state.counters["us/step"] = benchmark::Counter(
            steps * 1e-6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }
    SetMessageResponder({});
    ResetBoardHooks();
    ResetContext();
}

BENCHMARK_CAPTURE(BM_FastRun, Quiet, TTelling::Quiet)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastRun, Posted, TTelling::Posted)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FastRun, Direct, TTelling::Direct)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
