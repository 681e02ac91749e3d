#pragma once
// The Meilhaus PMD-1008 USB module: eight single-ended or four differential analogue inputs,
// two analogue outputs, four auxiliary lines whose direction pins choose line by line, ports A,
// B and C, and a 32-bit event counter with a reset pin.

#include "hardware/mcc/PmdModeDevice.h"

class TPMD1008 : public TPmdModeDevice {
public:
    TV_CLASS_NAME(TPMD1008)
    static const TDeviceDescription Description;
    TPMD1008();

    void MachEsJetzt() override;

protected:
    std::vector<std::pair<QString, TPmdPort*>> DirectionPorts() const override;
};
