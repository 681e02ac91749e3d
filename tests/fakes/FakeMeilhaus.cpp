// A stand-in for Meilhaus's card libraries (ME4000, ME630, ME9x_32, ME1400, ME1000, ME8100): one
// shared object exports the entry points of all of them, so a test names it for each library it
// needs. Inputs come from settings ("in.<port>" digital inputs by library port number,
// "ai.<channel>" analog digits, "ttl", "opto", "count.<counter>"); the ME-630's relay word is
// kept and read back. Every call is logged.

#include "FakeLibrarySupport.h"

#include <cmath>

// Answers the card calls with values the test has set and leaves a log line for each call. A read
// logs its arguments, looks up a setting whose key may carry the port, channel or counter number,
// and cuts it to the width of the caller's out parameter. Writes are logged and dropped, except
// the relay word, which g_relays keeps for the next read. Board and card numbers are logged but
// select nothing, so all boards share the same settings. The card functions all return 0, so a
// caller's error handling is not reached from here.
FAKE_LIBRARY_TEST_SIDE

namespace {

// One word for all boards. It lives as long as the loaded library, so without FakeLibrary_Reset a
// test would start with the relays the previous one set.
uint16_t g_relays = 0;

// Port 2 reads "in.2". The result keeps its 64 bits and each caller narrows it: a setting of 0x1FF
// gives 0xFF through me4000DIOGetByte, but 0x1FF through me94DIGetByte, whose out parameter is an
// int32_t.
int64_t Input(int32_t port)
{
    return fake::Setting("in." + std::to_string(port));
}

} // namespace

