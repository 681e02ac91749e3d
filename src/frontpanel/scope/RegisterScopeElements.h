#pragma once

class TElementRegistry;

// Enters the oscilloscope element.
void RegisterScopeElements(TElementRegistry& registry);
