// What the pictures a project names cost where they show: the picture element read from its
// stored record (which reads its picture file) and painted, the projector showing the next
// picture of its list, and the front panel taking its icon. Pictures of 1024 x 768 as BMP
// (24 bits, and of 1 and 8 bits a pixel) and JPEG, of 320 x 240 as GIF, and an icon file of 16,
// 32, 48 and 256 pixels.
//
// ElementOpen/format: the element's record read, its picture with it (0 BMP, 1 JPEG, 2 GIF):
// the window's part; the decode runs away from it, once, and the picture is then kept.
// ElementPaint/format: the element painted into a picture of its size (0 to 2 as above, 3 a BMP
// of 1 bit a pixel, 4 one of 8 bits). ProjectorShow/format: the projector's index moved to the
// other of two pictures and the picture shown. ProjectorPaint/format (0 to 4): the same on a
// projector of 400 x 300 that shows, painted: the slide brought to its size too.
// ProjectorPaletted/kind: the same painted change between two large pictures, 0 and 1 of 2048 x
// 2048 at 1 and 8 bits a pixel, 2 of 8192 x 4096 at 1 bit, 3 of 2048 x 2048 at 24 bits (as
// measured against): the slide brought down from the picture as kept. ProjectorChanges2/kind and
// ProjectorChanges12/kind: the painted change of ProjectorPaint/3 and /4 (kind 0 and 1) and of
// ProjectorPaletted/0 to /3 (kind 2 to 5), made 2 and 12 times, for counting one change's
// instructions in every thread (Qt smooths in threads of its own, the store looks at the file in
// one of its own): scripts/count_instructions.sh pictures 'ProjectorChanges%N/0/' 2 12 BUILD...
// PanelIcon: the front panel given its icon file. Times per operation; none may grow.
// WindowDecode/kind: a large picture that the project names or holds, from the asking until the
// window has taken it (0 the front panel's icon from an 8192 x 4096 arithmetic-coded progressive
// JPEG, 1 a switch's record holding two pictures of 4096 x 4096 at 8 bits a pixel) or that the
// program has beside it (2 the about box's title picture TITEL.BMP, a BMP of 4096 x 2048 at 24
// bits, 3 a compiled program's icon ICON.ICO, the same BMP), read anew each time. Its CPU time is the window thread's: what the window cannot do meanwhile; the
// wait for the decode in another thread is not counted there.
// StoreArrival/N: the store full with about N kept pictures (of equal size, together its
// bound), one more file asked for, decoded (a picture made, its memory not written) and kept,
// the one asked for longest ago going: the cost of an arrival and an eviction; it must not grow
// with N.
//
// Run (Release build):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_TESTS=OFF -DTAVRINOL_BENCH=ON
//   cmake --build build/bench --target bench_pictures
//   build/bench/bench_pictures
// The machines this runs on are shared: read the medians, and note the load average.

#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/media/Projektor.h"
#include "platform/Filer.h"
#include "platform/Context.h"
#include "platform/PictureStore.h"
#include "shell/tools/InfoDlg.h"
#include "shell/tools/ProgramPictures.h"

#include "../tests/common/PictureFiles.h"
#include "../tests/common/StreamBytes.h"
#include "common/BenchMain.h"
#include "common/PictureScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCoreApplication>
#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

// The projector's picture is a widget of its own (its header, where this source builds against
// a version that has it).
#if __has_include("frontpanel/elements/media/PictureView.h")
#include "frontpanel/elements/media/PictureView.h"
#endif

