// Steps per second of the engine on the circuits logic simulators are compared on, each with
// about 1 000 components wired with real wire segments and prepared through
// TPlatine::StartSimulation:
//
//   BM_NotChain         1 000 inverters in a chain, the first fed by its own output: every
//                       inverter changes in every step.
//   BM_GateMesh         1 000 two-input AND, OR, NAND and NOR gates: the first 50 read the 16
//                       outputs of a counter, the others mostly gates shortly before them (a
//                       few a gate after them or the counter): few change in a step.
//   BM_BusyGateMesh     the same mesh of EXOR gates and inverters fed by 16 inverters that feed
//                       themselves: most change in every step.
//   BM_CarryGateMesh    1 000 AND, OR, NAND and EXOR gates fed by a counter, mostly by Q4 to
//                       Q7, without inputs from gates after them: a count changes up to 15 %
//                       of them, a carry into Q4 (every 16th count) 28 to 40 %.
//   BM_Counters16       100 16-bit counters clocked by one inverter that feeds itself.
//   BM_FlipFlopCounter  30 synchronous 16-bit counters of JK flip-flops, each stage's J and K
//                       from an AND of the stage before and its Q, clocked by one inverter.
//   BM_Counter16        one 16-bit counter clocked by one inverter (a board of two).
//   BM_FlipFlopCounter1 one counter of 16 JK flip-flops and 14 ANDs, clocked by one inverter.
//
// The counter "steps/s" is the step rate. The figures are meant as ratios: run two builds one
// after another in the same rounds on the same machine and compare.
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_SANITIZE=OFF
//   cmake --build build/rel --target bench_logic_topologies
//   build/rel/bench_logic_topologies --benchmark_repetitions=5

#include "components/digital/Counters.h"
#include "components/digital/FlipFlops.h"
#include "components/digital/Gates.h"
#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <QPoint>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numeric>
#include <vector>

namespace {

// Builds a board: components in a grid, then the wires; every wire is checked after the start.
class TBuilder {
public:
    template <class T>
    T* Add()
    {
        std::unique_ptr<T> component = NewObject<T>();
        const int k = int(m_parts.size());
        component->X = 60 + (k % 40) * 500;
        component->Y = 60 + (k / 40) * 500;
        component->LayoutPins();
        T* raw = component.get();
        board->AppendItem(std::move(component));
        board->BindItem(raw);
        board->AttachPinSegments(raw);
        m_parts.push_back(raw);
        return raw;
    }

    // Bends above the board, one row per wire, where no two segments meet but at their ends:
    // the first segment is one unit wide, the second holds no other point of the grid.
    void Connect(const TBauteilPin& from, const TBauteilPin& to)
    {
        const QPoint a(from.X, from.Y);
        const QPoint c(to.X, to.Y);
        QPoint bend(a.x() + 1, -1000 - 8 * int(m_wires.size()));
        while (std::gcd(std::abs(c.x() - bend.x()), std::abs(c.y() - bend.y())) != 1)
            bend.ry() -= 1;
        board->AddSegment(a, bend);
        board->AddSegment(bend, c);
        m_wires.push_back({&from, &to});
    }

    std::unique_ptr<TPlatine> Start()
    {
        board->StartSimulation();
        for (const auto& [from, to] : m_wires) {
            if (to->Source() != from) {
                std::fprintf(stderr, "bench: a wire does not connect what it was built for\n");
                std::abort();
            }
        }
        return std::move(board);
    }

    std::unique_ptr<TPlatine> board = std::make_unique<TPlatine>();

private:
    std::vector<TIOBauteil*> m_parts;
    std::vector<std::pair<const TBauteilPin*, const TBauteilPin*>> m_wires;
};

// A fixed sequence of pseudo-random numbers.
class TRandom {
public:
    uint32_t Next(uint32_t below)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(m_state >> 33) % below;
    }

private:
    uint64_t m_state = 12345;
};

TBTInverter* Oscillator(TBuilder& b)
{
    auto* inv = b.Add<TBTInverter>();
    b.Connect(*inv->Outputs[0], *inv->Inputs[0]);
    return inv;
}

std::unique_ptr<TPlatine> NotChain()
{
    TBuilder b;
    TIOBauteil* prev = Oscillator(b);
    for (int k = 1; k < 1000; ++k) {
        auto* inv = b.Add<TBTInverter>();
        b.Connect(*prev->Outputs[0], *inv->Inputs[0]);
        prev = inv;
    }
    return b.Start();
}

// 1 000 gates made by make(k), k below 4: the first 50 read two of the sources, the others a
// gate of the 60 before them (one input in fifty a source, and with backward one in twenty a
// gate after them).
std::unique_ptr<TPlatine> Mesh(const std::vector<const TBauteilPin*>& sources, TBuilder& b,
                               const std::function<TIOBauteil*(uint32_t)>& make,
                               bool backward = true)
{
    TRandom random;
    constexpr int kGates = 1000;
    std::vector<TIOBauteil*> gates;
    for (int k = 0; k < kGates; ++k)
        gates.push_back(make(random.Next(4)));
    for (int k = 0; k < kGates; ++k) {
        for (const auto& input : gates[size_t(k)]->Inputs) {
            const TBauteilPin* from = nullptr;
            const uint32_t pick = random.Next(100);
            if (k < 50 || pick < 2) {
                from = sources[random.Next(uint32_t(sources.size()))];
            } else if (backward && pick < 7 && k + 1 < kGates) {
                from = gates[size_t(k + 1 + int(random.Next(uint32_t(kGates - k - 1))))]->Outputs[0].get();
            } else {
                const int window = std::min(k, 60);
                from = gates[size_t(k - 1 - int(random.Next(uint32_t(window))))]->Outputs[0].get();
            }
            b.Connect(*from, *input);
        }
    }
    return b.Start();
}

