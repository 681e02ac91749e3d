// Board operations against board size: a saved board of 100, 1 000 and 10 000 gates whose
// wires are stored in collinear pieces (as boards are after editing) is opened (stream
// read, wire normalisation), then every item is selected and dragged (wires detached, moved,
// normalised again). Prints the time of each phase and its growth per tenfold size.
//
// A phase that took longer than the budget (--budget=<seconds>, default 60) stops the larger
// sizes, so that a slow build still reports the sizes it can do.

#include "core/board/BoardClasses.h"
#include "core/board/Platine.h"
#include "core/circuit/Segment.h"
#include "core/model/ClassRegistry.h"
#include "core/model/GrundBT.h"
#include "core/model/Iobt.h"
#include "platform/Filer.h"

#include <QBuffer>
#include <QByteArray>
#include <QCoreApplication>
#include <QPoint>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr uint8_t kVersion = 44;
constexpr int kColumns = 50;
constexpr int kPitch = 200;
constexpr int kGrid = 20;
constexpr int kPieces = 4;  // most pieces a stored wire leg is cut into

// Block-symbol components of two shapes; the board operations measured here do not depend on
// what a component computes.
class TTwoInputs : public TGrundBT {
public:
    TV_CLASS_NAME(TTwoInputs)
    TTwoInputs()
    {
        SetInputCount(2);
        SetOutputCount(1);
        SetPrefix(QStringLiteral("G"));
    }
};

class TOneInput : public TGrundBT {
public:
    TV_CLASS_NAME(TOneInput)
    TOneInput()
    {
        SetInputCount(1);
        SetOutputCount(1);
        SetPrefix(QStringLiteral("N"));
    }
};

std::unique_ptr<TIOBauteil> MakeGate(int k)
{
    if (k % 3 == 2)
        return NewObject<TOneInput>();
    return NewObject<TTwoInputs>();
}

// An axis-parallel wire leg from a to b, stored in up to kPieces pieces on the grid (at least
// kGrid long each).
void AddLeg(TPlatine& board, QPoint a, QPoint b)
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

// n gates in rows of kColumns; every gate's inputs are fed by the previous gate's output: a
// leg to the right, a vertical trunk on the grid left of the gate, and a branch to each input
// (T junctions on the trunk); a horizontal line per row crosses the trunks without joining.
QByteArray SavedBoard(int n)
{
    TPlatine board;
    std::vector<TIOBauteil*> gates;
    for (int k = 0; k < n; ++k) {
        std::unique_ptr<TIOBauteil> gate = MakeGate(k);
        gate->X = 100 + (k % kColumns) * kPitch;
        gate->Y = 100 + (k / kColumns) * kPitch;
        gate->LayoutPins();
        TIOBauteil* raw = gate.get();
        board.AppendItem(std::move(gate));
        board.BindItem(raw);
        board.AttachPinSegments(raw);
        gates.push_back(raw);
    }
    for (const char* cls : {"TTwoInputs", "TOneInput"})
        board.RenumberClass(cls);
    for (int k = 1; k < n; ++k) {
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
    for (int row = 0; row * kColumns < n; ++row) {
        const int y = 100 + row * kPitch + 80;
        AddLeg(board, QPoint(0, y), QPoint(kColumns * kPitch + 100, y));
    }
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer, true);
    board.WriteCircuit(writer, false);
    return data;
}

// Wall-clock and processor time of a phase: on a busy machine the second shows what the
// phase costs itself.
struct TClock {
    std::chrono::steady_clock::time_point Wall = std::chrono::steady_clock::now();
    std::clock_t Cpu = std::clock();
};

struct TTime {
    double Wall = 0, Cpu = 0;
};

TTime Since(const TClock& start)
{
    return TTime{std::chrono::duration<double>(std::chrono::steady_clock::now() - start.Wall).count(),
                 double(std::clock() - start.Cpu) / CLOCKS_PER_SEC};
}

