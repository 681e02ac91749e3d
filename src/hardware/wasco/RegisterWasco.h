#pragma once
// The WASCO PCI cards.

class TClassRegistry;

void RegisterWascoDevices(TClassRegistry& registry);
