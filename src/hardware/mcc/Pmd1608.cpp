/*
 * Describes the PMD-1608FS, builds its four ports and applies its settings. ApplySettings stores
 * the board number and calls ApplyConfig, which passes it to the ports and sets up the module if
 * the library is loaded. Single pins are set up through ConfigurePin, which getKonfigData
 * installs.
 */
#include "hardware/mcc/Pmd1608.h"

#include "hardware/framework/device/PinDialog.h"
#include "hardware/mcc/CbwLibrary.h"
#include "hardware/mcc/PmdPorts.h"

#include <algorithm>

const TDeviceDescription TPMD1608::Description{
    .Name = "TPMD1608",
    .Ports = {ClassEntry<TPMD1608_AInPort>(), ClassEntry<TPMD1008_Control>(),
              ClassEntry<TPMD1008_Counter>(), ClassEntry<TPMD1608_DPort>()},
    .Prefix = {"1608FS-"},
    .PaletteName = {"Meilhaus\rPMD-1608FS"},
    .Caption = {"PMD-1608FS"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"cbw32.dll"}};

TPMD1608::TPMD1608()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("PMD-1608FS");
    Ports.push_back(std::make_unique<TPMD1608_AInPort>());
    auto control = std::make_unique<TPMD1008_Control>();
    control->Pins[0]->Option3 = 1;
    Ports.push_back(std::move(control));
    Ports.push_back(std::make_unique<TPMD1008_Counter>());
    Ports.push_back(std::make_unique<TPMD1608_DPort>());
    // Control (1), digital lines (3), counter (2), then analogue inputs (0).
    StepOrder = {1, 3, 2, 0};
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TPMD1608::ApplyConfig()
{
    PropagateAddress();
    // Without the library the settings are still kept and the pin list is still rebuilt; only the
    // calls to the module are left out.
    if (CbwLib().IsLoaded()) {
        // Sets the board to 8 A/D channels.
        CbwLib().cbSetConfig.Call(cbw::kBoardInfo, BaseAddress, 0, cbw::kAdChannels, 8);
        static_cast<TPMD1608_DPort&>(*Ports[3]).ApplyDirection();
    }
    BuildPinList();
}

void TPMD1608::getKonfigData()
{
    TPmdDevice::getKonfigData();
    AddBoardRow();
    InstallPinConfigure(&TPMD1608::ConfigurePin);
}

void TPMD1608::ApplySettings()
{
    TPmdDevice::ApplySettings();
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 127));
    ApplyConfig();
}

void TPMD1608::ConfigurePin(TPin& pin)
{
    // Option3 picks the dialog: 0 offers the four input ranges, any other value a direction.
    if (pin.Option3 == 0)
        ExecuteRangeDialog(pin, Pmd1608Ranges().data(), Pmd1608Ranges().size());
    else
        ExecuteDirectionDialog(pin, 150);
}
