/*
 * Enters the WASCO card device in the class registry it is given.
 */
#include "hardware/wasco/RegisterWasco.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/wasco/Wasco.h"

void RegisterWascoDevices(TClassRegistry& registry)
{
    RegisterDevice<TWasco>(registry);
}
