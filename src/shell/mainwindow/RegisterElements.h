#pragma once
// Enters every front-panel element class in the element registry, once at the program's
// start: the front panel's own classes (the page and the three LEDs) and those of each element
// folder. It stands above the element folders, beside the component classes' registration, so
// that the front panel's own files include none of its folders.

class TElementRegistry;

void RegisterFrontPanelElements(TElementRegistry& registry);
