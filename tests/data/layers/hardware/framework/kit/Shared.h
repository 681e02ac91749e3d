#pragma once
// A shared hardware piece that depends on a family: the layer check must refuse it.
#include "hardware/meters/MeterText.h"
