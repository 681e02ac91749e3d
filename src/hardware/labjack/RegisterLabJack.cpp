/*
 * Enters the LabJack device classes in the class registry it is given, so that one call covers the
 * U12 with its library, both UE9 variants and the U3.
 */
#include "hardware/labjack/RegisterLabJack.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/labjack/LabJackU12.h"
#include "hardware/labjack/LabJackU12Library.h"
#include "hardware/labjack/LabJackU3.h"
#include "hardware/labjack/LabJackUE9.h"

void RegisterLabJackDevices(TClassRegistry& registry)
{
    RegisterDevice<TLabJack_U12>(registry);
    RegisterLabJackU12Library();
    RegisterDevice<TLabJack_UE9>(registry);
    RegisterDevice<TLabJack_UE9_Timer_Counter>(registry);
    RegisterDevice<TLabJack_U3>(registry);
}
