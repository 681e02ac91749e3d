/*
 * Looks up the geometry of a display type and works out new values for the port's control
 * register. The register functions keep no state and touch no port: the caller passes the current
 * value in and has to write the result out.
 */
#include "hardware/lcd/LcdProtocol.h"

namespace lcd {

namespace {

constexpr TLcdType kTypes[kTypeCount] = {
    {"1x8", 1, 8, {0x00, 0, 0, 0}},          {"1x16", 1, 16, {0x00, 0, 0, 0}},
    {"8+8", 1, 16, {0x00, 0, 0, 0}},         {"1x20", 1, 20, {0x00, 0, 0, 0}},
    {"1x40", 1, 40, {0x00, 0, 0, 0}},        {"2x8", 2, 8, {0x00, 0x40, 0, 0}},
    {"2x12", 2, 12, {0x00, 0x40, 0, 0}},     {"2x16", 2, 16, {0x00, 0x40, 0, 0}},
    {"2x20", 2, 20, {0x00, 0x40, 0, 0}},     {"2x24", 2, 24, {0x00, 0x40, 0, 0}},
    {"2x40", 2, 40, {0x00, 0x40, 0, 0}},     {"4x16", 4, 16, {0x00, 0x40, 0x10, 0x50}},
    {"4x20", 4, 20, {0x00, 0x40, 0x14, 0x54}},
};
constexpr TLcdType kUnknownType = {"", 1, 1, {0x00, 0, 0, 0}};

constexpr uint8_t kEnableBit = 0x01;     // strobe, inverted
constexpr uint8_t kReadWriteBit = 0x02;  // autofeed, inverted
constexpr uint8_t kSelectBit = 0x04;     // init
constexpr uint8_t kBacklightBit = 0x08;  // select in, inverted

uint8_t WithBit(uint8_t control, uint8_t bit, bool set)
{
    return set ? uint8_t(control | bit) : uint8_t(control & ~bit);
}

} // namespace

const TLcdType& LcdType(int type)
{
    return type >= 0 && type < kTypeCount ? kTypes[type] : kUnknownType;
}

uint8_t ControlWithLine(uint8_t control, TLine line, bool level)
{
    switch (line) {
    case TLine::Enable:
        // A high level clears the bit: 0x05 becomes 0x04.
        return WithBit(control, kEnableBit, !level);
    case TLine::RegisterSelect:
        return WithBit(control, kSelectBit, level);
    case TLine::ReadWrite:
        return WithBit(control, kReadWriteBit, !level);
    case TLine::Data:
        break;
    }
    return control;
}

uint8_t ControlWithBacklight(uint8_t control, bool on)
{
    return WithBit(control, kBacklightBit, !on);
}

} // namespace lcd
