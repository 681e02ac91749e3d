#pragma once

class TClassRegistry;

// The Kolter modules on COM and USB handshake lines and the Kolter port cards, in palette order.
void RegisterKolterDevices(TClassRegistry& registry);
