// What the Y(t) recorder costs.
//
// StepRate/0: steps per second of a ring of 1 000 mixed components (the board of
// bench/step_rate). StepRate/1: the same board with two Y(t) recorders (8 channels) wired to
// eight of its outputs, each recording one sample per channel after every step (the sampling
// clock's worst case: a tick per step), batches following the recording as at 1 ms. The goal
// is at least 0.9 of the rate without them. Each repetition records 60 000 steps, below the
// limit of a recording.
//
// PaintMillionPoints: one repaint of an 800 x 400 chart whose curve holds 1 000 000 points
// (goal: under 20 ms; the curve is drawn with at most a min/max stroke per pixel column).
//
// ReadFile/N: reading a recorder file of one curve with N points (1 000, 100 000 and
// 1 000 000) as the writer writes them, from its bytes in memory. The time a point
// ("s/point") must not grow with N; "peak MB" is how far the resident memory rose above its
// level before the read (the file's bytes are already there; the points read are counted).
//
// LoadComments/N: loading a recorder file with N comments (1 000, 10 000, 40 000) into a shown
// Y(t) recorder element, from its bytes in memory (read, applied, every comment a label placed
// on the chart, and painted). A file gives at most kMaxGrfComments (10 000) comments, the rest
// is cut: 40 000 loads 10 000. The time a loaded comment ("s/comment") must not grow with N.
//
// LoadNulComments/comments/bytes: the same load for comments of NUL bytes (what no font holds),
// 100 comments of 1 000, 10 000 and 100 000 bytes each (files of 0.1, 1 and 10 MB) and 10 000
// comments of 1 000 bytes (10 MB). The time a byte of the file ("s/byte") must not grow with the
// comments' length, and the 10 MB files must load in under a second.
//
// PaintNoLineEnds/MB: one repaint of a Y(t) recorder's chart after loading a file of MB
// megabytes of NUL bytes without a line end (1 and 16; what a crash can leave), as "paint"
// per iteration; "load ms" is the load before. Neither may grow with the file.
//
// PrintPage/lines, PrintPdf/lines, PreviewOpens/lines: a chart with that many print comment
// lines (770 000: a 10 MB file) painted as the preview's page, printed to a PDF file, and its
// preview opened. CommentDialogOpens/chars: the dialog of one comment of that many characters
// opened. WidenWithComments: a recorder of 10 000 comments of 1 000 characters widened by 20
// pixels. RepaintNulComments: a repaint of a recorder of 10 000 comments of 1 000 NUL bytes.
// Goals: a page, an opening and a widening well under 50 ms whatever the file holds.
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_SANITIZE=OFF
//   cmake --build build/rel --target bench_recorder
//   build/rel/bench_recorder
// The machines this runs on are shared: read the median of the repetitions together with the
// load average.

#include "BenchBoard.h"

#include "components/recorder/Recorders.h"
#include "frontpanel/chart/Chart.h"
#include "frontpanel/chart/GrfFile.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "core/engine/HiTimer.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include "common/BenchMain.h"
#include "common/ProcessStatus.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDialog>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <string>

