/*
 * Registers the TFP_Scope element type with the registry passed in.
 */
#include "frontpanel/scope/RegisterScopeElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/scope/ScopeElement.h"

void RegisterScopeElements(TElementRegistry& registry)
{
    registry.RegisterElement<TFP_Scope>();
}
