#pragma once
// A component reaching across into the hardware column: the layer check must refuse it.
#include "hardware/framework/device/BtHardware.h"
