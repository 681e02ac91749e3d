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

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QImage>

#include <malloc.h>

#include <cmath>
#include <fstream>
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

// The resident memory of the process in kB: now ("VmRSS") or its peak ("VmHWM").
int64_t StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}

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

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
