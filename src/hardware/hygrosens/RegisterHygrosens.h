#pragma once

class TClassRegistry;

// The HYGROSENS sensor systems, relay cards and USB cards, in palette order.
void RegisterHygrosensDevices(TClassRegistry& registry);
