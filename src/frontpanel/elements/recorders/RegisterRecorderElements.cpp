/*
 * Hands the recorder element classes to the registry as template arguments; a further recorder
 * needs its header included here and its own RegisterElement call.
 */
#include "frontpanel/elements/recorders/RegisterRecorderElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/recorders/PenPlotter.h"
#include "frontpanel/elements/recorders/Tabelle.h"
#include "frontpanel/elements/recorders/XyRecorder.h"
#include "frontpanel/elements/recorders/YtRecorder.h"

void RegisterRecorderElements(TElementRegistry& registry)
{
    registry.RegisterElement<TFPGraf>();
    registry.RegisterElement<TFPXY>();
    registry.RegisterElement<TTabelle>();
    registry.RegisterElement<TStiftplotter>();
}
