// Reaches past the engine's own view of the board; the circuit's items are below it.
#include "core/board/Platine.h"
#include "core/circuit/Segment.h"
