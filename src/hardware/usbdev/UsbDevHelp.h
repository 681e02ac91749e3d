#pragma once
// The help topic of the USB and library devices of this folder.

#include <cstdint>

inline constexpr int32_t kUsbDevHelpContext = 39550;
