/*
 * Fills the caller's element registry in two ways: a few classes are entered directly by type
 * through a template call, the others by functions that receive the same registry and know their
 * own classes.
 */
#include "shell/mainwindow/RegisterElements.h"

#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/Led.h"
#include "frontpanel/analyser/RegisterAnalyserElements.h"
#include "frontpanel/elements/controls/RegisterControlElements.h"
#include "frontpanel/elements/decor/RegisterDecorElements.h"
#include "frontpanel/elements/entries/RegisterEntryElements.h"
#include "frontpanel/elements/indicators/RegisterIndicatorElements.h"
#include "frontpanel/elements/media/RegisterMediaElements.h"
#include "frontpanel/elements/recorders/RegisterRecorderElements.h"
#include "frontpanel/elements/time/RegisterTimeElements.h"
#include "frontpanel/scope/RegisterScopeElements.h"

// Nothing here remembers an earlier call; a second one with the same registry would hand over
// every class again, so the caller keeps it to one.
void RegisterFrontPanelElements(TElementRegistry& registry)
{
    // The front panel's own folder; each element folder enters its classes.
    registry.RegisterElement<TDesign>();
    registry.RegisterElement<TPLED>();
    registry.RegisterElement<TDuoLED>();
    registry.RegisterElement<TRGBLED>();
    // From here on no element type is named: a class added to one of these folders needs no change
    // here, a new folder needs its include and a call.
    RegisterAnalyserElements(registry);
    RegisterControlElements(registry);
    RegisterDecorElements(registry);
    RegisterEntryElements(registry);
    RegisterIndicatorElements(registry);
    RegisterMediaElements(registry);
    RegisterRecorderElements(registry);
    RegisterScopeElements(registry);
    RegisterTimeElements(registry);
}
