#pragma once
// The command sequence of the I2C master and how it unrolls into elementary line operations:
// pulling the clock or data line low or releasing it, sampling the data line into a bit of the
// received byte, and waiting for an acknowledge. A byte goes out most significant bit first,
// three operations per bit.

#include "platform/Types.h"

#include <QString>
#include <QStringView>
#include <cstdint>
#include <vector>

namespace i2c {

enum TStep : int32_t {
    kStart = 0,
    kSendReadAddress,
    kSendWriteAddress,
    kSendDataByte,
    kReceiveDataByte,
    kStop,
    kAcknowledge,
    kWaitAcknowledge,
    kNoAcknowledge,
    kLoopStart,
    kLoopEnd,
};
inline constexpr int kStepCount = 11;

enum TOperation : uint8_t {
    kSclLow = 0,
    kSclRelease = 1,
    kSdaLow = 2,
    kSdaRelease = 3,
    kSampleBit0 = 4, // kSampleBit0 + k samples bit k; bit 0 also ends the byte
    kSampleBit7 = 11,
    kWaitAck = 12,
};

// The loop count the dialog allows.
inline constexpr int32_t kMaxLoops = 100000;
// A sequence stops unrolling here (about 4.6 hours of ticks at 1 kHz).
inline constexpr size_t kMaxOperations = size_t(1) << 24;

// The step as the sequence list shows it (leading blanks included); empty for an unknown code.
QString StepText(int32_t step);
// The caption of the dialog button that adds the step.
QString StepButtonText(int32_t step);

// The write address byte of the ADR input: clamped to 0..127 (not a number gives 0), rounded
// with halves to even, shifted left by one.
uint8_t AddressByte(Extended adr);

// Appends the operations of a whole sequence, loops unrolled. The characters of send go out
// as Latin-1 bytes ('?' for any other), one per SEND DATA BYTE, the last one repeated; none
// when there are none. loopCounter carries over from one sequence to the next. Unrolling stops
// at kMaxOperations.
void Unroll(const std::vector<int32_t>& steps, uint8_t address, QStringView send,
            int32_t loops, int32_t& loopCounter, std::vector<uint8_t>& operations);

} // namespace i2c
