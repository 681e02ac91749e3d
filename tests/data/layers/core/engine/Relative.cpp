// Reaches the board by a path relative to its own folder: the layer check must refuse it; the
// circuit below it is allowed.
#include "../board/Platine.h"
#include "./../circuit/Segment.h"
