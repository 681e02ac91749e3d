/*
 * Describes the PMD-1008 and builds its ten ports. Other code here refers to ports by their place
 * in Ports, so the order in the constructor ties together StepOrder and DirectionPorts. A step
 * runs through the mode device's MachEsJetzt, behind a flag shared by all modules of this class.
 */
#include "hardware/mcc/Pmd1008.h"

#include "hardware/mcc/PmdPorts.h"

const TDeviceDescription TPMD1008::Description{
    .Name = "TPMD1008",
    .Ports = {ClassEntry<TPMD1008_AInPort>(), ClassEntry<TPMD1008_AOutPort>(),
              ClassEntry<TPMD1008_IO_IN0bis3>(), ClassEntry<TPMD1008_IO_OUT0bis3>(),
              ClassEntry<TPMD1008_DIR0bis3>(), ClassEntry<TPMD1008_PortA>(),
              ClassEntry<TPMD1008_PortB>(), ClassEntry<TPMD1008_PortC>(),
              ClassEntry<TPMD1008_Control>(), ClassEntry<TPMD1008_Counter>()},
    .Prefix = {"PMD", "mLb", "mLb"},
    .PaletteName = {"Meilhaus\rPMD-1008"},
    .Caption = {"PMD-1008"},
    .HelpContext = 18832,
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"cbw32.dll"}};

TPMD1008::TPMD1008()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("PMD-1008");
    Ports.push_back(std::make_unique<TPMD1008_AInPort>());
    Ports.push_back(std::make_unique<TPMD1008_AOutPort>());
    Ports.push_back(std::make_unique<TPMD1008_IO_IN0bis3>());
    Ports.push_back(std::make_unique<TPMD1008_IO_OUT0bis3>());
    Ports.push_back(std::make_unique<TPMD1008_DIR0bis3>());
    Ports.push_back(std::make_unique<TPMD1008_PortA>());
    Ports.push_back(std::make_unique<TPMD1008_PortB>());
    Ports.push_back(std::make_unique<TPMD1008_PortC>());
    Ports.push_back(std::make_unique<TPMD1008_Control>());
    Ports.push_back(std::make_unique<TPMD1008_Counter>());
    // Places in Ports, as pushed above: the control port (8) leads, the direction pins (4) come
    // before ports A to C, and the analogue inputs (0) and line inputs (2) are last.
    StepOrder = {8, 4, 5, 6, 7, 3, 1, 9, 0, 2};
    BaseAddress = 0;
    SetMode(false);
    PropagateAddress();
    BuildPinList();
}

std::vector<std::pair<QString, TPmdPort*>> TPMD1008::DirectionPorts() const
{
    // 5, 6 and 7 are the places of ports A, B and C in Ports.
    return {{QStringLiteral("Port A"), PmdPort(5)},
            {QStringLiteral("Port B"), PmdPort(6)},
            {QStringLiteral("Port C"), PmdPort(7)}};
}

void TPMD1008::MachEsJetzt()
{
    // One PMD-1008 step at a time in the program: the waits of one module step the circuit,
    // which would start the step of another module in the middle of this one.
    static bool stepping = false;
    // A nested call returns without waiting, so that module skips this step.
    if (stepping)
        return;
    stepping = true;
    TPmdModeDevice::MachEsJetzt();
    stepping = false;
}
