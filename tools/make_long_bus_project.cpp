// Builds the long-bus board of the board-size benchmark as a project, to time its open through
// the program: n gates (AND, AND, inverter in turn) whose nets run down to buses below all of
// them, the wires stored in pieces.
//
// Usage: make_long_bus_project <gates> <output file>

#include "ProjectBuilder.h"

#include "../bench/GateBoards.h"

#include "components/digital/Gates.h"

#include <cstdlib>

int main(int argc, char** argv)
{
    TProjectBuilder project(argc, argv, 200, 200);
    if (argc < 3) {
        std::fprintf(stderr, "usage: make_long_bus_project <gates> <output file>\n");
        return 2;
    }
    const int gates = std::atoi(argv[1]);
    gate_boards::BuildGateBoard(project.Board, gates, gate_boards::TLayout::LongBus,
                                [](int k) -> std::unique_ptr<TIOBauteil> {
                                    if (k % 3 == 2)
                                        return NewObject<TBTInverter>();
                                    return NewObject<TBTAnd>();
                                });
    return project.Save(QString::fromLocal8Bit(argv[2]), "make_long_bus_project") ? 0 : 1;
}
