/*
 * Enters the device classes of this group in the class registry, one RegisterDevice call per
 * class. The classes share nothing here but the registry passed in.
 */
#include "hardware/usbio/RegisterUsbIo.h"

#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/usbio/FischertechnikIntelligent.h"
#include "hardware/usbio/IoWarrior.h"
#include "hardware/usbio/K8000.h"
#include "hardware/usbio/K8055.h"
#include "hardware/usbio/K8056.h"
#include "hardware/usbio/K8061.h"
#include "hardware/usbio/Phidgets.h"
#include "hardware/usbio/QuancomQlib.h"
#include "hardware/usbio/QuancomUsbRel8.h"
#include "hardware/usbio/RoboInterface.h"
#include "hardware/usbio/UsbIo24.h"

// A new device needs its header included above and its own line here. Ports have no line of their
// own; a device names its port classes in its Description, as TQuancom_USBREL8 and TRoboInterface
// do. One header can supply several devices, so the number of includes and of calls differs.
void RegisterUsbIoDevices(TClassRegistry& registry)
{
    RegisterDevice<TFT_Intelligent>(registry);
    RegisterDevice<TFT_IntelligentExtension>(registry);
    RegisterDevice<TRoboInterface>(registry);
    RegisterDevice<TRavar_USB_IO24>(registry);
    RegisterDevice<TK8055>(registry);
    RegisterDevice<TK8000>(registry);
    RegisterDevice<TK8056>(registry);
    RegisterDevice<TQuancom_USBREL8>(registry);
    RegisterDevice<TWarrior>(registry);
    RegisterDevice<TWarrior56>(registry);
    RegisterDevice<TPhidgets_IFK>(registry);
    RegisterDevice<TPhidgets_ACCEL>(registry);
    RegisterDevice<TPhidgets_TEMP>(registry);
    RegisterDevice<TPhidgets_RFID>(registry);
    RegisterDevice<TPhidgets_Servo>(registry);
    RegisterDevice<TPhidgets_Encoder>(registry);
    RegisterDevice<TK8061>(registry);
    RegisterDevice<TK8000N>(registry);
    RegisterDevice<TQuancom_ReadDI>(registry);
    RegisterDevice<TQuancom_WriteDO>(registry);
    RegisterDevice<TQuancom_WriteDA>(registry);
    RegisterDevice<TQuancom_ReadAD>(registry);
}
