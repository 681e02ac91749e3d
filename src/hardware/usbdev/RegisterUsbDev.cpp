#include "hardware/usbdev/RegisterUsbDev.h"

#include "hardware/framework/RegisterDevice.h"
#include "hardware/usbdev/Ch341A.h"
#include "hardware/usbdev/EasyBus.h"
#include "hardware/usbdev/KorvanAdc.h"
#include "hardware/usbdev/KorvanDac.h"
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
}
