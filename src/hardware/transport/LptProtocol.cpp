/*
 * Translates between connector levels and register bits by masks alone; the caller does the port
 * access.
 */
#include "hardware/transport/LptProtocol.h"

namespace lpt {

uint8_t ControlRegister(uint8_t current, const TControlLines& lines)
{
    // With current 0xCF, AutoFeed low, Init high and SelectIn high, 0xC0 gains 0x02 and 0x04 and
    // the result is 0xC6.
    uint8_t control = uint8_t(current & 0xF0);
    if (!lines.AutoFeed)
        control |= 0x02;
    if (lines.Init)
        control |= 0x04;
    if (!lines.SelectIn)
        control |= 0x08;
    return control;
}

TStatusLines StatusLines(uint8_t status)
{
    TStatusLines lines;
    lines.Error = (status & 0x08) != 0;
    lines.Select = (status & 0x10) != 0;
    lines.PaperEnd = (status & 0x20) != 0;
    lines.Ack = (status & 0x40) != 0;
    // Status 0x58 gives Error, Select, Ack and Busy high and PaperEnd low.
    lines.Busy = (status & 0x80) == 0;
    return lines;
}

} // namespace lpt
