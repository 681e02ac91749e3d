#pragma once
// The base of BMC devices reached through BMC's LIBADX control: the device is named by an
// address text ("usbbase"); at run start it takes the pooled control of that text, opens the
// device with it and hands it to its ports, and at run end lets it go. A device that has no
// control or does not open is told once and stays idle for the run.

#include "hardware/bmc/LibadxClaim.h"
#include "hardware/transport/DriverDevice.h"

class TBMC_Device : public TDriverDevice {
public:
    TV_CLASS_NAME(TBMC_Device)
    static const TDeviceDescription Description;
    TBMC_Device();

    QString Address;                   // the text the control opens the device by
    ILibadxControl* Control = nullptr; // the pooled control while the device runs

    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;
    void SimStart() override;
    void SimStop() override;
    // The ports exchange; a control that fails leaves the pins as they are.
    void MachEsJetzt() override;
    QString NeededLibrary() const override { return ActiveXControlLibrary(kLibadxClassId); }

protected:
    // How many characters the dialog's "Open" row takes, and whether it shows the pin button.
    TBMC_Device(int32_t addressLength, bool pinButton);

private:
    int32_t m_addressLength;
    bool m_pinButton;
    TLibadxClaim m_claim;
};
