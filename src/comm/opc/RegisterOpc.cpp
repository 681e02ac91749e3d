/*
 * Makes the two OPC clients known to the registry, reader first, writer second.
 */
#include "comm/opc/RegisterOpc.h"

#include "comm/opc/OpcDevices.h"
#include "hardware/framework/device/RegisterDevice.h"

void RegisterOpcDevices(TClassRegistry& registry)
{
    RegisterDevice<TOPC_DA2_ReadClient>(registry);
    RegisterDevice<TOPC_DA2_WriteClient>(registry);
}
