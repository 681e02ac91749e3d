// What a web browser element costs while its address waits for a run.
//
// PaintWaitingAddress/N: one repaint of a 200 x 200 browser element whose address, read with a
// project, waits for the run (the element shows the address and a sentence that says so), for
// an address of N characters (1 000, 10 000, 100 000, 1 000 000). The time of a paint must not
// grow with N: the element lays out only what it can show.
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
#include <QWidget>

#include <memory>

namespace {

void BM_PaintWaitingAddress(benchmark::State& state)
{
    ResetContext();
    ResetFrontPanelState();
    QByteArray bytes;
    {
        std::unique_ptr<TFP_Browser> stored(NewElement<TFP_Browser>(nullptr));
        stored->CurrentURL = QStringLiteral("http://127.0.0.1:9/") + QString(qsizetype(state.range(0)), u'a');
        QBuffer out(&bytes);
        out.open(QIODevice::WriteOnly);
        TWriter writer(out);
        stored->WriteElementData(writer);
    }
    // Read without a page, so that no view is made; on the page it waits for the run.
    std::unique_ptr<TFP_Browser> element(NewElement<TFP_Browser>(nullptr));
    {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        TReader reader(in);
        element->ReadElementData(reader, 44);
    }
    QWidget page;
    element->setParent(&page);
    if (element->Control() || element->MayLoad())
        state.SkipWithError("the address does not wait");
    QImage image(element->size(), QImage::Format_RGB32);
    for (auto _ : state)
        element->render(&image);
    state.counters["address chars"] = double(state.range(0));
    element.reset();
    ResetFrontPanelState();
}

BENCHMARK(BM_PaintWaitingAddress)->Arg(1000)->Arg(10000)->Arg(100000)->Arg(1000000)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
