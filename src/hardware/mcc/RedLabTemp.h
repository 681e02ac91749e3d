#pragma once
// The Meilhaus RedLab temperature modules on the Universal Library: "RedLab TEMP / TC" (also
// sold as RL5201 and RL5203) with eight temperature channels, two cold-junction channels and
// eight digital lines, and "RL TEMP/TC-AI" with four temperature channels, one cold-junction
// channel, four voltage inputs, eight digital lines and a counter. Temperatures and voltages
// are read once per second; each channel has its unit and filter option, the thermocouple
// types are set up with InstaCal.

#include "hardware/mcc/PmdDevice.h"
#include "hardware/mcc/PmdPorts.h"

class TPMD_Temp_Temp : public TDriverPort {
public:
    TV_CLASS_NAME(TPMD_Temp_Temp)
    TPMD_Temp_Temp();
    void SimStart() override;
    void MachEsJetzt() override;
    void readFromStream(TReader& reader) override;

    int32_t CjcCount = 2;  // the last pins are the cold junctions (channels 128, 129)
    uint32_t LastRead = 0; // tick count of the last reading

protected:
    // Temperature pins T0 .. T(count - 1), then the cold-junction pins.
    void BuildPins(int32_t count, int32_t cjcCount);
};

class TPMD_Temp_Temp4 : public TPMD_Temp_Temp {
public:
    TV_CLASS_NAME(TPMD_Temp_Temp4)
    TPMD_Temp_Temp4();
};

class TPMD_Temp_AIN : public TDriverPort {
public:
    TV_CLASS_NAME(TPMD_Temp_AIN)
    TPMD_Temp_AIN();
    void SimStart() override;
    void MachEsJetzt() override;

    uint32_t LastRead = 0;
};

// Eight lines, each an input or an output (the pin's IsOutput); an output is written when its
// level changed, and in the first step of every run.
class TPMD_Temp_PortA : public TPmdLinePort {
public:
    TV_CLASS_NAME(TPMD_Temp_PortA)
    TPMD_Temp_PortA();
    void SimStart() override;
    void MachEsJetzt() override;
};

// "CNT" and its reset pin "|RST": the counter restarts on a falling reset pin.
class TPMD_Temp_Counter : public TDriverPort {
public:
    TV_CLASS_NAME(TPMD_Temp_Counter)
    TPMD_Temp_Counter();
    // The port is not started: its pause ends at once.
    void SimStart() override {}
    void MachEsJetzt() override;
};

class TPMD_Temp : public TPmdDevice {
public:
    TV_CLASS_NAME(TPMD_Temp)
    static const TDeviceDescription Description;
    TPMD_Temp();

    TPMD_Temp_PortA* DigitalPort = nullptr;

    void ApplyConfig() override;
    void getKonfigData() override;
    void ApplySettings() override;

private:
    static void ConfigurePin(TPin& pin);
};

class TPMD_RL5201 : public TPMD_Temp {
public:
    TV_CLASS_NAME(TPMD_RL5201)
    static const TDeviceDescription Description;
    TPMD_RL5201();
};

class TPMD_RL5203 : public TPMD_Temp {
public:
    TV_CLASS_NAME(TPMD_RL5203)
    static const TDeviceDescription Description;
    TPMD_RL5203();
};

class TPMD_RLTempAI : public TPMD_Temp {
public:
    TV_CLASS_NAME(TPMD_RLTempAI)
    static const TDeviceDescription Description;
    TPMD_RLTempAI();
};
