/*
 * Describes the PMD-1024 and builds its three digital ports, control port and counter. Settings
 * from the dialog pass through ApplySettings, which stores the board number and the directions and
 * then has ApplyConfig put them into effect. StepOrder and DirectionPorts name ports by their
 * place in Ports.
 */
#include "hardware/mcc/Pmd1024.h"

#include "hardware/mcc/PmdPorts.h"

#include <algorithm>

const TDeviceDescription TPMD1024::Description{
    .Name = "TPMD1024",
    .Ports = {ClassEntry<TPMD1008_PortA>(), ClassEntry<TPMD1008_PortB>(),
              ClassEntry<TPMD1008_PortC>(), ClassEntry<TPMD1008_Control>(),
              ClassEntry<TPMD1008_Counter>()},
    .Prefix = {"1024-"},
    .PaletteName = {"Meilhaus\rPMD-1024"},
    .Caption = {"PMD-1024"},
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"cbw32.dll"}};

TPMD1024::TPMD1024()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("PMD-1024");
    Ports.push_back(std::make_unique<TPMD1008_PortA>());
    Ports.push_back(std::make_unique<TPMD1008_PortB>());
    Ports.push_back(std::make_unique<TPMD1008_PortC>());
    Ports.push_back(std::make_unique<TPMD1008_Control>());
    Ports.push_back(std::make_unique<TPMD1008_Counter>());
    // The control port (3) comes first, then ports A to C, then the counter (4).
    StepOrder = {3, 0, 1, 2, 4};
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TPMD1024::ApplyConfig()
{
    // The ports need the new board number before their directions are configured.
    PropagateAddress();
    ConfigureDirections();
    BuildPinList();
}

std::vector<std::pair<QString, TPmdPort*>> TPMD1024::DirectionPorts() const
{
    return {{QStringLiteral("Port A"), PmdPort(0)},
            {QStringLiteral("Port B"), PmdPort(1)},
            {QStringLiteral("Port C"), PmdPort(2)}};
}

void TPMD1024::getKonfigData()
{
    TPmdDevice::getKonfigData();
    AddBoardRow();
    AddDirectionRows();
}

void TPMD1024::ApplySettings()
{
    TPmdDevice::ApplySettings();
    // Clamped while still an int, so a negative entry becomes 0 instead of wrapping round in 16
    // bits.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 127));
    ApplyDirectionRows();
    ApplyConfig();
}
