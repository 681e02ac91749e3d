#pragma once
// The gate boards of the board-size benchmark: n gates in rows, each fed by the one before,
// with their wires stored in collinear pieces as boards are after editing; short wires from
// gate to gate, or long buses below or right of all gates.

#include "core/board/Platine.h"
#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <random>
#include <set>
#include <unordered_map>
#include <string>
#include <utility>
#include <vector>

namespace gate_boards {

constexpr int kColumns = 50;        // short wires
constexpr int kLongBusColumns = 10;  // long buses: a tall board, as one grows by adding below
constexpr int kPitch = 200;
constexpr int kGrid = 20;
constexpr int kPieces = 4;  // most pieces a stored wire leg is cut into

using TPieces = std::vector<std::pair<QPoint, QPoint>>;

// An axis-parallel wire leg from a to b, cut into up to kPieces pieces on the grid (at least
// kGrid long each) counted from a.
inline void AddLeg(TPieces& wires, QPoint a, QPoint b)
{
    const int length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
    const int piece = std::max(kGrid, (length / kPieces + kGrid - 1) / kGrid * kGrid);
    const QPoint step = a.x() == b.x() ? QPoint(0, b.y() > a.y() ? piece : -piece)
                                       : QPoint(b.x() > a.x() ? piece : -piece, 0);
    QPoint p = a;
    while (p != b) {
        QPoint q = p + step;
        if ((step.x() > 0 && q.x() > b.x()) || (step.x() < 0 && q.x() < b.x())
            || (step.y() > 0 && q.y() > b.y()) || (step.y() < 0 && q.y() < b.y()))
            q = b;
        wires.emplace_back(p, q);
        p = q;
    }
}

// A vertical trunk at x from y0 to y1 (y0 <= y1) that the net's leg joins at y and the
// branches to the sink's inputs leave: cut where one of them meets it inside, so that every
// leg ends on ends of the trunk, as a T junction is stored once wires are normalised.
inline void AddTrunk(TPieces& wires, int x, int y0, int y1, int y, const TIOBauteil& sink)
{
    std::vector<int> stops{y0, y1, y};
    for (const auto& pin : sink.Inputs)
        stops.push_back(pin->Y);
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    for (size_t i = 1; i < stops.size(); ++i)
        AddLeg(wires, QPoint(x, stops[i - 1]), QPoint(x, stops[i]));
}

enum class TLayout { Short, LongBus, LongBusBackwards, LongBusAcross, LongBusShuffled };

inline const char* LayoutName(TLayout layout)
{
    switch (layout) {
    case TLayout::Short: return "Short";
    case TLayout::LongBus: return "Long-bus";
    case TLayout::LongBusBackwards: return "Long-bus written backwards";
    case TLayout::LongBusAcross: return "Long-bus across";
    case TLayout::LongBusShuffled: return "Long-bus shuffled";
    }
    return "";
}

// n gates in rows; every gate's inputs are fed by the previous gate's output.
// Short: rows of kColumns gates; a leg to the right, a vertical trunk on the grid left of the
// gate, and a branch to each input (T junctions on the trunk); a horizontal line per row
// crosses the trunks without joining.
// LongBus: rows of kLongBusColumns gates, a tall board as one grows by adding below; a leg to
// the right, down to the net's bus row below all gates, across and up the sink's trunk; the
// columns are set one unit apart per row so that no two nets share a line (off the grid, as
// the wires of an imported drawing may be). Long vertical legs cross the bus rows.
// LongBusBackwards: the same wires stored in the opposite order, last net first and each leg's
// pieces from its far end, as another program may write them.
// LongBusShuffled: the LongBus wires, their pieces stored in an order shuffled once (fixed
// seed), as a program that keeps its wires in a hash table or a tree may write them.
// LongBusAcross: the same turned a quarter: kLongBusColumns rows of gates that grow to the
// right, filled column by column; each net runs down into the band below its source's row, right
// along a lane of its own to the net's bus column right of all gates, along the bus (one
// segment) to the band below its sink's row and back left to the sink's trunk. Long
// horizontal lanes cross the bus columns; no leg's piece ends on another net's wire (the bus
// columns lie between the lanes' cuts, and deeper lanes belong to gates further left).
template <class TMakeGate>
void BuildGateBoard(TPlatine& board, int n, TLayout layout, TMakeGate makeGate)
{
    const bool across = layout == TLayout::LongBusAcross;
    const bool longBus = layout == TLayout::LongBus || layout == TLayout::LongBusBackwards
                         || layout == TLayout::LongBusShuffled;
    std::vector<TIOBauteil*> gates;
    std::set<std::string> classes;
    const int columns = layout == TLayout::Short ? kColumns
                        : across                  ? (n + kLongBusColumns - 1) / kLongBusColumns
                                                  : kLongBusColumns;
    const int rows = across ? kLongBusColumns : (n + columns - 1) / columns;
    const int pitchX = layout == TLayout::Short ? kPitch
                       : across                  ? kPitch + 2 * kGrid
                                                 : kPitch + (2 * rows + 59) / 20 * 20;
    const int pitchY = across ? kPitch + (2 * columns + 59) / 20 * 20 : kPitch;
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<TIOBauteil> gate = makeGate(k);
        const int column = across ? k / rows : k % columns;
        const int row = across ? k % rows : k / columns;
        gate->X = 100 + column * pitchX;
        gate->Y = 100 + row * pitchY;
        gate->LayoutPins();
        TIOBauteil* raw = gate.get();
        board.AppendItem(std::move(gate));
        board.BindItem(raw);
        board.AttachPinSegments(raw);
        gates.push_back(raw);
        classes.insert(raw->ClassName());
    }
    for (const std::string& cls : classes)
        board.RenumberClass(cls.c_str());
    TPieces wires;
    const int busTop = 100 + rows * kPitch + 40;
    for (int k = 1; k < n && longBus; ++k) {
        const TBauteilPin& out = *gates[size_t(k - 1)]->Outputs[0];
        TIOBauteil& sink = *gates[size_t(k)];
        const int sourceRow = (k - 1) / columns;
        const int sinkRow = k / columns;
        const bool wraps = sinkRow != sourceRow;
        const QPoint from(out.X, out.Y);
        const QPoint corner(from.x() + 20 + sourceRow, from.y());
        const int busY = busTop + 2 * sourceRow + (wraps ? 1 : 0);
        const int trunkX = sink.Inputs[0]->X - 20 - sinkRow;
        int top = busY;
        for (const auto& pin : sink.Inputs)
            top = std::min(top, pin->Y);
        AddLeg(wires, from, corner);
        AddLeg(wires, corner, QPoint(corner.x(), busY));
        AddLeg(wires, QPoint(corner.x(), busY), QPoint(trunkX, busY));
        AddTrunk(wires, trunkX, top, busY, busY, sink);
        for (const auto& pin : sink.Inputs)
            AddLeg(wires, QPoint(trunkX, pin->Y), QPoint(pin->X, pin->Y));
    }
    // Across: the band below row r starts at bandTop(r); the lanes of column c lie at
    // 2 (columns - c) into it, a source's lane first, a sink's one unit deeper. The bus columns
    // lie half a grid step off the lanes' cuts (counted from the gates' side, whose corners and
    // trunks lie a few units off the grid); a source column's nets alternate between two bus
    // columns by row, and the one that wraps to the next column has a third.
    const int busLeft = 100 + columns * pitchX + 40;
    auto bandTop = [&](int row) { return 100 + row * pitchY + 140; };
    for (int k = 1; k < n && across; ++k) {
        const TBauteilPin& out = *gates[size_t(k - 1)]->Outputs[0];
        TIOBauteil& sink = *gates[size_t(k)];
        const int sourceColumn = (k - 1) / rows, sourceRow = (k - 1) % rows;
        const int sinkColumn = k / rows, sinkRow = k % rows;
        const bool wraps = sinkColumn != sourceColumn;
        const QPoint from(out.X, out.Y);
        const QPoint corner(from.x() + 20 + sourceRow, from.y());
        const int outY = bandTop(sourceRow) + 2 * (columns - sourceColumn);
        const int inY = bandTop(sinkRow) + 2 * (columns - sinkColumn) + 1;
        const int busX = busLeft + (3 * sourceColumn + (wraps ? 2 : sourceRow % 2)) * kGrid + kGrid / 2;
        const int trunkX = sink.Inputs[0]->X - 20 - sinkRow;
        int top = inY;
        for (const auto& pin : sink.Inputs)
            top = std::min(top, pin->Y);
        AddLeg(wires, from, corner);
        AddLeg(wires, corner, QPoint(corner.x(), outY));
        AddLeg(wires, QPoint(corner.x(), outY), QPoint(busX, outY));
        wires.emplace_back(QPoint(busX, outY), QPoint(busX, inY));
        AddLeg(wires, QPoint(trunkX, inY), QPoint(busX, inY));
        AddTrunk(wires, trunkX, top, inY, inY, sink);
        for (const auto& pin : sink.Inputs)
            AddLeg(wires, QPoint(trunkX, pin->Y), QPoint(pin->X, pin->Y));
    }
    for (int k = 1; k < n && layout == TLayout::Short; ++k) {
        const TBauteilPin& out = *gates[size_t(k - 1)]->Outputs[0];
        TIOBauteil& sink = *gates[size_t(k)];
        const QPoint from(out.X, out.Y);
        const int trunkX = sink.Inputs[0]->X - 40;
        const QPoint corner(from.x() + 40, from.y());
        AddLeg(wires, from, corner);
        // Down from the corner to the trunk's row, across to the trunk, along the trunk; the
        // net that wraps to the next row of gates on a row of its own above the others.
        const int rowY = sink.Y - (k % kColumns == 0 ? 100 : 60);
        int low = rowY, high = rowY;
        for (const auto& pin : sink.Inputs) {
            low = std::min(low, pin->Y);
            high = std::max(high, pin->Y);
        }
        AddLeg(wires, corner, QPoint(corner.x(), rowY));
        AddLeg(wires, QPoint(corner.x(), rowY), QPoint(trunkX, rowY));
        AddTrunk(wires, trunkX, low, high, rowY, sink);
        for (const auto& pin : sink.Inputs)
            AddLeg(wires, QPoint(trunkX, pin->Y), QPoint(pin->X, pin->Y));
    }
    for (int row = 0; row * kColumns < n && layout == TLayout::Short; ++row) {
        // Off the grid, between the trunks' joins and the gates' pins, so that it meets no
        // wire's end and no pin.
        const int y = 100 + row * kPitch + 10;
        AddLeg(wires, QPoint(10, y), QPoint(kColumns * kPitch + 110, y));
    }
    if (layout == TLayout::LongBusShuffled) {
        std::mt19937 random(93);
        for (size_t i = wires.size(); i > 1; --i)
            std::swap(wires[i - 1], wires[random() % i]);
    }
    if (layout == TLayout::LongBusBackwards) {
        for (auto piece = wires.rbegin(); piece != wires.rend(); ++piece)
            board.AddSegment(piece->second, piece->first);
    } else {
        for (const auto& [a, b] : wires)
            board.AddSegment(a, b);
    }
}

