// Steps per second of a board whose displays are painted while it runs: 200 counters, each
// counting the edges of an inverter that feeds itself (it toggles in every step, so the count
// changes every second step), each driving a numeric display with its count. Counters and
// displays own their front-panel elements (counter and numeric display), which repaint the
// cells whose digit changed.
//
// The loop is the fast loop's: one step per iteration, the events (and with them the paints)
// run every 17th step. Argument 0: the front-panel page with the 400 elements is hidden, so
// nothing is painted; argument 1: the page is shown (offscreen), so every change is painted.
// Argument 2 is the same board without the numeric displays (inverters and counters with
// their elements, page hidden): what the displays cost is the difference.
// Goals: the page shown at least 0.9 of the steps per second of the page hidden, and the
// hidden page at least 0.5 of the board without displays.
//
// CharacterDisplayLine/N: a character put into a character display whose line received N
// characters (below). CharacterDisplayStream/N: N characters received in one line (below).
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_SANITIZE=OFF
//   cmake --build build/rel --target bench_display_panel
//   build/rel/bench_display_panel --benchmark_repetitions=5
// The machines this runs on are shared: read the medians, and note the load average.

#include "components/digital/Gates.h"
#include "components/display/Displays.h"
#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "frontpanel/FP_Element.h"
#include "frontpanel/elements/indicators/Counter.h"
#include "frontpanel/elements/indicators/NumDisplay.h"
#include "frontpanel/elements/entries/AsciiDisplay.h"
#include "platform/Context.h"

#include "BenchWire.h"

#include "common/BenchMain.h"
#include "common/ShownElement.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPoint>
#include <QWidget>

#include <malloc.h>
#include <sys/resource.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

constexpr int kDisplays = 200;

template <class T>
T* Place(TPlatine& board, int x, int y)
{
    std::unique_ptr<T> component = NewObject<T>();
    component->X = x;
    component->Y = y;
    component->LayoutPins();
    T* raw = component.get();
    board.AppendItem(std::move(component));
    board.BindItem(raw);
    board.AttachPinSegments(raw);
    return raw;
}

template <class E>
void Link(TIOBauteil& component, QWidget& page, int x, int y)
{
    E* element = NewElement<E>(&page);
    element->move(x, y);
    element->ElementName = component.Designator();
    component.SetLink(element);
    element->Component = &component;
}

struct TPanelBoard {
    std::unique_ptr<TPlatine> board = std::make_unique<TPlatine>();
    QWidget page;
    TIOBauteil* lastCounter = nullptr;
    TIOBauteil* lastDisplay = nullptr;
};

// One row per display: inverter (its output on its own input), counter, numeric display (the
// display left out without `withDisplays`).
std::unique_ptr<TPanelBoard> BuildBoard(bool withDisplays)
{
    auto b = std::make_unique<TPanelBoard>();
    TPlatine& board = *b->board;
    b->page.resize(10 * 170, (kDisplays / 10) * 80);
    std::vector<TIOBauteil*> clocks, counters, displays;
    for (int k = 0; k < kDisplays; ++k) {
        const int y = 60 + k * 300;
        clocks.push_back(Place<TBTInverter>(board, 60, y));
        counters.push_back(Place<TBTCounter>(board, 600, y));
        const int px = (k % 10) * 170;
        const int py = (k / 10) * 80;
        Link<TCounter>(*counters.back(), b->page, px, py);
        if (withDisplays) {
            displays.push_back(Place<TBTNumDisplay>(board, 1200, y));
            Link<TNumDisplay>(*displays.back(), b->page, px, py + 34);
        }
    }
    for (int k = 0; k < kDisplays; ++k) {
        Wire(board, *clocks[k]->Outputs[0], *clocks[k]->Inputs[0], 40);
        Wire(board, *clocks[k]->Outputs[0], *counters[k]->Inputs[0], 0);
        if (withDisplays)
            Wire(board, *counters[k]->Outputs[0], *displays[k]->Inputs[0], 0);
    }
    b->lastCounter = counters.back();
    b->lastDisplay = withDisplays ? displays.back() : nullptr;
    board.StartSimulation();
    for (int k = 0; k < kDisplays; ++k) {
        const bool wired = clocks[k]->Inputs[0]->Source() == clocks[k]->Outputs[0].get() &&
                           counters[k]->Inputs[0]->Source() == clocks[k]->Outputs[0].get() &&
                           (!withDisplays || displays[k]->Inputs[0]->Source() == counters[k]->Outputs[0].get());
        if (!wired) {
            std::fprintf(stderr, "bench: row %d is not wired as built\n", k);
            std::abort();
        }
    }
    return b;
}

