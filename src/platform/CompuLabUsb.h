#pragma once
// The driver of the CompuLAB USB interface (module bus): a register write and an exchange of
// the output byte against the eight answer bytes. The maker's driver exists only for Windows
// and this system has none, so opening gives nullptr unless a test installed an opener.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

class ICompuLabUsb {
public:
    virtual ~ICompuLabUsb() = default;
    virtual void WriteRegister(uint8_t reg, uint8_t value) = 0;
    // Sends the output byte; the answer A0..A7.
    virtual std::array<uint8_t, 8> Exchange(uint8_t outputs) = 0;
};

// Interface number (from 0); nullptr when it cannot be opened.
std::unique_ptr<ICompuLabUsb> OpenCompuLabUsb(int number);

using TCompuLabUsbOpener = std::function<std::unique_ptr<ICompuLabUsb>(int number)>;
void SetCompuLabUsbOpener(TCompuLabUsbOpener opener);
