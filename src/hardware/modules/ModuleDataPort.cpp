/*
 * Joins a module to its one data port, which SetUp puts first in Ports, where StatusMessage looks
 * for its faults.
 */
#include "hardware/modules/ModuleDataPort.h"

QString TDataPortModule::StatusMessage() const
{
    return static_cast<const TModuleDataPort&>(*Ports[0]).Faults.Status();
}

void TDataPortModule::SetUp(const TModuleLine& line, std::unique_ptr<TModuleDataPort> port)
{
    FixedLine = line;
    port->DeviceName = Name;
    Ports.push_back(std::move(port));
    OutputCount = 0;
    BuildPinList();
    PropagateAddress();
}
