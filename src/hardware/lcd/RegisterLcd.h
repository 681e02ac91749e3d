#pragma once
// Registration of the character LCD.

class TClassRegistry;

void RegisterLcdDevices(TClassRegistry& registry);
