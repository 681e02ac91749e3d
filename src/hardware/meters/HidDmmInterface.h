#pragma once
// A multimeter on a USB-HID cable as a hardware component: one input port whose pins are the
// meter's channels and "ERR", the meter chosen by its name (stored with the circuit, with the
// cable's vendor and product numbers and its occurrence among identical cables), and the cable
// chosen among the HID devices present.

#include "hardware/meters/HidMeter.h"
#include "hardware/meters/MeterDevice.h"
#include "hardware/meters/MeterPort.h"
#include "hardware/transport/HidInterface.h"

class THIDDMMInPort : public TMeterInPort<THIDPort> {
public:
    TV_CLASS_NAME(THIDDMMInPort)
    // Hands the cable to the meter as well.
    void SetHandle(std::shared_ptr<IHidDevice> handle) override;
};

class THID_DMM : public TMeterDevice<THIDInterface, THidMeter, THIDDMMInPort> {
public:
    TV_CLASS_NAME(THID_DMM)
    static const TDeviceDescription Description;
    THID_DMM();

    int32_t PresentIndex = 0; // in Devices
    QStringList DialogNames;
    QStringList PresentNames;

    int32_t NameToType(const QString& name) const override;
    std::unique_ptr<THidMeter> CreateDecoder(int32_t type) const override;
    void FillDeviceList(QStringList& list) const override;

    void PropagateAddress() override;
    // Opens the cable (one that is missing, or was never chosen, is told once), sets it up and
    // starts polling.
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    void ReleaseMeter(THidMeter& meter) override;
    void AttachMeter(THidMeter& meter) override;

private:
    void ReportLost();
};
