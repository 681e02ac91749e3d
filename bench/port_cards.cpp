// What the port cards cost in the step.
//
// StepRate/0: steps per second of a ring of 1 000 mixed components (the board of
// bench/step_rate). StepRate/1: the same board with one of each card on the port-I/O layer
// (8255, ADA8, ADA16-2, PIO32, the LPT relay card, the logic-analyser adapter and the CSI
// 7001), each at an address of its own on an I/O space without access log, so that every step
// drives every card as a run does: port writes, reads, and the converters' conversions timed on
// the program's clock between steps. The goal is at least 0.9 of the rate without the cards.
// PairedRatio: that ratio measured on both boards side by side in alternating short blocks (the
// median of 200 pairs), the figure least moved by the other work of a shared machine.
//
// Run (Release build):
//   cmake -S . -B build/rel -G Ninja -DCMAKE_BUILD_TYPE=Release -DTAVRINOL_SANITIZE=OFF
//   cmake --build build/rel --target bench_port_cards
//   build/rel/bench_port_cards
// The machines this runs on are shared: read the median of the repetitions together with the
// load average. The repetitions of the two boards run in random turn
// (--benchmark_enable_random_interleaving, on by default here), so that a load that rises or
// falls during the run slows both boards alike instead of the one measured at that time.
//
// Where it stands (medians of 7, one run, a shared machine at load 8 to 18): 0.61 while the
// hardware component copied every pin value in every step; 0.85 once pins counted their changes
// and the copies and port words waited for one; about 0.9 since open inputs are handed on once
// per wiring, a device's step looks at its ports' waits only while one waits, and the port
// primitives are inline; 0.88 to 0.89 at load 4 before the deadlines of all cards shared one
// clock reading per step (StepNow) and the port patterns' and the hardware component's
// unchanged cases became inline.

#include "BenchBoard.h"

#include "core/model/ClassRegistry.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/Context.h"
#include "platform/PortIo.h"
#include "shell/Composition.h"
#include "shell/mainwindow/RegisterClasses.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>


#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// Every port allowed, plain registers, nothing recorded: the I/O costs of a card come from its
// driver alone.
class TBenchPortIo : public IPortIo {
public:
    int32_t OpenDevice() override { return 0; }
    void CloseDevice() override {}
    bool DeviceOpen() const override { return true; }
    int32_t GetIopmByte(uint16_t, uint8_t& b) override
    {
        b = 0;
        return 0;
    }
    int32_t SetIopmByte(uint16_t, uint8_t) override { return 0; }
    int32_t ActivateIopm() override { return 0; }
    uint8_t ReadByte(uint16_t port) override { return Registers[port]; }
    void WriteByte(uint16_t port, uint8_t value) override { Registers[port] = value; }
    uint16_t ReadWord(uint16_t port) override
    {
        return uint16_t(Registers[port] | Registers[uint16_t(port + 1)] << 8);
    }
    void WriteWord(uint16_t port, uint16_t value) override
    {
        Registers[port] = uint8_t(value);
        Registers[uint16_t(port + 1)] = uint8_t(value >> 8);
    }
    bool Permitted(uint16_t) const override { return true; }
    std::array<uint8_t, 65536> Registers{};
};

struct TCard {
    const char* device;
    uint16_t base;
};
constexpr TCard kCards[] = {{"T8255Interface", 0x300}, {"TADA8", 0x310},
                            {"TADA162", 0x320},        {"TPIO32", 0x330},
                            {"TRelaiskarte", 1},       {"TELVAnalyser", 0x278},
                            {"TCSI7001", 0x3BC}};

