#pragma once
// Four generic drivers of Quancom's card library, each one function on any card type the
// library knows: read digital inputs, write digital outputs, write an analog output, read an
// analog input. The card is opened by its card type and device number at run start and closed
// at run stop; channel and mode are passed to the library as they are.

#include "hardware/transport/VendorLibraryDevice.h"

#include <optional>

// The port of every driver: the card handle (0 = no card, the step does nothing) and the
// function, channel and mode of the calls.
class TQuancomPort : public TIOPort {
public:
    TV_CLASS_NAME(TQuancomPort)
    uint32_t Handle = 0;
    int32_t Function = 0;
    int32_t Channel = 0;
    int32_t Mode = 0;

    // Chooses the function; rebuilds the pins when their number changes.
    void SetFunction(int32_t function);

protected:
    // The pins for a function.
    virtual void BuildPins(int32_t function) = 0;
    // Number of pins of a function.
    virtual int32_t PinCountOf(int32_t function) const = 0;
    void End() { Wait(10.0); }
};

class TQuancom_DINPort : public TQuancomPort {
public:
    TV_CLASS_NAME(TQuancom_DINPort)
    TQuancom_DINPort();
    void MachEsJetzt() override;

protected:
    void BuildPins(int32_t function) override;
    int32_t PinCountOf(int32_t function) const override;
};

class TQuancom_DOUTPort : public TQuancomPort {
public:
    TV_CLASS_NAME(TQuancom_DOUTPort)
    TQuancom_DOUTPort();
    // Forgets the word sent, so that the first step of a run sends.
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    void BuildPins(int32_t function) override;
    int32_t PinCountOf(int32_t function) const override;

private:
    std::optional<uint64_t> m_lastWord;
};

class TQuancom_DAPort : public TQuancomPort {
public:
    TV_CLASS_NAME(TQuancom_DAPort)
    TQuancom_DAPort();
    // Forgets the value sent, so that the first step of a run sends.
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    void BuildPins(int32_t function) override;
    int32_t PinCountOf(int32_t) const override { return 1; }

private:
    std::optional<int64_t> m_lastValue;
};

class TQuancom_ADPort : public TQuancomPort {
public:
    TV_CLASS_NAME(TQuancom_ADPort)
    TQuancom_ADPort();
    void MachEsJetzt() override;

protected:
    void BuildPins(int32_t function) override;
    int32_t PinCountOf(int32_t) const override { return 1; }
};

// The base of the four drivers: card type, device number and the card handle of the run.
class TQuancomInterface : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TQuancomInterface)
    int32_t CardId = 0; // the library's card type, 0..255
    int32_t DevNo = 0;  // 0..15

    TQuancomPort& Port() const { return static_cast<TQuancomPort&>(*Ports.front()); }
    // Chooses a function of the driver and rebuilds the flat pin list.
    void ApplyFunction(int32_t function);

    void getKonfigData() override;
    int32_t ExecuteDialog() override;
    void ApplySettings() override;
    void SimStart() override;
    void SimStop() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

protected:
    // port: the driver's one port; functions: the items of its function list.
    TQuancomInterface(std::unique_ptr<TQuancomPort> port, QStringList functions,
                      int32_t defaultFunction);

private:
    QStringList m_functions;
    int32_t m_dlgFunction = 0;
    uint32_t m_handle = 0;
};

class TQuancom_ReadDI : public TQuancomInterface {
public:
    TV_CLASS_NAME(TQuancom_ReadDI)
    static const TDeviceDescription Description;
    TQuancom_ReadDI();
};

class TQuancom_WriteDO : public TQuancomInterface {
public:
    TV_CLASS_NAME(TQuancom_WriteDO)
    static const TDeviceDescription Description;
    TQuancom_WriteDO();
};

class TQuancom_WriteDA : public TQuancomInterface {
public:
    TV_CLASS_NAME(TQuancom_WriteDA)
    static const TDeviceDescription Description;
    TQuancom_WriteDA();
};

class TQuancom_ReadAD : public TQuancomInterface {
public:
    TV_CLASS_NAME(TQuancom_ReadAD)
    static const TDeviceDescription Description;
    TQuancom_ReadAD();
};
