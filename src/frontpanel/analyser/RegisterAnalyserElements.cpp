#include "frontpanel/analyser/RegisterAnalyserElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/analyser/AnalyserElement.h"

void RegisterAnalyserElements(TElementRegistry& registry)
{
    registry.RegisterElement<TFP_Analyser>();
}
