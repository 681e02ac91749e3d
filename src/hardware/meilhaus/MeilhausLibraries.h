/*
 * Ties each DLL export to a typed member, so drivers call a card function like an ordinary method
 * of its library object. A class names its DLL in the constructor, and its TVendorFunction members
 * carry the signature as template argument and the export name as text. The base class is
 * constructed before the members, so *this is already a complete TVendorLibrary when they receive
 * it. The compiler can't compare a signature with the DLL, so an argument type changed here must
 * match the export exactly. Drivers reach the objects through the accessor functions at the end.
 */
#pragma once
// Meilhaus's card libraries, one function table each, shared by every driver of the cards that
// library serves (the port devices, the 8254 counter, and later drivers of the same cards). The
// card number (0..31) is the first argument of every call; result codes are not examined.

#include "platform/VendorLibrary.h"

#include <cstdint>

// "ME4000.dll": the ME-4000/ME-4600 cards.
class TMe4000Library : public TVendorLibrary {
public:
    TMe4000Library() : TVendorLibrary(QStringLiteral("ME4000.dll"), true) {}

    // The reading comes back as a raw 16-bit digit through the last pointer. AIDigitToVolt turns
    // it into volts and must be given the same range, or the scale is wrong.
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t range, int32_t mode,
                            int32_t trigger, int32_t extTrigger, int32_t timeout, uint16_t* digit)>
        AISingle{*this, "me4000AISingle"};
    // Takes no board number, as the conversion works on the digit and the range alone.
    TVendorFunction<int32_t(uint16_t digit, int32_t range, double* volts)> AIDigitToVolt{
        *this, "me4000AIDigitToVolt"};
    // The counterpart for outputs: it takes no range, and its digit is what AOSingle expects as
    // last argument.
    TVendorFunction<int32_t(double volts, uint16_t* digit)> AOVoltToDigit{*this,
                                                                         "me4000AOVoltToDigit"};
    TVendorFunction<int32_t(int32_t board, int32_t channel, int32_t mode, int32_t extTrigger,
                            int32_t timeout, uint16_t digit)>
        AOSingle{*this, "me4000AOSingle"};
    TVendorFunction<int32_t(int32_t board, int32_t port, int32_t direction)> DIOConfig{
        *this, "me4000DIOConfig"};
    // The byte comes back through a uint8_t pointer here, while the ME-9x and ME-1400 tables use
    // an int32_t pointer for their bytes. Code shared between the cards needs a variable of the
    // matching type for each.
    TVendorFunction<int32_t(int32_t board, int32_t port, uint8_t* value)> DIOGetByte{
        *this, "me4000DIOGetByte"};
    TVendorFunction<int32_t(int32_t board, int32_t port, uint8_t value)> DIOSetByte{
        *this, "me4000DIOSetByte"};
    // The start value has 16 bits, so 65535 is the largest; CntRead returns the count in a 32-bit
    // variable.
    TVendorFunction<int32_t(int32_t board, int32_t counter, int32_t mode, uint16_t value)> CntWrite{
        *this, "me4000CntWrite"};
    TVendorFunction<int32_t(int32_t board, int32_t counter, uint32_t* value)> CntRead{
        *this, "me4000CntRead"};
};

// "ME630.dll": the ME-630 relay card.
class TMe630Library : public TVendorLibrary {
public:
    TMe630Library() : TVendorLibrary(QStringLiteral("ME630.dll"), true) {}

    // The export names of this table begin with an underscore, unlike those of the other tables.
    // It is part of the name and must stay.
    TVendorFunction<int32_t(int32_t board, uint8_t* value)> DIGetTTLByte{*this,
                                                                        "_me630DIGetTTLByte"};
    TVendorFunction<int32_t(int32_t board, uint8_t* value)> DIGetOptoByte{*this,
                                                                         "_me630DIGetOptoByte"};
    // The call has no mask: it passes the whole 16-bit word. To set bit 1 when the word is 0x0005,
    // a caller passes 0x0007, or the other bits change too.
    TVendorFunction<int32_t(int32_t board, uint16_t word)> DOSetRelayWord{*this,
                                                                         "_me630DOSetRelayWord"};
    TVendorFunction<int32_t(int32_t board, uint16_t* word)> DIGetRelayWord{
        *this, "_me630DIGetRelayWord"};
};

// "ME9x_32.dll": the ME-94, ME-95 and ME-96 cards (port 0 = A, 1 = B, 2 = C).
class TMe9xLibrary : public TVendorLibrary {
public:
    TMe9xLibrary() : TVendorLibrary(QStringLiteral("ME9x_32.dll"), true) {}

