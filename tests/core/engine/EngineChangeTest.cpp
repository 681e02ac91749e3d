// The step leaves out input-driven components whose inputs did not change: what every output
// shows, step by step, is what running every component in list order gives.
#include "core/EngineTestSupport.h"
#include "core/engine/InputDrivenStep.h"
#include "core/engine/ReportedChanges.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace {

enum class TLogic { And, Or, Xor, Nand, Not };

// A logic gate of the test's own with an input-driven step; counts its calls.
class TSimLogic : public TGrundBT, public TInputDrivenStep {
public:
    TV_CLASS_NAME(TSimLogic)
    TSimLogic()
    {
        SetInputCount(2);
        SetOutputCount(1);
        SetPrefix(QStringLiteral("LG"));
    }
    QString GetTypeName() const override { return QStringLiteral("Logic"); }
    void Calculate() override
    {
        ++Calls;
        SetOutputDigital(0, Apply(Kind, GetInputDigital(0), InputCount > 1 && GetInputDigital(1)));
    }
    static bool Apply(TLogic kind, bool a, bool b)
    {
        switch (kind) {
        case TLogic::And: return a && b;
        case TLogic::Or: return a || b;
        case TLogic::Xor: return a != b;
        case TLogic::Nand: return !(a && b);
        default: return !a;
        }
    }
    TLogic Kind = TLogic::And;
    int Calls = 0;
};

// Shows Level on its output, written only on a change, which it reports to the engine.
class TSimReporter : public TGrundBT, public TReportedChanges {
public:
    TV_CLASS_NAME(TSimReporter)
    TSimReporter()
    {
        SetOutputCount(1);
        SetPrefix(QStringLiteral("REP"));
    }
    QString GetTypeName() const override { return QStringLiteral("Reporter"); }
    void SimReset() override
    {
        SetOutputDigital(0, false);
        m_shown = false;
    }
    void Calculate() override
    {
        if (Level == m_shown)
            return;
        SetOutputDigital(0, Level);
        m_shown = Level;
        MarkReadersDue();
    }
    bool Level = false;

private:
    bool m_shown = false;
};

// A fixed sequence of pseudo-random numbers.
class TRandom {
public:
    explicit TRandom(uint64_t seed) : m_state(seed) {}
    uint32_t Next(uint32_t below)
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return uint32_t(m_state >> 33) % below;
    }

private:
    uint64_t m_state;
};

// The circuit as the test sees it: every component in list order with what its inputs read.
struct TNode {
    TGrundBT* component = nullptr;
    bool source = false;
    TLogic kind = TLogic::And;
    std::vector<int> inputs;      // node index; -1 open
    std::vector<bool> inverted;
};

class EngineChangeTest : public EngineFixture {};

// A chain of gates in row 2 that never change: an exclusive OR of two open inputs, then ANDs
// of it, low from the start.
void AddQuietChain(TPlatine& board, int count)
{
    TSimLogic* previous = nullptr;
    for (int k = 0; k < count; ++k) {
        auto* quiet = Place<TSimLogic>(board, k, 2);
        quiet->Kind = previous ? TLogic::And : TLogic::Xor;
        if (previous)
            WirePins(board, *previous->Outputs[0], *quiet->Inputs[0]);
        previous = quiet;
    }
}

