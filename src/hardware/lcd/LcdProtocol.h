#pragma once
// The character LCD (HD44780 controller) on a PC parallel port: the display types with their
// line start addresses, the controller's commands, and the wiring of the control lines to the
// port's control register (base + 2). E sits on the strobe bit and R/W on the autofeed bit,
// both inverted by the port; RS sits on the init bit; the backlight on the select-in bit,
// inverted, so that a cleared bit switches it on.

#include <array>
#include <cstdint>

namespace lcd {

struct TLcdType {
    const char* Name;
    int Lines;
    int Chars; // per line
    std::array<uint8_t, 4> Starts; // display address of each line's first character
};

inline constexpr int kTypeCount = 13;
inline constexpr int kDefaultType = 11;
// The type's geometry; any other type counts as one line of one character at address 0.
const TLcdType& LcdType(int type);
// The "8+8" type: one line of 16 characters whose second half lies at address 0x40.
inline constexpr int kSplitLineType = 2;
inline constexpr uint8_t kSecondHalfAddress = 0x40;

// Controller commands.
inline constexpr uint8_t kFunctionSet = 0x3C;  // 8-bit bus, two lines, 5x10 font
inline constexpr uint8_t kDisplayOff = 0x08;
inline constexpr uint8_t kClearDisplay = 0x01;
inline constexpr uint8_t kEntryMode = 0x06;    // increment, no shift
inline constexpr uint8_t kDisplayOn = 0x0C;    // no cursor
inline constexpr uint8_t kSetAddress = 0x80;

// The lines a queued command drives.
enum class TLine : uint8_t { Enable = 0, RegisterSelect = 1, ReadWrite = 2, Data = 3 };

inline constexpr uint16_t kControlOffset = 2;

// The control register with one line set to a level; the other bits stay.
uint8_t ControlWithLine(uint8_t control, TLine line, bool level);
// The control register with the backlight on or off; the other bits stay.
uint8_t ControlWithBacklight(uint8_t control, bool on);

} // namespace lcd
