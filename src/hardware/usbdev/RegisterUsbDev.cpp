/*
 * Enters the device classes included here in the given class registry, one call per class; a new
 * device needs both its include and its call.
 */
#include "hardware/usbdev/RegisterUsbDev.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/usbdev/Ch341A.h"
#include "hardware/usbdev/EasyBus.h"
#include "hardware/usbdev/ElvCsi8.h"
#include "hardware/usbdev/KorvanAdc.h"
#include "hardware/usbdev/KorvanDac.h"
#include "hardware/usbdev/OpenLayers.h"
#include "hardware/usbdev/Pellion.h"
#include "hardware/usbdev/Tovrel.h"

void RegisterUsbDevDevices(TClassRegistry& registry)
{
    RegisterDevice<TEasyBus>(registry);
    RegisterDevice<TKORVAN_TOVREL>(registry);
    RegisterDevice<TCH341A>(registry);
    RegisterDevice<TPellion>(registry);
    RegisterDevice<TKORVAN_DAC>(registry);
    RegisterDevice<TKORVAN_ADC>(registry);
    RegisterDevice<TELV_CSI8>(registry);
    // Each Open Layers subsystem is a device class of its own, hence five entries; their common
    // bases TOpenLayerDevice and TOpenLayerDigital are not entered.
    RegisterDevice<TOpenLayer_AD>(registry);
    RegisterDevice<TOpenLayer_DA>(registry);
    RegisterDevice<TOpenLayer_DOUT>(registry);
    RegisterDevice<TOpenLayer_DIN>(registry);
    RegisterDevice<TOpenLayer_CT>(registry);
}