TEST_F(EngineChangeTest, OutputsMatchAFullPassInListOrderWhateverTheActivity)
{
    // Sources change at rates from never to every step; in the busy phases most gates change
    // in every step, in the bursts in one step now and then. Half-way an input inversion is
    // clicked during the run.
    struct Case {
        const char* name;
        std::vector<TLogic> kinds;
        std::function<bool(int step, int source)> level;
    };
    const Case cases[] = {
        {"quiet", {TLogic::And, TLogic::Or, TLogic::And, TLogic::Or, TLogic::Nand, TLogic::Not},
         [](int step, int source) { return source == 0 && (step / 9) % 2 == 1; }},
        {"busy", {TLogic::Xor, TLogic::Not, TLogic::Xor},
         [](int step, int source) { return (step + source) % 2 == 0; }},
        {"phases", {TLogic::Xor, TLogic::And, TLogic::Not, TLogic::Or, TLogic::Xor},
         [](int step, int source) {
             return (step / 100) % 2 == 1 ? (step + source) % 2 == 0 : source == 0 && (step / 9) % 2 == 1;
         }},
        // Every 16th step all sources toggle (a counter's carry): busy steps among quieter
        // ones, watched as well.
        {"bursts", {TLogic::Xor, TLogic::And, TLogic::Xor, TLogic::Or, TLogic::Xor},
         [](int step, int) { return (step / 16) % 2 == 1; }},
    };
    constexpr int kNodes = 200;
    constexpr int kSources = 5;
    constexpr int kSteps = 400;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TRandom random(7);
        TPlatine board;
        std::vector<TNode> nodes(kNodes);
        std::vector<TSimSource*> sources;
        // Sources at places of their own among the gates, so that some gates read them one step
        // late, and one at the last place, after every place the step looks at.
        for (int k = 0; k < kNodes; ++k) {
            TNode& n = nodes[size_t(k)];
            if (k % (kNodes / (kSources - 1)) == 3 || k == kNodes - 1) {
                auto* source = Place<TSimSource>(board, k % 10, k / 10);
                source->Digital = true;
                sources.push_back(source);
                n.component = source;
                n.source = true;
                continue;
            }
            auto* gate = Place<TSimLogic>(board, k % 10, k / 10);
            gate->Kind = c.kinds[random.Next(uint32_t(c.kinds.size()))];
            if (gate->Kind == TLogic::Not)
                gate->SetInputCount(1);
            n.component = gate;
            n.kind = gate->Kind;
        }
        int lane = 0;
        for (int k = 0; k < kNodes; ++k) {
            TNode& n = nodes[size_t(k)];
            for (auto& pin : n.component->Inputs) {
                int from = -1;
                const uint32_t pick = random.Next(10);
                if (pick == 0) {
                    from = -1;                                  // open
                } else if (pick == 1) {
                    from = int(random.Next(uint32_t(kNodes)));  // anywhere, itself included
                } else if (k > 0) {
                    from = int(random.Next(uint32_t(k)));       // before it
                }
                if (from >= 0) {
                    WireAbove(board, *nodes[size_t(from)].component->Outputs[0], *pin, lane++);
                    if (random.Next(4) == 0)
                        pin->SetInverted(true);
                }
                n.inputs.push_back(from);
                n.inverted.push_back(pin->Inverted());
            }
        }
        board.StartSimulation();
        std::vector<bool> expected;
        for (const TNode& n : nodes) {
            for (size_t i = 0; i < n.inputs.size(); ++i) {
                const TBauteilPin* wanted =
                    n.inputs[i] < 0 ? nullptr : nodes[size_t(n.inputs[i])].component->Outputs[0].get();
                ASSERT_EQ(n.component->Inputs[i]->Source(), wanted);
            }
            expected.push_back(n.component->Outputs[0]->Value.High());
        }

        const auto read = [&](const TNode& n, size_t i) {
            const bool level = n.inputs[i] < 0 || expected[size_t(n.inputs[i])];
            return level != bool(n.inverted[i]);
        };
        for (int step = 0; step < kSteps; ++step) {
            if (step == kSteps / 2) {
                for (TNode& n : nodes) {
                    if (!n.source && n.inputs[0] >= 0) {
                        n.inverted[0] = !n.inverted[0];
                        n.component->Inputs[0]->SetInverted(n.inverted[0]);
                        break;
                    }
                }
            }
            for (int s = 0; s < kSources; ++s)
                sources[size_t(s)]->Level = c.level(step, s);
            for (size_t k = 0; k < nodes.size(); ++k) {
                const TNode& n = nodes[k];
                if (n.source) {
                    expected[k] = static_cast<TSimSource*>(n.component)->Level;
                } else {
                    expected[k] = TSimLogic::Apply(n.kind, read(n, 0),
                                                   n.inputs.size() > 1 && read(n, 1));
                }
            }
            board.SimStep();
            for (size_t k = 0; k < nodes.size(); ++k) {
                ASSERT_EQ(nodes[k].component->Outputs[0]->Value.High(), expected[k])
                    << "step " << step << ", component " << k;
            }
        }
        board.EndSimulation();
    }
}

TEST_F(EngineChangeTest, UnchangedInputsLeaveAnInputDrivenComponentOut)
{
    // source -> a -> b, and copy -> c: b reads a watched gate, a and c read components without
    // the mark. Beside them a quiet chain of gates that never change, so that one change is no
    // busy step.
    TPlatine board;
    auto* source = Place<TSimSource>(board, 0);
    source->Digital = true;
    auto* a = Place<TSimLogic>(board, 1);
    auto* b = Place<TSimLogic>(board, 2);
    auto* copy = Place<TSimCopy>(board, 3);
    auto* c = Place<TSimLogic>(board, 4);
    for (TSimLogic* gate : {a, b, c})
        gate->Kind = TLogic::Not;  // of input 0; input 1 stays open
    WirePins(board, *source->Outputs[0], *a->Inputs[0]);
    WirePins(board, *a->Outputs[0], *b->Inputs[0]);
    WirePins(board, *b->Outputs[0], *copy->Inputs[0]);
    WirePins(board, *copy->Outputs[0], *c->Inputs[0]);
    AddQuietChain(board, 40);
    board.StartSimulation();
    ASSERT_EQ(b->Inputs[0]->Source(), a->Outputs[0].get());
    ASSERT_EQ(c->Inputs[0]->Source(), copy->Outputs[0].get());
    for (int k = 0; k < 3; ++k)
        board.SimStep();

    // b runs only in steps in which a changed.
    struct Row {
        bool level;  // of the source in this step
        int bRuns;
    };
    const Row rows[] = {{false, 0}, {true, 1}, {true, 0}, {true, 0}, {false, 1}, {false, 0}};
    for (const Row& row : rows) {
        const int aCalls = a->Calls;
        const int bCalls = b->Calls;
        const int cCalls = c->Calls;
        source->Level = row.level;
        board.SimStep();
        EXPECT_EQ(b->Calls - bCalls, row.bRuns);
        EXPECT_EQ(b->Outputs[0]->Value.High(), row.level);
        EXPECT_EQ(a->Calls - aCalls, 1);
        EXPECT_EQ(c->Calls - cCalls, 1);
    }
    // A reset during the run runs every component in the next step.
    const int bCalls = b->Calls;
    board.SimResetAll();
    board.SimStep();
    EXPECT_EQ(b->Calls - bCalls, 1);
    board.EndSimulation();
}

