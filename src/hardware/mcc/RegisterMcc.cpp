/*
 * Enters the PMD and RedLab device classes in the registry it is given, one call per class.
 */
#include "hardware/mcc/RegisterMcc.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/mcc/Pmd1008.h"
#include "hardware/mcc/Pmd1024.h"
#include "hardware/mcc/Pmd1208.h"
#include "hardware/mcc/Pmd1608.h"
#include "hardware/mcc/Pmd31xx.h"
#include "hardware/mcc/RedLabTemp.h"

void RegisterMccDevices(TClassRegistry& registry)
{
    RegisterDevice<TPMD1008>(registry);
    RegisterDevice<TPMD1208LS>(registry);
    RegisterDevice<TPMD1208FS>(registry);
    RegisterDevice<TPMD1408FS>(registry);
    RegisterDevice<TPMD1608>(registry);
    RegisterDevice<TPMD1024>(registry);
    // The three devices after this one derive from it, but each has its own class name and
    // description and so needs its own entry.
    RegisterDevice<TPMD_Temp>(registry);
    RegisterDevice<TPMD_RL5201>(registry);
    RegisterDevice<TPMD_RL5203>(registry);
    RegisterDevice<TPMD_RLTempAI>(registry);
    RegisterDevice<TPMD_31xx>(registry);
}
