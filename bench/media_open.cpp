// What opening a medium costs the media player: the element's file opened and judged
// (TMediaSource::Open), and the element's whole open until the backend has the medium loaded
// (TMediPlayer::OpenMedia, in the window's thread as a project's opening does it).
//
// Judge/Sound, Judge/Video: TMediaSource::Open of a 1 s sound (16 kB) and of a 256 MB video
// (uncompressed AVI, 320 x 240, 873 frames, its index at the end). Load/Sound, Load/Video: the
// element's open until the backend reports the medium loaded. ms per open, median of 5.
//
// Run (Release build): build/bench/bench_media_open

#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/MediaBackend.h"
#include "platform/MediaSource.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtCore/qtestsupport_core.h>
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

struct TMedia {
    QTemporaryDir dir;
    QString sound, video;
    bool ok = false;
    TMedia()
    {
        sound = dir.filePath(QStringLiteral("tone.wav"));
        video = dir.filePath(QStringLiteral("film.avi"));
        ok = WriteSound(sound) && WriteVideo(video);
    }
};

TMedia& Media()
{
    static TMedia media;
    return media;
}

void BM_Judge(benchmark::State& state, bool video)
{
    const QString file = video ? Media().video : Media().sound;
    for (auto _ : state) {
        const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
        if (!source)
            state.SkipWithError("the medium was refused");
    }
}

void BM_Load(benchmark::State& state, bool video)
{
    TMediPlayer element;
    element.FileName = video ? Media().video : Media().sound;
    for (auto _ : state) {
        element.OpenMedia();
        if (!QTest::qWaitFor([&] { return element.Loaded(); }, 10000))
            state.SkipWithError("the medium did not load");
    }
}

BENCHMARK_CAPTURE(BM_Judge, Sound, false)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Judge, Video, true)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Sound, false)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Load, Video, true)->Repetitions(5)->ReportAggregatesOnly()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    ChooseMediaBackend();
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
