// A hardware device reaching up into the communication devices: the layer check must refuse it.
#include "comm/tcp/ValueLink.h"