// Inputs of the gates after the first that the wires, joined where their ends meet (as the
// engine joins them), do not join to the previous gate's output alone: none on a board as
// opened.
inline int MisfedInputs(const TPlatine& board)
{
    std::unordered_map<uint64_t, uint64_t> parent;
    auto place = [](int x, int y) { return uint64_t(uint32_t(x)) << 32 | uint32_t(y); };
    auto net = [&parent](uint64_t p) {
        uint64_t root = p;
        for (auto at = parent.find(root); at != parent.end() && at->second != root; at = parent.find(root))
            root = at->second;
        for (uint64_t q = p; q != root;) {
            const uint64_t next = parent[q];
            parent[q] = root;
            q = next;
        }
        return root;
    };
    std::vector<const TIOBauteil*> gates;
    for (const auto& item : board.CircuitItems()) {
        if (const auto* s = dynamic_cast<const TSegment*>(item.get())) {
            const uint64_t a = net(place(s->X1, s->Y1)), b = net(place(s->X2, s->Y2));
            if (a != b)
                parent[a] = b;
        } else if (const auto* gate = dynamic_cast<const TIOBauteil*>(item.get())) {
            gates.push_back(gate);
        }
    }
    auto netOf = [&](const auto& pin) { return net(place(pin->X, pin->Y)); };
    int misfed = 0;
    for (size_t k = 1; k < gates.size(); ++k) {
        for (const auto& pin : gates[k]->Inputs) {
            misfed += netOf(pin) != netOf(gates[k - 1]->Outputs[0])
                || (k >= 2 && netOf(pin) == netOf(gates[k - 2]->Outputs[0]));
        }
    }
    return misfed;
}

} // namespace gate_boards
