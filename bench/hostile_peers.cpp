// The communication devices against hostile peers on this machine.
//
//   BM_ServerThousandPeers  1 000 peers connect to one raw TCP server device. Counters:
//                           "threads" (threads the process gained while they were connected),
//                           "served" and "refused" peers.
//   BM_ModbusFloodingPeer   a Modbus/TCP "03" device clocked every second step while its peer
//                           sends late answers without pause for 5 s. Counters: "longest step
//                           ms" (the longest single step), "steps" and "requests" finished
//                           within 2 s of stepping.
//   BM_SerialFloodingPeer   an armed COM string receiver (end-of-data sequence CR) while its
//                           peer on a pty sends 10 MB without a CR. Counters: "longest step ms"
//                           (goal: under 1), "p99.9 step ms" (the step's wall time; goal: under
//                           0.2), "steps", "steps over 1 ms" and of
//                           those "waited" (the step slept in the kernel) and "preempted" (the
//                           machine gave the core to another task), "longest cpu ms" (the most
//                           processor time one step used), "bytes kept" (what the receiver
//                           holds at the end), "bytes taken" and "seconds" until the 10 MB were
//                           taken (at most 60; the peer stops with the receiver).
//   BM_SerialLinesFloodingPeer  a thermometer that asks for a line once a second and in each
//                           step reads what waits (asking the line how much first) while its
//                           peer writes "23.4\r\n" line by line without pause for 2 s, so that
//                           the queue is often empty while the tty layer's worker is busy.
//                           Counters: those of the step times above, "lines sent" and "value"
//                           (the temperature read at the end, 23.4).
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_SANITIZE=OFF
//   cmake --build build/rel --target bench_hostile_peers
//   build/rel/bench_hostile_peers
// The machines this runs on are shared: read the figures together with the load average.

#include "comm/modbus/ModbusTcp.h"
#include "comm/tcp/PureTcp.h"
#include "hardware/com/ComDevices.h"
#include "hardware/instruments/DostmannP500.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/Paths.h"

#include "BenchDevices.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QTemporaryDir>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using TSteady = std::chrono::steady_clock;

int ThreadCount()
{
    return int(QDir(QStringLiteral("/proc/self/task"))
                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)
                   .size());
}