TEST_F(EngineChangeTest, GatesReadingAReportingComponentRunWhenItReportsAChange)
{
    // before <- reporter -> after -> next: a reader before the reporter reads its change in
    // the next step, the readers after it in the same one.
    TPlatine board;
    auto* before = Place<TSimLogic>(board, 0);
    auto* reporter = Place<TSimReporter>(board, 1);
    auto* after = Place<TSimLogic>(board, 2);
    auto* next = Place<TSimLogic>(board, 3);
    for (TSimLogic* gate : {before, after, next})
        gate->Kind = TLogic::Not;  // of input 0; input 1 stays open
    WirePins(board, *reporter->Outputs[0], *before->Inputs[0]);
    WirePins(board, *reporter->Outputs[0], *after->Inputs[0], 1);
    WirePins(board, *after->Outputs[0], *next->Inputs[0]);
    AddQuietChain(board, 40);
    board.StartSimulation();
    ASSERT_EQ(after->Inputs[0]->Source(), reporter->Outputs[0].get());
    for (int k = 0; k < 3; ++k)
        board.SimStep();

    struct Row {
        bool level;      // of the reporter in this step
        int afterRuns;   // after and next
        int beforeRuns;
        bool beforeHigh;
    };
    const Row rows[] = {{true, 1, 0, true},  {true, 0, 1, false}, {true, 0, 0, false},
                        {false, 1, 0, false}, {false, 0, 1, true}, {true, 1, 0, true}};
    for (const Row& row : rows) {
        const int afterCalls = after->Calls;
        const int nextCalls = next->Calls;
        const int beforeCalls = before->Calls;
        reporter->Level = row.level;
        board.SimStep();
        EXPECT_EQ(after->Calls - afterCalls, row.afterRuns);
        EXPECT_EQ(next->Calls - nextCalls, row.afterRuns);
        EXPECT_EQ(before->Calls - beforeCalls, row.beforeRuns);
        EXPECT_EQ(after->Outputs[0]->Value.High(), !row.level);
        EXPECT_EQ(next->Outputs[0]->Value.High(), row.level);
        EXPECT_EQ(before->Outputs[0]->Value.High(), row.beforeHigh);
    }
    board.EndSimulation();
}

// A step in which about a quarter of the watched gates change, among quiet ones, leaves the
// next step watched (the average stays low); one in which most of them change at once is
// followed by full steps, which run every gate.
TEST_F(EngineChangeTest, OneBusyStepStaysWatchedUnlessMostChangeAtOnce)
{
    struct Case {
        int followers;  // gates that change together
        int quiet;      // gates that never change
        int nextRuns;   // calls of a follower in the quiet step after the busy one
    };
    for (const Case& row : {Case{10, 30, 0}, Case{30, 10, 1}}) {
        SCOPED_TRACE(row.followers);
        TPlatine board;
        auto* source = Place<TSimSource>(board, 0);
        source->Digital = true;
        auto* a = Place<TSimLogic>(board, 1);
        a->Kind = TLogic::Not;
        WirePins(board, *source->Outputs[0], *a->Inputs[0]);
        std::vector<TSimLogic*> followers;
        for (int k = 0; k < row.followers; ++k) {
            auto* gate = Place<TSimLogic>(board, k, 1);
            gate->Kind = TLogic::Not;  // of input 0; input 1 stays open
            WirePins(board, *a->Outputs[0], *gate->Inputs[0], k % 2);
            followers.push_back(gate);
            // A reader, so that the follower's changes are watched.
            auto* sink = Place<TSimLogic>(board, k, 3);
            sink->Kind = TLogic::Not;
            WirePins(board, *gate->Outputs[0], *sink->Inputs[0]);
        }
        AddQuietChain(board, row.quiet);
        board.StartSimulation();
        for (int k = 0; k < 3; ++k)
            board.SimStep();
        source->Level = true;
        board.SimStep();
        ASSERT_TRUE(followers[0]->Outputs[0]->Value.High());  // the followers changed
        const int calls = followers[0]->Calls;
        board.SimStep();
        EXPECT_EQ(followers[0]->Calls - calls, row.nextRuns);
        board.EndSimulation();
    }
}

} // namespace
