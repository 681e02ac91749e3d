/*
 * Enters the LPT interface and the four port register devices in the class registry that the
 * caller passes in.
 */
#include "hardware/ports/RegisterPorts.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/transport/LptInterface.h"
#include "hardware/ports/PortRegister.h"

void RegisterPortDevices(TClassRegistry& registry)
{
    RegisterDevice<TLPTInterface>(registry);
    RegisterDevice<TwPort>(registry);
    RegisterDevice<TrPort>(registry);
    RegisterDevice<TwPort16>(registry);
    RegisterDevice<TrPort16>(registry);
}
