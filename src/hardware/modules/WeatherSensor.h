#pragma once
// One ELV weather sensor seen through the radio receiver on a COM port. The receiver passes
// every telegram on as an 8-byte frame; each device stands for one sensor (type and address)
// and shows the frames whose sensor code is its own. Devices on one receiver share the frame
// being received, one receive state per COM number.

#include "hardware/modules/SerialModule.h"
#include "hardware/modules/ModuleProtocol.h"

#include <QPointer>

class QComboBox;
class TWLXSpinEdit;

// The frame being received on COM com (one per COM number, for the program's lifetime).
modproto::TWeatherFrame& WeatherFrame(int32_t com);

class TWettersensorInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TWettersensorInPort)
    TWettersensorInPort();

    uint8_t SensorCode = 255; // the frame byte 2 this device takes; 127 the remote control

    // A new code takes the port name and pins of its sensor (nothing when it is the same).
    void SetSensorCode(uint8_t code);
    void SimStart() override;
    void MachEsJetzt() override;
};

class TWettersensor : public TSerialModule {
public:
    TV_CLASS_NAME(TWettersensor)
    static const TDeviceDescription Description;
    TWettersensor();

    int32_t SensorType = 1;   // item of the sensor list
    int32_t SensorAddress = 0;
    QStringList SensorList;
    QPointer<QComboBox> TypeRowEditor;
    QPointer<TWLXSpinEdit> AddressRowEditor;

    TWettersensorInPort& Port() const;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    // The port follows the dialog's rows while it is open.
    void UpdateSensorSelection();
};

// The base code of sensor type 0..12 (127 for the remote control).
uint8_t WeatherBaseCode(int32_t type);
// The type whose codes hold code; -1 for none.
int32_t WeatherTypeOfCode(uint8_t code);
