#include "frontpanel/elements/media/RegisterMediaElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "frontpanel/elements/media/Projektor.h"
#include "frontpanel/elements/media/WebBrowser.h"

void RegisterMediaElements(TElementRegistry& registry)
{
    registry.RegisterElement<TProjektor>();
    registry.RegisterElement<TMediPlayer>();
    registry.RegisterElement<TFP_Browser>();
}
