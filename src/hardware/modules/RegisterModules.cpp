/*
 * Enters the device classes of the measuring modules into the registry that the caller passes in,
 * and keeps nothing itself.
 */
#include "hardware/modules/RegisterModules.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/modules/AdUsb.h"
#include "hardware/modules/CompuLabSios.h"
#include "hardware/modules/ConradAds12.h"
#include "hardware/modules/M232HTronic.h"
#include "hardware/modules/Serai.h"
#include "hardware/modules/UsbModuleBus.h"
#include "hardware/modules/VoltcraftLcrAn80.h"
#include "hardware/modules/WeatherSensor.h"

// Each class is a template argument, so its header has to be included above before a call for it
// can be added.
void RegisterModuleDevices(TClassRegistry& registry)
{
    // The converters on the COM-port lines come in pairs: the plain SERAI class works on the UART
    // registers, its _API partner on the shared serial port.
    RegisterDevice<TSerai18>(registry);
    RegisterDevice<TSerai18_API>(registry);
    RegisterDevice<TSerai610>(registry);
    RegisterDevice<TSerai610_API>(registry);
    RegisterDevice<TSerai812>(registry);
    RegisterDevice<TSerai812_API>(registry);
    RegisterDevice<T8KanalInterface>(registry);
    RegisterDevice<T8KanalInterface_API>(registry);
    RegisterDevice<TADS12>(registry);
    RegisterDevice<TADS12_API>(registry);
    RegisterDevice<TCompuLab>(registry);
    RegisterDevice<TSios>(registry);
    RegisterDevice<TCompulab_USB>(registry);
    RegisterDevice<TSerai812_USB>(registry);
    RegisterDevice<TVoltcraft_AD_USB3>(registry);
    RegisterDevice<TVoltcraft_AD_USB4>(registry);
    RegisterDevice<TLCR4080>(registry);
    RegisterDevice<TAN80>(registry);
    RegisterDevice<TM232>(registry);
    RegisterDevice<THTronic_USB_Modul>(registry);
    RegisterDevice<TWettersensor>(registry);
}
