#pragma once
// The Conrad 8-channel interface and the ELV ADS12 converter: eight-channel 12-bit A/D
// converters clocked over the handshake lines of a COM port, each as a register variant on the
// UART's registers and a driver variant on the shared serial port.

#include "hardware/modules/LineConverter.h"

class IConverterLines;

class T8KanalInterfaceAInPort : public TAInPort {
public:
    TV_CLASS_NAME(T8KanalInterfaceAInPort)
    T8KanalInterfaceAInPort();
    uint8_t Channel = 0;
    uint32_t LastTick = 0;
    void MachEsJetzt() override;
};

class T8KanalInterface_APIAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(T8KanalInterface_APIAInPort)
    T8KanalInterface_APIAInPort();
    uint8_t Channel = 0;
    uint32_t LastTick = 0;
    void MachEsJetzt() override;
};

class TADS12AInPort : public TAInPort {
public:
    TV_CLASS_NAME(TADS12AInPort)
    TADS12AInPort();
    uint8_t Channel = 0;
    void MachEsJetzt() override;
};

class TADS12_APIAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TADS12_APIAInPort)
    TADS12_APIAInPort();
    uint8_t Channel = 0;
    void MachEsJetzt() override;
};

class T8KanalInterface : public TUartConverter {
public:
    TV_CLASS_NAME(T8KanalInterface)
    static const TDeviceDescription Description;
    T8KanalInterface();
};

class T8KanalInterface_API : public TLineConverter {
public:
    TV_CLASS_NAME(T8KanalInterface_API)
    static const TDeviceDescription Description;
    T8KanalInterface_API();
};

class TADS12 : public TUartConverter {
public:
    TV_CLASS_NAME(TADS12)
    static const TDeviceDescription Description;
    TADS12();
};

class TADS12_API : public TLineConverter {
public:
    TV_CLASS_NAME(TADS12_API)
    static const TDeviceDescription Description;
    TADS12_API();
};