TTime operator+(TTime a, TTime b)
{
    return TTime{a.Wall + b.Wall, a.Cpu + b.Cpu};
}

struct TRow {
    int Size = 0;
    size_t StoredSegments = 0;
    size_t Segments = 0;
    TTime Read, Normalise, SelectAll, Drag, Delete;
    TTime Open() const { return Read + Normalise; }
};

TRow Measure(int n)
{
    TRow row;
    row.Size = n;
    QByteArray data = SavedBoard(n);
    TPlatine board;
    TClock t;
    {
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer, true);
        board.ReadCircuit(reader, kVersion);
    }
    row.Read = Since(t);
    for (const auto& item : board.CircuitItems()) {
        const auto* s = dynamic_cast<const TSegment*>(item.get());
        row.StoredSegments += s && !s->Owner;
    }
    t = TClock();
    board.NormaliseAllWires();
    board.SelectAll(false);
    row.Normalise = Since(t);
    for (const auto& item : board.CircuitItems()) {
        const auto* s = dynamic_cast<const TSegment*>(item.get());
        row.Segments += s && !s->Owner;
    }

    t = TClock();
    board.SelectAll(true);
    row.SelectAll = Since(t);

    // A drag as the select tool does it: wires detached at the start, the selection moved,
    // the wires normalised when the button is released.
    t = TClock();
    board.DetachSelectedWires();
    board.MoveSelectionBy(QPoint(40, 20), board.GetItemsBounds(true));
    board.NormaliseSelectedWires();
    row.Drag = Since(t);

    // Deleting everything, as a new project or the Delete key on a full selection does.
    t = TClock();
    board.DeleteSelection();
    row.Delete = Since(t);
    return row;
}

void PrintGrowth(const char* name, TTime small, TTime large)
{
    if (small.Cpu > 0)
        std::printf("  %s x%.1f", name, large.Cpu / small.Cpu);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double budget = 60;
    std::vector<int> sizes{100, 1000, 10000};
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--budget=", 9) == 0)
            budget = std::atof(argv[i] + 9);
        else if (std::strncmp(argv[i], "--sizes=", 8) == 0) {
            sizes.clear();
            for (const char* p = argv[i] + 8; *p;) {
                char* end = nullptr;
                sizes.push_back(int(std::strtol(p, &end, 10)));
                p = *end ? end + 1 : end;
            }
        }
    }
    RegisterBoardClasses(ClassRegistry());
    ClassRegistry().RegisterClass<TTwoInputs>();
    ClassRegistry().RegisterClass<TOneInput>();

    std::printf("Seconds, wall clock (processor time)\n");
    std::printf("%6s %7s %6s %17s %17s %17s %17s %17s %17s\n", "gates", "stored", "wires", "read",
                "normalise", "open", "select all", "drag", "delete all");
    std::vector<TRow> rows;
    for (int n : sizes) {
        const TRow row = Measure(n);
        rows.push_back(row);
        std::printf("%6d %7zu %6zu", row.Size, row.StoredSegments, row.Segments);
        for (const TTime& time :
             {row.Read, row.Normalise, row.Open(), row.SelectAll, row.Drag, row.Delete})
            std::printf(" %8.4f (%6.4f)", time.Wall, time.Cpu);
        std::printf("\n");
        std::fflush(stdout);
        if (row.Open().Wall > budget || row.Drag.Wall > budget || row.Delete.Wall > budget) {
            std::printf("(larger sizes left out: a phase took over %.0f s)\n", budget);
            break;
        }
    }
    for (size_t i = 1; i < rows.size(); ++i) {
        const TRow& a = rows[i - 1];
        const TRow& b = rows[i];
        std::printf("growth of processor time %d -> %d:", a.Size, b.Size);
        PrintGrowth("open", a.Open(), b.Open());
        PrintGrowth("select", a.SelectAll, b.SelectAll);
        PrintGrowth("drag", a.Drag, b.Drag);
        PrintGrowth("delete", a.Delete, b.Delete);
        std::printf("\n");
    }
    return 0;
}
