#pragma once
// The Toradex Oak USB sensor modules (HID devices of vendor 0x1B67): one device class per
// module, all on one base that finds and opens the chosen module, enables it at run start and
// disables it at run end. The sensor ports read the newest input report at their read
// interval; the relay module sends its relays when one changed; the digital I/O module reads
// its inputs and sends its outputs in every step.

#include "hardware/framework/kit/StepDeadline.h"
#include "hardware/instruments/OakProtocol.h"
#include "hardware/transport/HidInterface.h"

class TPinEdit;

// Reads the newest of the input reports that have arrived: its length, 0 when none came, -1
// when the module is gone or not open.
int32_t ReadNewestReport(THIDPort& port, uint8_t* report);

class TOakSensorPort : public THIDPort {
public:
    TOakSensor Sensor() const { return m_sensor; }
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    explicit TOakSensorPort(TOakSensor sensor);

private:
    TOakSensor m_sensor;
    int64_t m_lastRead = 0; // milliseconds on the program's clock
};

#define TV_OAK_SENSOR_PORT(Class, Sensor)                                                      \
    class Class : public TOakSensorPort {                                                      \
    public:                                                                                    \
        TV_CLASS_NAME(Class)                                                                   \
        Class() : TOakSensorPort(TOakSensor::Sensor) {}                                        \
    };
TV_OAK_SENSOR_PORT(TOAK_FeuchtePort, Humidity)
TV_OAK_SENSOR_PORT(TOAK_PressurePort, Pressure)
TV_OAK_SENSOR_PORT(TOAK_LuxPort, Lux)
TV_OAK_SENSOR_PORT(TOAK_DistancePort, Distance)
TV_OAK_SENSOR_PORT(TOAK_MotionPort, Motion)
TV_OAK_SENSOR_PORT(TOAK_420mAPort, Current)
TV_OAK_SENSOR_PORT(TOAK_TiltPort, Tilt)
TV_OAK_SENSOR_PORT(TOAK_AccPort, Acceleration)
TV_OAK_SENSOR_PORT(TOAK_MagRPort, Rotation)
TV_OAK_SENSOR_PORT(TOAK_10VPort, Voltage)
TV_OAK_SENSOR_PORT(TOAK_OptoInPort, Opto)
#undef TV_OAK_SENSOR_PORT

class TOAK_RelaisPort : public THIDPort {
public:
    TV_CLASS_NAME(TOAK_RelaisPort)
    TOAK_RelaisPort();
    void SimStart() override;
    void MachEsJetzt() override;

private:
    TStepDeadline m_pace; // one output report at most every 10 ms
};

// A port of the digital I/O module: eight pins whose direction and output mode (Option1: 1
// open drain) the user chooses.
class TOAK_DIOPort : public THIDPort {
public:
    TV_CLASS_NAME(TOAK_DIOPort)
    TOAK_DIOPort();
    // Port A, B or C (0..2) with its pins as the module starts.
    void Setup(int32_t index);
    int32_t Index() const { return m_index; }
    // The bits of the output pins, or of the open-drain pins.
    uint8_t OutputMask() const;
    uint8_t OpenDrainMask() const;
    void SimStart() override;

private:
    int32_t m_index = 0;
};

class THID_OAK : public THIDInterface {
public:
    TV_CLASS_NAME(THID_OAK)
    static const TDeviceDescription Description;
    // The family itself, as a stored name may give it: no sensor chosen, no ports.
    THID_OAK();

    uint16_t VendorId() const { return m_vendor; }
    uint16_t ProductId() const { return m_product; }

    void ResetPins() override {}
    void getKonfigData() override;
    void ApplySettings() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

    // The direction and output-mode dialog of a digital I/O pin; true on OK.
    static bool ConfigurePin(TPin& pin);

protected:
    THID_OAK(const TDeviceDescription& description, uint16_t productId);

private:
    void SetFeature(TOakRegister reg, uint8_t value);
    void StepDigitalModule();

    uint16_t m_vendor = kOakVendor;
    uint16_t m_product = 0;
    int32_t m_dialogIndex = 0;
    QStringList m_deviceNames;
    std::array<uint8_t, 3> m_sentOutputs{};
    bool m_outputsKnown = false;
    TStepDeadline m_pace;
};

#define TV_OAK_DEVICE(Class)                                                                   \
    class Class : public THID_OAK {                                                            \
    public:                                                                                    \
        TV_CLASS_NAME(Class)                                                                   \
        static const TDeviceDescription Description;                                           \
        Class();                                                                               \
    };
TV_OAK_DEVICE(TOak_Feuchte)
TV_OAK_DEVICE(TOak_Pressure)
TV_OAK_DEVICE(TOak_Lux)
TV_OAK_DEVICE(TOak_Distance)
TV_OAK_DEVICE(TOak_Motion)
TV_OAK_DEVICE(TOak_420mA)
TV_OAK_DEVICE(TOak_Tilt)
TV_OAK_DEVICE(TOak_Acc)
TV_OAK_DEVICE(TOak_MagR)
TV_OAK_DEVICE(TOak_Relais)
TV_OAK_DEVICE(TOak_10V)
TV_OAK_DEVICE(TOak_OptoIn)
TV_OAK_DEVICE(TOak_DIO)
#undef TV_OAK_DEVICE
