#pragma once
// The memory of an EZ-USB controller (AN21xx) through its firmware-load request 0xA0: reads,
// one-byte writes, the download of a firmware image from address 0, and the reset register
// that holds and releases its processor.

#include "platform/UsbControl.h"

#include <cstdint>
#include <vector>

namespace ezusb {

// An EZ-USB controller without firmware of its own enumerates with these identifiers.
inline constexpr uint16_t kVendor = 0x0547;
inline constexpr uint16_t kProduct = 0x2131;
inline constexpr uint8_t kFirmwareLoad = 0xA0;
inline constexpr uint16_t kCpuReset = 0x7F92; // 1 holds the processor, 0 lets it run
inline constexpr uint16_t kChunk = 64;        // bytes per download request

// Length bytes from address into data; false when the controller did not give them all.
bool ReadMemory(IUsbControlDevice& device, uint16_t address, uint8_t* data, uint16_t length);
bool WriteMemoryByte(IUsbControlDevice& device, uint16_t address, uint8_t value);
// The image from address 0, in chunks; false at the first failed request.
bool Download(IUsbControlDevice& device, const std::vector<uint8_t>& image);

} // namespace ezusb
