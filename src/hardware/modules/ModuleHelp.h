#pragma once
// The help topic of the serial and USB measuring modules.

#include <cstdint>

inline constexpr int32_t kModulesHelpContext = 37450;
