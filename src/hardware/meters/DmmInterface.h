#pragma once
// A multimeter on a COM port as a hardware component: one input port whose pins are the
// meter's channels and "ERR", and the meter itself, chosen by its name from the list of
// meters. The name is stored with the circuit and chooses the meter again when it is read, so
// a circuit keeps its meter whatever type number it stored. The meter holds its COM port alone
// (not through the shared table) and opens it at run start.

#include "hardware/meters/MeterDevice.h"
#include "hardware/meters/MeterPort.h"
#include "hardware/meters/SerialMeter.h"
#include "hardware/transport/SerialInterface.h"

class TDMMInPort : public TMeterInPort<TSerialPort> {
public:
    TV_CLASS_NAME(TDMMInPort)
};

class TDMMInterface : public TMeterDevice<TSerialInterface, TSerialMeter, TDMMInPort> {
public:
    TV_CLASS_NAME(TDMMInterface)
    static const TDeviceDescription Description;
    TDMMInterface();

    QStringList SortedNames; // the dialog's list

    int32_t NameToType(const QString& name) const override;
    std::unique_ptr<TSerialMeter> CreateDecoder(int32_t type) const override;
    void FillDeviceList(QStringList& list) const override;

    void PropagateAddress() override;
    // Opens the meter's port; one that cannot be opened is told once, and the meter reads as
    // not receiving.
    void SimStart() override;
    void SimStop() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    // For the devices with a fixed list of instruments: their texts, names and instrument in
    // place of the multimeter's (called by their constructors, so their overrides apply).
    void SetUpFixed(const TDeviceDescription& description, const QString& portName,
                    int32_t type, const QString& name);
    void ReleaseMeter(TSerialMeter& meter) override;

private:
    // Starts the meter on the device's COM port; a port that cannot be opened is told once.
    void StartMeter();
};
