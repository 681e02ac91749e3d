#pragma once
// Registration of the serial and USB measuring modules: the converters on the COM-port lines,
// the module-bus interfaces, the Voltcraft modules and instruments, the ELV M232, the H-TRONIC
// USB module and the weather-sensor receiver.

class TClassRegistry;

void RegisterModuleDevices(TClassRegistry& registry);
