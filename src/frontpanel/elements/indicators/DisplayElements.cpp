/*
 * Hands the display and decor classes to the element registry, which makes this the place to
 * extend, with an include and one line, when such a class is added.
 */
#include "frontpanel/elements/indicators/DisplayElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/indicators/Bars.h"
#include "frontpanel/elements/indicators/Counter.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/indicators/HexDisplay.h"
#include "frontpanel/elements/indicators/Meter.h"
#include "frontpanel/elements/indicators/NumDisplay.h"
#include "frontpanel/elements/indicators/SevenSegment.h"

void RegisterDisplayElements(TElementRegistry& registry)
{
    // Only the type is passed, as a template argument, and no object; the class has to be known
    // here, hence the header of each one above.
    registry.RegisterElement<TMeter>();
    registry.RegisterElement<TLEDBAR>();
    registry.RegisterElement<TLeuchtbalken>();
    registry.RegisterElement<TCounter>();
    registry.RegisterElement<TNumDisplay>();
    registry.RegisterElement<TLEDDisplay>();
    registry.RegisterElement<TTDisplay>();
    registry.RegisterElement<THexDisplay>();
    registry.RegisterElement<T7Segment>();
    registry.RegisterElement<TSkale>();
    registry.RegisterElement<TBeschriftung>();
    registry.RegisterElement<TRahmen>();
    registry.RegisterElement<TLogo>();
    registry.RegisterElement<TFlaeche>();
}
