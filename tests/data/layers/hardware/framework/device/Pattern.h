#pragma once
// The device pattern reaching into the kit of shared pieces built on it: the layer check must
// refuse it.
#include "hardware/framework/kit/PortCard.h"
