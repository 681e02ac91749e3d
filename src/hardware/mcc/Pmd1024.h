#pragma once
// The Meilhaus PMD-1024 USB module: the digital ports A, B and C and the event counter with its
// reset pin.

#include "hardware/mcc/PmdDevice.h"

class TPMD1024 : public TPmdDevice {
public:
    TV_CLASS_NAME(TPMD1024)
    static const TDeviceDescription Description;
    TPMD1024();

    void ApplyConfig() override;
    void getKonfigData() override;
    void ApplySettings() override;

protected:
    std::vector<std::pair<QString, TPmdPort*>> DirectionPorts() const override;
};
