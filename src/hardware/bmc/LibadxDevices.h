#pragma once
// The devices on BMC's LIBADX control, shared through the program's LIBADX pool
// (hardware/transport/LibadxPool.h) by address text: the iM-AD25a module (16 analog inputs,
// 4 digital outputs, addressed as "im:" and its IP address) and a generic one-pin device that
// performs one LIBADX function on any device the control can open. Each port exchanges in the
// first step of a run and then in every 101st step.

#include "hardware/bmc/BmcDevice.h"
#include "hardware/bmc/LibadxClaim.h"

// The exchange rhythm of the LIBADX ports: the first step, then every 101st.
class TLibadxPort : public TLibadxControlPort {
public:
    TV_CLASS_NAME(TLibadxPort)
    int32_t CountDown = 0;
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    virtual void Exchange(ILibadxControl& control) = 0;
};

class TBMC_AD25A_AInPort : public TLibadxPort {
public:
    TV_CLASS_NAME(TBMC_AD25A_AInPort)
    TBMC_AD25A_AInPort();
    int32_t Range = 1; // 0 "+/-  5.12 V", 1 "+/- 10.24 V"

protected:
    // Reads the 16 inputs with a 25 ms pause after each.
    void Exchange(ILibadxControl& control) override;
};

class TBMC_AD25A_Digital1bis4 : public TLibadxPort {
public:
    TV_CLASS_NAME(TBMC_AD25A_Digital1bis4)
    TBMC_AD25A_Digital1bis4();
    // Every line is written in the first exchange of a run.
    void SimStart() override;

protected:
    // Writes each changed line with a 25 ms pause after it.
    void Exchange(ILibadxControl& control) override;
};

class TBMC_AD25A : public TDriverDevice {
public:
    TV_CLASS_NAME(TBMC_AD25A)
    static const TDeviceDescription Description;
    TBMC_AD25A();

    QString Address = QStringLiteral("0.0.0.0"); // the module's IP address

    TBMC_AD25A_AInPort& AnalogInputs() const
    {
        return static_cast<TBMC_AD25A_AInPort&>(*Ports[0]);
    }

    void getKonfigData() override;
    void ApplySettings() override;
    QString NeededLibrary() const override { return ActiveXControlLibrary(kLibadxClassId); }
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;
    // Takes the pooled control of "im:" + Address.
    void SimStart() override;
    void SimStop() override;

private:
    TLibadxClaim m_claim; // "im:" + Address while running
};

// The functions of the generic device, in the order of its dialog's list.
enum class TLibadxFunction : uint8_t {
    AnalogIn, AnalogOut, DigitalIn, DigitalOut, DigitalInLine, DigitalOutLine, DigitalDirection
};

class TBMC_LIBADXPort : public TLibadxPort {
public:
    TV_CLASS_NAME(TBMC_LIBADXPort)
    TBMC_LIBADXPort();

    uint8_t Function = 3;
    int32_t Index = 0;
    int32_t RangeOrLine = 0;

    // The function and the port's one pin for it (input or output, its name).
    void SetFunction(int32_t function);
    // An output is written in the first exchange of a run.
    void SimStart() override;

protected:
    // The function's call with the pin; a control that fails sets the pin to 0.
    void Exchange(ILibadxControl& control) override;
};

class TBMC_LIBADX : public TBMC_Device {
public:
    TV_CLASS_NAME(TBMC_LIBADX)
    static const TDeviceDescription Description;
    TBMC_LIBADX();

    int32_t DlgFunction = 3;
    QString DlgIndex, DlgRangeOrLine;

    TBMC_LIBADXPort& Port() const { return static_cast<TBMC_LIBADXPort&>(*Ports[0]); }
    // The dialog's function list.
    static const QStringList& FunctionList();

    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};
