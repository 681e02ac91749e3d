/*
 * Runs one call into the chip's library for each clock pulse of a circuit. A run start checks the
 * library, hands the device index to the port and opens the chip; each simulation step then
 * watches the clock pin, and a falling edge leads to one switch over the chosen function.
 * Parameters come from the write pins, bytes to send from the text pin, and received bytes pass
 * through one member buffer that is cleared before each call. A length that does not fit its
 * buffer is refused before the library sees it.
 */
#include "hardware/usbdev/Ch341A.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TCH341APort::TCH341APort()
{
    Name = Translate(QStringLiteral("Parameter"));
    // The order must match the port's pin enum, since pins are addressed by position: Pins[Clock]
    // has to meet "|CLK", the sixth entry.
    static const char* const kPins[12][2] = {
        {"wa", "wa"}, {"wb", "wb"}, {"wc", "wc"}, {"wd", "wd"}, {"$w", "$w1"}, {"|CLK", "Clock"},
        {"ra", "ra"}, {"rb", "rb"}, {"rc", "rc"}, {"rd", "rd"}, {"$r", "$r1"}, {"ERR", "Error"}};
    for (const auto& [name, description] : kPins)
        AddPin(QString::fromLatin1(description), QString::fromLatin1(name), 0.0L, 5.0L, false);
    Pins[Clock]->Description = Lang3Q("Takt", "Clock", "Horloge");
    Pins[Err]->Description = Lang3Q("Fehler", "Error", "Erreur");
    // The port-wide direction comes first, then the exception for the six pins from Ra to Err; the
    // other way round, SetInput would have the last word.
    SetInput(false);
    for (int32_t i = Ra; i <= Err; ++i)
        Pins[size_t(i)]->IsOutput = 0;
}

