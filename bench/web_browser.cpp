// What a web browser element costs while its address waits for a run.
//
// The element then shows the address and a sentence that says the page is loaded when the run
// starts. A paint lays out only what it shows: a few lines of the address in a column of bounded
// width, and nothing at all when the exposed part of the element does not reach the text. So a
// paint stays under kBoundMs whatever the address and the element's stored size; a paint that
// takes longer reports an error in place of its figures, and the program exits 1. (The tests
// hold the paint to what it shows by the bytes it allocates: BrowserTest.)
//
// PaintWaitingAddress/N: one repaint of a 200 x 200 element whose address has N characters
// (1 000, 10 000, 100 000, 1 000 000).
// PaintWaitingLargeElement/W/H: one repaint of the part a 1600 x 1000 window shows of a W x H
// element (4000 x 3000, 8000 x 6000, 20000 x 20000; width and height are stored in the
// project) whose address has 1 000 000 characters: the middle, where the text stands, and the
// top left corner, which the text does not reach.
//
// Run (Release build): build/release/bench_web_browser

#include "frontpanel/FP_Element.h"
#include "frontpanel/elements/media/WebBrowser.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QBuffer>
#include <QImage>
#include <QRegion>
#include <QWidget>

#include <ctime>
#include <memory>

namespace {

// The most one paint of a waiting element may take.
constexpr double kBoundMs = 50.0;

// An element whose stored address of `chars` characters waits for the run, on a page of its own.
struct TWaitingElement {
    TWaitingElement(qsizetype chars, QSize size)
    {
        ResetContext();
        ResetFrontPanelState();
        QByteArray bytes;
        {
            std::unique_ptr<TFP_Browser> stored(NewElement<TFP_Browser>(nullptr));
            stored->resize(size);
            stored->CurrentURL = QStringLiteral("http://127.0.0.1:9/") + QString(chars, u'a');
            QBuffer out(&bytes);
            out.open(QIODevice::WriteOnly);
            TWriter writer(out);
            stored->WriteElementData(writer);
        }
        // Read without a page, so that no view is made; on the page it waits for the run.
        element.reset(NewElement<TFP_Browser>(nullptr));
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TReader reader(in);
        element->ReadElementData(reader, 44);
        element->setParent(&page);
    }
    ~TWaitingElement()
    {
        element.reset();
        ResetFrontPanelState();
    }
    bool Waits() const { return !element->Control() && !element->MayLoad(); }

    QWidget page;
    std::unique_ptr<TFP_Browser> element;
};

// Paints `exposed` of the element into image per iteration, and holds the paint to the bound.
void PaintExposed(benchmark::State& state, TWaitingElement& waiting, const QRect& exposed)
{
    if (!waiting.Waits()) {
        state.SkipWithError("the address does not wait");
        return;
    }
    QImage image(exposed.size(), QImage::Format_RGB32);
    waiting.element->render(&image, QPoint(), QRegion(exposed));  // fonts and caches once
    // The bound holds the processor time of this thread: other work on the machine does not
    // count against it.
    const auto threadMs = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    };
    const double start = threadMs();
    for (auto _ : state)
        waiting.element->render(&image, QPoint(), QRegion(exposed));
    const double ms = (threadMs() - start) / double(std::max<int64_t>(1, state.iterations()));
    state.counters["bound ms"] = kBoundMs;
    if (ms > kBoundMs)
        state.SkipWithError("a paint takes longer than the bound");
}

void BM_PaintWaitingAddress(benchmark::State& state)
{
    TWaitingElement waiting(qsizetype(state.range(0)), QSize(200, 200));
    PaintExposed(state, waiting, waiting.element->rect());
    state.counters["address chars"] = double(state.range(0));
}

BENCHMARK(BM_PaintWaitingAddress)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

void BM_PaintWaitingLargeElement(benchmark::State& state)
{
    const QSize size(int(state.range(0)), int(state.range(1)));
    TWaitingElement waiting(1000000, size);
    const QSize window(1600, 1000);
    const bool middle = state.range(2) != 0;
    const QPoint at = middle ? QRect(QPoint(), size).center() - QPoint(window.width() / 2, window.height() / 2)
                             : QPoint();
    PaintExposed(state, waiting, QRect(at, window));
    state.SetLabel(middle ? "middle" : "corner");
}

BENCHMARK(BM_PaintWaitingLargeElement)
    ->ArgNames({"w", "h", "middle"})
    ->Args({4000, 3000, 1})->Args({8000, 6000, 1})->Args({20000, 20000, 1})
    ->Args({20000, 20000, 0})
    ->Repetitions(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
