#pragma once
// The gate boards of the board-size benchmark: n gates in rows, each fed by the one before,
// with their wires stored in collinear pieces as boards are after editing; short wires from
// gate to gate, or long buses below all gates.

#include "core/board/Platine.h"
#include "core/model/Iobt.h"

#include <QPoint>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace gate_boards {

constexpr int kColumns = 50;        // short wires
constexpr int kLongBusColumns = 10;  // long buses: a tall board, as one grows by adding below
constexpr int kPitch = 200;
constexpr int kGrid = 20;
constexpr int kPieces = 4;  // most pieces a stored wire leg is cut into

// An axis-parallel wire leg from a to b, stored in up to kPieces pieces on the grid (at least
// kGrid long each).
inline void AddLeg(TPlatine& board, QPoint a, QPoint b)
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
        board.AddSegment(p, q);
        p = q;
    }
}

enum class TLayout { Short, LongBus };

// n gates in rows (of kColumns, or kLongBusColumns for long buses); every gate's inputs are
// fed by the previous gate's output.
// Short: a leg to the right, a vertical trunk on the grid left of the gate, and a branch to
// each input (T junctions on the trunk); a horizontal line per row crosses the trunks without
// joining. LongBus: a leg to the right, down to the net's bus row below all gates, across and
// up the sink's trunk; the columns are set one unit apart per row so that no two nets share a
// line (off the grid, as the wires of an imported drawing may be).
template <class TMakeGate>
void BuildGateBoard(TPlatine& board, int n, TLayout layout, TMakeGate makeGate)
{
    std::vector<TIOBauteil*> gates;
    std::set<std::string> classes;
    const int columns = layout == TLayout::Short ? kColumns : kLongBusColumns;
    const int rows = (n + columns - 1) / columns;
    const int pitchX = layout == TLayout::Short ? kPitch : kPitch + (2 * rows + 59) / 20 * 20;
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<TIOBauteil> gate = makeGate(k);
        gate->X = 100 + (k % columns) * pitchX;
        gate->Y = 100 + (k / columns) * kPitch;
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
    const int busTop = 100 + rows * kPitch + 40;
    for (int k = 1; k < n && layout == TLayout::LongBus; ++k) {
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
        AddLeg(board, from, corner);
        AddLeg(board, corner, QPoint(corner.x(), busY));
        AddLeg(board, QPoint(corner.x(), busY), QPoint(trunkX, busY));
        AddLeg(board, QPoint(trunkX, top), QPoint(trunkX, busY));
        for (const auto& pin : sink.Inputs)
            AddLeg(board, QPoint(trunkX, pin->Y), QPoint(pin->X, pin->Y));
    }
    for (int k = 1; k < n && layout == TLayout::Short; ++k) {
        const TBauteilPin& out = *gates[size_t(k - 1)]->Outputs[0];
        TIOBauteil& sink = *gates[size_t(k)];
        const QPoint from(out.X, out.Y);
        const int trunkX = sink.Inputs[0]->X - 40;
        const QPoint corner(from.x() + 40, from.y());
        AddLeg(board, from, corner);
        int low = from.y(), high = from.y();
        for (const auto& pin : sink.Inputs) {
            low = std::min(low, pin->Y);
            high = std::max(high, pin->Y);
        }
        // Down from the corner to the trunk's row, across to the trunk, along the trunk.
        const int rowY = sink.Y - 60;
        AddLeg(board, corner, QPoint(corner.x(), rowY));
        AddLeg(board, QPoint(corner.x(), rowY), QPoint(trunkX, rowY));
        AddLeg(board, QPoint(trunkX, std::min(low, rowY)), QPoint(trunkX, std::max(high, rowY)));
        for (const auto& pin : sink.Inputs)
            AddLeg(board, QPoint(trunkX, pin->Y), QPoint(pin->X, pin->Y));
    }
    for (int row = 0; row * kColumns < n && layout == TLayout::Short; ++row) {
        const int y = 100 + row * kPitch + 80;
        AddLeg(board, QPoint(0, y), QPoint(kColumns * kPitch + 100, y));
    }
}

} // namespace gate_boards
