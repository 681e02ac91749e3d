/*
 * Enters the device class TNetAVRTCP in the registry given by the caller.
 */
#include "comm/avrnetio/RegisterAvrNetIo.h"

#include "comm/avrnetio/AvrNetIo.h"
#include "hardware/framework/device/RegisterDevice.h"

void RegisterAvrNetIoDevices(TClassRegistry& registry)
{
    RegisterDevice<TNetAVRTCP>(registry);
}