// The board of 1 000 components, with one of each card or without.
std::unique_ptr<TPlatine> BuildCardBoard(bool cards)
{
    std::vector<TBTHardware*> placed;
    std::unique_ptr<TPlatine> board =
        BuildBoard(1000, TShape::Ring, [&](TPlatine& b, const std::vector<TIOBauteil*>&) {
            if (!cards)
                return;
            // One below the other with room between, so that no pin stub touches another
            // card's: every card pin is a net of its own, as the cards sit on a real board.
            int32_t top = 60;
            for (const TCard& card : kCards) {
                std::unique_ptr<TBTHardware> component =
                    CreateHardwareComponent(QString::fromLatin1(card.device));
                component->Interface->BaseAddress = card.base;
                component->Interface->PropagateAddress();
                component->X = 60 + 101 * 199;
                component->Y = top;
                component->LayoutPins();
                top = component->GetBounds().Bottom + 200;
                TBTHardware* raw = component.get();
                placed.push_back(raw);
                b.AppendItem(std::move(component));
                b.BindItem(raw);
                b.AttachPinSegments(raw);
            }
        });
    for (const TBTHardware* card : placed) {
        for (const auto& pin : card->Outputs) {
            if (pin->SameNet().size() > 1) {
                std::fprintf(stderr, "bench: outputs of %s share a net\n",
                             qPrintable(card->GetLabel()));
                std::abort();
            }
        }
    }
    return board;
}

// The program's state both benchmarks run in: every class, the hooks, the I/O space.
void SetUpRun(TBenchPortIo& io)
{
    ResetContext();
    RegisterComponentClasses(ClassRegistry());
    InstallHooks();
    io.Registers[0x322] = 0x05; // the ADA16-2's conversions are finished when asked
    SetPortIo(&io);
}

void BM_StepRate(benchmark::State& state)
{
    TBenchPortIo io;
    SetUpRun(io);
    std::unique_ptr<TPlatine> board = BuildCardBoard(state.range(0) != 0);
    for (auto _ : state)
        board->SimStep();
    state.counters["steps/s"] = benchmark::Counter(double(state.iterations()),
                                                    benchmark::Counter::kIsRate);
    board->EndSimulation();
    board.reset();
    SetPortIo(nullptr);
}

BENCHMARK(BM_StepRate)->Arg(0)->Arg(1)->Iterations(60000)->Repetitions(7)->Unit(benchmark::kMillisecond);

// The ratio itself, from pairs of short blocks: both boards built side by side, 2 000 steps of
// one, then 2 000 of the other (in turn first), the ratio of each pair's times, and the median
// of 200 pairs. A load that changes on the shared machine meets both halves of a pair alike.
void BM_PairedRatio(benchmark::State& state)
{
    TBenchPortIo io;
    SetUpRun(io);
    std::unique_ptr<TPlatine> bare = BuildCardBoard(false);
    std::unique_ptr<TPlatine> withCards = BuildCardBoard(true);
    constexpr int kBlock = 2000;
    constexpr int kPairs = 200;
    const auto seconds = [](TPlatine& board) {
        const auto start = std::chrono::steady_clock::now();
        for (int k = 0; k < kBlock; ++k)
            board.SimStep();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    std::vector<double> ratios;
    double bareTotal = 0.0;
    double cardsTotal = 0.0;
    for (auto _ : state) {
        for (int k = 0; k < 10; ++k) { // caches and branch history of both boards warm
            seconds(*bare);
            seconds(*withCards);
        }
        for (int k = 0; k < kPairs; ++k) {
            double tBare = 0.0;
            double tCards = 0.0;
            if (k % 2 == 0) {
                tBare = seconds(*bare);
                tCards = seconds(*withCards);
            } else {
                tCards = seconds(*withCards);
                tBare = seconds(*bare);
            }
            ratios.push_back(tBare / tCards);
            bareTotal += tBare;
            cardsTotal += tCards;
        }
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = ratios[ratios.size() / 2];
    state.counters["without k/s"] = double(kBlock) * double(ratios.size()) / bareTotal / 1000.0;
    state.counters["with k/s"] = double(kBlock) * double(ratios.size()) / cardsTotal / 1000.0;
    withCards->EndSimulation();
    bare->EndSimulation();
    withCards.reset();
    bare.reset();
    SetPortIo(nullptr);
}

BENCHMARK(BM_PairedRatio)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    // The repetitions of both boards in random turn, so that a load that changes during the run
    // slows both alike (a later flag on the command line overrides this).
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    args.push_back(nullptr);
    return RunBenchmarks(count, args.data(), TBenchApp::Core);
}
