#pragma once

class TElementRegistry;

// Enters the stopwatch and the time switches.
void RegisterTimeElements(TElementRegistry& registry);