std::unique_ptr<TPlatine> GateMesh()
{
    TBuilder b;
    TIOBauteil* clock = Oscillator(b);
    auto* counter = b.Add<TBTCNT16>();
    b.Connect(*clock->Outputs[0], *counter->Inputs[0]);
    std::vector<const TBauteilPin*> sources;
    for (int q = 1; q <= 16; ++q)
        sources.push_back(counter->Outputs[size_t(q)].get());
    return Mesh(sources, b, [&b](uint32_t kind) -> TIOBauteil* {
        switch (kind) {
        case 0: return b.Add<TBTAnd>();
        case 1: return b.Add<TBTOr>();
        case 2: return b.Add<TBTNand>();
        default: return b.Add<TBTNor>();
        }
    });
}

// The gate mesh fed by a counter whose count carries: each of Q0 to Q3 feeds one source input
// in 128, Q4 to Q7 the others, in a mesh without inputs from gates after them (so nothing
// oscillates) of AND, OR, NAND and EXOR gates. A count changes up to 15 % of the gates, a
// carry into Q4 (every 16th count) 28 to 40 %.
std::unique_ptr<TPlatine> CarryGateMesh()
{
    TBuilder b;
    TIOBauteil* clock = Oscillator(b);
    auto* counter = b.Add<TBTCNT16>();
    b.Connect(*clock->Outputs[0], *counter->Inputs[0]);
    const auto q = [counter](int bit) { return counter->Outputs[size_t(16 - bit)].get(); };
    std::vector<const TBauteilPin*> sources;
    for (int bit = 0; bit < 4; ++bit)
        sources.push_back(q(bit));
    for (int k = 4; k < 128; ++k)
        sources.push_back(q(4 + k % 4));
    return Mesh(sources, b, [&b](uint32_t kind) -> TIOBauteil* {
        switch (kind) {
        case 0: return b.Add<TBTExor>();
        case 1: return b.Add<TBTAnd>();
        case 2: return b.Add<TBTOr>();
        default: return b.Add<TBTNand>();
        }
    }, false);
}

std::unique_ptr<TPlatine> BusyGateMesh()
{
    TBuilder b;
    std::vector<const TBauteilPin*> sources;
    for (int k = 0; k < 16; ++k)
        sources.push_back(Oscillator(b)->Outputs[0].get());
    return Mesh(sources, b, [&b](uint32_t kind) -> TIOBauteil* {
        return kind == 0 ? static_cast<TIOBauteil*>(b.Add<TBTInverter>()) : b.Add<TBTExor>();
    });
}

std::unique_ptr<TPlatine> Counters16(int count)
{
    TBuilder b;
    TIOBauteil* clock = Oscillator(b);
    for (int k = 0; k < count; ++k) {
        auto* counter = b.Add<TBTCNT16>();
        b.Connect(*clock->Outputs[0], *counter->Inputs[0]);
    }
    return b.Start();
}

std::unique_ptr<TPlatine> FlipFlopCounter(int count)
{
    TBuilder b;
    TIOBauteil* clock = Oscillator(b);
    for (int c = 0; c < count; ++c) {
        const TBauteilPin* toggle = nullptr; // the first stage toggles on every edge (open J, K)
        for (int bit = 0; bit < 16; ++bit) {
            auto* ff = b.Add<TBTJKFF>();
            b.Connect(*clock->Outputs[0], *ff->Inputs[2]);
            if (toggle) {
                b.Connect(*toggle, *ff->Inputs[1]);
                b.Connect(*toggle, *ff->Inputs[3]);
            }
            if (bit == 15)
                break;
            if (!toggle) {
                toggle = ff->Outputs[1].get();
            } else {
                auto* gate = b.Add<TBTAnd>();
                b.Connect(*toggle, *gate->Inputs[0]);
                b.Connect(*ff->Outputs[1], *gate->Inputs[1]);
                toggle = gate->Outputs[0].get();
            }
        }
    }
    return b.Start();
}

void Run(benchmark::State& state, const std::function<std::unique_ptr<TPlatine>()>& build)
{
    ResetContext();
    std::unique_ptr<TPlatine> board = build();
    for (auto _ : state)
        board->SimStep();
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    board->EndSimulation();
}

void BM_NotChain(benchmark::State& state) { Run(state, NotChain); }
void BM_GateMesh(benchmark::State& state) { Run(state, GateMesh); }
void BM_BusyGateMesh(benchmark::State& state) { Run(state, BusyGateMesh); }
void BM_CarryGateMesh(benchmark::State& state) { Run(state, CarryGateMesh); }
void BM_Counters16(benchmark::State& state) { Run(state, [] { return Counters16(100); }); }
void BM_FlipFlopCounter(benchmark::State& state) { Run(state, [] { return FlipFlopCounter(30); }); }
void BM_Counter16(benchmark::State& state) { Run(state, [] { return Counters16(1); }); }
void BM_FlipFlopCounter1(benchmark::State& state) { Run(state, [] { return FlipFlopCounter(1); }); }

BENCHMARK(BM_NotChain)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GateMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BusyGateMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarryGateMesh)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Counters16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipFlopCounter)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Counter16)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FlipFlopCounter1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
