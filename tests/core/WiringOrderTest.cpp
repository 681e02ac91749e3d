// The board's wire normalisation gives exactly what the plain rescanning rules give (the
// reference in WiringReference.h): the same segments in the same item order, the same dots
// and the same pin marks, on generated boards full of collinear pieces, overlaps, crossings,
// T junctions, wires ending on pins and a macro block.
#include "core/BoardTestSupport.h"
#include "core/WiringReference.h"
#include "core/circuit/Makro.h"
#include "core/editing/BoardEditor.h"

#include "../../bench/GateBoards.h"

#include <QString>

#include <functional>
#include <numeric>
#include <random>

namespace {

constexpr int kGrid = 20;

// One line per item: what it is, where, its dots and selection; components with their
// number and pin marks.
QString Snapshot(const TPlatine& board)
{
    QString out;
    for (const auto& item : board.CircuitItems()) {
        if (const auto* s = dynamic_cast<const TSegment*>(item.get())) {
            out += QStringLiteral("%1 %2,%3-%4,%5 dots %6%7 sel %8\n")
                       .arg(s->Owner ? QStringLiteral("pin") : QStringLiteral("wire"))
                       .arg(s->X1)
                       .arg(s->Y1)
                       .arg(s->X2)
                       .arg(s->Y2)
                       .arg(int(s->StartDot))
                       .arg(int(s->EndDot))
                       .arg(int(s->Selected));
        } else if (const auto* c = dynamic_cast<const TIOBauteil*>(item.get())) {
            out += QString::fromLatin1(c->ClassName()) + QLatin1Char(' ') + c->Designator();
            for (const auto* pins : {&c->Inputs, &c->Outputs}) {
                for (const auto& pin : *pins)
                    out += pin->Connected ? QStringLiteral(" +") : QStringLiteral(" -");
            }
            out += QLatin1Char('\n');
        }
    }
    return out;
}

// A board of components, a macro block with three pins and wires drawn at random on a small
// grid, so that pieces meet, overlap and cross often; some wires end on pins, some pieces
// are points, a few run askew; the stored dots and the selection are random.
void Generate(TPlatine& board, unsigned seed, bool withSelection)
{
    std::mt19937 rng(seed);
    auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    std::vector<QPoint> pinPoints;
    for (int k = 0; k < 3; ++k) {
        std::unique_ptr<TIOBauteil> c = k % 2 ? std::unique_ptr<TIOBauteil>(NewObject<TTestLed>())
                                              : std::unique_ptr<TIOBauteil>(NewObject<TTestAnd>());
        c->X = pick(0, 10) * kGrid;
        c->Y = pick(0, 10) * kGrid;
        c->LayoutPins();
        TIOBauteil* raw = board.AddComponent(std::move(c));
        for (const auto* pins : {&raw->Inputs, &raw->Outputs}) {
            for (const auto& pin : *pins)
                pinPoints.emplace_back(pin->X, pin->Y);
        }
    }
    auto macroOwned = NewObject<TMakro>();
    macroOwned->X = pick(0, 10) * kGrid;
    macroOwned->Y = pick(0, 10) * kGrid;
    auto* macro = static_cast<TMakro*>(board.AddComponent(std::move(macroOwned)));
    TPlatine* inner = board.CreateInnerBoard(*macro);
    for (int k = 0; k < 3; ++k)
        Add<TBTPin>(*inner);
    macro->TakePinsFromBoard(*inner);
    for (const auto* pins : {&macro->Inputs, &macro->Outputs}) {
        for (const auto& pin : *pins)
            pinPoints.emplace_back(pin->X, pin->Y);
    }

    const int wires = pick(15, 40);
    for (int w = 0; w < wires; ++w) {
        const int kind = pick(0, 19);
        QPoint a(pick(0, 12) * kGrid, pick(0, 12) * kGrid);
        if (kind < 3 && !pinPoints.empty())
            a = pinPoints[size_t(pick(0, int(pinPoints.size()) - 1))];
        const bool vertical = pick(0, 1) == 1;
        const int length = pick(-6, 6) * kGrid;
        QPoint b = vertical ? a + QPoint(0, length) : a + QPoint(length, 0);
        if (kind == 3)
            b = a;                                            // a point
        else if (kind == 4)
            b = a + QPoint(pick(1, 4) * kGrid, pick(1, 4) * kGrid);  // askew
        const int pieces = kind >= 10 ? pick(2, 4) : 1;       // one line in collinear pieces
        QPoint from = a;
        for (int p = 1; p <= pieces; ++p) {
            const QPoint to = p == pieces ? b : a + (b - a) * p / pieces;
            TSegment* s = board.AddSegment(from, to);
            s->StartDot = pick(0, 3) == 0;
            s->EndDot = pick(0, 3) == 0;
            s->Selected = withSelection && pick(0, 2) == 0;
            from = to;
        }
    }
    if (withSelection) {
        for (const auto& item : board.CircuitItems()) {
            if (!dynamic_cast<TSegment*>(item.get()) && pick(0, 2) == 0)
                item->Selected = true;
        }
    }
}

class WiringOrderTest : public BoardFixture {};

TEST_F(WiringOrderTest, NormalisationMatchesTheRescanningRules)
{
    using TOp = std::function<void(TPlatine&, bool reference)>;
    struct TCase {
        const char* name;
        bool selection;
        TOp op;
    };
    const TCase cases[] = {
        {"open", false,
         [](TPlatine& b, bool ref) { ref ? reference::NormaliseAllWires(b) : b.NormaliseAllWires(); }},
        {"normalise selection", true,
         [](TPlatine& b, bool ref) {
             ref ? reference::NormaliseSelectedWires(b) : b.NormaliseSelectedWires();
         }},
        {"drag", true,
         [](TPlatine& b, bool ref) {
             ref ? reference::DetachSelectedWires(b) : b.DetachSelectedWires();
             b.MoveSelectionBy(QPoint(2 * kGrid, kGrid), b.GetItemsBounds(true));
             ref ? reference::NormaliseSelectedWires(b) : b.NormaliseSelectedWires();
         }},
        {"draw", false,
         [](TPlatine& b, bool ref) {
             std::mt19937 rng(7);
             auto at = [&rng] { return std::uniform_int_distribution<int>(0, 12)(rng) * kGrid; };
             for (int k = 0; k < 12; ++k) {
                 const QPoint p(at(), at());
                 const QPoint q = k % 2 ? QPoint(p.x(), at()) : QPoint(at(), p.y());
                 ref ? reference::AddWire(b, p, q) : b.AddWire(p, q);
             }
         }},
    };
    // The first seeds, and boards where a merge with an askew piece moves an end to where no
    // end was before.
    std::vector<unsigned> seeds(60);
    std::iota(seeds.begin(), seeds.end(), 1u);
    seeds.insert(seeds.end(), {230, 418, 606});
    for (const TCase& c : cases) {
        for (unsigned seed : seeds) {
            SCOPED_TRACE(testing::Message() << c.name << ", seed " << seed);
            TPlatine expected, actual;
            Generate(expected, seed, c.selection);
            Generate(actual, seed, c.selection);
            ASSERT_EQ(Snapshot(expected), Snapshot(actual));
            c.op(expected, true);
            c.op(actual, false);
            ASSERT_EQ(Snapshot(expected).toStdString(), Snapshot(actual).toStdString());
            EXPECT_TRUE(actual.WireWork().empty());
        }
    }
}

// The benchmark's gate boards as opened (every item selected): long collinear runs of pieces
// joined at T junctions, pins and crossings, merged as the rules merge them, and every gate
// but the first fed by the one before through both inputs.
TEST_F(WiringOrderTest, OpenedGateBoardsMatchTheRulesAndAreConnected)
{
    using gate_boards::TLayout;
    for (TLayout layout : {TLayout::Short, TLayout::LongBus, TLayout::LongBusBackwards,
                           TLayout::LongBusAcross, TLayout::LongBusShuffled}) {
        SCOPED_TRACE(gate_boards::LayoutName(layout));
        TPlatine expected, actual;
        for (TPlatine* board : {&expected, &actual}) {
            gate_boards::BuildGateBoard(*board, 12, layout, [](int) -> std::unique_ptr<TIOBauteil> {
                return NewObject<TTestAnd>();
            });
            board->SelectAll(true);
        }
        reference::NormaliseAllWires(expected);
        actual.NormaliseAllWires();
        ASSERT_EQ(Snapshot(expected).toStdString(), Snapshot(actual).toStdString());
        EXPECT_EQ(gate_boards::MisfedInputs(actual), 0);
    }
}

TEST_F(WiringOrderTest, RubberBandPointsMatchThePairwiseWalk)
{
    for (unsigned seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        TPlatine board;
        TBoardEditor editor{board};
        Generate(board, seed, true);
        editor.SelectTool.CollectRubberPoints();
        std::vector<QPoint> actual;
        for (const TGummibandPoint& p : editor.SelectTool.RubberPoints) {
            EXPECT_EQ(QPoint(p.AnchorX, p.AnchorY), QPoint(p.EndX, p.EndY));
            actual.emplace_back(p.AnchorX, p.AnchorY);
        }
        EXPECT_EQ(reference::RubberPoints(board), actual);
    }
}

} // namespace