double Ms(TSteady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// The wall time of each step, and for the steps over 1 ms whether the thread slept inside
// (a voluntary switch: the step waited for something) or was preempted (the machine's).
class TStepTimes {
public:
    TStepTimes() { m_ms.reserve(1 << 20); }
    template <class F>
    void Time(F&& step)
    {
        const TSwitches before = Switches();
        const double cpuBefore = CpuMs();
        const auto start = TSteady::now();
        step();
        const double ms = Ms(TSteady::now() - start);
        // Both read before the step's time is stored: growing the list copies it, which is
        // no part of the step.
        m_longestCpu = std::max(m_longestCpu, CpuMs() - cpuBefore);
        m_ms.push_back(ms);
        if (ms > 1.0) {
            const TSwitches after = Switches();
            m_waited += after.Voluntary > before.Voluntary;
            m_preempted += after.Involuntary > before.Involuntary;
        }
    }
    // The counters named at the top of this file.
    void Report(benchmark::State& state)
    {
        std::sort(m_ms.begin(), m_ms.end());
        const auto n = m_ms.size();
        state.counters["steps"] = double(n);
        state.counters["longest step ms"] = n ? m_ms.back() : 0.0;
        state.counters["p99.9 step ms"] = n ? m_ms[std::min(n - 1, n * 999 / 1000)] : 0.0;
        state.counters["steps over 1 ms"] =
            double(m_ms.end() - std::upper_bound(m_ms.begin(), m_ms.end(), 1.0));
        state.counters["longest cpu ms"] = m_longestCpu;
        state.counters["waited"] = double(m_waited);
        state.counters["preempted"] = double(m_preempted);
    }

private:
    struct TSwitches {
        long Voluntary = 0;
        long Involuntary = 0;
    };
    static TSwitches Switches()
    {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return {usage.ru_nvcsw, usage.ru_nivcsw};
    }
    // The thread's own processor time.
    static double CpuMs()
    {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
    }
    std::vector<double> m_ms;
    double m_longestCpu = 0;
    int64_t m_waited = 0;
    int64_t m_preempted = 0;
};

void BM_ServerThousandPeers(benchmark::State& state)
{
    TDeviceEnvironment environment;
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    rlimit raised = limit;
    raised.rlim_cur = std::max<rlim_t>(limit.rlim_cur, std::min<rlim_t>(limit.rlim_max, 8192));
    setrlimit(RLIMIT_NOFILE, &raised);
    for (auto _ : state) {
        const int before = ThreadCount();
        TPureTCP server;
        server.Mode = 1;
        server.Port = FreePort();
        server.SimStart();
        std::vector<int> peers;
        for (int i = 0; i < 1000; ++i) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in to{};
            to.sin_family = AF_INET;
            to.sin_port = htons(server.Port);
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (fd >= 0 && connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0)
                peers.push_back(fd);
            else if (fd >= 0)
                close(fd);
            server.MachEsJetzt();
        }
        // Time for the server to take or refuse them all.
        const auto end = TSteady::now() + std::chrono::seconds(2);
        while (TSteady::now() < end) {
            server.MachEsJetzt();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        int refused = 0;
        for (int fd : peers) {
            pollfd p{fd, POLLIN, 0};
            char byte = 0;
            if (poll(&p, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) == 0)
                ++refused;
        }
        state.counters["threads"] = ThreadCount() - before;
        state.counters["served"] = server.ServerEntry()->Listener.ConnectionCount();
        state.counters["refused"] = refused;
        for (int fd : peers)
            close(fd);
        server.SimStop();
    }
    setrlimit(RLIMIT_NOFILE, &limit);
}
BENCHMARK(BM_ServerThousandPeers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Sends the same bytes in 64 KB pieces, as fast as they are taken, for five seconds.
class TFlood {
public:
    explicit TFlood(const std::vector<uint8_t>& chunk)
    {
        m_listen = ListenLoopback(Port);
        std::vector<uint8_t> piece;
        while (piece.size() < 65536)
            piece.insert(piece.end(), chunk.begin(), chunk.end());
        m_thread = std::thread([this, piece] {
            const int fd = accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const auto end = TSteady::now() + std::chrono::seconds(5);
            while (!m_stop && TSteady::now() < end)
                if (send(fd, piece.data(), piece.size(), MSG_NOSIGNAL | MSG_DONTWAIT) < 0
                    && errno == EAGAIN) {
                    pollfd p{fd, POLLOUT, 0};
                    poll(&p, 1, 10);
                }
            close(fd);
        });
    }
    ~TFlood()
    {
        m_stop = true;
        m_thread.join();
        close(m_listen);
    }
    uint16_t Port = 0;

private:
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

void BM_ModbusFloodingPeer(benchmark::State& state)
{
    TDeviceEnvironment environment;
    for (auto _ : state) {
        TFlood peer({0xFF, 0xFF, 0, 0, 0, 5, 1, 3, 2, 0, 10});
        TModbus_ReadRegs device;
        device.Port = peer.Port;
        device.UnitId = 1;
        device.ReadTimeout = 100;
        device.SimStart();
        TPin& clock = *device.Ports.at(0)->Pins.at(0);
        TSteady::duration longest{};
        int64_t steps = 0;
        const uint16_t first = device.ClientEntry()->Transaction;
        const auto end = TSteady::now() + std::chrono::seconds(2);
        while (TSteady::now() < end) {
            SetPinValue(clock, steps % 2 ? 0.0L : 5.0L);
            const auto start = TSteady::now();
            device.MachEsJetzt();
            longest = std::max(longest, TSteady::now() - start);
            ++steps;
        }
        state.counters["longest step ms"] = Ms(longest);
        state.counters["steps"] = double(steps);
        state.counters["requests"] = double(uint16_t(device.ClientEntry()->Transaction - first));
        device.SimStop();
    }
}
BENCHMARK(BM_ModbusFloodingPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// COM 1 of a fresh program folder is the device end of a pty; the peer writes to Master
// (non-blocking).
class TPtyCom {
public:
    TPtyCom()
    {
        char name[256] = {};
        openpty(&Master, &m_slave, name, nullptr, nullptr);
        ::fcntl(Master, F_SETFL, ::fcntl(Master, F_GETFL) | O_NONBLOCK);
        Ctx().ProgramFolder = m_folder.path() + QLatin1Char('/');
        QDir().mkpath(m_folder.path() + QStringLiteral("/Settings"));
        TIniFile table(ProgramPath(QStringLiteral("Settings\\COMPORTS.INI")));
        table.WriteString(QStringLiteral("Ports"), QStringLiteral("COM1"),
                          QString::fromLatin1(name));
        table.UpdateFile();
    }
    ~TPtyCom()
    {
        close(Master);
        close(m_slave);
    }
    int Master = -1;

private:
    QTemporaryDir m_folder;
    int m_slave = -1;
};

// Writes count bytes of data to a non-blocking pty master, waiting for room at most 10 ms at a
// time; false when the pty failed.
bool WriteToPty(int master, const char* data, size_t count, size_t& written)
{
    const ssize_t n = write(master, data, count);
    if (n > 0) {
        written = size_t(n);
        return true;
    }
    written = 0;
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
        pollfd room{master, POLLOUT, 0};
        ::poll(&room, 1, 10);
        return true;
    }
    return false;
}

void BM_SerialFloodingPeer(benchmark::State& state)
{
    TDeviceEnvironment environment;
    TPtyCom com;
    for (auto _ : state) {
        TComStringEmpfangen device;
        auto& port = static_cast<TComStringInPort&>(*device.Ports[0]);
        device.SetComPort(1);
        GetInputCount(device);
        device.SimStart();
        device.SetValue(0, 5.0L);
        device.SetValue(0, 0.0L);
        device.MachEsJetzt(); // the arming step
        constexpr int64_t kTotal = 10 * 1000 * 1000;
        std::atomic<int64_t> sent{0};
        // The writer never blocks on a full pty: it waits for room at most 10 ms at a time and
        // ends with the reader, whatever the reader took by its deadline.
        std::atomic<bool> readerDone{false};
        std::thread writer([&] {
            const std::vector<char> chunk(4096, 'x');
            size_t n = 0;
            while (sent < kTotal && !readerDone
                   && WriteToPty(com.Master, chunk.data(),
                                 size_t(std::min<int64_t>(4096, kTotal - sent)), n))
                sent += int64_t(n);
        });
        TStepTimes steps;
        const auto begin = TSteady::now();
        const auto end = begin + std::chrono::seconds(60);
        auto last = begin;
        const auto drained = [&] { return sent == kTotal && device.GetCate().InQueCount() <= 0; };
        while (TSteady::now() < end) {
            // The last bytes may still be on their way through the tty layer.
            if (drained()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
                if (drained())
                    break;
            }
            steps.Time([&] { device.MachEsJetzt(); });
            last = TSteady::now();
        }
        const double seconds = std::chrono::duration<double>(last - begin).count();
        readerDone = true;
        writer.join();
        steps.Report(state);
        state.counters["bytes kept"] = double(port.RxText.size());
        state.counters["seconds"] = seconds;
        state.counters["bytes taken"] = double(sent.load()) - std::max(device.GetCate().InQueCount(), 0);
        device.SimStop();
    }
}
BENCHMARK(BM_SerialFloodingPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SerialLinesFloodingPeer(benchmark::State& state)
{
    TDeviceEnvironment environment;
    TPtyCom com;
    for (auto _ : state) {
        TP500 device;
        device.SetComPort(1);
        device.PropagateAddress();
        device.SimStart();
        std::atomic<bool> stop{false};
        std::atomic<int64_t> lines{0};
        std::thread peer([&] {
            static constexpr char kLine[] = "23.4\r\n";
            constexpr size_t kLength = sizeof kLine - 1;
            char requests[64];
            size_t at = 0, n = 0;
            while (!stop) {
                while (read(com.Master, requests, sizeof requests) > 0) {
                }
                if (!WriteToPty(com.Master, kLine + at, kLength - at, n))
                    break;
                at += n;
                if (at == kLength) {
                    at = 0;
                    ++lines;
                }
            }
        });
        TStepTimes steps;
        const auto end = TSteady::now() + std::chrono::seconds(2);
        while (TSteady::now() < end)
            steps.Time([&] { device.MachEsJetzt(); });
        stop = true;
        peer.join();
        steps.Report(state);
        state.counters["lines sent"] = double(lines.load());
        state.counters["value"] = double(device.GetInputValue(0));
        device.SimStop();
    }
}
BENCHMARK(BM_SerialLinesFloodingPeer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
