#include "frontpanel/elements/indicators/RegisterIndicatorElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/indicators/Bars.h"
#include "frontpanel/elements/indicators/Counter.h"
#include "frontpanel/elements/indicators/HexDisplay.h"
#include "frontpanel/elements/indicators/Lampe.h"
#include "frontpanel/elements/indicators/Meter.h"
#include "frontpanel/elements/indicators/NumDisplay.h"
#include "frontpanel/elements/indicators/SevenSegment.h"

void RegisterIndicatorElements(TElementRegistry& registry)
{
    registry.RegisterElement<TPLampe>();
    registry.RegisterElement<TMeter>();
    registry.RegisterElement<TLEDBAR>();
    registry.RegisterElement<TLeuchtbalken>();
    registry.RegisterElement<TCounter>();
    registry.RegisterElement<TNumDisplay>();
    registry.RegisterElement<TLEDDisplay>();
    registry.RegisterElement<TTDisplay>();
    registry.RegisterElement<THexDisplay>();
    registry.RegisterElement<T7Segment>();
}
