#pragma once
// The LabJack modules.

class TClassRegistry;

void RegisterLabJackDevices(TClassRegistry& registry);
