/*
 * Enters TIOInterface and its described port classes in the registry.
 */
#include "hardware/framework/device/RegisterFramework.h"

#include "hardware/framework/device/RegisterDevice.h"

void RegisterFrameworkDevices(TClassRegistry& registry)
{
    RegisterDevice<TIOInterface>(registry);
}
