/*
 * Hands the caller's registry to RegisterDevice once for each of the five meter device classes,
 * and keeps no state of its own.
 */
#include "hardware/meters/RegisterMeters.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/meters/DmmInterface.h"
#include "hardware/meters/FixedMeterInterfaces.h"
#include "hardware/meters/HidDmmInterface.h"

void RegisterMeterDevices(TClassRegistry& registry)
{
    RegisterDevice<TDMMInterface>(registry);
    RegisterDevice<THID_DMM>(registry);
    RegisterDevice<TTrumeter>(registry);
    RegisterDevice<TSartoriusInterface>(registry);
    RegisterDevice<THygrotecInterface>(registry);
}
