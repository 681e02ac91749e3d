#pragma once
// The Meilhaus ME-630 relay card through "ME630.dll": 16 relays, 8 TTL inputs (port A) and 8
// opto-coupled inputs (port B). The relays are compared in every step with the state read back
// from the card and written whenever the two differ.

#include "hardware/transport/VendorLibraryDevice.h"

class TME630Relais : public TDOutPort {
public:
    TV_CLASS_NAME(TME630Relais)
    TME630Relais();
    void MachEsJetzt() override;
};

class TME630TTLIn : public TDInPort {
public:
    TV_CLASS_NAME(TME630TTLIn)
    TME630TTLIn();
    void MachEsJetzt() override;
};

class TME630OptoIn : public TDInPort {
public:
    TV_CLASS_NAME(TME630OptoIn)
    TME630OptoIn();
    void MachEsJetzt() override;
};

class TME630 : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TME630)
    static const TDeviceDescription Description;
    TME630();

    void getKonfigData() override;
    void ApplySettings() override;
    // Refused (Cancel) with the driver-needed message while the library is missing.
    int32_t ExecuteDialog() override;
    void SimStart() override;
};
