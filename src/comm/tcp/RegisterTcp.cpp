/*
 * Registers TTCP and TPureTCP, one after the other, in the class registry passed in.
 */
#include "comm/tcp/RegisterTcp.h"

#include "comm/tcp/PureTcp.h"
#include "comm/tcp/ValueLink.h"
#include "hardware/framework/device/RegisterDevice.h"

void RegisterTcpDevices(TClassRegistry& registry)
{
    RegisterDevice<TTCP>(registry);
    RegisterDevice<TPureTCP>(registry);
}
