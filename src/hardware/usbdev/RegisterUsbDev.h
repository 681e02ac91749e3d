#pragma once

class TClassRegistry;

// The USB and library devices: Data Translation Open Layers, EasyBus, CH341A and the Korvan
// modules on it, the FTDI-based ELV CSI 8.
void RegisterUsbDevDevices(TClassRegistry& registry);
