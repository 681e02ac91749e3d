#pragma once
// Texts the ports of the measuring modules share.

#include <QString>

// The name of a port of analog inputs.
QString AnalogInputsName();