namespace {

// The picture files, written once.
struct TFiles {
    QTemporaryDir dir;
    QString pictures[5][2];  // by format, two of each
    QString icon;
    QString heavyIcon;
    QString programFolder;  // TITEL.BMP and ICON.ICO
    TFiles()
    {
        const auto write = [this](const QString& name, const QByteArray& bytes) {
            QFile file(dir.filePath(name));
            file.open(QIODevice::WriteOnly);
            file.write(bytes);
            return file.fileName();
        };
        const QImage scene = Scene(QSize(1024, 768));
        for (int k = 0; k < 2; ++k) {
            const QString n = QString::number(k);
            pictures[0][k] = write(QStringLiteral("picture%1.bmp").arg(n), Encoded(scene, "BMP"));
            pictures[1][k] = write(QStringLiteral("picture%1.jpg").arg(n), Encoded(scene, "JPEG"));
            pictures[2][k] = write(QStringLiteral("picture%1.gif").arg(n), GifBytes(QSize(320, 240), qRgb(20, 90, 160)));
            pictures[3][k] = write(QStringLiteral("mono%1.bmp").arg(n),
                                   Encoded(scene.convertToFormat(QImage::Format_Mono), "BMP"));
            pictures[4][k] = write(QStringLiteral("paletted%1.bmp").arg(n),
                                   Encoded(scene.convertToFormat(QImage::Format_Indexed8), "BMP"));
        }
        icon = write(QStringLiteral("panel.ico"),
                     PictureBytes("ico", {{16, 16}, {32, 32}, {48, 48}, {256, 256}}, qRgb(200, 40, 40)));
        heavyIcon = write(QStringLiteral("heavy.jpg"),
                          JpegOfScans({8192, 4096}, {0x11, 0x11, 0x11, 0x11}, true, true, PhotoScans(4)));
        const QString title = write(QStringLiteral("TITEL.BMP"), Encoded(Scene(QSize(4096, 2048)), "BMP"));
        QFile::copy(title, dir.filePath(QStringLiteral("ICON.ICO")));
        programFolder = dir.path() + u'/';
    }
};

TFiles& Files()
{
    static TFiles files;
    return files;
}

// The stored record of a picture element naming the file.
QByteArray LogoRecord(const QString& file)
{
    TLogo logo;
    logo.BildDatei = file;
    logo.resize(200, 150);
    return BytesOf([&logo](TWriter& writer) { logo.WriteElementData(writer); });
}

void BM_ElementOpen(benchmark::State& state)
{
    const QByteArray record = LogoRecord(Files().pictures[state.range(0)][0]);
    TLogo logo;
    for (auto _ : state)
        ReadBytes(record, [&logo](TReader& reader) { logo.ReadElementData(reader, 44); });
    PictureStore().WaitForDecodes();
    QApplication::processEvents();
    if (logo.Picture.width() < 320)
        state.SkipWithError("the picture was not read");
}

BENCHMARK(BM_ElementOpen)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ElementPaint(benchmark::State& state)
{
    TLogo logo;
    logo.BildDatei = Files().pictures[state.range(0)][0];
    logo.LoadPicture();
    PictureStore().WaitForDecodes();
    QApplication::processEvents();
    logo.resize(400, 300);
    QImage target(logo.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        logo.PaintToBitmap(target);
        benchmark::DoNotOptimize(target.constBits());
    }
}

BENCHMARK(BM_ElementPaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The projector's index moved to `index` and, `painted`, the picture painted: the part a person
// waits for at each change (its own function, so that a profile shows it apart).
[[gnu::noinline]] void ChangeShown(TProjektor& projector, int index, bool painted)
{
    projector.SetPictureIndex(index);
    QApplication::processEvents();
    if (painted)
        projector.Image->repaint();
}

// The projector's index moved between its two pictures, decoded first (away from the window) and
// kept: what is measured is the switch a person sees once they are there; `painted`, on a
// projector of 400 x 300 shown and painted.
void ProjectorSteps(benchmark::State& state, const QString (&pictures)[2], bool painted)
{
    TProjektor projector;
    projector.Pictures = {pictures[0], pictures[1]};
    if (painted) {
        projector.resize(400, 300);
        projector.show();
    }
    for (int i : {1, 2}) {
        projector.SetPictureIndex(i);
        QApplication::processEvents();
        PictureStore().WaitForDecodes();
        QApplication::processEvents();
    }
    int index = 2;
    for (auto _ : state) {
        index = 3 - index;
        ChangeShown(projector, index, painted);
    }
    if (projector.Image->isHidden())
        state.SkipWithError("the picture was not shown");
}

void BM_ProjectorShow(benchmark::State& state)
{
    ProjectorSteps(state, Files().pictures[state.range(0)], false);
}

BENCHMARK(BM_ProjectorShow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void BM_ProjectorPaint(benchmark::State& state)
{
    ProjectorSteps(state, Files().pictures[state.range(0)], true);
}

BENCHMARK(BM_ProjectorPaint)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

// The large pictures, two of each kind, written when first asked for.
const QString (&LargePictures(int kind))[2]
{
    static QTemporaryDir dir;
    static QString pictures[4][2];
    if (pictures[kind][0].isEmpty()) {
        const QSize size = kind == 2 ? QSize(8192, 4096) : QSize(2048, 2048);
        const QImage::Format format = kind == 1 ? QImage::Format_Indexed8
                                      : kind == 3 ? QImage::Format_RGB32
                                                  : QImage::Format_Mono;
        for (int k = 0; k < 2; ++k) {
            QFile file(dir.filePath(QStringLiteral("large%1-%2.bmp").arg(kind).arg(k)));
            file.open(QIODevice::WriteOnly);
            file.write(Encoded(Scene(size).mirrored(k == 1, false).convertToFormat(format), "BMP"));
            pictures[kind][k] = file.fileName();
        }
    }
    return pictures[kind];
}

void BM_ProjectorPaletted(benchmark::State& state)
{
    const QString(&pictures)[2] = LargePictures(int(state.range(0)));
    // The program's folder is the pictures': the search for a data file there costs little.
    const QString programFolder = std::exchange(Ctx().ProgramFolder, QFileInfo(pictures[0]).path() + u'/');
    ProjectorSteps(state, pictures, true);
    Ctx().ProgramFolder = programFolder;
}

BENCHMARK(BM_ProjectorPaletted)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

// The painted change of ProjectorPaint/3 and /4 (kind 0 and 1) and of ProjectorPaletted/0 to /3
// (kind 2 to 5), made a fixed number of times, for counting instructions.
void BM_ProjectorChanges(benchmark::State& state)
{
    const int kind = int(state.range(0));
    const QString(&pictures)[2] = kind < 2 ? Files().pictures[kind + 3] : LargePictures(kind - 2);
    const QString programFolder = std::exchange(Ctx().ProgramFolder, QFileInfo(pictures[0]).path() + u'/');
    ProjectorSteps(state, pictures, true);
    Ctx().ProgramFolder = programFolder;
}

BENCHMARK(BM_ProjectorChanges)->Name("ProjectorChanges2")->DenseRange(0, 5)->Iterations(2);
BENCHMARK(BM_ProjectorChanges)->Name("ProjectorChanges12")->DenseRange(0, 5)->Iterations(12);

void BM_PanelIcon(benchmark::State& state)
{
    TFrontplatte panel;
    for (auto _ : state)
        panel.SetIcon(Files().icon);
    if (panel.IconFile().isEmpty())
        state.SkipWithError("the icon was not taken");
}

BENCHMARK(BM_PanelIcon)->Unit(benchmark::kMillisecond);

// A switch's record with its own pictures, of 8 bits a pixel.
QByteArray SwitchRecord(QSize size)
{
    QImage picture(size, QImage::Format_Indexed8);
    picture.setColorCount(2);
    picture.setColor(0, qRgb(20, 40, 60));
    picture.setColor(1, qRgb(200, 180, 160));
    for (int y = 0; y < size.height(); ++y)
        std::fill_n(picture.scanLine(y), size.width(), uchar((y / 64) % 2));
    TSchalter stored;
    stored.Darstellung = dsBenutzerBild;
    stored.BildEin = stored.BildAus = picture;
    return BytesOf([&stored](TWriter& writer) { stored.WriteElementData(writer); });
}

void BM_WindowDecode(benchmark::State& state)
{
    const int kind = int(state.range(0));
    Ctx().ProgramFolder = Files().programFolder;
    TFrontplatte panel;
    TSchalter element;
    const QByteArray record = kind == 1 ? SwitchRecord({4096, 4096}) : QByteArray();
    bool taken = true;
    for (auto _ : state) {
        std::unique_ptr<TInfoDlg> box;
        if (kind == 0)
            panel.SetIcon(Files().heavyIcon);
        else if (kind == 1)
            ReadBytes(record, [&element](TReader& reader) { element.ReadElementData(reader, 44); });
        else if (kind == 2)
            box = std::make_unique<TInfoDlg>();
        else
            ShowProgramIcon();
        PictureStore().WaitForDecodes();
        QCoreApplication::sendPostedEvents();
        // The panel's icon, far more work than a photo, is refused by the store's thread: what
        // counts is the window's time either way.
        taken = taken && (kind != 1 || element.BildAus.width() == 4096) &&
                (kind != 2 || box->Titel->pixmap().size() == QSize(270, 150));
        state.PauseTiming();
        PictureStore().ForgetAll();
        state.ResumeTiming();
    }
    if (!taken)
        state.SkipWithError("the picture was not taken");
}

BENCHMARK(BM_WindowDecode)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_StoreArrival(benchmark::State& state)
{
    const int kept = int(state.range(0));
    const int side = int(std::ceil(std::sqrt(double(TPictureStore::kKeptBytes) / kept / 4)));
    TPictureStore& store = PictureStore();
    // Each picture its own (a picture shared is held elsewhere, and would stay), its memory
    // never written.
    store.SetDecoder([side](const TPictureSource&, QString*) {
        return QList<QImage>{QImage(side, side, QImage::Format_RGB32)};
    });
    // What came is handed over as the event loop does, every event at once: handing over only
    // the store's leaves the thread's list of posted events growing.
    const auto handOver = [&store] {
        store.WaitForDecodes();
        QCoreApplication::sendPostedEvents();
    };
    int next = 0;
    const auto ask = [&store, &next] {
        store.Find(QStringLiteral("p%1").arg(next++), nullptr, {});
    };
    for (int i = 0; i < kept; ++i)
        ask();
    handOver();
    for (auto _ : state) {
        ask();
        handOver();
    }
    // The first asked for has gone, the last is there.
    const bool bounded = store.Find(QStringLiteral("p0"), nullptr, {}).State == TPictureState::Coming;
    store.WaitForDecodes();
    const bool last = store.Find(QStringLiteral("p%1").arg(next - 1), nullptr, {}).State == TPictureState::Shown;
    store.SetDecoder({});
    if (!bounded || !last)
        state.SkipWithError("the store did not keep the last pictures within its bound");
}

BENCHMARK(BM_StoreArrival)->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
