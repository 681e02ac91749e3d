#pragma once
// The RedLab PMD 31xx analog output modules: 16 analog outputs with a range each, 8 digital
// lines with a direction each, and the 32-bit counter with its reset pin. Outputs are sent
// when they change and in a run's first step.

#include "hardware/mcc/PmdDevice.h"
#include "hardware/mcc/PmdPorts.h"

// The sixteen outputs; each pin keeps its range index (Params[1]: 0 "0...10V", 1 "+/- 10V",
// 2 "0...20 mA").
class TPMD_UOutPort : public TPmdPort {
public:
    TV_CLASS_NAME(TPMD_UOutPort)
    TPMD_UOutPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

// The eight lines: inputs read in every step, outputs written when their level changes.
class TPMD_DIOPort : public TPmdLinePort {
public:
    TV_CLASS_NAME(TPMD_DIOPort)
    TPMD_DIOPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TPMD_31xx : public TPmdDevice {
public:
    TV_CLASS_NAME(TPMD_31xx)
    static const TDeviceDescription Description;
    TPMD_31xx();

    // The library's range code of a range index; 0 for none.
    static int32_t RangeCode(int32_t rangeIndex);

    void ApplyConfig() override;
    void getKonfigData() override;
    void ApplySettings() override;

private:
    static void ConfigurePin(TPin& pin);
};
