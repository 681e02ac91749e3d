#pragma once
// The ELV UDA 7: a USB module with 8 analog outputs of 0 to 2.55 V behind an FTDI chip, driven
// through the FTDI library. One channel per step; a channel is sent only when it changed.

#include "hardware/transport/Ftd2xxLibrary.h"
#include "hardware/transport/VendorLibraryDevice.h"

class TUDA7AOutPort : public TIOPort {
public:
    TV_CLASS_NAME(TUDA7AOutPort)
    TUDA7AOutPort();
};

class TUDA7 : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TUDA7)
    static const TDeviceDescription Description;
    TUDA7();

    // The description FTDI devices of this kind give.
    static const char* const BoardDescription;

    void MachEsJetzt() override;
    void ApplySettings() override;
    void getKonfigData() override;
    void SimStart() override;
    void SimStop() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    void Open();

    // The device number (BaseAddress) is the n-th FTDI device with the board's description.
    QStringList m_deviceList;
    FT_HANDLE m_handle = nullptr;
    int32_t m_channel = 1;
};
