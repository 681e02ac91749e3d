#pragma once
// Whether a port's line on its COM number is open: the port holds the shared object and that
// object is connected.

#include "hardware/transport/SerialInterface.h"

inline bool PortOpen(const TSerialPort& port)
{
    return port.Comm && port.Comm->Connected();
}
