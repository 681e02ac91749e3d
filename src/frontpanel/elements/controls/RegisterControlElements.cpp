/*
 * Passes the class of each operating element to the caller's registry as a template argument, so a
 * new control needs its header included here and a call of its own.
 */
#include "frontpanel/elements/controls/RegisterControlElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/controls/FPJoystick.h"
#include "frontpanel/elements/controls/HexInput.h"
#include "frontpanel/elements/controls/Poti.h"
#include "frontpanel/elements/controls/Schalter.h"
#include "frontpanel/elements/controls/Slider.h"
#include "frontpanel/elements/controls/Thumbwheel.h"

void RegisterControlElements(TElementRegistry& registry)
{
    registry.RegisterElement<TSchalter>();
    registry.RegisterElement<TPoti>();
    // TDPoti derives from TPoti but declares its own class name, so it gets its own entry beside
    // its base.
    registry.RegisterElement<TDPoti>();
    registry.RegisterElement<TSlider>();
    registry.RegisterElement<TDSlider>();
    registry.RegisterElement<THexInput>();
    registry.RegisterElement<TFPJoystick>();
    registry.RegisterElement<TFPRaendel>();
}