    // One DLL serves three card types, so the member names keep the type. The ME-95 has just an
    // output call in this table, the ME-94 has no output call, and the ME-96 has both directions.
    TVendorFunction<int32_t(int32_t card)> Me94DisableInt{*this, "me94DisableInt"};
    TVendorFunction<int32_t(int32_t card)> Me96DisableInt{*this, "me96DisableInt"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t* value)> Me94DIGetByte{
        *this, "me94DIGetByte"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t* value)> Me96DIGetByte{
        *this, "me96DIGetByte"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t value)> Me95DOSetByte{
        *this, "me95DOSetByte"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t value)> Me96DOSetByte{
        *this, "me96DOSetByte"};
};

// "ME1400.dll": the ME-1400 port cards and their 8254 counters.
class TMe1400Library : public TVendorLibrary {
public:
    TMe1400Library() : TVendorLibrary(QStringLiteral("ME1400.dll"), true) {}

    TVendorFunction<int32_t(int32_t card)> EnableInt{*this, "me1400EnableInt"};
    TVendorFunction<int32_t(int32_t card)> DisableInt{*this, "me1400DisableInt"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t direction)> DIOSetPortDirection{
        *this, "me1400DIOSetPortDirection"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t* value)> DIGetByte{
        *this, "me1400DIGetByte"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t value)> DOSetByte{
        *this, "me1400DOSetByte"};
    TVendorFunction<int32_t(int32_t card, int32_t counter, int32_t mode, uint16_t value)> CntWrite{
        *this, "me1400CntWrite"};
    TVendorFunction<int32_t(int32_t card, int32_t counter, uint32_t* value)> CntRead{
        *this, "me1400CntRead"};
    // The counter's source is a separate call; the ME-4000 and ME-8100 tables have counters too,
    // but no such member.
    TVendorFunction<int32_t(int32_t card, int32_t counter, int32_t source)> CntInitSrc{
        *this, "me1400CntInitSrc"};
};

// "ME1000.dll": the ME-1000 32-bit port cards. It stays loaded until the program ends.
class TMe1000Library : public TVendorLibrary {
public:
    // Leaves the base constructor's second argument at its default, where the other five tables
    // pass true. Keep this difference when copying a line from them.
    TMe1000Library() : TVendorLibrary(QStringLiteral("ME1000.dll")) {}

    // A whole port travels as one unsigned 32-bit value, so bit 31 is a data bit and not a sign.
    TVendorFunction<int32_t(int32_t card, int32_t port, uint32_t* value)> DIGetLong{
        *this, "me1000DIGetLong"};
    TVendorFunction<int32_t(int32_t card, int32_t port, uint32_t value)> DOSetLong{
        *this, "me1000DOSetLong"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t direction)> DIOSetPortDirection{
        *this, "me1000DIOSetPortDirection"};
};

// "ME8100.dll": the ME-8100 16-bit port cards and their 8254 counters.
class TMe8100Library : public TVendorLibrary {
public:
    TMe8100Library() : TVendorLibrary(QStringLiteral("ME8100.dll"), true) {}

    TVendorFunction<int32_t(int32_t card)> EnableInt{*this, "me8100EnableInt"};
    TVendorFunction<int32_t(int32_t card)> DisableInt{*this, "me8100DisableInt"};
    // Reading uses an int32_t and writing a uint16_t. A full word of 0xFFFF reads as 65535 in the
    // wider type and doesn't turn negative.
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t* value)> DIGetWord{
        *this, "me8100DIGetWord"};
    TVendorFunction<int32_t(int32_t card, int32_t port, uint16_t value)> DOSetWord{
        *this, "me8100DOSetWord"};
    TVendorFunction<int32_t(int32_t card, int32_t port, int32_t mode)> SetSinkSourceMode{
        *this, "me8100SetSinkSourceMode"};
    // Tristate is switched by two exports rather than by a flag, so a driver picks the call by the
    // state it wants.
    TVendorFunction<int32_t(int32_t card, int32_t port)> DIOSetTristateON{
        *this, "me8100DIOSetTristateON"};
    TVendorFunction<int32_t(int32_t card, int32_t port)> DIOSetTristateOFF{
        *this, "me8100DIOSetTristateOFF"};
    TVendorFunction<int32_t(int32_t card, int32_t counter, int32_t mode, uint16_t value)> CntWrite{
        *this, "me8100CntWrite"};
    TVendorFunction<int32_t(int32_t card, int32_t counter, uint32_t* value)> CntRead{
        *this, "me8100CntRead"};
};

// The one binding of each library in the program.
TMe4000Library& Me4000Lib();
TMe630Library& Me630Lib();
TMe9xLibrary& Me9xLib();
TMe1400Library& Me1400Lib();
TMe1000Library& Me1000Lib();
TMe8100Library& Me8100Lib();
