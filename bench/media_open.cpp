// What opening a medium costs the media player: the element's file opened and judged
// (TMediaSource::Open), and the element's whole open until the media process has the medium loaded
// (TMediPlayer::OpenMedia, in the window's thread as a project's opening does it; the medium is
// read in the program's media process, which the first open starts).
//
// Judge/Sound, Judge/Mp3, Judge/Video: TMediaSource::Open of a 1 s sound (WAV, 16 kB), of a
// 10 s MP3 (383 silent frames behind an ID3 tag, 160 kB) and of a 256 MB video (uncompressed
// AVI, 320 x 240, 873 frames, its index at the end). Load/...: a new element's open until the
// media process reports the medium loaded, and of that the element's call (call_ms), which
// judges the medium and hands it over; Reopen/...: the same element's open again, at once after
// the last load; ReopenSettled/...: the same after 30 ms of the media process's messages (not timed), in
// which it has read ahead and shown the middle's picture; ReopenPlaying/...: the same while the
// last medium plays (not timed: its play until its position moves), into the sound server that
// PULSE_SERVER names. ms per open, median of 5; the files stay in the page cache.
//
// The element's opens run a fixed number of times (kOpens a repetition), not for a fixed time:
// Qt's backend (which read media in the program before) kept some 33 kB of each open until the
// process ends, so the process's peak memory grew with the count of opens, and only equal counts
// compare two builds' peaks.
//
// Run (Release build): build/bench/bench_media_open
// Peak memory: /usr/bin/time -f %M build/bench/bench_media_open --benchmark_filter=Video

#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/MediaSource.h"

#include "common/BenchMain.h"
#include "common/MediaFiles.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

namespace {

enum class TKind { Sound, Mp3, Video };

constexpr benchmark::IterationCount kOpens = 50;

struct TMedia {
    QTemporaryDir dir;
    QString sound, mp3, video;
    bool ok = false;
    TMedia()
    {
        sound = dir.filePath(QStringLiteral("tone.wav"));
        mp3 = dir.filePath(QStringLiteral("song.mp3"));
        video = dir.filePath(QStringLiteral("film.avi"));
        ok = bench_media::WriteSound(sound) && bench_media::WriteMp3(mp3) &&
             bench_media::WriteVideo(video, 320, 240, 873);
    }
    const QString& File(TKind kind) const { return kind == TKind::Sound ? sound : kind == TKind::Mp3 ? mp3 : video; }
};

TMedia& Media()
{
    static TMedia media;
    return media;
}

void BM_Judge(benchmark::State& state, TKind kind)
{
    if (!Media().ok)
        state.SkipWithError("the media could not be written");
    const QString file = Media().File(kind);
    for (auto _ : state) {
        const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
        if (!source)
            state.SkipWithError("the medium was refused");
    }
}

// Opens the medium in an element until it is reported loaded: a new element each time
// (a project's opening makes it; letting the last one go is not timed), or the same element
// again (its dialog confirmed, a run's stop), where the last medium goes first,
// at once, once it has settled or while it plays.
void Open(benchmark::State& state, TKind kind, bool again, bool settled = false, bool playing = false)
{
    if (!Media().ok)
        state.SkipWithError("the media could not be written");
    // Events are taken as they come (a timer wakes the wait at the latest), so that the time
    // is the load's and not a polling interval's.
    QTimer wake;
    wake.start(100);
    auto element = std::make_unique<TMediPlayer>();
    double inCall = 0;
    for (auto _ : state) {
        if (!again || settled || playing) {
            state.PauseTiming();
            if (playing) {
                const int64_t from = element->Position();
                element->Play();
                QElapsedTimer moved;
                moved.start();
                while (element->Loaded() && element->Position() == from && moved.elapsed() < 2000)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
            } else if (again) {
                QElapsedTimer idle;
                idle.start();
                while (idle.elapsed() < 30)
                    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 30);
            } else {
                element = std::make_unique<TMediPlayer>();
            }
            state.ResumeTiming();
        }
        element->FileName = Media().File(kind);
        QElapsedTimer waited;
        waited.start();
        element->OpenMedia();
        inCall += double(waited.nsecsElapsed()) / 1e6;
        while (!element->Loaded() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!element->Loaded())
            state.SkipWithError("the medium did not load");
    }
    state.counters["call_ms"] = benchmark::Counter(inCall, benchmark::Counter::kAvgIterations);
}

void BM_Load(benchmark::State& state, TKind kind)
{
    Open(state, kind, false);
}

void BM_Reopen(benchmark::State& state, TKind kind)
{
    Open(state, kind, true);
}

void BM_ReopenSettled(benchmark::State& state, TKind kind)
{
    Open(state, kind, true, true);
}

void BM_ReopenPlaying(benchmark::State& state, TKind kind)
{
    Open(state, kind, true, false, true);
}

BENCHMARK_CAPTURE(BM_Judge, Sound, TKind::Sound)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Judge, Mp3, TKind::Mp3)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Judge, Video, TKind::Video)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Sound, TKind::Sound)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Mp3, TKind::Mp3)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Video, TKind::Video)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reopen, Sound, TKind::Sound)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reopen, Mp3, TKind::Mp3)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Reopen, Video, TKind::Video)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReopenSettled, Sound, TKind::Sound)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReopenSettled, Mp3, TKind::Mp3)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReopenSettled, Video, TKind::Video)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReopenPlaying, Sound, TKind::Sound)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ReopenPlaying, Mp3, TKind::Mp3)->Iterations(kOpens)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
