// What opening a project with media and pictures costs a person: the project's file read into
// a new front-panel window, shown and painted, and then until its media are loaded. The
// project's panel holds three media players (a 1 s WAV of 16 kB, a 10 s MP3 of 160 kB behind an
// ID3 tag, a 2 s uncompressed AVI of 160 x 120, 3.8 MB), three picture elements (BMP and JPEG of
// 640 x 480, GIF of 320 x 240) and the panel's icon, an icon file of 16, 32, 48 and 256 pixels.
//
// Open: from the project's bytes to the panel shown and painted, in the window's thread as a
// project's opening does it; the time is that thread's processor time. Counters: wall_ms, the
// same in wall time; loaded_ms / loaded_wall_ms, the window's thread's processor time and the
// wall time until every medium reports itself loaded (the backend's threads read meanwhile);
// process_ms, the whole process's processor time until then. Letting the window go is not
// timed. The project opens a fixed number of times (kOpens a repetition), so that two builds'
// peak memory compares the same work (Qt's media backend keeps some of each open).
//
// Needs an X display (Xvfb with a window manager will do), so that the window, its icon and its
// paint go to a window system; without one it says so and measures nothing.
//
// Run (Release build):
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_TESTS=OFF -DTAVRINOL_BENCH=ON
//   cmake --build build/bench --target bench_project_open
//   DISPLAY=:1 /usr/bin/time -f %M taskset -c 6,7 build/bench/bench_project_open

#include "core/board/BoardHooks.h"
#include "core/board/Platine.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/Filer.h"
#include "shell/mainwindow/ProjectFiles.h"

#include "../tests/common/PictureFiles.h"
#include "common/BenchMain.h"
#include "common/MediaFiles.h"
#include "common/PanelApplication.h"
#include "common/PictureScene.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr benchmark::IterationCount kOpens = 20;

double Seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The project's window and board; the project reads into them.
struct TOpened {
    std::unique_ptr<TFrontplatte> window;
    std::unique_ptr<TPlatine> board;
    TProjectFiles project;
    TOpened()
        : window(std::make_unique<TFrontplatte>())
        , board(std::make_unique<TPlatine>())
    {
        project.MainBoard = board.get();
        project.FrontPanel = window.get();
        project.BindBoard(*board);
    }
    std::vector<TMediPlayer*> Players() const
    {
        std::vector<TMediPlayer*> players;
        for (TFP_Element* e : window->RootDesign()->Elements)
            if (auto* player = dynamic_cast<TMediPlayer*>(e))
                players.push_back(player);
        return players;
    }
};

// The project's files and its stored bytes, made once; an empty text when that worked.
struct TProject {
    QTemporaryDir dir;
    QByteArray bytes;
    QString Make()
    {
        const auto write = [this](const QString& name, const QByteArray& content) {
            QFile file(dir.filePath(name));
            return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
        };
        if (!bench_media::WriteSound(dir.filePath(QStringLiteral("tone.wav"))) ||
            !bench_media::WriteMp3(dir.filePath(QStringLiteral("song.mp3"))) ||
            !bench_media::WriteVideo(dir.filePath(QStringLiteral("clip.avi")), 160, 120, 50) ||
            !write(QStringLiteral("photo.bmp"), Encoded(Scene(QSize(640, 480)), "BMP")) ||
            !write(QStringLiteral("photo.jpg"), Encoded(Scene(QSize(640, 480)), "JPEG")) ||
            !write(QStringLiteral("sign.gif"), GifBytes(QSize(320, 240), qRgb(20, 90, 160))) ||
            !write(QStringLiteral("panel.ico"),
                   PictureBytes("ico", {{16, 16}, {32, 32}, {48, 48}, {256, 256}}, qRgb(200, 40, 40))))
            return QStringLiteral("the project's files could not be written");
        TOpened made;
        TDesign* page = made.window->RootDesign();
        int x = 10;
        for (const char* medium : {"tone.wav", "song.mp3", "clip.avi"}) {
            // A media player's element travels with its component.
            std::unique_ptr<TBauteil> item = ClassRegistry().CreateBoardItem(QStringLiteral("TBTMediaPlayer"));
            auto* component = dynamic_cast<TIOBauteil*>(item.get());
            if (!component)
                return QStringLiteral("no media player component");
            item.release();
            made.board->AddComponent(std::unique_ptr<TIOBauteil>(component));
            if (!component->Link) {
                TFP_Element* element = page->AddElement(component->ElementClass());
                element->ElementName = component->Prefix() + QString::number(component->Number);
                element->OwnerDesign = page;
                component->SetLink(element);
                element->Component = component;
            }
            auto* player = dynamic_cast<TMediPlayer*>(component->Link);
            if (!player)
                return QStringLiteral("no media player element");
            player->FileName = dir.filePath(QString::fromLatin1(medium));
            player->setGeometry(x, 10, 160, 120);
            x += 170;
        }
        x = 10;
        for (const char* picture : {"photo.bmp", "photo.jpg", "sign.gif"}) {
            auto* logo = dynamic_cast<TLogo*>(page->AddElement(QStringLiteral("TLogo")));
            if (!logo)
                return QStringLiteral("no picture element");
            logo->BildDatei = dir.filePath(QString::fromLatin1(picture));
            logo->LoadPicture();
            logo->setGeometry(x, 140, 200, 150);
            x += 210;
        }
        made.window->resize(660, 320);
        made.window->SetIcon(dir.filePath(QStringLiteral("panel.ico")));
        if (made.window->IconFile().isEmpty())
            return QStringLiteral("the panel did not take its icon");
        bytes = made.project.ProjectBytes();
        return {};
    }
};

