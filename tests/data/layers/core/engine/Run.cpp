// Reaches past the engine's own view of the board.
#include "core/board/Platine.h"
#include "core/board/Segment.h"
