// What opening a medium costs the media player: the element's file opened and judged
// (TMediaSource::Open), and the element's whole open until the backend has the medium loaded
// (TMediPlayer::OpenMedia, in the window's thread as a project's opening does it).
//
// Judge/Sound, Judge/Mp3, Judge/Video: TMediaSource::Open of a 1 s sound (WAV, 16 kB), of a
// 10 s MP3 (383 silent frames behind an ID3 tag, 160 kB) and of a 256 MB video (uncompressed
// AVI, 320 x 240, 873 frames, its index at the end). Load/...: a new element's open until the
// backend reports the medium loaded, and of that the element's call (call_ms), in which the
// backend opens the medium; Reopen/...: the same element's open again, where the backend lets
// the medium it had go first (release_ms: that letting go, part of call_ms), at once after the
// last load; ReopenSettled/...: the same after 30 ms of the backend's events (not timed), in
// which it has read ahead and shown the middle's picture. ms per open, median of 5; the files
// stay in the page cache.
//
// The element's opens run a fixed number of times (kOpens a repetition), not for a fixed time:
// Qt's backend keeps some 33 kB of each open until the process ends, so the process's peak
// memory grows with the count of opens, and only equal counts compare two builds' peaks.
//
// Run (Release build): build/bench/bench_media_open
// Peak memory: /usr/bin/time -f %M build/bench/bench_media_open --benchmark_filter=Video

#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/MediaBackend.h"
#include "platform/MediaSource.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMediaPlayer>
#include <QTemporaryDir>
#include <QTimer>
#include <QtEndian>

#include <memory>

namespace {

void U32(QFile& out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.write(b, 4);
}

void U16(QFile& out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.write(b, 2);
}

// A mono 16-bit wave of a second at 8 kHz.
bool WriteSound(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const int samples = 8000;
    out.write("RIFF");
    U32(out, 36 + samples * 2);
    out.write("WAVEfmt ");
    U32(out, 16);
    U16(out, 1);
    U16(out, 1);
    U32(out, 8000);
    U32(out, 16000);
    U16(out, 2);
    U16(out, 16);
    out.write("data");
    U32(out, samples * 2);
    return out.write(QByteArray(samples * 2, '\x10')) == samples * 2;
}

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 26.1 ms each) behind an ID3v2.4 tag
// holding a title, as MP3 files come: 10 s.
bool WriteMp3(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray title("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11);
    out.write(QByteArray("ID3\x04\x00\x00\x00\x00\x00", 9) + char(title.size()) + title);
    const QByteArray frame = QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(413, '\0');
    return out.write(frame.repeated(383)) == frame.size() * 383;
}

// An uncompressed AVI of 32-bit frames, written frame by frame, its index at the end.
bool WriteVideo(const QString& path)
{
    const uint32_t w = 320, h = 240, frames = 873, fps = 25, size = w * h * 4;
    const uint32_t movi = 4 + frames * (8 + size), index = frames * 16;
    const uint32_t strl = 4 + (8 + 56) + (8 + 40), hdrl = 4 + (8 + 56) + (8 + strl);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("RIFF");
    U32(out, 4 + (8 + hdrl) + (8 + movi) + (8 + index));
    out.write("AVI LIST");
    U32(out, hdrl);
    out.write("hdrlavih");
    U32(out, 56);
    for (uint32_t v : {1000000u / fps, size * fps, 0u, 0x10u, frames, 0u, 1u, size, w, h, 0u, 0u, 0u, 0u})
        U32(out, v);
    out.write("LIST");
    U32(out, strl);
    out.write("strlstrh");
    U32(out, 56);
    out.write("vidsDIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, fps, 0u, frames, size, 0xFFFFFFFFu, 0u})
        U32(out, v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(w), uint16_t(h)})
        U16(out, v);
    out.write("strf");
    U32(out, 40);
    for (uint32_t v : {40u, w, h})
        U32(out, v);
    U16(out, 1);
    U16(out, 32);
    for (uint32_t v : {0u, size, 0u, 0u, 0u, 0u})
        U32(out, v);
    out.write("LIST");
    U32(out, movi);
    out.write("movi");
    const QByteArray pixels(int(size), '\x40');
    for (uint32_t i = 0; i < frames; ++i) {
        out.write("00db");
        U32(out, size);
        if (out.write(pixels) != pixels.size())
            return false;
    }
    out.write("idx1");
    U32(out, index);
    for (uint32_t i = 0; i < frames; ++i) {
        out.write("00db");
        U32(out, 0x10);
        U32(out, 4 + i * (8 + size));
        U32(out, size);
    }
    return true;
}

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
        ok = WriteSound(sound) && WriteMp3(mp3) && WriteVideo(video);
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

// Opens the medium in an element until the backend reports it loaded: a new element each time
// (a project's opening makes it; letting the last one go is not timed), or the same element
// again (its dialog confirmed, a run's stop), where the backend lets the last medium go first,
// at once or once it has settled.
void Open(benchmark::State& state, TKind kind, bool again, bool settled = false)
{
    if (!Media().ok)
        state.SkipWithError("the media could not be written");
    // Events are taken as they come (a timer wakes the wait at the latest), so that the time
    // is the load's and not a polling interval's.
    QTimer wake;
    wake.start(100);
    auto element = std::make_unique<TMediPlayer>();
    double inCall = 0, release = 0;
    for (auto _ : state) {
        if (!again || settled) {
            state.PauseTiming();
            if (again) {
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
        if (again && element->Player()) {
            element->Player()->setSource(QUrl());
            release += double(waited.nsecsElapsed()) / 1e6;
        }
        element->OpenMedia();
        inCall += double(waited.nsecsElapsed()) / 1e6;
        while (!element->Loaded() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        if (!element->Loaded())
            state.SkipWithError("the medium did not load");
    }
    state.counters["call_ms"] = benchmark::Counter(inCall, benchmark::Counter::kAvgIterations);
    state.counters["release_ms"] = benchmark::Counter(release, benchmark::Counter::kAvgIterations);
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

} // namespace

int main(int argc, char** argv)
{
    ChooseMediaBackend();
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
