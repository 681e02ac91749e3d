#pragma once

class TElementRegistry;

// Enters the analyser element.
void RegisterAnalyserElements(TElementRegistry& registry);
