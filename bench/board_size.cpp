// Board operations against board size: a saved board of 100, 1 000 and 10 000 gates whose
// wires are stored in collinear pieces (as boards are after editing) is opened (stream
// read, wire normalisation), then every item is selected, copied and pasted onto the board
// (the paste is timed; the copy and taking the pasted items out again are not), dragged
// (wires detached, moved, normalised again) and deleted; last, the gates are added one by one
// to an empty board. Prints the time of each phase and its growth per tenfold size, and the
// open's peak memory. The layouts of GateBoards.h: short wires from gate to gate, and long
// buses, where every net runs down to a row of its own below all gates and back up (long wires
// crossing many others), the same written in the opposite order, the same in shuffled order,
// and turned a quarter (long lanes right to bus columns).
//
// A phase that took longer than the budget (--budget=<seconds>, default 60) stops the larger
// sizes, so that a slow build still reports the sizes it can do.

#include "GateBoards.h"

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
#include <malloc.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace gate_boards;

constexpr uint8_t kVersion = 44;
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

QByteArray SavedBoard(int n, TLayout layout)
{
    TPlatine board;
    BuildGateBoard(board, n, layout, MakeGate);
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

// A line of /proc/self/status in kB ("VmRSS", "VmHWM"); 0 where it cannot be read.
long StatusKb(const char* key)
{
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return 0;
    char line[256];
    long kb = 0;
    const size_t length = std::strlen(key);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, key, length) == 0 && line[length] == ':') {
            kb = std::atol(line + length + 1);
            break;
        }
    }
    std::fclose(f);
    return kb;
}

// The memory a phase takes at its peak: the resident size's high-water mark, set back to the
// present size (freed memory handed back first) when the phase starts, over that size. -1
// where the system does not let the mark be set back.
class TPeakMemory {
public:
    TPeakMemory()
    {
        malloc_trim(0);
        std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
        m_valid = f && std::fputs("5", f) >= 0;
        if (f)
            m_valid = std::fclose(f) == 0 && m_valid;
        m_before = StatusKb("VmRSS");
    }
    double Mb() const { return m_valid ? double(StatusKb("VmHWM") - m_before) / 1024 : -1; }

private:
    long m_before = 0;
    bool m_valid = false;
};

struct TRow {
    int Size = 0;
    size_t StoredSegments = 0;
    size_t Segments = 0;
    int Misfed = 0;  // gate inputs the opened board does not feed from the gate before
    TTime Read, Normalise, SelectAll, Paste, Drag, Delete, Add;
    double OpenMb = 0;  // the open's peak memory over what the process held before it
    TTime Open() const { return Read + Normalise; }
};

TRow Measure(int n, TLayout layout)
{
    TRow row;
    row.Size = n;
    QByteArray data = SavedBoard(n, layout);
    TPlatine board;
    const TPeakMemory memory;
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
    row.OpenMb = memory.Mb();
    for (const auto& item : board.CircuitItems()) {
        const auto* s = dynamic_cast<const TSegment*>(item.get());
        row.Segments += s && !s->Owner;
    }
    row.Misfed = MisfedInputs(board);

    t = TClock();
    board.SelectAll(true);
    row.SelectAll = Since(t);

    // The whole board copied and pasted onto itself: the paste reads the copy and selects it.
    // The pasted copy goes again, so that the later phases see the board as opened.
    {
        QByteArray copy;
        QBuffer out(&copy);
        out.open(QIODevice::WriteOnly);
        {
            TWriter writer(out);
            board.WriteCircuit(writer, true);
        }
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        t = TClock();
        board.PasteFromStream(in, kVersion);
        row.Paste = Since(t);
        board.DeleteSelection();
    }
    board.SelectAll(true);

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

    // The gates added one by one to an empty board, as building or importing a board does.
    {
        TPlatine built;
        t = TClock();
        for (int k = 0; k < n; ++k)
            built.AddComponent(MakeGate(k));
        row.Add = Since(t);
    }
    return row;
}

void PrintGrowth(const char* name, TTime small, TTime large)
{
    if (small.Cpu > 0)
        std::printf("  %s x%.1f", name, large.Cpu / small.Cpu);
}

// One layout's table: the sizes in turn, until a phase takes longer than the budget.
void RunLayout(TLayout layout, const std::vector<int>& sizes, double budget)
{
    std::printf("%s wires. Seconds, wall clock (processor time); misfed: gate inputs the opened\n"
                "board does not feed from the gate before\n",
                LayoutName(layout));
    std::printf("%6s %7s %6s %6s %17s %17s %17s %17s %17s %17s %17s %17s\n", "gates", "stored",
                "wires", "misfed", "read", "normalise", "open", "select all", "paste", "drag", "delete all",
                "add one by one");
    std::vector<TRow> rows;
    for (int n : sizes) {
        const TRow row = Measure(n, layout);
        rows.push_back(row);
        std::printf("%6d %7zu %6zu %6d", row.Size, row.StoredSegments, row.Segments, row.Misfed);
        for (const TTime& time : {row.Read, row.Normalise, row.Open(), row.SelectAll, row.Paste,
                                  row.Drag, row.Delete, row.Add})
            std::printf(" %8.4f (%6.4f)", time.Wall, time.Cpu);
        std::printf("\n");
        std::printf("%6d gates: the open's peak memory %.1f MB\n", row.Size, row.OpenMb);
        std::fflush(stdout);
        if (row.Open().Wall > budget || row.Paste.Wall > budget || row.Drag.Wall > budget
            || row.Delete.Wall > budget) {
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
        PrintGrowth("paste", a.Paste, b.Paste);
        PrintGrowth("drag", a.Drag, b.Drag);
        PrintGrowth("delete", a.Delete, b.Delete);
        PrintGrowth("add", a.Add, b.Add);
        std::printf("\n");
    }
    std::printf("\n");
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

    for (TLayout layout : {TLayout::Short, TLayout::LongBus, TLayout::LongBusBackwards,
                           TLayout::LongBusAcross, TLayout::LongBusShuffled})
        RunLayout(layout, sizes, budget);
    return 0;
}
