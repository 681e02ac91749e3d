/*
 * Enters the COM port device classes in the registry that the caller passes in, with one
 * RegisterDevice call per class; a new device class of this group needs its own call here.
 */
#include "hardware/com/RegisterCom.h"

#include "hardware/com/ComDevices.h"
#include "hardware/com/ComLines.h"
#include "hardware/framework/device/RegisterDevice.h"

void RegisterComDevices(TClassRegistry& registry)
{
    RegisterDevice<TComInterface>(registry);
    RegisterDevice<TComByteSenden>(registry);
    RegisterDevice<TComBytefolgeSenden>(registry);
    RegisterDevice<TComZahlSenden>(registry);
    RegisterDevice<TComStringSenden>(registry);
    RegisterDevice<TComByteEmpfangen>(registry);
    RegisterDevice<TComZahlEmpfangen>(registry);
    RegisterDevice<TComStringEmpfangen>(registry);
    RegisterDevice<TComControl>(registry);
    RegisterDevice<TCOM_D>(registry);
}
