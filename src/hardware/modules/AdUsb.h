#pragma once
// The Voltcraft AD-USB 3 and AD-USB 4 modules (eight analog inputs, two analog outputs, eight
// digital inputs and outputs), reached only through the maker's ActiveX controls. One port is
// exchanged per step, so a full cycle takes four steps. Where the control is not installed (on
// this system, always), the user is told once and the device stays idle.

#include "hardware/transport/ActiveXDevice.h"
#include "platform/ActiveXRoles.h"

// What the four ports of both modules share: the device's control and the module number.
class TAdUsbPort : public TIOPort {
public:
    IAdUsbControl* Control = nullptr; // the device's; not owned
    int16_t Module() const { return int16_t(BaseAddress); }
};

class TAdUsbAnalogIn : public TAdUsbPort {
public:
    TAdUsbAnalogIn();
    void MachEsJetzt() override;
};

class TAdUsbAnalogOut : public TAdUsbPort {
public:
    TAdUsbAnalogOut();
    void MachEsJetzt() override;
};

class TAdUsbDigitalIn : public TAdUsbPort {
public:
    TAdUsbDigitalIn();
    void MachEsJetzt() override;
};

class TAdUsbDigitalOut : public TAdUsbPort {
public:
    TAdUsbDigitalOut();
    void MachEsJetzt() override;
};

class TAdUsbDevice : public TActiveXDevice<IAdUsbControl> {
public:
    TAdUsbDevice(const QString& classId, bool closesModule);

    uint8_t NextPort = 0; // the port whose exchange runs in the next step
    bool Opened = false;  // the control opened the module at run start

    int32_t ExecuteDialog() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void PropagateAddress() override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;
    QString StatusMessage() const override { return m_status; }

protected:
    // Name, the four ports (analog in, analog out, digital in, digital out), pins.
    void Setup(const QString& name, std::unique_ptr<TAdUsbPort> analogIn,
               std::unique_ptr<TAdUsbPort> analogOut, std::unique_ptr<TAdUsbPort> digitalIn,
               std::unique_ptr<TAdUsbPort> digitalOut);

private:
    bool m_closesModule;
    QString m_status;
};

#define TAVRINOL_AD_USB_PORT(Class, Base)                                                           \
    class Class : public Base {                                                                    \
    public:                                                                                        \
        TV_CLASS_NAME(Class)                                                                       \
    };

TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB3_AInPort, TAdUsbAnalogIn)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB3_AOutPort, TAdUsbAnalogOut)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB3_DinPort, TAdUsbDigitalIn)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB3_DoutPort, TAdUsbDigitalOut)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB4_AInPort, TAdUsbAnalogIn)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB4_AOutPort, TAdUsbAnalogOut)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB4_DinPort, TAdUsbDigitalIn)
TAVRINOL_AD_USB_PORT(TVoltcraft_AD_USB4_DoutPort, TAdUsbDigitalOut)
#undef TAVRINOL_AD_USB_PORT

class TVoltcraft_AD_USB3 : public TAdUsbDevice {
public:
    TV_CLASS_NAME(TVoltcraft_AD_USB3)
    static const TDeviceDescription Description;
    TVoltcraft_AD_USB3();
};

class TVoltcraft_AD_USB4 : public TAdUsbDevice {
public:
    TV_CLASS_NAME(TVoltcraft_AD_USB4)
    static const TDeviceDescription Description;
    TVoltcraft_AD_USB4();
};
