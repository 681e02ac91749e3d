// Flip-flops and counters report their changes to the engine, which leaves the gates reading
// them out of the steps in which nothing they read changed: the circuits still count, and
// every gate shows what its inputs show, step by step.
#include "components/digital/Counters.h"
#include "components/digital/FlipFlops.h"
#include "components/digital/Gates.h"
#include "core/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

class SequentialReadersTest : public EngineFixture {};

// The number on the given Q pins, the first the lowest bit.
int Number(const std::vector<const TBauteilPin*>& bits)
{
    int n = 0;
    for (size_t k = 0; k < bits.size(); ++k)
        n |= (bits[k]->Value.High() ? 1 : 0) << k;
    return n;
}

TEST_F(SequentialReadersTest, CountersCountAndTheirGatesFollowInEveryStep)
{
    // An inverter feeding itself clocks a synchronous counter of 8 JK flip-flops (each stage's
    // J and K from an AND of the stage before and its Q) and a 4-bit counter read by an AND of
    // Q0 and Q1 and an inverter of "/RCO"; beside them a chain of gates that never change, so
    // that a carry through every stage is no busy step.
    TPlatine board;
    int lane = 0;
    int column = 0;
    const auto wire = [&](const TBauteilPin& from, const TBauteilPin& to) {
        WireAbove(board, from, to, lane++);
    };
    auto* clock = Place<TBTInverter>(board, column++);
    wire(*clock->Outputs[0], *clock->Inputs[0]);
    std::vector<const TBauteilPin*> jkBits;
    std::vector<TBTGate*> gates;
    const TBauteilPin* toggle = nullptr;  // the first stage toggles: J and K open
    for (int bit = 0; bit < 8; ++bit) {
        auto* ff = Place<TBTJKFF>(board, column++);
        wire(*clock->Outputs[0], *ff->Inputs[2]);
        if (toggle) {
            wire(*toggle, *ff->Inputs[1]);
            wire(*toggle, *ff->Inputs[3]);
        }
        jkBits.push_back(ff->Outputs[1].get());
        if (!toggle) {
            toggle = ff->Outputs[1].get();
        } else if (bit < 7) {
            auto* gate = Place<TBTAnd>(board, column++);
            wire(*toggle, *gate->Inputs[0]);
            wire(*ff->Outputs[1], *gate->Inputs[1]);
            gates.push_back(gate);
            toggle = gate->Outputs[0].get();
        }
    }
    auto* counter = Place<TBTCNT4>(board, column++);
    wire(*clock->Outputs[0], *counter->Inputs[0]);
    const std::vector<const TBauteilPin*> counterBits = {
        counter->Outputs[4].get(), counter->Outputs[3].get(), counter->Outputs[2].get(),
        counter->Outputs[1].get()};
    auto* low = Place<TBTAnd>(board, column++);
    wire(*counterBits[0], *low->Inputs[0]);
    wire(*counterBits[1], *low->Inputs[1]);
    gates.push_back(low);
    auto* carry = Place<TBTInverter>(board, column++);
    wire(*counter->Outputs[0], *carry->Inputs[0]);
    gates.push_back(carry);
    TBTGate* previous = Place<TBTExor>(board, 0, 2);  // open inputs: low
    for (int k = 1; k < 30; ++k) {
        auto* quiet = Place<TBTAnd>(board, k, 2);
        wire(*previous->Outputs[0], *quiet->Inputs[0]);
        previous = quiet;
    }
    board.StartSimulation();
    for (TBTGate* gate : gates) {
        for (const auto& input : gate->Inputs)
            ASSERT_NE(input->Source(), nullptr);
    }

    // Both count on every second step, through a wrap of each.
    std::vector<int> jkCounts;
    std::vector<int> counts;
    for (int step = 0; step < 600; ++step) {
        board.SimStep();
        for (const TBTGate* gate : gates) {
            bool expected = true;
            for (const auto& input : gate->Inputs)
                expected = expected && input->Source()->Value.High();
            if (gate == carry)
                expected = !expected;
            ASSERT_EQ(gate->Outputs[0]->Value.High(), expected) << "step " << step;
        }
        jkCounts.push_back(Number(jkBits));
        counts.push_back(Number(counterBits));
    }
    for (size_t step = 10; step < jkCounts.size(); ++step) {
        ASSERT_EQ(jkCounts[step], (jkCounts[step - 2] + 1) % 256) << "step " << step;
        ASSERT_EQ(counts[step], (counts[step - 2] + 1) % 16) << "step " << step;
    }
    board.EndSimulation();
}

} // namespace
