#pragma once
// The Korvan nine-channel USB output module ("Pellion") through its own copy of the CH341
// library: the nine output pins become data bits of the chip, sent when they change and in the
// first step of a run.

#include "hardware/usbdev/Ch341Device.h"

class TPellionPort : public TIOPort {
public:
    TV_CLASS_NAME(TPellionPort)
    TPellionPort();
    void MachEsJetzt() override;

    uint32_t LastWord = 0;
    TCh341Device* Owner = nullptr;
};

class TPellion : public TCh341Device {
public:
    TV_CLASS_NAME(TPellion)
    static const TDeviceDescription Description;
    TPellion();

    void SimStart() override;
    void SimStop() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    TPellionPort& Port() const { return static_cast<TPellionPort&>(*Ports.front()); }
};