extern "C" {

void FakeLibrary_Reset()
{
    // g_relays is private to this source, so ResetShared cannot reach it and it has to be cleared
    // separately.
    ResetShared();
    g_relays = 0;
}

// --- ME4000.dll ----------------------------------------------------------------------------------

int32_t me4000AISingle(int32_t board, int32_t channel, int32_t range, int32_t mode, int32_t trigger,
                       int32_t ext, int32_t timeout, uint16_t* digit)
{
    // Logs only what the caller passed in; the digit returned is not in the line.
    fake::Log("me4000AISingle", board, channel, range, mode, trigger, ext, timeout);
    *digit = uint16_t(fake::Setting("ai." + std::to_string(channel)));
    return 0;
}

// One digit is one millivolt.
int32_t me4000AIDigitToVolt(uint16_t digit, int32_t range, double* volts)
{
    // The range is logged but does not scale the result: digit 1234 gives 1.234 volts in every
    // range.
    fake::Log("me4000AIDigitToVolt", digit, range);
    *volts = digit / 1000.0;
    return 0;
}

// Digit (volts + 10) * 1000.
int32_t me4000AOVoltToDigit(double volts, uint16_t* digit)
{
    *digit = uint16_t(std::lround((volts + 10.0) * 1000.0));
    // Logged after the conversion because the line shows the digit, not the volts: 2.5 V gives
    // 12500 and -10 V gives 0. Rounding keeps a product just below a whole number from losing a
    // digit. This is not the inverse of me4000AIDigitToVolt, which turns the digit for 0 V, 10000,
    // into 10 V.
    fake::Log("me4000AOVoltToDigit", *digit);
    return 0;
}

int32_t me4000AOSingle(int32_t board, int32_t channel, int32_t mode, int32_t ext, int32_t timeout,
                       uint16_t digit)
{
    fake::Log("me4000AOSingle", board, channel, mode, ext, timeout, digit);
    return 0;
}

// The direction is not remembered, so a port configured either way can be read and written.
int32_t me4000DIOConfig(int32_t board, int32_t port, int32_t direction)
{
    fake::Log("me4000DIOConfig", board, port, direction);
    return 0;
}

int32_t me4000DIOGetByte(int32_t board, int32_t port, uint8_t* value)
{
    fake::Log("me4000DIOGetByte", board, port);
    *value = uint8_t(Input(port));
    return 0;
}

// The byte is not kept: reading the same port afterwards still gives "in.<port>".
int32_t me4000DIOSetByte(int32_t board, int32_t port, uint8_t value)
{
    fake::Log("me4000DIOSetByte", board, port, value);
    return 0;
}

// --- Counters of ME4000.dll, ME1400.dll and ME8100.dll -------------------------------------------

#define FAKE_COUNTER(prefix)                                                                       \
    int32_t prefix##CntWrite(int32_t board, int32_t counter, int32_t mode, uint16_t value)        \
    {                                                                                              \
        fake::Log(#prefix "CntWrite", board, counter, mode, value);                               \
        return 0;                                                                                  \
    }                                                                                              \
    int32_t prefix##CntRead(int32_t board, int32_t counter, uint32_t* value)                      \
    {                                                                                              \
        fake::Log(#prefix "CntRead", board, counter);                                              \
        *value = uint32_t(fake::Setting("count." + std::to_string(counter)));                     \
        return 0;                                                                                  \
    }

// Each use defines a write and read pair, with the prefix pasted into the function names and
// quoted into the log, as in "me4000CntRead". The three libraries share the "count.<counter>"
// settings, and a value written with CntWrite does not change what CntRead returns.
FAKE_COUNTER(me4000)
FAKE_COUNTER(me1400)
FAKE_COUNTER(me8100)

int32_t me1400CntInitSrc(int32_t board, int32_t counter, int32_t source)
{
    fake::Log("me1400CntInitSrc", board, counter, source);
    return 0;
}

// --- ME630.dll -----------------------------------------------------------------------------------

int32_t _me630DIGetRelayWord(int32_t board, uint16_t* word)
{
    fake::Log("_me630DIGetRelayWord", board);
    *word = g_relays;
    return 0;
}

int32_t _me630DOSetRelayWord(int32_t board, uint16_t word)
{
    fake::Log("_me630DOSetRelayWord", board, word);
    // Kept so that a caller can change one relay and leave the others: after 0x0001, reading the
    // word and adding 0x0004 writes 0x0005.
    g_relays = word;
    return 0;
}

// There is no port argument, so one setting serves every board; only its low 8 bits arrive.
int32_t _me630DIGetTTLByte(int32_t board, uint8_t* value)
{
    fake::Log("_me630DIGetTTLByte", board);
    *value = uint8_t(fake::Setting("ttl"));
    return 0;
}

int32_t _me630DIGetOptoByte(int32_t board, uint8_t* value)
{
    fake::Log("_me630DIGetOptoByte", board);
    *value = uint8_t(fake::Setting("opto"));
    return 0;
}

// --- ME9x_32.dll ---------------------------------------------------------------------------------

int32_t me94DisableInt(int32_t card)
{
    fake::Log("me94DisableInt", card);
    return 0;
}

int32_t me96DisableInt(int32_t card)
{
    fake::Log("me96DisableInt", card);
    return 0;
}

// Uses the same "in.<port>" key as me96DIGetByte, so only the function name in the log tells the
// two cards apart.
int32_t me94DIGetByte(int32_t card, int32_t port, int32_t* value)
{
    fake::Log("me94DIGetByte", card, port);
    *value = int32_t(Input(port));
    return 0;
}

int32_t me96DIGetByte(int32_t card, int32_t port, int32_t* value)
{
    fake::Log("me96DIGetByte", card, port);
    *value = int32_t(Input(port));
    return 0;
}

int32_t me95DOSetByte(int32_t card, int32_t port, int32_t value)
{
    fake::Log("me95DOSetByte", card, port, value);
    return 0;
}

int32_t me96DOSetByte(int32_t card, int32_t port, int32_t value)
{
    fake::Log("me96DOSetByte", card, port, value);
    return 0;
}

// --- ME1400.dll ----------------------------------------------------------------------------------

int32_t me1400EnableInt(int32_t card)
{
    // Nothing is raised or called back; the log line is the only effect.
    fake::Log("me1400EnableInt", card);
    return 0;
}

int32_t me1400DisableInt(int32_t card)
{
    fake::Log("me1400DisableInt", card);
    return 0;
}

int32_t me1400DIOSetPortDirection(int32_t card, int32_t port, int32_t direction)
{
    fake::Log("me1400DIOSetPortDirection", card, port, direction);
    return 0;
}

int32_t me1400DIGetByte(int32_t card, int32_t port, int32_t* value)
{
    fake::Log("me1400DIGetByte", card, port);
    *value = int32_t(Input(port));
    return 0;
}

int32_t me1400DOSetByte(int32_t card, int32_t port, int32_t value)
{
    fake::Log("me1400DOSetByte", card, port, value);
    return 0;
}

// --- ME1000.dll ----------------------------------------------------------------------------------

int32_t me1000DIGetLong(int32_t card, int32_t port, uint32_t* value)
{
    fake::Log("me1000DIGetLong", card, port);
    *value = uint32_t(Input(port));
    return 0;
}

// The 32-bit output is only logged; me1000DIGetLong goes on reading the setting for that port.
int32_t me1000DOSetLong(int32_t card, int32_t port, uint32_t value)
{
    fake::Log("me1000DOSetLong", card, port, value);
    return 0;
}

int32_t me1000DIOSetPortDirection(int32_t card, int32_t port, int32_t direction)
{
    fake::Log("me1000DIOSetPortDirection", card, port, direction);
    return 0;
}

// --- ME8100.dll ----------------------------------------------------------------------------------

int32_t me8100EnableInt(int32_t card)
{
    fake::Log("me8100EnableInt", card);
    return 0;
}

int32_t me8100DisableInt(int32_t card)
{
    fake::Log("me8100DisableInt", card);
    return 0;
}

int32_t me8100DIGetWord(int32_t card, int32_t port, int32_t* value)
{
    fake::Log("me8100DIGetWord", card, port);
    *value = int32_t(Input(port));
    return 0;
}

int32_t me8100DOSetWord(int32_t card, int32_t port, uint16_t value)
{
    fake::Log("me8100DOSetWord", card, port, value);
    return 0;
}

int32_t me8100SetSinkSourceMode(int32_t card, int32_t port, int32_t mode)
{
    fake::Log("me8100SetSinkSourceMode", card, port, mode);
    return 0;
}

// On and off are separate entry points without a state argument, so a test tells them apart by the
// logged name.
int32_t me8100DIOSetTristateON(int32_t card, int32_t port)
{
    fake::Log("me8100DIOSetTristateON", card, port);
    return 0;
}

int32_t me8100DIOSetTristateOFF(int32_t card, int32_t port)
{
    fake::Log("me8100DIOSetTristateOFF", card, port);
    return 0;
}

} // extern "C"
