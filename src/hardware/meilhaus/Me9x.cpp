/*
 * Moves bytes between the pins of a port and a Meilhaus ME-94, ME-95 or ME-96 card. The device's
 * constructor picks the port classes for its card type and stamps that type on each port, where it
 * later decides which library function reads or writes. Each concrete port class fixes its
 * direction and library port number, and passes one byte per step through ReadByte or WriteByte.
 * Output ports remember the last byte written to save repeated calls, and their SimStart clears
 * that memory.
 */
#include "hardware/meilhaus/Me9x.h"

#include "core/model/Translator.h"
#include "hardware/meilhaus/MeilhausLibraries.h"
#include "hardware/meilhaus/MeilhausLists.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

constexpr double kPauseMs = 2.0;

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TME9xDIOPort::SimStart()
{
    TIOPort::SimStart();
    // No byte from 0 to 255 equals -1, so the first step of a run writes the outputs even if they
    // have not changed since the last run.
    LastWritten = -1;
}

void TME9xDIOPort::AddBitPins(char letter, bool input)
{
    const QString l(QLatin1Char{letter});
    Name = QStringLiteral("Port ") + l;
    for (int n = 0; n < 8; ++n)
        AddPin(QStringLiteral("Port ") + l + QStringLiteral(", Bit ") + QString::number(n),
               l + QString::number(n), 0.0L, 5.0L, false);
    SetInput(input);
}

std::optional<int32_t> TME9xDIOPort::ReadByte(int32_t port)
{
    TMe9xLibrary& lib = Me9xLib();
    int32_t value = 0;
    // Every type but Me96 takes the ME-94 function here; the constructor gives the ME-95 no input
    // port, so it does not come this way.
    const auto& read = CardType == TMe9xType::Me96 ? lib.Me96DIGetByte : lib.Me94DIGetByte;
    if (!read.Call(BaseAddress, port, &value))
        return std::nullopt;
    return value;
}

void TME9xDIOPort::WriteByte(int32_t port)
{
    TMe9xLibrary& lib = Me9xLib();
    const int32_t v = GetPinsAsWord() & 0xFF;
    // LastWritten follows a successful call alone, so a failed write is tried again in the next
    // step. With 0x05 on the pins in two steps running, the second makes no call but still pauses.
    if (v != LastWritten) {
        const auto& write = CardType == TMe9xType::Me96 ? lib.Me96DOSetByte : lib.Me95DOSetByte;
        if (write.Call(BaseAddress, port, v))
            LastWritten = v;
    }
    Wait(kPauseMs);
}

TME9xAINPort::TME9xAINPort()
{
    AddBitPins('A', true);
}

void TME9xAINPort::MachEsJetzt()
{
    const std::optional<int32_t> v = ReadByte(0);
    // A failed read leaves the pins at their last levels and skips the pause.
    if (!v)
        return;
    SetPinsFromWord(uint16_t(*v & 0xFF));
    Wait(kPauseMs);
}

TME9xBINPort::TME9xBINPort()
{
    AddBitPins('B', true);
}

void TME9xBINPort::MachEsJetzt()
{
    const std::optional<int32_t> v = ReadByte(1);
    if (!v)
        return;
    SetPinsFromWord(uint16_t(*v & 0xFF));
    Wait(kPauseMs);
}

TME9xCINPort::TME9xCINPort()
{
    Name = QStringLiteral("Port C");
    AddPin(QStringLiteral("Port C, Bit 2"), QStringLiteral("C2"), 0.0L, 5.0L, false);
    AddPin(QStringLiteral("Port C, Bit 4"), QStringLiteral("C4"), 0.0L, 5.0L, false);
    SetInput(true);
}

void TME9xCINPort::MachEsJetzt()
{
    const std::optional<int32_t> v = ReadByte(2);
    if (!v)
        return;
    // A byte of 0x14 sets both pins; 0x10 sets C4 alone.
    const bool c2 = *v & 0x04;
    const bool c4 = *v & 0x10;
    if (Pins.size() >= 2) {
        SetPinDigital(*Pins[0], c2);
        SetPinDigital(*Pins[1], c4);
    }
    Wait(kPauseMs);
}

TME9xAOutPort::TME9xAOutPort()
{
    AddBitPins('A', false);
}

