/*
 * Enters the ten device classes of this folder in the registry that the caller passes, with one
 * RegisterDevice call for each class. A further card needs its header included here and a line of
 * its own below.
 */
#include "hardware/meilhaus/RegisterMeilhaus.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/meilhaus/Me4600.h"
#include "hardware/meilhaus/Me630.h"
#include "hardware/meilhaus/Me8254.h"
#include "hardware/meilhaus/Me9x.h"
#include "hardware/meilhaus/MeIds.h"
#include "hardware/meilhaus/MePortCards.h"

void RegisterMeilhausDevices(TClassRegistry& registry)
{
    RegisterDevice<TME4600>(registry);
    RegisterDevice<TME630>(registry);
    RegisterDevice<TME1400>(registry);
    RegisterDevice<TME1000>(registry);
    RegisterDevice<TME8100>(registry);
    RegisterDevice<TME94>(registry);
    RegisterDevice<TME95>(registry);
    RegisterDevice<TME96>(registry);
    RegisterDevice<TME8254>(registry);
    RegisterDevice<TIDSInterface>(registry);
}
