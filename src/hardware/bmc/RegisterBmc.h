#pragma once
// Registration of BMC's modules and cards: meM-PIO, USB-PIO, meM-ADfo, meM-ADDA, USB-AD12,
// PC16/PC20, iM-AD25a and the generic LIBADX device.

class TClassRegistry;

void RegisterBmcDevices(TClassRegistry& registry);
