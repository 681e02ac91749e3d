/*
 * Drives the relays of the ME-630 card and reads its two input ports through the library that
 * Me630Lib() returns. The device creates the three ports and passes them its board number; each
 * port then makes its own library calls in MachEsJetzt. The ports keep no memory of earlier steps:
 * inputs are copied to the pins, and relays are compared with the card itself. A failed read ends
 * a step early, before anything is changed.
 */
#include "hardware/meilhaus/Me630.h"

#include "hardware/meilhaus/MeilhausLibraries.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

// The eight pins of an input port: prefix + k, described + k.
void AddInputPins(TIOPort& port, const char* prefix, const char* described)
{
    // Starts from an empty list, so the port ends up with exactly the pins numbered 0 to 7.
    port.ClearPins();
    for (int k = 0; k < 8; ++k)
        port.AddPin(QString::fromLatin1(described) + QString::number(k),
                    QString::fromLatin1(prefix) + QString::number(k), 0.0L, 5.0L, false);
    port.SetInput(true);
}

} // namespace

TME630Relais::TME630Relais()
{
    Name = Lang3Q("Relais", "Relays", "Relais");
    ClearPins();
    for (int k = 0; k < 16; ++k)
        AddPin(QStringLiteral("Relais ") + QString::number(k), QStringLiteral("REL") + QString::number(k),
               0.0L, 5.0L, false);
    SetInput(false);
}

// With the pins at 0x0005 and the card at 0x0001, the whole word 0x0005 is written; with equal
// words nothing is sent. If the state cannot be read back, the step ends without writing or
// waiting.
void TME630Relais::MachEsJetzt()
{
    const uint16_t bits = GetPinsAsWord();
    uint16_t word = 0;
    if (!Me630Lib().DIGetRelayWord.Call(BaseAddress, &word))
        return;
    if (bits != word)
        Me630Lib().DOSetRelayWord.Call(BaseAddress, bits);
    Wait(50.0);
}

TME630TTLIn::TME630TTLIn()
{
    Name = QStringLiteral("Port A (TTL)");
    AddInputPins(*this, "A", "TTL ");
}

void TME630TTLIn::MachEsJetzt()
{
    uint8_t b = 0;
    if (!Me630Lib().DIGetTTLByte.Call(BaseAddress, &b))
        return;
    // Reached only after a successful read, so a failure does not set the pins to the initial 0.
    SetPinsFromWord(b);
    Wait(1.0);
}

TME630OptoIn::TME630OptoIn()
{
    Name = QStringLiteral("Port B (Opto)");
    AddInputPins(*this, "B", "OPTO ");
}

void TME630OptoIn::MachEsJetzt()
{
    uint8_t b = 0;
    if (!Me630Lib().DIGetOptoByte.Call(BaseAddress, &b))
        return;
    SetPinsFromWord(b);
    Wait(1.0);
}

const TDeviceDescription TME630::Description{
    .Name = "TME630",
    .Ports = {ClassEntry<TME630Relais>(), ClassEntry<TME630TTLIn>(), ClassEntry<TME630OptoIn>()},
    .Prefix = {"ME630-"},
    .PaletteName = {"Meilhaus\rME-630"},
    .Caption = {"ME-630"},
    .HelpContext = 35500,
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME630.dll"}};

TME630::TME630() : TVendorLibraryDevice(Me630Lib())
{
    StepsOnlyWhileRunning = true;
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("Meilhaus ME-630");
    Ports.push_back(std::make_unique<TME630Relais>());
    Ports.push_back(std::make_unique<TME630TTLIn>());
    Ports.push_back(std::make_unique<TME630OptoIn>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

void TME630::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(QStringLiteral("Board number"), DlgAddress, 0, 31, 50);
}

void TME630::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // The limits hold even for a value that did not come from the spin row, and the ports get the
    // new number right after.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 31));
    PropagateAddress();
}

int32_t TME630::ExecuteDialog()
{
    // Unlike the check in SimStart, this one ends the call with Cancel.
    if (!CheckLibraryForDialog())
        return DeclineDialog(mrCancel);
    return TVendorLibraryDevice::ExecuteDialog();
}

void TME630::SimStart()
{
    if (!CheckLibrary())
        return;
    // The ports need the current board number before the run starts.
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
}
