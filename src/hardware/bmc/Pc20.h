#pragma once
// BMC's PC16/PC20 multifunction card through its ActiveX control: 16 analog inputs with a
// jumper-set range, 2 analog outputs and 32 digital lines in four groups of 8, each group an
// input or an output. Every port exchanges in every step after a short pause; a card number
// of 0 means no card, and the device then does not start.

#include "hardware/transport/ActiveXDevice.h"
#include "platform/ActiveXRoles.h"

class TBMC_PC20Port : public TIOPort {
public:
    TV_CLASS_NAME(TBMC_PC20Port)
    IPc20Control* Karte = nullptr;
    void MachEsJetzt() override;

protected:
    virtual void Exchange(IPc20Control& card) = 0;
};

class TBMC_PC20_AInPort : public TBMC_PC20Port {
public:
    TV_CLASS_NAME(TBMC_PC20_AInPort)
    TBMC_PC20_AInPort();

protected:
    void Exchange(IPc20Control& card) override;
};

class TBMC_PC20_AOutPort : public TBMC_PC20Port {
public:
    TV_CLASS_NAME(TBMC_PC20_AOutPort)
    TBMC_PC20_AOutPort();

protected:
    void Exchange(IPc20Control& card) override;
};

// Eight digital lines from the first line on; each line is read or written in every step.
class TBMC_PC20_Digital : public TBMC_PC20Port {
public:
    TV_CLASS_NAME(TBMC_PC20_Digital)

protected:
    explicit TBMC_PC20_Digital(int firstLine);
    void Exchange(IPc20Control& card) override;

private:
    int m_firstLine;
};

class TBMC_PC20_Digital1bis8 : public TBMC_PC20_Digital {
public:
    TV_CLASS_NAME(TBMC_PC20_Digital1bis8)
    TBMC_PC20_Digital1bis8() : TBMC_PC20_Digital(1) {}
};

class TBMC_PC20_Digital9bis16 : public TBMC_PC20_Digital {
public:
    TV_CLASS_NAME(TBMC_PC20_Digital9bis16)
    TBMC_PC20_Digital9bis16() : TBMC_PC20_Digital(9) {}
};

class TBMC_PC20_Digital17bis24 : public TBMC_PC20_Digital {
public:
    TV_CLASS_NAME(TBMC_PC20_Digital17bis24)
    TBMC_PC20_Digital17bis24() : TBMC_PC20_Digital(17) {}
};

class TBMC_PC20_Digital25bis32 : public TBMC_PC20_Digital {
public:
    TV_CLASS_NAME(TBMC_PC20_Digital25bis32)
    TBMC_PC20_Digital25bis32() : TBMC_PC20_Digital(25) {}
};

class TBMC_PC20 : public TActiveXDevice<IPc20Control> {
public:
    TV_CLASS_NAME(TBMC_PC20)
    static const TDeviceDescription Description;
    TBMC_PC20();

    int32_t JumperRange = 0;    // 0 "10 V", 1 " 5 V", 2 " 2 V", 3 " 1 V"
    int32_t Directions[4] = {}; // dialog: the digital groups, 0 input, 1 output

    TIOPort& DigitalGroup(int index) const { return *Ports[size_t(2 + index)]; }

    void PropagateAddress() override;
    // Without the control: the driver-needed message, then the dialog all the same.
    int32_t ExecuteDialog() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    // Sets card number, range and directions on the control.
    void SimStart() override;
    void MachEsJetzt() override;
};
