#pragma once
// The USB members of the module bus. The CompuLAB USB: eight digital outputs and inputs and
// three analog inputs, whose digital inputs can also be read as analog inputs through a
// multiplexer. The SERAI 8/12 USB: an eight-channel 12-bit converter with three small digital
// ports on an EZ-USB controller without firmware of its own: every run start downloads a
// firmware image, which the user provides as Intel HEX files, and the program then reads and
// writes the controller's memory. BaseAddress is the device number (0 none, 1..9).

#include "hardware/transport/DriverDevice.h"
#include "platform/CompuLabUsb.h"
#include "platform/UsbControl.h"

#include <array>

// --- CompuLAB USB ---

class TCompulabUSBAnalogInPort : public TAInPort {
public:
    TV_CLASS_NAME(TCompulabUSBAnalogInPort)
    TCompulabUSBAnalogInPort();
};

class TCompulab_USB : public TDriverDevice {
public:
    TV_CLASS_NAME(TCompulab_USB)
    static const TDeviceDescription Description;
    TCompulab_USB();

    bool AnalogLow = false;  // DI0..DI3 read as analog inputs
    bool AnalogHigh = false; // DI4..DI7 read as analog inputs
    uint8_t MuxState = 0x80; // what the next answer holds: 0x80 A, B, C; 0x00 DI0..3; 0x40 DI4..7
    QStringList DeviceList;
    std::unique_ptr<ICompuLabUsb> Link; // open during a run

    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void DescribeSettings(TSettingsFields& fields) override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    void SetMux(uint8_t state);
};

// --- SERAI 8/12 USB ---

class TSerai812USBAnalogInPort : public TAInPort {
public:
    TV_CLASS_NAME(TSerai812USBAnalogInPort)
    TSerai812USBAnalogInPort();
};

class TSerai812USBPortA : public TIOPort {
public:
    TV_CLASS_NAME(TSerai812USBPortA)
    TSerai812USBPortA();
};

class TSerai812USBPortB : public TIOPort {
public:
    TV_CLASS_NAME(TSerai812USBPortB)
    TSerai812USBPortB();
};

class TSerai812USBPortC : public TIOPort {
public:
    TV_CLASS_NAME(TSerai812USBPortC)
    TSerai812USBPortC();
};

class TSerai812_USB : public TDriverDevice {
public:
    TV_CLASS_NAME(TSerai812_USB)
    static const TDeviceDescription Description;
    TSerai812_USB();

    static constexpr size_t kImageSize = 401;   // controller addresses 0..400
    static constexpr uint16_t kResults = 0x200; // eight results, two bytes each
    static constexpr uint16_t kPortLevels = 0x7F99;
    static constexpr uint16_t kPortCOut = 0x210;

    bool PortCOutput = false;
    int32_t LastPortC = -1; // the Port C byte written last; -1 none yet
    uint32_t LastTick = 0;
    int32_t DlgPortCOutput = 0;
    QStringList DeviceList;
    QStringList PortModeList;
    std::unique_ptr<IUsbControlDevice> Device; // open during a run

    // The firmware file of a Port C mode, relative to the program folder.
    static QString FirmwareFile(bool portCOutput);

    void SetPortCMode(bool output);
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

private:
    // The firmware image of the current mode; empty with the reason told when it is unusable.
    std::vector<uint8_t> LoadImage();
};
