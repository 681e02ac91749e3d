#pragma once
// Two Voltcraft instruments with a serial output: the LCR 4080 meter, asked for a reading
// and answering with a fixed-layout record spread over 27 pins, and the AN-80 anemometer,
// which sends 16-character records of wind speed or temperature by itself.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/modules/ModuleDataPort.h"

#include <string>

class TLCR4080DataPort : public TModuleDataPort {
public:
    TV_CLASS_NAME(TLCR4080DataPort)
    TLCR4080DataPort();

    std::string Frame;     // received since the request
    bool Waiting = false;  // a request was sent and its record is being collected
    uint32_t LastActivity = 0;

    static constexpr uint32_t kSilenceMs = 2000;
    static constexpr double kPauseMs = 100;

    void SimStart() override;
    void MachEsJetzt() override;

private:
    void SendRequest();
    void ReceiveRecord();
    TStepDeadline m_pause; // between a record and the next request
};

class TLCR4080 : public TDataPortModule {
public:
    TV_CLASS_NAME(TLCR4080)
    static const TDeviceDescription Description;
    TLCR4080();
};

class TAN80Port : public TModuleDataPort {
public:
    TV_CLASS_NAME(TAN80Port)
    TAN80Port();

    std::string Frame;

    void SimStart() override;
    void MachEsJetzt() override;
};

class TAN80 : public TDataPortModule {
public:
    TV_CLASS_NAME(TAN80)
    static const TDeviceDescription Description;
    TAN80();
};

