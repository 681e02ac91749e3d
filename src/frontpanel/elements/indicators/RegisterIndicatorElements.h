#pragma once

class TElementRegistry;

// Enters the indicator elements: lamp, meter, bars, counter and the numeric, text, hexadecimal and seven-segment displays.
void RegisterIndicatorElements(TElementRegistry& registry);
