/*
 * Gives the caller's registry the five decor classes, one template call each, so that it knows
 * them as element types.
 */
#include "frontpanel/elements/decor/RegisterDecorElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/decor/Decor.h"

void RegisterDecorElements(TElementRegistry& registry)
{
    registry.RegisterElement<TSkale>();
    registry.RegisterElement<TBeschriftung>();
    registry.RegisterElement<TRahmen>();
    registry.RegisterElement<TLogo>();
    registry.RegisterElement<TFlaeche>();
}
