#pragma once

class TElementRegistry;

// Enters the recorders: y(t) and x-y recorder, table and pen plotter.
void RegisterRecorderElements(TElementRegistry& registry);
