// A stand-in for Quancom's QLIB32 library: a card opens unless "openFails" is set, its handle
// is 0x100 + 4 x card type + card number; the inputs read "di" (all 64 bits for the 64-bit read),
// the analog input "ad". Every call is logged.

#include "FakeLibrarySupport.h"

// Hands out a number as the card handle and logs what is done with it. Outputs go through Write
// and inputs of up to 32 bits through Read, so these calls share one log layout each; the 64-bit
// calls log for themselves. Nothing written is read back, and handles are not checked.
FAKE_LIBRARY_TEST_SIDE

namespace {

void Write(const char* name, uint32_t handle, uint32_t channel, uint32_t value, uint32_t mode)
{
    fake::Log(name, handle, channel, value, mode);
}

// The result is not masked to the width in the caller's name: with "di" at 6, QAPIExtReadDI1
// returns 6 as well.
uint32_t Read(const char* name, uint32_t handle, uint32_t channel, uint32_t mode)
{
    fake::Log(name, handle, channel, mode);
    return uint32_t(fake::Setting("di"));
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    ResetShared();
}

uint32_t QAPIExtOpenCard(uint32_t cardType, uint32_t cardNumber)
{
    fake::Log("QAPIExtOpenCard", cardType, cardNumber);
    // Type 3, card 1 gives 0x100 + 12 + 1 = 0x10D. Handles are distinct only for card numbers 0 to
    // 3, since card 4 of one type equals card 0 of the next. A failed open returns 0.
    return fake::Setting("openFails") ? 0 : 0x100 + 4 * cardType + cardNumber;
}

void QAPIExtCloseCard(uint32_t handle)
{
    fake::Log("QAPIExtCloseCard", handle);
}

void QAPIExtWriteDO1(uint32_t h, uint32_t c, uint32_t v, uint32_t m) { Write("QAPIExtWriteDO1", h, c, v, m); }
void QAPIExtWriteDO8(uint32_t h, uint32_t c, uint32_t v, uint32_t m) { Write("QAPIExtWriteDO8", h, c, v, m); }
void QAPIExtWriteDO16(uint32_t h, uint32_t c, uint32_t v, uint32_t m) { Write("QAPIExtWriteDO16", h, c, v, m); }
void QAPIExtWriteDO32(uint32_t h, uint32_t c, uint32_t v, uint32_t m) { Write("QAPIExtWriteDO32", h, c, v, m); }
void QAPIExtWriteDA(uint32_t h, uint32_t c, uint32_t v, uint32_t m) { Write("QAPIExtWriteDA", h, c, v, m); }
uint32_t QAPIExtReadDI1(uint32_t h, uint32_t c, uint32_t m) { return Read("QAPIExtReadDI1", h, c, m); }
uint32_t QAPIExtReadDI8(uint32_t h, uint32_t c, uint32_t m) { return Read("QAPIExtReadDI8", h, c, m); }
uint32_t QAPIExtReadDI16(uint32_t h, uint32_t c, uint32_t m) { return Read("QAPIExtReadDI16", h, c, m); }
uint32_t QAPIExtReadDI32(uint32_t h, uint32_t c, uint32_t m) { return Read("QAPIExtReadDI32", h, c, m); }

// The two halves are logged as separate numbers, low before high.
void QAPIExtWriteDO64(uint32_t handle, uint32_t channel, uint32_t low, uint32_t high, uint32_t mode)
{
    fake::Log("QAPIExtWriteDO64", handle, channel, low, high, mode);
}

uint64_t QAPIExtReadDI64(uint32_t handle, uint32_t channel, uint32_t mode)
{
    fake::Log("QAPIExtReadDI64", handle, channel, mode);
    // Does not use Read, which would drop the upper 32 bits: 0x100000002 would come back as 2.
    return uint64_t(fake::Setting("di"));
}

void QAPIExtLatchDA(uint32_t handle)
{
    fake::Log("QAPIExtLatchDA", handle);
}

uint32_t QAPIExtReadAD(uint32_t handle, uint32_t channel, uint32_t mode)
{
    fake::Log("QAPIExtReadAD", handle, channel, mode);
    return uint32_t(fake::Setting("ad"));
}

} // extern "C"
