// The first open and play of a medium in a program that has opened none: a new media player
// element opens the medium (in a process of its own now, where the program's own libraries read
// it before), until it reports it loaded ("open_ms"), and plays it from its middle until its
// position moves on ("play_ms"). One open a process: run the program once per measurement.
//
// Sound: a WAV of 1 s; Mp3: an MP3 of 10 s; Video: an uncompressed AVI of 320 x 240, 2 s. No
// sound output (PULSE_SERVER names none), so every build plays them on its own clock.
//
// Run (Release build): PULSE_SERVER=unix:/nonexistent build/bench/bench_media_first_play
//   --benchmark_filter=Sound (a fresh process each time)

#include "frontpanel/elements/media/MediPlayer.h"

#include "common/BenchMain.h"
#include "common/MediaFiles.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

enum class TKind { Sound, Mp3, Video };

void BM_FirstOpenAndPlay(benchmark::State& state, TKind kind)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(kind == TKind::Sound ? QStringLiteral("tone.wav")
                                      : kind == TKind::Mp3 ? QStringLiteral("song.mp3")
                                                           : QStringLiteral("film.avi"));
    const bool written = kind == TKind::Sound ? bench_media::WriteSound(file)
                         : kind == TKind::Mp3 ? bench_media::WriteMp3(file)
                                              : bench_media::WriteVideo(file, 320, 240, 20);
    if (!written)
        state.SkipWithError("the medium could not be written");
    QTimer wake;
    wake.start(5);
    double open = 0, play = 0;
    for (auto _ : state) {
        auto element = std::make_unique<TMediPlayer>();
        element->FileName = file;
        QElapsedTimer waited;
        waited.start();
        element->OpenMedia();
        while (!(element->Loaded() && element->Position() == element->Length() / 2) && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        open = double(waited.nsecsElapsed()) / 1e6;
        const int64_t from = element->Position();
        element->Play();
        while (element->Position() <= from && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        play = double(waited.nsecsElapsed()) / 1e6 - open;
        if (element->Position() <= from)
            state.SkipWithError("the medium did not play");
    }
    state.counters["open_ms"] = open;
    state.counters["play_ms"] = play;
}

BENCHMARK_CAPTURE(BM_FirstOpenAndPlay, Sound, TKind::Sound)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstOpenAndPlay, Mp3, TKind::Mp3)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_FirstOpenAndPlay, Video, TKind::Video)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
