#pragma once
// The Meilhaus ME-94 (digital inputs), ME-95 (digital outputs) and ME-96 (mixed) cards through
// "ME9x_32.dll". One device serves the three; the card type fixes its ports. Each port pauses
// 2 ms after its exchange while the circuit keeps stepping.

#include "hardware/transport/VendorLibraryDevice.h"

#include <optional>

enum class TMe9xType : uint8_t { Me94, Me95, Me96 };

class TME9xDIOPort : public TIOPort {
public:
    TV_CLASS_NAME(TME9xDIOPort)
    TMe9xType CardType = TMe9xType::Me94;
    int64_t LastWritten = -1; // -1: nothing written in this run
    void SimStart() override;

protected:
    // The port's eight pins letter + n, "Port <letter>, Bit n".
    void AddBitPins(char letter, bool input);
    // The input byte of library port 0..2 (A..C); nothing when the library could not be asked.
    std::optional<int32_t> ReadByte(int32_t port);
    // Writes the output byte of library port 0..1 when it changed.
    void WriteByte(int32_t port);
};

class TME9xAINPort : public TME9xDIOPort {
public:
    TV_CLASS_NAME(TME9xAINPort)
    TME9xAINPort();
    void MachEsJetzt() override;
};

class TME9xBINPort : public TME9xDIOPort {
public:
    TV_CLASS_NAME(TME9xBINPort)
    TME9xBINPort();
    void MachEsJetzt() override;
};

// Port C's two lines "C2" and "C4" (bits 2 and 4 of the port).
class TME9xCINPort : public TME9xDIOPort {
public:
    TV_CLASS_NAME(TME9xCINPort)
    TME9xCINPort();
    void MachEsJetzt() override;
};

class TME9xAOutPort : public TME9xDIOPort {
public:
    TV_CLASS_NAME(TME9xAOutPort)
    TME9xAOutPort();
    void MachEsJetzt() override;
};

class TME9xBOutPort : public TME9xDIOPort {
public:
    TV_CLASS_NAME(TME9xBOutPort)
    TME9xBOutPort();
    void MachEsJetzt() override;
};

class TME9x : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TME9x)
    const TMe9xType CardType;

    void getKonfigData() override;
    void ApplySettings() override;
    // Refused (Cancel) with the driver-needed message while the library is missing.
    int32_t ExecuteDialog() override;
    // Disables the card's interrupts (ME-94, ME-96).
    void SimStart() override;

protected:
    explicit TME9x(TMe9xType type);
};

class TME94 : public TME9x {
public:
    TV_CLASS_NAME(TME94)
    static const TDeviceDescription Description;
    TME94();
};

class TME95 : public TME9x {
public:
    TV_CLASS_NAME(TME95)
    static const TDeviceDescription Description;
    TME95();
};

class TME96 : public TME9x {
public:
    TV_CLASS_NAME(TME96)
    static const TDeviceDescription Description;
    TME96();
};