void TME9xAOutPort::MachEsJetzt()
{
    WriteByte(0);
}

TME9xBOutPort::TME9xBOutPort()
{
    AddBitPins('B', false);
}

void TME9xBOutPort::MachEsJetzt()
{
    WriteByte(1);
}

// --- Devices -------------------------------------------------------------------------------------

TME9x::TME9x(TMe9xType type) : TVendorLibraryDevice(Me9xLib()), CardType(type)
{
    StepsOnlyWhileRunning = true;
    ClearPorts();
    // Ports start out with Me94 as their type, so each needs the device's type before it can pick
    // the right library function.
    auto add = [this](std::unique_ptr<TME9xDIOPort> port) {
        port->CardType = CardType;
        Ports.push_back(std::move(port));
    };
    switch (type) {
    case TMe9xType::Me94:
        Name = QStringLiteral("Meilhaus ME-94");
        add(std::make_unique<TME9xAINPort>());
        add(std::make_unique<TME9xBINPort>());
        add(std::make_unique<TME9xCINPort>());
        break;
    case TMe9xType::Me95:
        Name = QStringLiteral("Meilhaus ME-95");
        add(std::make_unique<TME9xAOutPort>());
        add(std::make_unique<TME9xBOutPort>());
        break;
    case TMe9xType::Me96:
        Name = QStringLiteral("Meilhaus ME-96");
        add(std::make_unique<TME9xAOutPort>());
        add(std::make_unique<TME9xBINPort>());
        add(std::make_unique<TME9xCINPort>());
        break;
    }
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

void TME9x::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgAddress, MeilhausCardList(), 130);
}

void TME9x::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // An index of -1 becomes card 0 and 40 becomes card 31. The ports make their calls with their
    // own BaseAddress, so the new one is passed on at once.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 31));
    PropagateAddress();
}

int32_t TME9x::ExecuteDialog()
{
    if (!CheckLibraryForDialog())
        return DeclineDialog(mrCancel);
    return TVendorLibraryDevice::ExecuteDialog();
}

void TME9x::SimStart()
{
    if (!CheckLibrary())
        return;
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
    // No interrupt call is made for the ME-95, which has output ports alone.
    if (CardType == TMe9xType::Me94)
        Me9xLib().Me94DisableInt.Call(BaseAddress);
    else if (CardType == TMe9xType::Me96)
        Me9xLib().Me96DisableInt.Call(BaseAddress);
}

namespace {

// Shared by the three descriptions below, which differ in names and ports. Each port list repeats
// the one its card type gets in the TME9x constructor, so the two have to be changed together.
TDeviceDescription Me9xDescription(const char* name, const char* prefix, const char* palette,
                                   const char* caption, std::vector<TClassEntry> ports)
{
    return TDeviceDescription{.Name = name,
                              .Ports = std::move(ports),
                              .Prefix = {prefix},
                              .PaletteName = {palette},
                              .Caption = {caption},
                              .Category = TPaletteCategory::Meilhaus,
                              .MakerFiles = {"ME9x_32.dll"}};
}

} // namespace

const TDeviceDescription TME94::Description = Me9xDescription(
    "TME94", "ME94-", "Meilhaus\rME-94", "ME-94",
    {ClassEntry<TME9xAINPort>(), ClassEntry<TME9xBINPort>(), ClassEntry<TME9xCINPort>()});
const TDeviceDescription TME95::Description = Me9xDescription(
    "TME95", "ME95-", "Meilhaus\rME-95", "ME-95",
    {ClassEntry<TME9xAOutPort>(), ClassEntry<TME9xBOutPort>()});
const TDeviceDescription TME96::Description = Me9xDescription(
    "TME96", "ME96-", "Meilhaus\rME-96", "ME-96",
    {ClassEntry<TME9xAOutPort>(), ClassEntry<TME9xBINPort>(), ClassEntry<TME9xCINPort>()});

// The description belongs to the derived class, so it is applied here, after the base constructor
// has built the ports.
TME94::TME94() : TME9x(TMe9xType::Me94)
{
    Describe(Description);
}

TME95::TME95() : TME9x(TMe9xType::Me95)
{
    Describe(Description);
}

TME96::TME96() : TME9x(TMe9xType::Me96)
{
    Describe(Description);
}
