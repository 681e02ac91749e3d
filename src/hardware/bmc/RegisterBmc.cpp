/*
 * Makes the BMC device classes known to the class registry passed in, one RegisterDevice call per
 * type, and ends with RegisterLibad4Library, which is called without the registry. A further class
 * needs its own line here.
 */
#include "hardware/bmc/RegisterBmc.h"

#include "hardware/bmc/Libad4Library.h"
#include "hardware/bmc/LibadxDevices.h"
#include "hardware/bmc/MemAnalog.h"
#include "hardware/bmc/MemPio.h"
#include "hardware/bmc/Pc20.h"
#include "hardware/bmc/UsbAd16f.h"
#include "hardware/framework/device/RegisterDevice.h"

void RegisterBmcDevices(TClassRegistry& registry)
{
    RegisterDevice<TBMCMEMPIO>(registry);
    RegisterDevice<TBMCUSBPIO>(registry);
    RegisterDevice<TBMCMEMADFO>(registry);
    RegisterDevice<TBMCMEMADDA>(registry);
    RegisterDevice<TBMC_USB_AD12>(registry);
    RegisterDevice<TBMC_PC20>(registry);
    RegisterDevice<TBMC_AD25A>(registry);
    RegisterDevice<TBMC_LIBADX>(registry);
    RegisterDevice<TAD16f>(registry);
    RegisterLibad4Library();
}