namespace {

void BM_StepRate(benchmark::State& state)
{
    ResetContext();
    const bool withRecorders = state.range(0) != 0;
    std::vector<std::unique_ptr<TFPGraf>> elements;
    std::vector<TBTGraf*> recorders;
    std::unique_ptr<TPlatine> board =
        BuildBoard(1000, TShape::Ring, [&](TPlatine& b, const std::vector<TIOBauteil*>& parts) {
            if (!withRecorders)
                return;
            for (int r = 0; r < 2; ++r) {
                auto component = NewObject<TBTGraf>();
                component->X = 60 + 101 * 199;
                component->Y = 60 + r * 400;
                component->LayoutPins();
                TBTGraf* raw = component.get();
                b.AppendItem(std::move(component));
                b.BindItem(raw);
                b.AttachPinSegments(raw);
                elements.emplace_back(NewElement<TFPGraf>(nullptr));
                raw->SetLink(elements.back().get());
                elements.back()->Component = raw;
                for (int i = 0; i < 4; ++i)
                    Wire(b, *parts[size_t(100 * (4 * r + i) + 99)]->Outputs[0], *raw->Inputs[size_t(2 + i)],
                         3000 + 10 * (4 * r + i));
                recorders.push_back(raw);
            }
        });
    for (TBTGraf* r : recorders) {
        r->StartRecording();
        // Every channel records in every step.
        r->ChannelWired.fill(true);
        // The benchmark ticks the recorders itself, once per step.
        static_cast<TFPGraf*>(r->Link)->SampleTimer->SetEnabled(false);
    }
    for (auto _ : state) {
        board->SimStep();
        for (TBTGraf* r : recorders)
            r->SampleTick();
    }
    for (TBTGraf* r : recorders) {
        const auto& channels = static_cast<TFPGraf*>(r->Link)->Channels;
        for (const auto& channel : channels)
            if (channel.size() != size_t(state.iterations()))
                state.SkipWithError("a recorder missed samples");
        r->Stop();
    }
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["channels"] = double(4 * recorders.size());
    board->EndSimulation();
    // The elements outlive the board here: unlink both ways first.
    for (TBTGraf* r : recorders) {
        r->Link->Component = nullptr;
        r->SetLink(nullptr);
    }
}

BENCHMARK(BM_StepRate)->Arg(0)->Arg(1)->Iterations(60000)->Repetitions(7)->Unit(benchmark::kMillisecond);

void BM_PaintMillionPoints(benchmark::State& state)
{
    TGraf chart;
    chart.resize(800, 400);
    chart.SetTimeMode(tmNone);
    std::vector<TChartSample> samples(1000000);
    uint32_t noise = 12345;
    for (size_t i = 0; i < samples.size(); ++i) {
        noise = noise * 1103515245u + 12345u;
        const double t = double(i) / double(samples.size());
        samples[i] = {t, std::sin(t * 60) + double(noise >> 16) / 65536.0 * 0.2};
    }
    TKurve& curve = chart.AddCurve();
    curve.Points.reserve(samples.size());
    for (const TChartSample& s : samples)
        curve.Points.push_back(&s);
    chart.SetRange(0, 1, -1.5, 1.5);
    QImage image(chart.size(), QImage::Format_RGB32);
    for (auto _ : state)
        chart.render(&image);
    state.counters["points"] = double(samples.size());
}

BENCHMARK(BM_PaintMillionPoints)->Repetitions(5)->Unit(benchmark::kMillisecond);

// Sets the peak to the resident memory of now, after the heap gave back what is free: memory
// reused from an earlier read would not show.
bool ResetPeak()
{
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    return bool(clear.flush());
}

void BM_ReadFile(benchmark::State& state)
{
    const auto points = size_t(state.range(0));
    QByteArray bytes;
    {
        TGrfData d;
        d.Curves.push_back({QStringLiteral("Kurve"), QStringLiteral("A"), 255, {}});
        d.Curves[0].Samples.resize(points);
        for (size_t i = 0; i < points; ++i)
            d.Curves[0].Samples[i] = {double(i) * 0.001, std::sin(double(i) / 100)};
        bytes = WriteGrf(d);
    }
    int64_t peakKb = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const bool measured = ResetPeak();
        const int64_t before = StatusKb("VmRSS");
        state.ResumeTiming();
        TGrfData d;
        const bool read = ParseGrf(bytes, d, nullptr);
        state.PauseTiming();
        if (!read || d.Curves.size() != 1 || d.Curves[0].Samples.size() != points)
            state.SkipWithError("the file did not read back");
        if (measured)
            peakKb = std::max(peakKb, StatusKb("VmHWM") - before);
        d = TGrfData();
        state.ResumeTiming();
    }
    // Shown with its unit prefix: "150n" is 150 ns a point.
    state.counters["s/point"] = benchmark::Counter(double(points) * double(state.iterations()),
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file MB"] = double(bytes.size()) / 1e6;
    state.counters["peak MB"] = double(peakKb) / 1024;
}

BENCHMARK(BM_ReadFile)->Arg(1000)->Arg(100000)->Arg(1000000)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A recorder file of `comments` comments, each of the text text(x), spread over the view.
QByteArray CommentFile(size_t comments, const std::function<QString(double)>& text)
{
    TGrfData d;
    d.ViewXMin = 0;
    d.ViewXMax = 10;
    d.ViewYMin = -5;
    d.ViewYMax = 5;
    for (size_t i = 0; i < comments; ++i) {
        const double x = double(i % 1000) / 100;
        d.Comments.push_back({text(x), x, 1, x, 0});
    }
    return WriteGrf(d);
}

// Loads the file into a shown element, paints it and clears it again, once per iteration.
void LoadIntoShownElement(benchmark::State& state, const QByteArray& bytes, size_t comments)
{
    const size_t loaded = std::min(comments, size_t(kMaxGrfComments));
    std::unique_ptr<TFPGraf> element(NewElement<TFPGraf>(nullptr));
    element->resize(640, 400);
    element->show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        TGrfData d;
        if (!ParseGrf(bytes, d, nullptr) || d.Comments.size() != loaded)
            state.SkipWithError("the file did not read back");
        element->ApplyGrf(d);
        element->repaint();
        if (element->Chart->Comments.size() != loaded)
            state.SkipWithError("comments missing");
        state.PauseTiming();
        element->ClearRecording();
        element->Chart->ClearComments();
        state.ResumeTiming();
    }
    state.counters["s/comment"] = benchmark::Counter(double(loaded) * double(state.iterations()),
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_LoadComments(benchmark::State& state)
{
    const auto comments = size_t(state.range(0));
    LoadIntoShownElement(state, CommentFile(comments, [](double x) { return QStringLiteral("x=%1").arg(x); }),
                         comments);
}

BENCHMARK(BM_LoadComments)->Arg(1000)->Arg(10000)->Arg(40000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_LoadNulComments(benchmark::State& state)
{
    const auto comments = size_t(state.range(0));
    const QString nul(qsizetype(state.range(1)), QChar(0));
    const QByteArray bytes = CommentFile(comments, [&nul](double) { return nul; });
    LoadIntoShownElement(state, bytes, comments);
    state.counters["s/byte"] = benchmark::Counter(double(bytes.size()) * double(state.iterations()),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["file MB"] = double(bytes.size()) / 1e6;
}

BENCHMARK(BM_LoadNulComments)->Args({100, 1000})->Args({100, 10000})->Args({100, 100000})->Args({10000, 1000})
    ->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_PaintNoLineEnds(benchmark::State& state)
{
    const QByteArray bytes(qsizetype(state.range(0)) << 20, '\0');
    std::unique_ptr<TFPGraf> element(NewElement<TFPGraf>(nullptr));
    element->resize(640, 400);
    const auto start = std::chrono::steady_clock::now();
    TGrfData d;
    ParseGrf(bytes, d, nullptr);
    element->ApplyGrf(d);
    const std::chrono::duration<double, std::milli> load = std::chrono::steady_clock::now() - start;
    QImage image(element->Chart->size(), QImage::Format_RGB32);
    for (auto _ : state)
        element->Chart->render(&image);
    state.counters["load ms"] = load.count();
    state.counters["file MB"] = double(bytes.size()) / (1 << 20);
}

BENCHMARK(BM_PaintNoLineEnds)->Arg(1)->Arg(16)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

// A chart of 640 x 400 with `lines` print comment lines of 13 characters (770 000: a file of
// 10 MB), printed to a PDF file of the temporary folder.
std::unique_ptr<TGraf> PrintedChart(int lines)
{
    auto chart = std::make_unique<TGraf>();
    chart->resize(640, 400);
    chart->Headline = QStringLiteral("Kessel 2");
    for (int i = 0; i < lines; ++i)
        chart->CommentLines << QStringLiteral("Zeile %1").arg(i, 7, 10, QLatin1Char('0'));
    chart->OnSetupPrinter = [](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        static const QTemporaryDir folder;  // of this process alone
        printer.setOutputFileName(folder.filePath(QStringLiteral("bench_recorder.pdf")));
    };
    return chart;
}

// PrintPage/lines: one paint of the preview's page (600 x 850) of a chart with that many
// print comment lines. PrintPdf/lines: the chart printed to a PDF file. PreviewOpens/lines:
// the preview dialog made, filled, shown and painted once. Goal: a page and the preview's
// opening well under 50 ms, the PDF not growing with the lines.
void BM_PrintPage(benchmark::State& state)
{
    const std::unique_ptr<TGraf> chart = PrintedChart(int(state.range(0)));
    QImage page(600, 850, QImage::Format_RGB32);
    QPoint offset;
    for (auto _ : state) {
        QPainter painter(&page);
        chart->PaintChart(painter, TPaintTarget::Preview, page.size(), false, true, &offset, true, 1.0);
    }
}

BENCHMARK(BM_PrintPage)->Arg(10)->Arg(770000)->Iterations(3)->Repetitions(3)->Unit(benchmark::kMillisecond);

void BM_PrintPdf(benchmark::State& state)
{
    const std::unique_ptr<TGraf> chart = PrintedChart(int(state.range(0)));
    for (auto _ : state)
        if (!chart->PrintDirect())
            state.SkipWithError("not printed");
}

BENCHMARK(BM_PrintPdf)->Arg(10)->Arg(770000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// Answers the next modal dialog after it was shown and painted once.
struct TShownOnce {
    TShownOnce()
    {
        SetDialogResponder([](QDialog& dialog) {
            dialog.show();
            dialog.grab();
            dialog.hide();
            return int(mrCancel);
        });
    }
    ~TShownOnce() { SetDialogResponder({}); }
};

void BM_PreviewOpens(benchmark::State& state)
{
    const std::unique_ptr<TGraf> chart = PrintedChart(int(state.range(0)));
    const TShownOnce shown;
    for (auto _ : state)
        chart->PrintPreview();
}

BENCHMARK(BM_PreviewOpens)->Arg(10)->Arg(770000)->Iterations(1)->Repetitions(3)->Unit(benchmark::kMillisecond);

// CommentDialogOpens/chars: the dialog of a comment of that many characters made, shown and
// painted once. Goal: well under 50 ms whatever the comment holds.
void BM_CommentDialogOpens(benchmark::State& state)
{
    TGraf chart;
    chart.resize(640, 400);
    QString text(qsizetype(state.range(0)), u'x');
    for (qsizetype i = 5; i < text.size(); i += 7)
        text[i] = u' ';
    TKommentar* comment = chart.AddComment(40, 40);
    comment->SetComment(text);
    const TShownOnce shown;
    for (auto _ : state)
        chart.EditComment(*comment);
    if (comment->Comment() != text)
        state.SkipWithError("the comment changed");
}

BENCHMARK(BM_CommentDialogOpens)->Arg(100)->Arg(100000)->Arg(1000000)->Iterations(1)->Repetitions(3)
    ->Unit(benchmark::kMillisecond);

// WidenWithComments: a shown Y(t) recorder whose file held 10 000 comments of 1 000 characters,
// widened by 20 pixels (one resize event of a drag) and painted, from 400 pixels up to the
// screen's width (800 on the offscreen platform). Goal: well under 50 ms a widening.
// A shown recorder of 640 x 400 that loaded 10 000 comments of text.
std::unique_ptr<TFPGraf> RecorderOfComments(const QString& text)
{
    const QByteArray bytes = CommentFile(10000, [&text](double) { return text; });
    std::unique_ptr<TFPGraf> element(NewElement<TFPGraf>(nullptr));
    element->resize(640, 400);
    element->show();
    TGrfData d;
    ParseGrf(bytes, d, nullptr);
    element->ApplyGrf(d);
    QCoreApplication::processEvents();
    return element;
}

void BM_WidenWithComments(benchmark::State& state)
{
    const std::unique_ptr<TFPGraf> element =
        RecorderOfComments(QStringLiteral("Messung am Kessel 2, ").repeated(48).left(1000));
    const int widest = element->screen()->availableGeometry().width() - 20;
    element->resize(400, 400);
    QCoreApplication::processEvents();
    for (auto _ : state) {
        if (element->width() >= widest) {
            state.PauseTiming();
            element->resize(400, 400);
            QCoreApplication::processEvents();
            state.ResumeTiming();
        }
        element->resize(element->width() + 20, 400);
        element->repaint();
    }
    if (element->Chart->Comments.size() != 10000)
        state.SkipWithError("comments missing");
}

BENCHMARK(BM_WidenWithComments)->Iterations(28)->Repetitions(3)->Unit(benchmark::kMillisecond);

// RepaintNulComments: one repaint of a shown Y(t) recorder (640 x 400) whose file held 10 000
// comments of 1 000 NUL bytes.
void BM_RepaintNulComments(benchmark::State& state)
{
    const std::unique_ptr<TFPGraf> element = RecorderOfComments(QString(1000, QChar(0)));
    for (auto _ : state)
        element->repaint();
}

BENCHMARK(BM_RepaintNulComments)->Iterations(20)->Repetitions(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
