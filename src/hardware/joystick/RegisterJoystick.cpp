/*
 * Makes both joystick devices known to the class registry and gives the hardware dialog a function
 * that lists joystick numbers.
 */
#include "hardware/joystick/RegisterJoystick.h"

#include "hardware/framework/device/HardwareDlg.h"
#include "hardware/framework/device/RegisterDevice.h"
#include "hardware/joystick/GamePad.h"
#include "hardware/joystick/Joystick.h"

void RegisterJoystickDevices(TClassRegistry& registry)
{
    RegisterDevice<TJoystick>(registry);
    RegisterDevice<TGamePad>(registry);

    // The hardware dialog offers the joysticks that answer now.
    HardwareDialogSources().Joysticks = [] {
        // Queried afresh at each call, so the list follows joysticks plugged in or removed.
        const std::vector<int32_t> present = PresentJoysticks();
        return std::vector<int>(present.begin(), present.end());
    };
}
