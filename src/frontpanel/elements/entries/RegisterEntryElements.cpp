/*
 * Makes the entry elements known to the registry, one RegisterElement call per class. A new
 * element class of this group needs its header and its own call here, or the registry will not get
 * it from this function.
 */
#include "frontpanel/elements/entries/RegisterEntryElements.h"

#include "frontpanel/ElementRegistry.h"
#include "frontpanel/elements/entries/AsciiDisplay.h"
#include "frontpanel/elements/entries/Auswahlliste.h"
#include "frontpanel/elements/entries/NumEingabe.h"
#include "frontpanel/elements/entries/Setliste.h"
#include "frontpanel/elements/entries/StrEdit.h"
#include "frontpanel/elements/entries/Tastatur.h"

void RegisterEntryElements(TElementRegistry& registry)
{
    registry.RegisterElement<TNumEingabe>();
    registry.RegisterElement<TAuswahlliste>();
    registry.RegisterElement<TSetliste>();
    registry.RegisterElement<TASCII_Display>();
    registry.RegisterElement<TTastatur>();
    registry.RegisterElement<TFP_Str_Edit>();
}
