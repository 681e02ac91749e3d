// Peers that stall, hog or never answer, against the DDE server and the value link.
//
//   BM_DdeStalledPartner     a DDE partner advises an item and reads nothing while the item
//                            changes 20 000 times (1 KB each). Counter: "growth MB" (resident
//                            memory of the process after, minus before).
//   BM_DdeFullQueueLink      a DDE partner whose connection queue is full. Counter: "link ms"
//                            (how long one link attempt holds its caller).
//   BM_ValueLinkStalledPeers a value-link server whose value changes every step, with 63 peers
//                            that read nothing. Counters: "longest step ms" and "total ms" of
//                            2 000 steps.
//   BM_ValueLinkIdlePeers    64 idle peers hold a value-link server, then 50 more come from
//                            another address. Counters: "later served", "later refused".
//   BM_ValueLinkSilentServer a value-link client whose server never answers the connect.
//                            Counters: "run start ms", "longest step ms" of 100 steps.
//
// Run: cmake --build <build> --target bench_local_peers && <build>/bench_local_peers
// The machines this runs on are shared: read the figures together with the load average.

#include "comm/tcp/ValueLink.h"
#include "platform/DdeConversation.h"

#include "BenchDevices.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>

#include <chrono>
#include <poll.h>
#include <sys/un.h>
#include <thread>
#include <vector>

namespace {

using TSteady = std::chrono::steady_clock;

double Ms(TSteady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double ResidentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

int UnixPeer(const QString& path, int flags = 0)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | flags, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A TCP peer from the address from (any when null), or -1.
int TcpPeer(uint16_t port, const char* from = nullptr)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (from) {
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from, &local.sin_addr);
        bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local);
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

void Pump()
{
    QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_DdeStalledPartner(benchmark::State& state)
{
    TDeviceEnvironment environment;
    for (auto _ : state) {
        const QString service = QStringLiteral("BENCHDDE%1").arg(getpid());
        auto server = std::make_unique<TLocalDdeServer>(service, QStringLiteral("DDE"));
        server->SetItem(QStringLiteral("V"), QStringLiteral("0"));
        const int peer = UnixPeer(DdeSocketName(service, QStringLiteral("DDE")));
        [[maybe_unused]] const ssize_t n = write(peer, "ADVISE V\n", 9);
        for (int i = 0; i < 50; ++i)
            Pump();
        const double before = ResidentMb();
        const QString filler(1000, QLatin1Char('x'));
        for (int i = 0; i < 20000; ++i) {
            server->SetItem(QStringLiteral("V"), filler + QString::number(i));
            if (i % 20 == 0)
                Pump();
        }
        state.counters["growth MB"] = ResidentMb() - before;
        close(peer);
        server.reset();
        Pump();
    }
}
BENCHMARK(BM_DdeStalledPartner)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DdeFullQueueLink(benchmark::State& state)
{
    TDeviceEnvironment environment;
    const QString service = QStringLiteral("BENCHFULL%1").arg(getpid());
    const QString path = DdeSocketName(service, QStringLiteral("DDE"));
    QFile::remove(path);
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listening, 0);
    std::vector<int> waiting;
    for (int fd; waiting.size() < 64 && (fd = UnixPeer(path, SOCK_NONBLOCK)) >= 0;)
        waiting.push_back(fd);
    for (auto _ : state) {
        TLocalDdeConversation client;
        const auto start = TSteady::now();
        client.Link(service, QStringLiteral("DDE"));
        state.counters["link ms"] = Ms(TSteady::now() - start);
    }
    for (int fd : waiting)
        close(fd);
    close(listening);
    QFile::remove(path);
}
BENCHMARK(BM_DdeFullQueueLink)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueLinkStalledPeers(benchmark::State& state)
{
    TDeviceEnvironment environment;
    for (auto _ : state) {
        TTCP server;
        server.Mode = 1;
        server.Port = FreePort();
        server.SimStart();
        std::vector<int> peers;
        for (int i = 0; i < 63; ++i)
            peers.push_back(TcpPeer(server.Port));
        const auto settle = TSteady::now() + std::chrono::milliseconds(300);
        while (TSteady::now() < settle)
            server.MachEsJetzt();
        TPin& tx = *server.Ports[0]->Pins.front();
        TPin& en = *server.Ports[0]->Pins.back();
        SetPinValue(en, 5.0L);
        TSteady::duration longest{};
        const auto begin = TSteady::now();
        for (int step = 0; step < 2000; ++step) {
            SetPinValue(tx, Extended(step % 4096) / 1000.0L);
            const auto start = TSteady::now();
            server.MachEsJetzt();
            longest = std::max(longest, TSteady::now() - start);
        }
        state.counters["longest step ms"] = Ms(longest);
        state.counters["total ms"] = Ms(TSteady::now() - begin);
        for (int fd : peers)
            close(fd);
        server.SimStop();
    }
}
BENCHMARK(BM_ValueLinkStalledPeers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueLinkIdlePeers(benchmark::State& state)
{
    TDeviceEnvironment environment;
    for (auto _ : state) {
        TTCP server;
        server.Mode = 1;
        server.Port = FreePort();
        server.Host = QStringLiteral("*");
        server.SimStart();
        std::vector<int> idle;
        for (int i = 0; i < 64; ++i)
            idle.push_back(TcpPeer(server.Port, "127.0.0.2"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        std::vector<int> later;
        for (int i = 0; i < 50; ++i) {
            later.push_back(TcpPeer(server.Port, "127.0.0.3"));
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        int refused = 0;
        for (int fd : later) {
            pollfd p{fd, POLLIN, 0};
            char byte = 0;
            if (fd < 0 || (poll(&p, 1, 0) == 1 && recv(fd, &byte, 1, MSG_DONTWAIT) <= 0))
                ++refused;
        }
        state.counters["later served"] = double(int(later.size()) - refused);
        state.counters["later refused"] = refused;
        for (int fd : idle)
            close(fd);
        for (int fd : later)
            close(fd);
        server.SimStop();
    }
}
BENCHMARK(BM_ValueLinkIdlePeers)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ValueLinkSilentServer(benchmark::State& state)
{
    TDeviceEnvironment environment;
    uint16_t port = 0;
    const int listening = ListenLoopback(port);
    listen(listening, 0);
    // The queue's one place taken: later connects go unanswered.
    const int filler = TcpPeer(port);
    for (auto _ : state) {
        TTCP client;
        client.Mode = 0;
        client.Port = port;
        auto start = TSteady::now();
        client.SimStart();
        state.counters["run start ms"] = Ms(TSteady::now() - start);
        TSteady::duration longest{};
        for (int step = 0; step < 100; ++step) {
            start = TSteady::now();
            client.MachEsJetzt();
            longest = std::max(longest, TSteady::now() - start);
        }
        state.counters["longest step ms"] = Ms(longest);
        client.SimStop();
    }
    close(filler);
    close(listening);
}
BENCHMARK(BM_ValueLinkSilentServer)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
