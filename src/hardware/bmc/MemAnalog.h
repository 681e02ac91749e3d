#pragma once
// BMC's meM-ADfo (8 relays, 8 opto inputs, 16 analog inputs, 1 analog output) and meM-ADDA /
// USB-AD12 (16 analog inputs, 1 analog output, 4 digital inputs and outputs) through their
// ActiveX controls. Inputs are read in every step; outputs are written when they change and
// once at every run start; the analog output is limited to +/-5 V.

#include "hardware/bmc/MemPoll.h"
#include "hardware/transport/ActiveXDevice.h"
#include "platform/ActiveXRoles.h"

// The port kinds both modules share; the named port classes below only choose texts.
class TMemDigitalOut : public TDOutPort {
public:
    TV_CLASS_NAME(TMemDigitalOut)
    IMemAnalogControl* Control = nullptr;
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    TMemDigitalOut(const QString& name, int count, const char* pinPrefix, const QString& described);

private:
    int32_t m_lastWritten = -1;
};

class TMemDigitalIn : public TDInPort {
public:
    TV_CLASS_NAME(TMemDigitalIn)
    IMemAnalogControl* Control = nullptr;
    void MachEsJetzt() override;

protected:
    // mask: the bits of the control's reading that count.
    TMemDigitalIn(const QString& name, int count, const char* pinPrefix, const QString& described,
                  int32_t mask);

private:
    int32_t m_mask;
};

class TMemAnalogIn : public TAInPort {
public:
    TV_CLASS_NAME(TMemAnalogIn)
    TMemAnalogIn();
    IMemAnalogControl* Control = nullptr;
    void MachEsJetzt() override;
};

class TMemAnalogOut : public TAOutPort {
public:
    TV_CLASS_NAME(TMemAnalogOut)
    TMemAnalogOut();
    IMemAnalogControl* Control = nullptr;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TBMCMEMADFO_Relais : public TMemDigitalOut {
public:
    TV_CLASS_NAME(TBMCMEMADFO_Relais)
    TBMCMEMADFO_Relais();
};

class TBMCMEMADFO_Opto : public TMemDigitalIn {
public:
    TV_CLASS_NAME(TBMCMEMADFO_Opto)
    TBMCMEMADFO_Opto();
};

class TBMCMEMADFO_AIN : public TMemAnalogIn {
public:
    TV_CLASS_NAME(TBMCMEMADFO_AIN)
};

class TBMCMEMADFO_AOUT : public TMemAnalogOut {
public:
    TV_CLASS_NAME(TBMCMEMADFO_AOUT)
};

class TBMCMEMADDA_DOUT : public TMemDigitalOut {
public:
    TV_CLASS_NAME(TBMCMEMADDA_DOUT)
    TBMCMEMADDA_DOUT();
};

class TBMCMEMADDA_DIN : public TMemDigitalIn {
public:
    TV_CLASS_NAME(TBMCMEMADDA_DIN)
    TBMCMEMADDA_DIN();
};

class TBMCMEMADDA_AIN : public TMemAnalogIn {
public:
    TV_CLASS_NAME(TBMCMEMADDA_AIN)
};

class TBMCMEMADDA_AOUT : public TMemAnalogOut {
public:
    TV_CLASS_NAME(TBMCMEMADDA_AOUT)
};

// What both modules do: the control, its card number, the address row and the poll.
class TMemAnalogDevice : public TActiveXDevice<IMemAnalogControl> {
public:
    TV_CLASS_NAME(TMemAnalogDevice)
    int32_t ExecuteDialog() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    // Polls the control at most every 50 ms, then the ports exchange.
    void MachEsJetzt() override;

protected:
    explicit TMemAnalogDevice(const QString& classId);
    // Adds a port and hands it the control.
    template <class TPort>
    void AddPort();

private:
    TMemPoll m_poll;
};

class TBMCMEMADFO : public TMemAnalogDevice {
public:
    TV_CLASS_NAME(TBMCMEMADFO)
    static const TDeviceDescription Description;
    TBMCMEMADFO();
};

class TBMCMEMADDA : public TMemAnalogDevice {
public:
    TV_CLASS_NAME(TBMCMEMADDA)
    static const TDeviceDescription Description;
    TBMCMEMADDA();
};

class TBMC_USB_AD12 : public TBMCMEMADDA {
public:
    TV_CLASS_NAME(TBMC_USB_AD12)
    static const TDeviceDescription Description;
    TBMC_USB_AD12();
};
