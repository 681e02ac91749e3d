/*
 * Fills a class registry with the hardware device classes by handing it to the registration
 * function of one device folder after another. No state is kept here: the caller owns the
 * registry, and it is passed on by reference, so the calls add to the same object. A new folder
 * needs both its include and its call in the list.
 */
#include "hardware/RegisterHardware.h"

#include "hardware/cards/RegisterCards.h"
#include "hardware/com/RegisterCom.h"
#include "hardware/elv/RegisterElv.h"
#include "hardware/framework/device/RegisterFramework.h"
#include "hardware/instruments/RegisterInstruments.h"
#include "hardware/joystick/RegisterJoystick.h"
#include "hardware/kolter/RegisterKolter.h"
#include "hardware/meters/RegisterMeters.h"
#include "hardware/midi/RegisterMidi.h"
#include "hardware/ports/RegisterPorts.h"
#include "hardware/transport/RegisterTransport.h"
#include "hardware/usbio/RegisterUsbIo.h"
#include "hardware/modules/RegisterModules.h"
#include "hardware/hygrosens/RegisterHygrosens.h"
#include "hardware/mcc/RegisterMcc.h"
#include "hardware/wasco/RegisterWasco.h"
#include "hardware/labjack/RegisterLabJack.h"
#include "hardware/usbdev/RegisterUsbDev.h"
#include "hardware/meilhaus/RegisterMeilhaus.h"
#include "hardware/lcd/RegisterLcd.h"
#include "hardware/i2c/RegisterI2c.h"
#include "hardware/bmc/RegisterBmc.h"

// The calls run strictly in the written order, and nothing is caught here: an exception from one
// of them leaves the later folders unregistered and reaches the caller.
void RegisterHardwareClasses(TClassRegistry& registry)
{
    RegisterFrameworkDevices(registry);
    RegisterTransportDevices(registry);
    RegisterPortDevices(registry);
    RegisterComDevices(registry);
    RegisterCardDevices(registry);
    RegisterJoystickDevices(registry);
    RegisterElvDevices(registry);
    RegisterKolterDevices(registry);
    RegisterMeterDevices(registry);
    RegisterInstrumentDevices(registry);
    RegisterUsbIoDevices(registry);
    RegisterMidiDevices(registry);
    RegisterModuleDevices(registry);
    RegisterHygrosensDevices(registry);
    RegisterMccDevices(registry);
    RegisterWascoDevices(registry);
    RegisterLabJackDevices(registry);
    RegisterUsbDevDevices(registry);
    RegisterMeilhausDevices(registry);
    RegisterLcdDevices(registry);
    RegisterI2cComponents(registry);
    RegisterBmcDevices(registry);
}
