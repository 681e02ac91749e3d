// An editing tool that reaches past the board into the engine: the layer check must refuse it.
#include "core/engine/Engine.h"
