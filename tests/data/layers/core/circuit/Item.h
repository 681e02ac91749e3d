#pragma once
// A circuit item that reaches up into the engine: the layer check must refuse it.
#include "core/engine/Engine.h"
