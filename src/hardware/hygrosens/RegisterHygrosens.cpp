/*
 * Makes the HYGROSENS device classes known to the registry it is given, with one call for each
 * class. A new class goes in at the place where it should appear among them.
 */
#include "hardware/hygrosens/RegisterHygrosens.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/hygrosens/SerialSensors.h"
#include "hardware/hygrosens/UsbCards.h"
#include "hardware/hygrosens/WatchdogRelay.h"

void RegisterHygrosensDevices(TClassRegistry& registry)
{
    RegisterDevice<THT_Temp16>(registry);
    RegisterDevice<THT_Feuchte>(registry);
    RegisterDevice<THT_Wetter>(registry);
    RegisterDevice<TWatchdogRel>(registry);
    RegisterDevice<THT_USB_REL>(registry);
    RegisterDevice<THT_USB_32In32Out>(registry);
    RegisterDevice<THT_USB_8841>(registry);
}
