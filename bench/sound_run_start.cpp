// A run's start with 20 sound modules, each naming a WAV of its own of 2 s (in turn 16-bit mono
// and stereo at 44.1 kHz, 8-bit mono at 22.05 kHz and 16-bit stereo at 48 kHz), with a sound
// server that answers: "window_ms" is the window's time in the start (each module's SimPrepare
// and SimReset, as the board's start calls them), "cpu_ms" the process's processor time on all of
// its threads from the start until 2 s after it, by when every sound is read and ready to play.
// First: the program's first run start; Again: the next start of the same modules, their files
// unchanged.
//
// Run (Release build; a fresh process each time), with a sound server of its own:
//   pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --load=module-null-sink
//     "--load=module-native-protocol-unix socket=$DIR/native" &
//   PULSE_SERVER=unix:$DIR/native build/bench/bench_sound_run_start --benchmark_filter=First

#include "components/signal/Sound.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include <sys/resource.h>

namespace {

constexpr int kModules = 20;

// A WAV of a tone of 2 s.
QByteArray Tone(int rate, int channels, int bits)
{
    const int frames = 2 * rate;
    const int frameBytes = channels * bits / 8;
    QByteArray wave(44 + qsizetype(frames) * frameBytes, '\0');
    char* at = wave.data();
    std::memcpy(at, "RIFF", 4);
    qToLittleEndian<quint32>(quint32(wave.size() - 8), at + 4);
    std::memcpy(at + 8, "WAVEfmt ", 8);
    qToLittleEndian<quint32>(16, at + 16);
    qToLittleEndian<quint16>(1, at + 20);
    qToLittleEndian<quint16>(quint16(channels), at + 22);
    qToLittleEndian<quint32>(quint32(rate), at + 24);
    qToLittleEndian<quint32>(quint32(rate * frameBytes), at + 28);
    qToLittleEndian<quint16>(quint16(frameBytes), at + 32);
    qToLittleEndian<quint16>(quint16(bits), at + 34);
    std::memcpy(at + 36, "data", 4);
    qToLittleEndian<quint32>(quint32(frames * frameBytes), at + 40);
    for (int i = 0; i < frames; ++i) {
        const double v = 0.25 * std::sin(2 * M_PI * 880 * i / rate);
        for (int c = 0; c < channels; ++c) {
            char* sample = at + 44 + qsizetype(i) * frameBytes + c * bits / 8;
            if (bits == 8)
                *sample = char(128 + int(127 * v));
            else
                qToLittleEndian<qint16>(qint16(32767 * v), sample);
        }
    }
    return wave;
}

double ProcessorMs()
{
    rusage used{};
    getrusage(RUSAGE_SELF, &used);
    return (used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 + (used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
}

// Lets the event loop run idle for ms.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_RunStart(benchmark::State& state, bool again)
{
    QTemporaryDir dir;
    const struct {
        int rate, channels, bits;
    } formats[] = {{44100, 1, 16}, {44100, 2, 16}, {22050, 1, 8}, {48000, 2, 16}};
    std::vector<std::unique_ptr<TBTSound>> modules;
    for (int i = 0; i < kModules; ++i) {
        const auto& f = formats[i % 4];
        QFile file(dir.filePath(QStringLiteral("sound%1.wav").arg(i)));
        if (!file.open(QIODevice::WriteOnly) || file.write(Tone(f.rate, f.channels, f.bits)) < 0)
            state.SkipWithError("a sound could not be written");
        modules.push_back(std::make_unique<TBTSound>());
        modules.back()->FileName = file.fileName();
    }
    const auto start = [&] {
        for (const auto& s : modules) {
            s->SimPrepare();
            s->SimReset();
        }
    };
    if (again) {
        // Files as a project's are, changed some seconds before: one changed within the moment
        // it is read is read again at the next start.
        Wait(3000);
        start();
        Wait(2000);
    }
    double window = 0, processor = 0;
    for (auto _ : state) {
        const double before = ProcessorMs();
        QElapsedTimer started;
        started.start();
        start();
        window = double(started.nsecsElapsed()) / 1e6;
        Wait(2000);
        processor = ProcessorMs() - before;
    }
    state.counters["window_ms"] = window;
    state.counters["cpu_ms"] = processor;
}

BENCHMARK_CAPTURE(BM_RunStart, First, false)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunStart, Again, true)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
