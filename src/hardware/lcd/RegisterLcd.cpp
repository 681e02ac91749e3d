/*
 * Enters the character LCD's device class in the registry it is given.
 */
#include "hardware/lcd/RegisterLcd.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/lcd/LcdDevice.h"

void RegisterLcdDevices(TClassRegistry& registry)
{
    RegisterDevice<TLCD>(registry);
}