TProject* g_project = nullptr;

void BM_ProjectOpen(benchmark::State& state)
{
    // Events are taken as they come (a timer wakes the wait at the latest).
    QTimer wake;
    wake.start(100);
    double wall = 0, loaded = 0, loadedWall = 0, process = 0;
    for (auto _ : state) {
        const double threadStart = Seconds(CLOCK_THREAD_CPUTIME_ID);
        const double processStart = Seconds(CLOCK_PROCESS_CPUTIME_ID);
        QElapsedTimer waited;
        waited.start();
        auto opened = std::make_unique<TOpened>();
        QByteArray bytes = g_project->bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer, true);
        opened->project.ReadProjectBody(reader, opened->project.ReadProjectHeader(reader));
        opened->window->ActivateDesign(opened->window->RootDesign());
        opened->window->show();
        opened->window->repaint();
        const double threadOpen = Seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart;
        wall += double(waited.nsecsElapsed()) / 1e6;
        const std::vector<TMediPlayer*> players = opened->Players();
        const auto allLoaded = [&players] {
            for (const TMediPlayer* player : players)
                if (!player->Loaded())
                    return false;
            return true;
        };
        while (!allLoaded() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        loaded += (Seconds(CLOCK_THREAD_CPUTIME_ID) - threadStart) * 1e3;
        loadedWall += double(waited.nsecsElapsed()) / 1e6;
        process += (Seconds(CLOCK_PROCESS_CPUTIME_ID) - processStart) * 1e3;
        state.SetIterationTime(threadOpen);
        state.PauseTiming();
        const char* failed = players.size() != 3             ? "the project lacks its media players"
                             : !allLoaded()                  ? "the project's media did not load"
                             : opened->window->IconFile().isEmpty() ? "the panel lacks its icon"
                                                                    : nullptr;
        opened.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        if (failed) {
            state.SkipWithError(failed);
            break;
        }
    }
    using C = benchmark::Counter;
    state.counters["wall_ms"] = C(wall, C::kAvgIterations);
    state.counters["loaded_ms"] = C(loaded, C::kAvgIterations);
    state.counters["loaded_wall_ms"] = C(loadedWall, C::kAvgIterations);
    state.counters["process_ms"] = C(process, C::kAvgIterations);
}

} // namespace

int main(int argc, char** argv)
{
    const std::unique_ptr<QApplication> app = PanelApplication(argc, argv, "bench_project_open");
    if (!app)
        return 0;
    TProject project;
    const QString error = project.Make();
    if (!error.isEmpty()) {
        std::fprintf(stderr, "bench_project_open: %s\n", qPrintable(error));
        return 1;
    }
    g_project = &project;
    benchmark::RegisterBenchmark("BM_ProjectOpen", BM_ProjectOpen)
        ->Iterations(kOpens)
        ->Repetitions(5)
        ->UseManualTime()
        ->ReportAggregatesOnly()
        ->Unit(benchmark::kMillisecond);
    const int result = RunRegisteredBenchmarks(argc, argv);
    g_project = nullptr;
    ResetBoardHooks();
    return result;
}
