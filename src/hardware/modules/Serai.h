#pragma once
// The SERAI 1-8, 6-10 and 8-12 A/D converters of the module bus on the handshake lines of a
// COM port (DTR clock, RTS data out, CTS data in, DSR conversion ready on the 6-10), each as a
// register variant on the UART's registers and a driver variant on the shared serial port.

#include "hardware/modules/LineConverter.h"

// --- Register variants ---

class TSerai18AInPort : public TAInPort {
public:
    TV_CLASS_NAME(TSerai18AInPort)
    TSerai18AInPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai610AInPort : public TAInPort {
public:
    TV_CLASS_NAME(TSerai610AInPort)
    TSerai610AInPort();
    uint8_t Channel = 0;   // the channel the next conversion addresses
    uint32_t LastTick = 0; // tick count of the last conversion attempt
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai812AInPort : public TAInPort {
public:
    TV_CLASS_NAME(TSerai812AInPort)
    TSerai812AInPort();
    uint8_t Channel = 0;
    void SimStart() override;
    void MachEsJetzt() override;
    // Eight bits out on RTS and in from CTS, most significant first.
    uint8_t TransferByte(uint8_t b);
};

class TSerai18 : public TUartConverter {
public:
    TV_CLASS_NAME(TSerai18)
    static const TDeviceDescription Description;
    TSerai18();
};

class TSerai610 : public TUartConverter {
public:
    TV_CLASS_NAME(TSerai610)
    static const TDeviceDescription Description;
    TSerai610();
};

class TSerai812 : public TUartConverter {
public:
    TV_CLASS_NAME(TSerai812)
    static const TDeviceDescription Description;
    TSerai812();
};

// --- Driver variants ---

class TSerai18_APIAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSerai18_APIAInPort)
    TSerai18_APIAInPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai610_APIAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSerai610_APIAInPort)
    TSerai610_APIAInPort();
    uint8_t Channel = 0;
    uint32_t LastTick = 0;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai812_APIAInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TSerai812_APIAInPort)
    TSerai812_APIAInPort();
    uint8_t Channel = 0;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TSerai18_API : public TLineConverter {
public:
    TV_CLASS_NAME(TSerai18_API)
    static const TDeviceDescription Description;
    TSerai18_API();
};

class TSerai610_API : public TLineConverter {
public:
    TV_CLASS_NAME(TSerai610_API)
    static const TDeviceDescription Description;
    TSerai610_API();
};

class TSerai812_API : public TLineConverter {
public:
    TV_CLASS_NAME(TSerai812_API)
    static const TDeviceDescription Description;
    TSerai812_API();
};
