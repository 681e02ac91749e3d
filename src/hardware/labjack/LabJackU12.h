#pragma once
// The LabJack U12 through its maker's ActiveX control: eight analogue inputs (single-ended, or
// differential in pairs with a range), two analogue outputs 0 to 5 V, four IO and sixteen D
// lines with a direction each, the event counter with its reset and the LED. One exchange at
// most every 100 ms: a single update call writes every output and returns the digital levels
// and the count, three sample calls read the analogue inputs.

#include "hardware/transport/ActiveXDevice.h"
#include "platform/ActiveXRoles.h"

// What the ports of one exchange hand each other (each port uses the fields of its role).
class TLabJack_U12Port : public TDriverPort {
public:
    TV_CLASS_NAME(TLabJack_U12Port)
    double Count = 0.0;
    int32_t ResetCounter = 0;
    int32_t LedOn = 1;
    int32_t TrisD = 0;
    int32_t TrisIO = 0;
    int32_t StateD = 0;
    int32_t StateIO = 0;
    int32_t ReadStateD = 0;
    int32_t ReadStateIO = 0;
    ILabJackU12Control* LabJack = nullptr;

protected:
    // Whether a call of the control succeeded; a failure is told once per run.
    bool Succeeded(const char* method, int32_t result);
    // Mask of the pins whose value is above 2.5 V.
    int32_t HighMask() const;
};

class TLabJack_U12_AInPort : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_AInPort)
    TLabJack_U12_AInPort();
    void SimStart() override;
    void MachEsJetzt() override;

    int32_t ChanCodeLow = 0, ChanCodeHigh = 0, ChanCodeDiff = 0, GainCodeDiff = 0;
};

// The update call: directions, levels, analogue outputs, counter reset.
class TLabJack_U12_AOutPort : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_AOutPort)
    TLabJack_U12_AOutPort();
    void MachEsJetzt() override;
};

// Digital inputs from the levels of the last update (IO: 4 lines, D: 16 lines).
class TLabJack_U12_IO_IN0bis3 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_IO_IN0bis3)
    TLabJack_U12_IO_IN0bis3();
    void MachEsJetzt() override;
};

class TLabJack_U12_DIN0bis15 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_DIN0bis15)
    TLabJack_U12_DIN0bis15();
    void MachEsJetzt() override;
};

class TLabJack_U12_IO_OUT0bis3 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_IO_OUT0bis3)
    TLabJack_U12_IO_OUT0bis3();
    void MachEsJetzt() override;
};

class TLabJack_U12_DOUT0bis15 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_DOUT0bis15)
    TLabJack_U12_DOUT0bis15();
    void MachEsJetzt() override;
};

// Direction pins: high = input, low = output.
class TLabJack_U12_DIR0bis3 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_DIR0bis3)
    TLabJack_U12_DIR0bis3();
    void MachEsJetzt() override;
};

class TLabJack_U12_DIR0bis15 : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_DIR0bis15)
    TLabJack_U12_DIR0bis15();
    void MachEsJetzt() override;
};

// "/RES" (held low: the counter is reset in every exchange) and "LED".
class TLabJack_U12_Control : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_Control)
    TLabJack_U12_Control();
    void MachEsJetzt() override;
};

class TLabJack_U12_Counter : public TLabJack_U12Port {
public:
    TV_CLASS_NAME(TLabJack_U12_Counter)
    TLabJack_U12_Counter();
    void MachEsJetzt() override;
};

class TLabJack_U12 : public TActiveXDevice<ILabJackU12Control> {
public:
    TV_CLASS_NAME(TLabJack_U12)
    static const TDeviceDescription Description;
    TLabJack_U12();

    uint32_t LastCycle = 0;

    void MachEsJetzt() override;
    void ApplySettings() override;
    void getKonfigData() override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    int32_t ExecuteDialog() override;
    void PropagateAddress() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

    // The ranges of the inputs' dialog (index = gain index).
    static const QStringList& RangeNames();

private:
    void Exchange();
    TLabJack_U12Port& U12Port(size_t index) const;
    static void ConfigurePin(TPin& pin);
};
