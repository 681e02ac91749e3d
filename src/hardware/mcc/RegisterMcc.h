#pragma once
// The Meilhaus PMD and RedLab modules on the Universal Library.

class TClassRegistry;

void RegisterMccDevices(TClassRegistry& registry);
