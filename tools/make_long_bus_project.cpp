// Builds a long-bus board of the board-size benchmark as a project, to time its open through
// the program: n gates (AND, AND, inverter in turn) whose nets run to buses beyond all of them,
// the wires stored in pieces. The layout (GateBoards.h): "down" (buses below the gates, the
// default), "backwards" (the same wires stored in the opposite order), "across" (buses right of
// the gates) or "shuffled" (the wires of "down", their pieces stored in shuffled order).
//
// Usage: make_long_bus_project <gates> <output file> [down|backwards|across|shuffled]

#include "ProjectBuilder.h"

#include "../bench/GateBoards.h"

#include "components/digital/Gates.h"

#include <cstdlib>
#include <cstring>

int main(int argc, char** argv)
{
    TProjectBuilder project(argc, argv, 200, 200);
    using gate_boards::TLayout;
    const char* name = argc == 4 ? argv[3] : "down";
    const TLayout layout = std::strcmp(name, "backwards") == 0  ? TLayout::LongBusBackwards
                           : std::strcmp(name, "across") == 0   ? TLayout::LongBusAcross
                           : std::strcmp(name, "shuffled") == 0 ? TLayout::LongBusShuffled
                                                                : TLayout::LongBus;
    if (argc < 3 || argc > 4
        || (layout == TLayout::LongBus && std::strcmp(name, "down") != 0)) {
        std::fprintf(stderr,
                     "usage: make_long_bus_project <gates> <output file> "
                     "[down|backwards|across|shuffled]\n");
        return 2;
    }
    const int gates = std::atoi(argv[1]);
    gate_boards::BuildGateBoard(project.Board, gates, layout,
                                [](int k) -> std::unique_ptr<TIOBauteil> {
                                    if (k % 3 == 2)
                                        return NewObject<TBTInverter>();
                                    return NewObject<TBTAnd>();
                                });
    return project.Save(QString::fromLocal8Bit(argv[2]), "make_long_bus_project") ? 0 : 1;
}