void BM_DisplayPanel(benchmark::State& state)
{
    ResetContext();
    ResetFrontPanelState();
    const bool shown = state.range(0) == 1;
    const bool withDisplays = state.range(0) != 2;
    std::unique_ptr<TPanelBoard> b = BuildBoard(withDisplays);
    if (shown)
        b->page.show();
    QApplication::processEvents();
    int step = 0;
    for (auto _ : state) {
        b->board->SimStep();
        if (++step % 17 == 0)
            QApplication::processEvents();
    }
    QApplication::processEvents();
    // The display must have followed its counter (it reads the count of this or the last step).
    const auto* counter = dynamic_cast<const TCounter*>(b->lastCounter->Link);
    const auto* display = withDisplays ? dynamic_cast<const TNumDisplay*>(b->lastDisplay->Link) : nullptr;
    if (!counter || (withDisplays && (!display || std::abs(display->NDValue - counter->GetCZaehlerstand()) > 1))) {
        std::fprintf(stderr, "bench: the displays do not follow their counters\n");
        std::abort();
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["panel shown"] = shown ? 1 : 0;
    state.counters["displays"] = withDisplays ? 1 : 0;
    b->board->EndSimulation();
}

BENCHMARK(BM_DisplayPanel)->Arg(0)->Arg(1)->Arg(2)->MinTime(3.0)->Unit(benchmark::kMicrosecond);

// CharacterDisplayLine/N: one character put into a shown character display whose last line
// has received N characters without a carriage return (it keeps the line's last rows), written
// to the text area (as at the next tick) and painted. Goal: well under 50 ms a character
// whatever the line received.
void BM_CharacterDisplayLine(benchmark::State& state)
{
    QWidget page;
    auto* display = ShownElement<TASCII_Display>(page, QRect(10, 10, 160, 64));
    const auto length = int(state.range(0));
    const auto fill = std::chrono::steady_clock::now();
    for (int i = 0; i < length; ++i) {
        display->PutChar(uint8_t('a' + i % 26));
        if (i % 256 == 255)
            display->LineCount();  // a full buffer is written at once
    }
    display->LineCount();
    const std::chrono::duration<double> filled = std::chrono::steady_clock::now() - fill;
    // What the display keeps of the line (its last rows), which the runs below leave as it is.
    const auto kept = display->Text().size();
    int i = 0;
    for (auto _ : state) {
        display->PutChar(uint8_t(i++ % 2 ? 8 : 'z'));  // the line keeps its length
        display->LineCount();
        display->repaint();
    }
    if (kept == 0 || display->Text().size() != kept)
        state.SkipWithError("the line changed its length");
    state.counters["fill s"] = filled.count();
}

BENCHMARK(BM_CharacterDisplayLine)->Arg(100)->Arg(4800)->Arg(100000)->Iterations(20)->Repetitions(3)->Unit(benchmark::kMillisecond);

// The heap in use, and the peak resident memory of the process so far, in MB.
double HeapInUseMb()
{
    return double(mallinfo2().uordblks) / 1e6;
}

double PeakMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1e3;
}

// CharacterDisplayStream/N: N characters without a carriage return received by a shown
// character display of its usual size (160 x 64): put one by one as the component puts them,
// written to the text area at each full buffer, and at each tick (every 500 characters: 10 kB/s
// at the 50-ms tick) the display painted and the events handled. Counters: the time a character
// ("per char"), the heap the display holds at the end ("held MB") and the process's peak
// resident memory ("peak MB"; run one size a process to read it for that size). Goal: the time
// a character the same from 1 KB to 10 MB, and the memory bounded.
void BM_CharacterDisplayStream(benchmark::State& state)
{
    const auto total = int(state.range(0));
    double held = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const double before = HeapInUseMb();
        auto page = std::make_unique<QWidget>();
        auto* display = ShownElement<TASCII_Display>(*page, QRect(10, 10, 160, 64));
        state.ResumeTiming();
        for (int i = 0; i < total; ++i) {
            display->PutChar(uint8_t('a' + i % 26));
            if (i % 500 == 499) {
                display->LineCount();
                display->repaint();
                QApplication::processEvents();
            }
        }
        display->LineCount();
        display->repaint();
        QApplication::processEvents();
        state.PauseTiming();
        held = HeapInUseMb() - before;
        if (display->Text().isEmpty())
            state.SkipWithError("the display shows nothing");
        page.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["per char"] = benchmark::Counter(double(total), benchmark::Counter::kIsIterationInvariantRate |
                                                                      benchmark::Counter::kInvert);
    state.counters["held MB"] = held;
    state.counters["peak MB"] = PeakMb();
}

BENCHMARK(BM_CharacterDisplayStream)
    ->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Arg(10000000)
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
