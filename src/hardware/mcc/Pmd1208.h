#pragma once
// The Meilhaus PMD-1208LS, PMD-1208FS and PMD-1408FS USB modules: the PMD-1008's analogue
// inputs and outputs (converted by the library), ports A and B and the event counter.

#include "hardware/mcc/PmdModeDevice.h"

class TPMD1208LS : public TPmdModeDevice {
public:
    TV_CLASS_NAME(TPMD1208LS)
    static const TDeviceDescription Description;
    TPMD1208LS();

protected:
    std::vector<std::pair<QString, TPmdPort*>> DirectionPorts() const override;
    // The analogue outputs' range code (the FS modules use their own).
    void SetOutputRange(int32_t rangeCode);
};

class TPMD1208FS : public TPMD1208LS {
public:
    TV_CLASS_NAME(TPMD1208FS)
    static const TDeviceDescription Description;
    TPMD1208FS();
};

class TPMD1408FS : public TPMD1208FS {
public:
    TV_CLASS_NAME(TPMD1408FS)
    static const TDeviceDescription Description;
    TPMD1408FS();
};
