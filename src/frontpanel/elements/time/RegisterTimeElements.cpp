/*
 * Registers four time element classes with the registry passed in, one template call per class,
 * and keeps no state of its own.
 */
#include "frontpanel/elements/time/RegisterTimeElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/time/TimeSwitch.h"
#include "frontpanel/elements/time/Watches.h"

void RegisterTimeElements(TElementRegistry& registry)
{
    registry.RegisterElement<TStopUhr>();
    registry.RegisterElement<TSchaltUhr>();
    registry.RegisterElement<TWochenSchaltuhr>();
    registry.RegisterElement<TTagesSchaltuhr>();
}
