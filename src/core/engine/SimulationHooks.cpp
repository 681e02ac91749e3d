/*
 * Keeps the program's one hook table; resetting assigns in place, so references stay valid.
 */
#include "core/engine/SimulationHooks.h"

namespace {

TSimulationHooks g_simulationHooks;

} // namespace

TSimulationHooks& SimulationHooks()
{
    return g_simulationHooks;
}

void ResetSimulationHooks()
{
    g_simulationHooks = TSimulationHooks();
}
