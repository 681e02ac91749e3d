// What a networked device costs the step while it has nobody to talk to: one device of each
// kind, idle or with its peer absent, on a board of 100 gates, against the same board without
// it. Each benchmark is one device kind: it builds both boards and steps them in turns
// (kRounds rounds of kSteps steps each), so that both see the same load of the machine, and
// takes the best round of each. Counters: "board ns" (a step of the board alone), "with ns"
// (with the device) and "device ns" (the difference: the device's cost per step). Goal: under
// 200 ns per step for every kind.
//
//   Modbus/TCP client    "03 Read Holding Registers", no server on its port
//   raw TCP client       no server on its port
//   raw TCP server       listening, no peer
//   AVR-NET-IO           no board at its address
//   value link client    no server on its port
//   value link server    listening, no peer
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_BENCH=ON
//   cmake --build build/rel --target bench_idle_devices
//   build/rel/bench_idle_devices
// The machines this runs on are shared: read the figures together with the load average.

#include "comm/avrnetio/AvrNetIo.h"
#include "comm/modbus/ModbusTcp.h"
#include "comm/tcp/PureTcp.h"
#include "comm/tcp/ValueLink.h"

#include "BenchBoard.h"
#include "BenchDevices.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>

namespace {

constexpr int kGates = 100;
constexpr int kRounds = 30;
constexpr int kSteps = 20000;

using TSetUp = std::function<void(TIOInterface&)>;

// The best time of one step over the rounds of the board.
double BestStepNs(TPlatine& board, double best)
{
    const auto start = std::chrono::steady_clock::now();
    for (int k = 0; k < kSteps; ++k)
        board.SimStep();
    const std::chrono::duration<double, std::nano> took = std::chrono::steady_clock::now() - start;
    return std::min(best, took.count() / kSteps);
}

void BM_IdleDevice(benchmark::State& state, const QString& deviceClass, const TSetUp& setUp)
{
    TDeviceEnvironment environment;
    std::unique_ptr<TPlatine> alone = BuildBoard(kGates, TShape::Ring);
    std::unique_ptr<TPlatine> with = BuildBoard(
        kGates, TShape::Ring,
        [&](TPlatine& board, const std::vector<TIOBauteil*>&) {
            PlaceDevice(board, deviceClass, 600, 2400, setUp);
        });
    double aloneNs = 1e300;
    double withNs = 1e300;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            aloneNs = BestStepNs(*alone, aloneNs);
            withNs = BestStepNs(*with, withNs);
        }
    }
    state.counters["board ns"] = aloneNs;
    state.counters["with ns"] = withNs;
    state.counters["device ns"] = withNs - aloneNs;
    with->EndSimulation();
    alone->EndSimulation();
}

// A client (mode 0) or server (mode 1) on the port.
template <class TDevice>
TSetUp ModeAndPort(int32_t mode, uint16_t port)
{
    return [mode, port](TIOInterface& d) {
        auto& device = static_cast<TDevice&>(d);
        device.Mode = mode;
        device.Port = port;
    };
}

void Register(const char* label, const char* deviceClass, TSetUp setUp)
{
    benchmark::RegisterBenchmark(label, BM_IdleDevice, QString::fromLatin1(deviceClass),
                                 std::move(setUp))
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    const uint16_t nobody = FreePort();
    Register("IdleDevice/ModbusTcpClient", "TModbus_ReadRegs", [nobody](TIOInterface& d) {
        static_cast<TModbusTCP&>(d).Port = nobody;
    });
    Register("IdleDevice/RawTcpClient", "TPureTCP", ModeAndPort<TPureTCP>(0, nobody));
    Register("IdleDevice/RawTcpServer", "TPureTCP", ModeAndPort<TPureTCP>(1, FreePort()));
    Register("IdleDevice/AvrNetIo", "TNetAVRTCP", [nobody](TIOInterface& d) {
        auto& board = static_cast<TNetAVRTCP&>(d);
        board.Host = QStringLiteral("127.0.0.1");
        board.Port = nobody;
    });
    Register("IdleDevice/ValueLinkClient", "TTCP", ModeAndPort<TTCP>(0, nobody));
    Register("IdleDevice/ValueLinkServer", "TTCP", ModeAndPort<TTCP>(1, FreePort()));
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
