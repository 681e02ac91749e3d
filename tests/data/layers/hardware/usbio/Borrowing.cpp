// One hardware family reaching into another: the layer check must refuse it; the shared
// folders are allowed.
#include "hardware/cards/PortCard.h"
#include "hardware/framework/device/IoPort.h"
#include "hardware/usbio/Own.h"