const TDeviceDescription TCH341A::Description{
    .Name = "TCH341A",
    .Ports = {ClassEntry<TCH341APort>()},
    .Prefix = {"CH341A-"},
    .PaletteName = {"CH341A"},
    .Caption = {"CH341A"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::Korvan,
    .MakerFiles = {"CH341DLL.DLL"}};

TCH341A::TCH341A() : TCh341Device(Ch341Lib(), 255)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("CH341A");
    Ports.push_back(std::make_unique<TCH341APort>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

const QStringList& TCH341A::FunctionNames()
{
    // The position is the function's number: FunctionIndex is stored as an integer and Perform
    // switches on it. A name inserted in the middle would shift the meaning of saved settings.
    static const QStringList names{
        "MemWriteAddr0", "MemWriteAddr1", "MemReadAddr0", "MemReadAddr1", "EPPWriteData",
        "EPPWriteAddr",  "EPPReadData",   "EPPReadAddr",  "EPPSetAddr",   "GetStatus",
        "GetInput",      "SetOutput",     "Set_D5_D0",    "StreamI2C",    "ReadI2C",
        "WriteI2C",      "ReadEEPROM",    "WriteEEPROM",  "SetStream",    "BitStreamSPI",
        "StreamSPI4",    "StreamSPI3"};
    return names;
}

TCH341APort& TCH341A::Port() const
{
    // The cast holds because the constructor clears the ports and adds a TCH341APort as the first.
    return static_cast<TCH341APort&>(*Ports.front());
}

void TCH341A::DescribeSettings(TSettingsFields& fields)
{
    TCh341Device::DescribeSettings(fields);
    fields.Add(FunctionIndex, TStreamKind::Integer)
        .Combo(Translate(QStringLiteral("Funktion")), FunctionNames(), 250);
}

void TCH341A::SimStart()
{
    if (!CheckLibrary())
        return;
    // Perform takes the device index from the port, while opening and closing use the device's own
    // BaseAddress, so both must agree before the chip is opened.
    PropagateAddress();
    Opened(Ch341Lib().CH341OpenDevice.Call(BaseAddress));
    TCh341Device::SimStart();
}

void TCH341A::SimStop()
{
    // Read before the base's stop, so that the decision to close the chip rests on the run that is
    // being ended.
    const bool opened = Running;
    TCh341Device::SimStop();
    if (opened)
        Ch341Lib().CH341CloseDevice.Call(BaseAddress);
}

void TCH341A::MachEsJetzt()
{
    if (!Running || !Library().IsLoaded())
        return;
    TCH341APort& port = Port();
    const bool high = GetPinDigital(*port.Pins[TCH341APort::Clock]);
    // No change of level, no work. For the levels low, high, low, low only the third step goes on
    // to Perform: the second just remembers the high level, the fourth returns here.
    if (high == m_clockHigh)
        return;
    m_clockHigh = high;
    if (high)
        return;
    const bool ok = Perform(port);
    // Set after each performed function, so a success takes back the error level of an earlier
    // failure.
    SetPinValue(*port.Pins[TCH341APort::Err], ok ? 0.0L : 5.0L);
}

void TCH341A::SetReadText(TCH341APort& port, int64_t length)
{
    // Keeps the text inside the buffer whatever length is passed: 1200 gives 1000 characters, a
    // negative length gives an empty text. The explicit size also keeps zero bytes in the text
    // instead of ending it there.
    const auto n = size_t(std::clamp<int64_t>(length, 0, int64_t(kBufferSize)));
    port.Pins[TCH341APort::TextIn]->Text =
        QString::fromLatin1(reinterpret_cast<const char*>(m_buffer.data()), qsizetype(n));
}

// Returns false for a refused length, an unknown function, a call that gave no result and a result
// of 0. A refusal returns before any read pin is written, so the previous answer stays on the
// pins.
bool TCH341A::Perform(TCH341APort& port)
{
    TCh341Library& lib = Ch341Lib();
    const uint32_t index = port.BaseAddress;
    const auto round = [&port](int32_t pin) { return GetPinRounded(*port.Pins[size_t(pin)]); };
    const auto success = [](const std::optional<int32_t>& result) { return result && *result; };
    // A length the pins ask for: within the exchange buffer (reads) or the text (writes), or
    // the function is refused.
    const auto fits = [](int64_t length, size_t limit) {
        // With the text "ABC" as the limit, a length of 3 passes while 4 and -1 are refused.
        return length >= 0 && uint64_t(length) <= limit;
    };
    // Bytes that the library does not fill then read as zero and not as the answer of an earlier
    // call.
    m_buffer.fill(0);
    // Latin-1 gives one byte for each character, so the text's size can be compared directly with
    // a length in bytes. The local copy also provides the writable pointer the library's
    // signatures ask for.
    QByteArray text = port.Pins[TCH341APort::TextOut]->Text.toLatin1();
    const int64_t wa = round(TCH341APort::Wa), wb = round(TCH341APort::Wb),
                  wc = round(TCH341APort::Wc);

    switch (FunctionIndex) {
    case 0:
    case 1:
    case 4:
    case 5: {
        if (!fits(wa, size_t(text.size())))
            return false;
        // The library takes the length by pointer and may change it, so it gets a local copy.
        auto length = uint32_t(wa);
        const TCh341Library::TLengthCall& call = FunctionIndex == 0   ? lib.CH341MemWriteAddr0
                                                 : FunctionIndex == 1 ? lib.CH341MemWriteAddr1
                                                 : FunctionIndex == 4 ? lib.CH341EppWriteData
                                                                      : lib.CH341EppWriteAddr;
        return success(call.Call(index, text.data(), &length));
    }
    case 2:
    case 3:
    case 6:
    case 7: {
        if (!fits(wa, kBufferSize))
            return false;
        auto length = uint32_t(wa);
        const TCh341Library::TLengthCall& call = FunctionIndex == 2   ? lib.CH341MemReadAddr0
                                                 : FunctionIndex == 3 ? lib.CH341MemReadAddr1
                                                 : FunctionIndex == 6 ? lib.CH341EppReadData
                                                                      : lib.CH341EppReadAddr;
        // The text pin is written even when the call failed; it then shows the cleared buffer with
        // whatever the library had put in.
        const bool ok = success(call.Call(index, m_buffer.data(), &length));
        // The library may not report more than the buffer it was given.
        SetReadText(port, std::min<int64_t>(length, wa));
        return ok;
    }
    case 8:
        // The narrowing keeps the low eight bits: 300 on wa reaches the library as 44.
        return success(lib.CH341EppSetAddr.Call(index, uint8_t(wa)));
    case 9:
    case 10: {
        uint32_t status = 0;
        const auto result = FunctionIndex == 9 ? lib.CH341GetStatus.Call(index, &status)
                                               : lib.CH341GetInput.Call(index, &status);
        // The lowest byte goes to ra, the highest to rd: 0x12345678 gives 120, 86, 52 and 18. This
        // needs Ra to Rd to stay consecutive in the enum.
        for (int32_t b = 0; b < 4; ++b)
            SetPinValue(*port.Pins[size_t(TCH341APort::Ra + b)], (status >> (8 * b)) & 0xFF);
        // Padded to eight digits, in capitals: 0x1A2B is shown as "00001A2B".
        port.Pins[TCH341APort::TextIn]->Text =
            QStringLiteral("%1").arg(status, 8, 16, QLatin1Char('0')).toUpper();
        return success(result);
    }
    case 11:
        return success(lib.CH341SetOutput.Call(index, uint32_t(wa), uint32_t(wb), uint32_t(wc)));
    case 12:
        return success(lib.CH341Set_D5_D0.Call(index, uint32_t(wa), uint32_t(wb)));
    case 13: {
        // Two limits, because wa counts bytes taken from the text and wb bytes put into the
        // buffer.
        if (!fits(wa, size_t(text.size())) || !fits(wb, kBufferSize))
            return false;
        const bool ok = success(lib.CH341StreamI2C.Call(index, uint32_t(wa), text.data(),
                                                        uint32_t(wb), m_buffer.data()));
        SetReadText(port, wb);
        return ok;
    }
    case 14: {
        uint8_t byte = 0;
        const bool ok = success(lib.CH341ReadI2C.Call(index, uint8_t(wa), uint8_t(wb), &byte));
        // The byte appears twice: 65 gives the character "A" on the text pin and the number 65 on
        // ra.
        port.Pins[TCH341APort::TextIn]->Text = QString(QChar(byte));
        SetPinValue(*port.Pins[TCH341APort::Ra], byte);
        return ok;
    }
    case 15:
        return success(lib.CH341WriteI2C.Call(index, uint8_t(wa), uint8_t(wb), uint8_t(wc)));
    case 16: {
        // For both EEPROM functions the length is on wc; wa and wb carry the type and the address.
        if (!fits(wc, kBufferSize))
            return false;
        const bool ok = success(lib.CH341ReadEEPROM.Call(index, uint8_t(wa), uint32_t(wb),
                                                         uint32_t(wc), m_buffer.data()));
        SetReadText(port, wc);
        return ok;
    }
    case 17:
        if (!fits(wc, size_t(text.size())))
            return false;
        return success(lib.CH341WriteEEPROM.Call(index, uint8_t(wa), uint32_t(wb), uint32_t(wc),
                                                 text.data()));
    case 18:
        return success(lib.CH341SetStream.Call(index, uint32_t(wa)));
    case 19: {
        // The text and its closing zero byte must fit.
        if (!fits(wa, kBufferSize - 1))
            return false;
        // A text shorter than wa is filled up with the zeros of the cleared buffer: wa = 5 with
        // "AB" passes 41 42 00 00 00 in hexadecimal. The library works on this same buffer, which
        // is then read back as the answer.
        const auto n = size_t(std::min<int64_t>(wa, text.size()));
        std::copy_n(text.constData(), n, m_buffer.begin());
        const bool ok = success(lib.CH341BitStreamSPI.Call(index, uint32_t(wa), m_buffer.data()));
        SetReadText(port, wa);
        return ok;
    }
    case 20:
    case 21: {
        if (!fits(wb, kBufferSize))
            return false;
        const auto result =
            FunctionIndex == 20
                ? lib.CH341StreamSPI4.Call(index, uint32_t(wa), uint32_t(wb), m_buffer.data())
                : lib.CH341StreamSPI3.Call(index, uint32_t(wa), uint32_t(wb), m_buffer.data());
        SetReadText(port, wb);
        return success(result);
    }
    // An index outside the list, for example from stored settings, ends as an error on the ERR
    // pin.
    default:
        return false;
    }
}
