// Processor time of repainting the front panel on the X window system: the example project's
// panel (examples/Example.prj, four LEDs), shown as a window, without and then with a web browser
// element on its page. "one LED": one LED changes and is repainted; "whole window": the whole
// window is repainted. Each repaint is drawn and handed to the window system at once, as the
// event loop does it after an update, in the thread that also runs the circuit.
//
// CPU is that thread's processor time per repaint; "process_ms" adds every other thread's (a
// software OpenGL renderer draws in threads of its own); "rss_MB", "threads" and "llvmpipe" are
// the process's memory, its threads and its software renderer's threads after the runs.
// The browser element stays once placed, so the runs without it come first.
//
// Needs an X display (DISPLAY; Xvfb with a window manager will do). Without one it says so and
// measures nothing.
//
// Run (Release build):
//   cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_TESTS=OFF -DTAVRINOL_BENCH=ON
//   cmake --build build/release --target bench_panel_repaint
//   DISPLAY=:1 build/release/bench_panel_repaint --benchmark_repetitions=5

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/Led.h"
#include "frontpanel/elements/media/BrowserControl.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "platform/Filer.h"
#include "shell/mainwindow/ProjectFiles.h"

#include "common/BenchMain.h"
#include "common/PanelApplication.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace {

struct TPanel {
    std::unique_ptr<TFrontplatte> window;
    std::unique_ptr<TPlatine> board;
    TProjectFiles project;
    std::vector<TPLED*> leds;
    TFP_Browser* browser = nullptr;
};

TPanel* g_panel = nullptr;

double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void Settle(int ms)
{
    const QDeadlineTimer until(ms);
    while (!until.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Loads the example project into a shown front-panel window; an empty text when it worked.
QString OpenExample(TPanel& p)
{
    QFile file(QStringLiteral(TAVRINOL_EXAMPLE_PROJECT));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("cannot read ") + file.fileName();
    QByteArray bytes = file.readAll();
    p.window = std::make_unique<TFrontplatte>();
    p.board = std::make_unique<TPlatine>();
    p.project.MainBoard = p.board.get();
    p.project.FrontPanel = p.window.get();
    p.project.BindBoard(*p.board);
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, true);
    p.project.ReadProjectBody(reader, p.project.ReadProjectHeader(reader));
    for (TFP_Element* e : p.window->RootDesign()->Elements)
        if (auto* led = dynamic_cast<TPLED*>(e))
            p.leds.push_back(led);
    if (p.leds.empty())
        return QStringLiteral("the example project has no LED on its panel");
    p.window->ActivateDesign(p.window->RootDesign());
    p.window->show();
    Settle(1000);
    return {};
}

// A browser element beside the LEDs, showing its start page (no network); waits until it shows.
QString PlaceBrowser(TPanel& p)
{
    auto* browser = dynamic_cast<TFP_Browser*>(p.window->RootDesign()->AddElement(QStringLiteral("TFP_Browser")));
    if (!browser)
        return QStringLiteral("no browser element");
    browser->setGeometry(20, 80, 220, 160);
    browser->SetFrontplattenNR(0);
    p.window->ActivateDesign(p.window->RootDesign());
    if (!browser->Control())
        return QStringLiteral("no browser view: ") + BrowserModuleError();
    const QDeadlineTimer until(30000);
    while (browser->Control()->Busy() && !until.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    Settle(1000);
    p.browser = browser;
    return {};
}

int CountThreads(bool softwareRenderer)
{
    int n = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (!softwareRenderer || (comm.open(QIODevice::ReadOnly) && comm.readAll().startsWith("llvmpipe")))
            ++n;
    }
    return n;
}

double ResidentMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return 0;
}

void BM_PanelRepaint(benchmark::State& state, bool whole, bool withBrowser)
{
    TPanel& p = *g_panel;
    if (withBrowser && !p.browser) {
        const QString error = PlaceBrowser(p);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    if (!withBrowser && p.browser) {
        state.SkipWithError("the browser element is placed already: run the benchmarks in order");
        return;
    }
    TPLED* led = p.leds.front();
    const double processStart = ProcessSeconds();
    for (auto _ : state) {
        if (whole) {
            p.window->update();
        } else {
            led->SetEingeschaltet(!led->Eingeschaltet);
            led->update();
        }
        // The repaint the event loop would do next, now: drawn and handed to the window system.
        QCoreApplication::sendPostedEvents(p.window.get(), QEvent::UpdateRequest);
    }
    const double processSeconds = ProcessSeconds() - processStart;
    QApplication::processEvents();
    state.counters["process_ms"] = benchmark::Counter(processSeconds * 1e3 / double(state.iterations()));
    state.counters["rss_MB"] = ResidentMB();
    state.counters["threads"] = CountThreads(false);
    state.counters["llvmpipe"] = CountThreads(true);
}

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = PanelApplication(argc, argv, "bench_panel_repaint");
    if (!app)
        return 0;
    TPanel panel;
    const QString error = OpenExample(panel);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_panel_repaint: %s\n", qPrintable(error));
        return 1;
    }
    g_panel = &panel;
    for (const bool browser : {false, true})
        for (const bool whole : {false, true}) {
            const std::string name = std::string("BM_PanelRepaint/") + (whole ? "whole_window" : "one_led") +
                                     (browser ? "/browser" : "/no_browser");
            benchmark::RegisterBenchmark(name.c_str(), BM_PanelRepaint, whole, browser)
                ->MinTime(1.0)
                ->Unit(benchmark::kMicrosecond);
        }
    const int result = RunRegisteredBenchmarks(argc, argv);
    g_panel = nullptr;
    for (TFP_Element* e : panel.window->RootDesign()->Elements)
        if (e->Component) {
            e->Component->SetLink(nullptr);
            e->Component = nullptr;
        }
    panel.board.reset();
    panel.window.reset();
    ResetBoardHooks();
    return result;
}
