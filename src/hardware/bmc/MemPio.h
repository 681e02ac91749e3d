#pragma once
// BMC's meM-PIO and USB-PIO modules through their ActiveX control: ports A and B (eight bits
// each) and the two halves of port C, each an input or an output. The directions are kept in a
// mode-0 control word and set on the control once the module has a card number; port C is
// written as a whole whenever either half's output bits change.

#include "hardware/transport/ActiveXDevice.h"
#include "hardware/bmc/MemPoll.h"
#include "platform/ActiveXRoles.h"

#include <QPointer>

class QComboBox;

class TMEMPIOPort : public TIOPort {
public:
    TV_CLASS_NAME(TMEMPIOPort)
    // The port's names as output and as input, German, English, French.
    struct TNames {
        const char* Output[3];
        const char* Input[3];
    };

    IMemPioControl* Control = nullptr;
    int32_t LastWritten = -1; // -1: nothing written in this run

    // The direction, on the control too once the port has a card number.
    void SetAsInput();
    void SetAsOutput();
    void SimStart() override;

protected:
    TMEMPIOPort(const TNames& names, TMemPioPort which, const char* pinPrefix, int firstBit);
    // Writes bits to control port number (1..3) when they changed.
    void WriteChanged(int16_t number, int32_t bits);
    // The step of a whole byte port (A or B) on control port number: the pins read when an
    // input, written when changed when an output.
    void ExchangeByte(int16_t number);

private:
    void SetDirection(bool input);
    const TNames& m_names;
    const TMemPioPort m_which;
};

class TMEMPIOPortA : public TMEMPIOPort {
public:
    TV_CLASS_NAME(TMEMPIOPortA)
    TMEMPIOPortA();
    void MachEsJetzt() override;
};

class TMEMPIOPortB : public TMEMPIOPort {
public:
    TV_CLASS_NAME(TMEMPIOPortB)
    TMEMPIOPortB();
    void MachEsJetzt() override;
};

// Port C bits 0..3: read as an input; as an output it only hands its bits to the high half.
class TMEMPIOPortCL : public TMEMPIOPort {
public:
    TV_CLASS_NAME(TMEMPIOPortCL)
    TMEMPIOPortCL();
    uint16_t OutputBits = 0;
    void MachEsJetzt() override;
};

// Port C bits 4..7: writes port C with its own and the low half's output bits.
class TMEMPIOPortCH : public TMEMPIOPort {
public:
    TV_CLASS_NAME(TMEMPIOPortCH)
    TMEMPIOPortCH();
    const uint16_t* LowOutputBits = nullptr;
    void MachEsJetzt() override;
};

class TBMCMEMPIO : public TActiveXDevice<IMemPioControl> {
public:
    TV_CLASS_NAME(TBMCMEMPIO)
    static const TDeviceDescription Description;
    TBMCMEMPIO();

    uint8_t DirectionByte = 138; // mode-0 control word: A and C low outputs, B and C high inputs
    int32_t Directions[4] = {};  // dialog: A, B, CL, CH; 0 input, 1 output

    void PropagateAddress() override;
    int32_t ExecuteDialog() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    // Polls the control at most every 50 ms, then the ports exchange.
    void MachEsJetzt() override;

private:
    TMEMPIOPort& Port(int index) const { return static_cast<TMEMPIOPort&>(*Ports[size_t(index)]); }
    // The ports follow the open dialog's direction rows.
    void DirectionsChanged();
    QPointer<QComboBox> m_directionCombos[4];
    TMemPoll m_poll;
};

class TBMCUSBPIO : public TBMCMEMPIO {
public:
    TV_CLASS_NAME(TBMCUSBPIO)
    static const TDeviceDescription Description;
    TBMCUSBPIO();
};
