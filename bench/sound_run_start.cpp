// A run's start with 20 sound modules, each naming a WAV of its own of 2 s (in turn 16-bit mono
// and stereo at 44.1 kHz, 8-bit mono at 22.05 kHz and 16-bit stereo at 48 kHz), with a sound
// server that answers: "window_ms" is the window's time in the start (each module's SimPrepare
// and SimReset, as the board's start calls them), "cpu_ms" the process's processor time on all of
// its threads from the start until 2 s after it, by when every sound is read and ready to play,
// and "server_cpu_ms" the sound server's in the same time (where PULSE_SERVER names its socket).
// First: the program's first run start; Again: the next start of the same modules, their files
// unchanged; Played: the first start, then at 2 s an edge on each module in turn, 0.5 s apart
// (each sound cut by the next, the last heard whole), the times counted until 2.5 s after the last
// edge, as the server's work of playing a sound is counted with the program's of making it.
// PlayedOneFormat: as Played, every WAV 8-bit mono at 22.05 kHz, one format a stream of that
// format plays whole, so that the same sounds are heard wherever the resampling is done;
// PlayedWhole: as Played, every WAV 16-bit stereo at 48 kHz and the edges 2.2 s apart (counted
// until 4.2 s after the last), each module's first sound heard whole.
//
// Run (Release build; a fresh process each time), with a sound server of its own:
//   pulseaudio --daemonize=no -n --exit-idle-time=-1 --use-pid-file=no --load=module-null-sink
//     "--load=module-native-protocol-unix socket=$DIR/native" &
//   PULSE_SERVER=unix:$DIR/native build/bench/bench_sound_run_start --benchmark_filter=First

#include "components/signal/Sound.h"

#include "core/model/Iobt.h"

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
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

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

// The sound server's process: the peer of a connection to the socket PULSE_SERVER names ("unix:"
// and a path); 0 where there is none.
pid_t ServerProcess()
{
    QByteArray path = qgetenv("PULSE_SERVER");
    if (path.startsWith("unix:"))
        path = path.mid(5);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (!path.startsWith('/') || size_t(path.size()) >= sizeof address.sun_path)
        return 0;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ucred peer{};
    socklen_t size = sizeof peer;
    const bool found = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                       ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0;
    if (fd >= 0)
        ::close(fd);
    return found ? peer.pid : 0;
}

// A process's processor time on all of its threads (utime and stime of /proc/<pid>/stat, in clock
// ticks, 10 ms on most machines); -1 where it cannot be read.
double ProcessorMsOf(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the name (which may hold spaces and parentheses): the state is the first,
    // utime the twelfth, stime the thirteenth.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    return (fields[11].toDouble() + fields[12].toDouble()) * 1e3 / double(::sysconf(_SC_CLK_TCK));
}

// Lets the event loop run idle for ms.
void Wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

enum class TRun { First, Again, Played, PlayedOneFormat, PlayedWhole };

void BM_RunStart(benchmark::State& state, TRun run)
{
    const pid_t server = ServerProcess();
    QTemporaryDir dir;
    const struct {
        int rate, channels, bits;
    } formats[] = {{44100, 1, 16}, {44100, 2, 16}, {22050, 1, 8}, {48000, 2, 16}};
    std::vector<std::unique_ptr<TBTSound>> modules;
    for (int i = 0; i < kModules; ++i) {
        const auto& f = formats[run == TRun::PlayedOneFormat ? 2 : run == TRun::PlayedWhole ? 3 : i % 4];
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
    if (run == TRun::Again) {
        // Files as a project's are, changed some seconds before: one changed within the moment
        // it is read is read again at the next start.
        Wait(3000);
        start();
        Wait(2000);
    }
    TBauteilPin edge;   // each module's "|E"
    for (const auto& s : modules)
        s->Inputs[0]->SetSource(&edge);
    double window = 0, processor = 0, served = 0;
    for (auto _ : state) {
        const double before = ProcessorMs();
        const double serverBefore = ProcessorMsOf(server);
        QElapsedTimer started;
        started.start();
        start();
        window = double(started.nsecsElapsed()) / 1e6;
        Wait(2000);
        if (run != TRun::First && run != TRun::Again) {
            for (const auto& s : modules) {
                for (const Extended level : {5.0L, 0.0L}) {
                    edge.Value = level;
                    s->Calculate();
                }
                Wait(run == TRun::PlayedWhole ? 2200 : 500);
            }
            Wait(2000);
        }
        processor = ProcessorMs() - before;
        const double serverAfter = ProcessorMsOf(server);
        served = serverBefore < 0 || serverAfter < 0 ? -1 : serverAfter - serverBefore;
    }
    state.counters["window_ms"] = window;
    state.counters["cpu_ms"] = processor;
    if (served >= 0)
        state.counters["server_cpu_ms"] = served;
}

BENCHMARK_CAPTURE(BM_RunStart, First, TRun::First)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunStart, Again, TRun::Again)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunStart, Played, TRun::Played)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunStart, PlayedOneFormat, TRun::PlayedOneFormat)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RunStart, PlayedWhole, TRun::PlayedWhole)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Gui);
}
