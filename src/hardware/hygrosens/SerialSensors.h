#pragma once
// HYGROSENS sensor systems on a COM port (4800 baud, 8N1), which send text lines and are never
// written to: the temperature system with up to 64 bus sensors, each taking the first free
// pin when it first reports and keeping it through its pin's description ("#" and the sensor
// identification); the humidity/temperature sensor; the weather station. Every complete line
// that has arrived is taken in the step; a silent bus leaves the pins as they are.

#include "hardware/hygrosens/HygrosensLines.h"
#include "hardware/transport/SerialInterface.h"

#include <QPointer>

class TWLXSpinEdit;

// --- Line-reading port -------------------------------------------------------------------------

class THygrosensLinePort : public TSerialPort {
public:
    // Reads what waits on the shared port and hands every complete line to ParseLine.
    void MachEsJetzt() override;
    // The text received and not yet used (kept from run to run).
    THygrosensLineBuffer ReceiveBuffer;

protected:
    virtual void ParseLine(const QString& line) = 0;
};

// The sensor systems' common device: the sensors' line settings on the shared port object, and
// the stored record (the interface record, then the COM number as one raw byte).
class THygrosensSerialDevice : public TSerialInterface {
public:
    void PrepareLine() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};

// --- Temperature system ------------------------------------------------------------------------

class THT_Temp16AInPort : public THygrosensLinePort {
public:
    TV_CLASS_NAME(THT_Temp16AInPort)
    THT_Temp16AInPort();

    int32_t CurrentSensor = -1; // the pin the last identification line chose; -1 for none

    // Adds pins "T<k>" ("Sensor <k>") or drops the last ones until there are n (1 .. 64);
    // the pins that stay keep their descriptions.
    void SetSensorCount(int32_t n);
    // The first pin whose description holds id; -1 for none.
    int32_t FindSensor(const QString& id) const;
    // The first pin not yet given to a sensor (no "#" in its description); -1 for none.
    int32_t FindFreePin() const;

    void SimStart() override;

protected:
    void ParseLine(const QString& line) override;
};

class THT_Temp16 : public THygrosensSerialDevice {
public:
    TV_CLASS_NAME(THT_Temp16)
    static const TDeviceDescription Description;
    THT_Temp16();

    int32_t SensorCount = 20;
    QPointer<TWLXSpinEdit> SensorCountSpin;

    void getKonfigData() override;
    void ApplySettings() override;

protected:
    THT_Temp16AInPort* SensorPort() const;
};

// --- Humidity/temperature sensor ---------------------------------------------------------------

class THT_FeuchteAInPort : public THT_Temp16AInPort {
public:
    TV_CLASS_NAME(THT_FeuchteAInPort)
    THT_FeuchteAInPort();

protected:
    void ParseLine(const QString& line) override;
};

class THT_Feuchte : public THT_Temp16 {
public:
    TV_CLASS_NAME(THT_Feuchte)
    static const TDeviceDescription Description;
    THT_Feuchte();

    // The sensor-count row shows 2 and cannot be changed.
    void getKonfigData() override;
};

// --- Weather station ---------------------------------------------------------------------------

class THT_WetterAInPort : public THygrosensLinePort {
public:
    TV_CLASS_NAME(THT_WetterAInPort)
    THT_WetterAInPort();

protected:
    void ParseLine(const QString& line) override;
};

class THT_Wetter : public THygrosensSerialDevice {
public:
    TV_CLASS_NAME(THT_Wetter)
    static const TDeviceDescription Description;
    THT_Wetter();
};
