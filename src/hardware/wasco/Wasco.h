#pragma once
// One register of a WASCO PCI card through the maker's library: the user chooses the board, a
// function (read or write a byte, a word or a double word) and the register by name; the
// register's value moves between the card and the bit pins on every falling edge of "|CLK".

#include "hardware/transport/VendorLibraryDevice.h"

class TWascoFunctionPort : public TDriverPort {
public:
    TV_CLASS_NAME(TWascoFunctionPort)
    TWascoFunctionPort();

    uint8_t Func = 0;
    bool LastClock = false;
    uint8_t Register = 15; // "OPTO_IN_A"

    // Rebuilds the pins for the function (0..2 read, 3..5 write; 8, 16, 32 bits).
    void SetFunction(uint8_t func);
    void SimStart() override;
    void MachEsJetzt() override;
};

// The register names of the dialog's list, and the number passed for an index (0 outside).
const QStringList& WascoRegisterNames();
int32_t WascoRegisterNumber(int32_t index);
// The six function texts.
const QStringList& WascoFunctionNames();

class TWasco : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TWasco)
    static const TDeviceDescription Description;
    TWasco();

    TWascoFunctionPort* FunctionPort = nullptr;

    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;

private:
    int32_t m_dlgFunction = 0;
    int32_t m_dlgRegister = 0;
};
