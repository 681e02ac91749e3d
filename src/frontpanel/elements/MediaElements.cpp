/*
 * Enters the projector, media player and browser elements into the caller's registry, each named
 * by its type alone.
 */
#include "frontpanel/elements/MediaElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/MediPlayer.h"
#include "frontpanel/elements/Projektor.h"
#include "frontpanel/elements/WebBrowser.h"

void RegisterMediaElements(TElementRegistry& registry)
{
    registry.RegisterElement<TProjektor>();
    registry.RegisterElement<TMediPlayer>();
    registry.RegisterElement<TFP_Browser>();
}
