/*
 * Enters the serial and the HID device base in the given registry, with one RegisterDevice call
 * per class.
 */
#include "hardware/transport/RegisterTransport.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/transport/HidInterface.h"
#include "hardware/transport/SerialInterface.h"

void RegisterTransportDevices(TClassRegistry& registry)
{
    RegisterDevice<TSerialInterface>(registry);
    RegisterDevice<THIDInterface>(registry);
}
