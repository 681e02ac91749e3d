/*
 * Describes three related modules and builds them by inheritance. The PMD-1208LS constructor
 * creates the ports and sets both analogue ports to conversion by the library. The PMD-1208FS runs
 * it first and then replaces the description, the name and the output range code; the PMD-1408FS
 * builds on that and changes only description and name.
 */
#include "hardware/mcc/Pmd1208.h"

#include "hardware/mcc/CbwLibrary.h"
#include "hardware/mcc/PmdPorts.h"

namespace {

// The three modules share one port list, in the order in which the constructor pushes the ports;
// only the texts differ.
TDeviceDescription Pmd1208Description(const char* className, const char* palette,
                                      const char* name, const char* prefix)
{
    return TDeviceDescription{
        .Name = className,
        .Ports = {ClassEntry<TPMD1008_AInPort>(), ClassEntry<TPMD1008_AOutPort>(),
                  ClassEntry<TPMD1008_PortA>(), ClassEntry<TPMD1008_PortB>(),
                  ClassEntry<TPMD1008_Control>(), ClassEntry<TPMD1008_Counter>()},
        .Prefix = {prefix},
        .PaletteName = {palette},
        .Caption = {name},
        .Category = TPaletteCategory::Meilhaus,
        .MakerFiles = {"cbw32.dll"}};
}

} // namespace

const TDeviceDescription TPMD1208LS::Description =
    Pmd1208Description("TPMD1208LS", "Meilhaus\rPMD-1208LS", "PMD-1208LS", "1208LS-");
const TDeviceDescription TPMD1208FS::Description =
    Pmd1208Description("TPMD1208FS", "Meilhaus\rPMD-1208FS", "PMD-1208FS", "1208FS-");
const TDeviceDescription TPMD1408FS::Description =
    Pmd1208Description("TPMD1408FS", "Meilhaus\rPMD-1408FS", "PMD-1408FS", "1408FS-");

TPMD1208LS::TPMD1208LS()
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("PMD-1208LS");
    auto ain = std::make_unique<TPMD1008_AInPort>();
    ain->Conversion = TPmdConversion::Library;
    Ports.push_back(std::move(ain));
    auto aout = std::make_unique<TPMD1008_AOutPort>();
    aout->Conversion = TPmdConversion::Library;
    // Done while aout still owns the port, as the move below leaves it empty.
    for (auto& pin : aout->Pins)
        pin->RawMax = 255;
    Ports.push_back(std::move(aout));
    Ports.push_back(std::make_unique<TPMD1008_PortA>());
    Ports.push_back(std::make_unique<TPMD1008_PortB>());
    Ports.push_back(std::make_unique<TPMD1008_Control>());
    Ports.push_back(std::make_unique<TPMD1008_Counter>());
    // Places in Ports: control (4), ports A and B (2, 3), analogue outputs (1), counter (5) and
    // analogue inputs (0).
    StepOrder = {4, 2, 3, 1, 5, 0};
    SetOutputRange(cbw::kUni5Volts);
    BaseAddress = 0;
    SetMode(false);
    PropagateAddress();
    BuildPinList();
}

void TPMD1208LS::SetOutputRange(int32_t rangeCode)
{
    // The cast relies on the analogue output port being second in Ports, so call this only after
    // the ports are pushed.
    static_cast<TPMD1008_AOutPort&>(*Ports[1]).RangeCode = rangeCode;
}

std::vector<std::pair<QString, TPmdPort*>> TPMD1208LS::DirectionPorts() const
{
    return {{QStringLiteral("Port A"), PmdPort(2)},
            {QStringLiteral("Port B"), PmdPort(3)}};
}

TPMD1208FS::TPMD1208FS()
{
    Describe(Description);
    Name = QStringLiteral("PMD-1208FS");
    // Replaces the code 101 set by the base constructor with 114.
    SetOutputRange(cbw::kUni5VoltsFs);
    BuildPinList();
}

TPMD1408FS::TPMD1408FS()
{
    Describe(Description);
    Name = QStringLiteral("PMD-1408FS");
}
