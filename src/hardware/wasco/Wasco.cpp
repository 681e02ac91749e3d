/*
 * Moves one register value between a card and the bit pins, with the work split between device and
 * port. The device chooses the board and opens it when the simulation starts; the port transfers
 * the value on the clock's falling edge. They meet in the handle table of the shared library
 * binding: the device's SimStart has the entry filled, and the port looks it up by BaseAddress on
 * each step and does nothing while it is 0. PropagateAddress therefore follows wherever the
 * device's address may have changed, and BuildPinList wherever the port's pins were rebuilt.
 */
#include "hardware/wasco/Wasco.h"

#include "core/model/Translator.h"
#include "hardware/wasco/WascoLibrary.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <cstring>

TWascoLibrary& WascoLib()
{
    // Built on the first call, so it exists by the time a device constructor asks for it, whatever
    // the order of initialisation.
    static TWascoLibrary library;
    return library;
}

namespace {

// One row of the register table. The position of a row, not its number, is what the dialog, the
// port's Register and the stream hold. Inserting or reordering rows would make saved files point
// to other registers, so new ones belong at the end. Register is a byte, which limits the table to
// 256 rows.
struct TRegister {
    const char* Name;
    int32_t Number;
};

// The registers of the card families by name (several names share a number).
const TRegister kRegisters[] = {
    {"AD_CON_1", 0}, {"AD_CON_2", 1}, {"AD_CON_3", 2}, {"AD_CON_4", 3}, {"AD_CON_5", 14},
    {"PIO_PORT_A", 4}, {"PIO_PORT_B", 5}, {"PIO_PORT_C", 6}, {"PIO_CTRL", 7}, {"TIMER_0", 8},
    {"TIMER_1", 9}, {"TIMER_2", 10}, {"TIMER_CTRL", 11}, {"DA_LOW", 12}, {"DA_HIGH", 13},
    {"OPTO_IN_A", 0}, {"OPTO_IN_B", 1}, {"OPTO_OUT_A", 2}, {"OPTO_OUT_B", 3}, {"OPTO_INPUT", 14},
    {"OPTO_INT_CTRL", 33}, {"OPT0_INT_RESET", 32}, {"OPT1_INT_RESET", 33}, {"OPT2_INT_RESET", 34},
    {"OPT3_INT_RESET", 35}, {"OPT4_INT_RESET", 36}, {"OPT5_INT_RESET", 37},
    {"OPT6_INT_RESET", 38}, {"OPT7_INT_RESET", 39}, {"TIMER_INT_CTRL", 34},
    {"TIMER_INT_RESET", 40}, {"PIO1_PORT_A", 0}, {"PIO1_PORT_B", 1}, {"PIO1_PORT_C", 2},
    {"PIO1_CTRL", 3}, {"PIO2_PORT_A", 4}, {"PIO2_PORT_B", 5}, {"PIO2_PORT_C", 6},
    {"PIO2_CTRL", 7}, {"PIO3_PORT_A", 12}, {"PIO3_PORT_B", 13}, {"PIO3_PORT_C", 14},
    {"PIO3_CTRL", 15}, {"PIO4_PORT_A", 16}, {"PIO4_PORT_B", 17}, {"PIO4_PORT_C", 18},
    {"PIO4_CTRL", 19}, {"PIO5_PORT_A", 20}, {"PIO5_PORT_B", 21}, {"PIO5_PORT_C", 22},
    {"PIO5_CTRL", 23}, {"PIO6_PORT_A", 24}, {"PIO6_PORT_B", 25}, {"PIO6_PORT_C", 26},
    {"PIO6_CTRL", 27}, {"PIO7_PORT_A", 28}, {"PIO7_PORT_B", 29}, {"PIO7_PORT_C", 30},
    {"PIO7_CTRL", 31}, {"PIO_RESET", 47}, {"AD_SWTRIG", 0}, {"AD_ADDAT", 0}, {"AD_ADRANGE", 2},
    {"AD_ADCONT", 4}, {"AD_ADSTAT", 6}, {"AD_STARTCH", 6}, {"AD_STOPCH", 8}, {"INTCONT", 10},
    {"RESETINT", 12}, {"RESETFIFO", 14}, {"RESETERRORFLAG", 16}, {"DAOUT1", 32}, {"DAOUT2", 34},
    {"DAOUT3", 36}, {"DAOUT4", 38}, {"DAOUT1_16", 0}, {"DAOUT2_16", 2}, {"DAOUT3_16", 4},
    {"DAOUT4_16", 6}, {"DAOUT5_16", 8}, {"DAOUT6_16", 10}, {"DAOUT7_16", 12}, {"DAOUT8_16", 14},
    {"DAOUT9_16", 16}, {"DAOUT10_16", 18}, {"DAOUT11_16", 20}, {"DAOUT12_16", 22},
    {"DAOUT13_16", 24}, {"DAOUT14_16", 26}, {"DAOUT15_16", 28}, {"DAOUT16_16", 30},
    {"OPTO_IN_A_16", 0}, {"OPTO_IN_B_16", 2}, {"OPTO_IN_C_16", 4}, {"OPTO_IN_D_16", 6},
    {"OPTO_OUT_A_16", 32}, {"OPTO_OUT_B_16", 34}, {"OPTO_OUT_C_16", 36}, {"OPTO_OUT_D_16", 38},
    {"TTL_IN_16", 64}, {"TTL_OUT_16", 96}, {"TIMER_0_16", 128}, {"TIMER_1_16", 130},
    {"TIMER_2_16", 132}, {"TIMER_CTRL_16", 134}, {"INT_CTRL_16", 160},
    {"TIMER_INT_RESET_16", 190}, {"OPTOIN_MASK_16", 162}, {"OPTOIN_INPUT_16", 176},
    {"OPTOIN_RESET_16", 192}, {"TTL_IN_A_32", 64}, {"TTL_IN_B_32", 68}, {"TTL_IN_C_32", 72},
    {"TTL_IN_D_32", 76}, {"TTL_IN_E_32", 80}, {"TTL_OUT_A_32", 96}, {"TTL_OUT_B_32", 100},
    {"TTL_OUT_C_32", 104}, {"TTL_OUT_D_32", 108}, {"TTL_OUT_E_32", 112}, {"TIMER_0_32", 128},
    {"TIMER_1_32", 132}, {"TIMER_2_32", 136}, {"TIMER_CTRL_32", 140}, {"INT_CTRL_32", 160},
    {"TIMER_INT_RESET_32", 188}, {"DIGIN_MASK_32", 164}, {"DIGIN_INPUT_32", 176},
    {"DIGIN_RESET_32", 192}};

// The first writing function: codes below it read, this one and those above write.
constexpr uint8_t kWriteByte = 3;

} // namespace

const QStringList& WascoRegisterNames()
{
    // Built once in table order, so that an index into this list is also an index into kRegisters.
    static const QStringList names = [] {
        QStringList list;
        for (const TRegister& r : kRegisters)
            list << QString::fromLatin1(r.Name);
        return list;
    }();
    return names;
}

int32_t WascoRegisterNumber(int32_t index)
{
    // The sign is tested before the conversion to size_t, which would turn -1 into a huge index.
    // Index 15 gives number 0, and so does an index outside the table, so the result alone does
    // not tell the two apart.
    return index >= 0 && size_t(index) < std::size(kRegisters) ? kRegisters[index].Number : 0;
}

const QStringList& WascoFunctionNames()
{
    // The order is the coding of Func: three widths for reading, then the same three for writing.
    // SetFunction and the switch in MachEsJetzt depend on it.
    static const QStringList names{
        QStringLiteral("Read Port (BYTE)"),  QStringLiteral("Read Port (WORD)"),
        QStringLiteral("Read Port (DWORD)"), QStringLiteral("Write Port (BYTE)"),
        QStringLiteral("Write Port (WORD)"), QStringLiteral("Write Port (DWORD)")};
    return names;
}

// --- Port ----------------------------------------------------------------------------------------

TWascoFunctionPort::TWascoFunctionPort()
{
    Name = QStringLiteral("WASCO Port");
    SetFunction(0);
}

// Throws away the old pins and adds the data bits from 0 upwards, then the clock. The clock must
// stay the last pin, because SimStart and MachEsJetzt find it as Pins.back(). A device that calls
// this has to rebuild its pin list afterwards.
void TWascoFunctionPort::SetFunction(uint8_t func)
{
    // Codes above 5 become 5, a double word write.
    Func = std::min<uint8_t>(func, 5);
    ClearPins();
    const bool reading = Func < kWriteByte;
    // The remainder picks the width for both directions: function 4 has remainder 1 and gets 8 <<
    // 1 = 16 bits, as function 1 does.
    const int32_t bits = 8 << (Func % 3);
    for (int32_t n = 0; n < bits; ++n)
        AddPin((reading ? QStringLiteral("Read Bit") : QStringLiteral("Write Bit"))
                   + QString::number(n),
               (reading ? QStringLiteral("RB") : QStringLiteral("WB")) + QString::number(n), 0.0L,
               5.0L, false);
    SetInput(reading);
    // Added after SetInput and given its own direction, so the clock is set up the same way for
    // reading and writing functions.
    AddPin(QStringLiteral("Clock"), QStringLiteral("|CLK"), 0.0L, 5.0L, false).IsOutput = 1;
}

void TWascoFunctionPort::SimStart()
{
    // Stores the opposite of the present level so that the first step sees a change. If the clock
    // is low at the start, that step counts as a falling edge and transfers at once; if it is
    // high, the step only records the level.
    if (!Pins.empty())
        LastClock = !GetPinDigital(*Pins.back());
    TDriverPort::SimStart();
}

void TWascoFunctionPort::MachEsJetzt()
{
    TWascoLibrary& lib = WascoLib();
    const uint16_t handle = lib.HandleOf(BaseAddress);
    // Returns before LastClock is updated, so a clock change that happens while the board is not
    // open is still seen once it is.
    if (!lib.IsLoaded() || handle == 0 || Pins.empty())
        return;
    const bool clock = GetPinDigital(*Pins.back());
    if (clock == LastClock)
        return;
    // Recorded for both edges; without the rising one the next fall would not look like a change.
    LastClock = clock;
    if (clock)
        return;
    const int32_t reg = WascoRegisterNumber(Register);
    switch (Func) {
    case 0:
        // In the three read cases the pins are set only when the call has delivered a value;
        // otherwise they keep their last state.
        if (const auto value = lib.wasco_inportB.Call(handle, reg);
            Reached("wasco_inportB", value.has_value()))
            SetPinsFromWord(uint16_t(*value & 0xFF));
        break;
    case 1:
        if (const auto value = lib.wasco_inportW.Call(handle, reg);
            Reached("wasco_inportW", value.has_value()))
            SetPinsFromWord(*value);
        break;
    case 2:
        if (const auto value = lib.wasco_inportD.Call(handle, reg);
            Reached("wasco_inportD", value.has_value()))
            SetPinsFromLong(*value);
        break;
    case 3:
        Reached("wasco_outportB", lib.wasco_outportB.Call(handle, reg, GetPinsAsWord()));
        break;
    case 4:
        Reached("wasco_outportW", lib.wasco_outportW.Call(handle, reg, GetPinsAsWord()));
        break;
    default:
        Reached("wasco_outportD", lib.wasco_outportD.Call(handle, reg, GetPinsAsLong()));
        break;
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TWasco::Description{
    .Name = "TWasco",
    .Ports = {ClassEntry<TWascoFunctionPort>()},
    .Prefix = {"WSCO-"},
    .PaletteName = {"WASCO\rPCI PORT"},
    .Caption = {"WASCO PCI PORT"},
    .Category = TPaletteCategory::AndereHersteller,
    .MakerFiles = {"Wasco.dll"}};

TWasco::TWasco() : TVendorLibraryDevice(WascoLib())
{
    Describe(Description);
    LibraryReady();
    ClearPorts();
    auto port = std::make_unique<TWascoFunctionPort>();
    // Ports owns the port. This plain pointer is a shortcut to it and is valid only as long as the
    // port stays in that list.
    FunctionPort = port.get();
    Ports.push_back(std::move(port));
    Name = QStringLiteral("WASCO PCI PORT");
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TWasco::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    CheckLibraryForDialog();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // Entry 0 stands for no board, which makes the list index equal to the board number.
    QStringList boards{Translate(QStringLiteral("Kein"))};
    TWascoLibrary& lib = WascoLib();
    // Asks for boards 1, 2 and so on until the library reports none, or until 31, the last number
    // the handle table has room for. Without the library only the first entry remains.
    for (int32_t board = 1; lib.IsLoaded() && size_t(board) < lib.Handles.size(); ++board) {
        uint8_t info[TWascoLibrary::kInfoSize] = {};
        const auto found = lib.wasco_getBoardInfo.Call(board, info);
        if (!found || *found != 0)
            break;
        // Ends the text inside the buffer even if the library filled it completely, as fromLatin1
        // reads up to a zero byte.
        info[sizeof info - 1] = 0;
        boards << QString::fromLatin1(reinterpret_cast<const char*>(info));
    }
    // Limits the stored address to the boards found now: address 3 with one board found gives a
    // list of two entries and so selects 1.
    DlgAddress = std::clamp<int32_t>(BaseAddress, 0, int32_t(boards.size()) - 1);
    m_dlgFunction = FunctionPort->Func;
    m_dlgRegister = FunctionPort->Register;
    rows->AddComboProp(QStringLiteral("Board"), DlgAddress, boards, 200);
    rows->AddComboProp(Translate(QStringLiteral("Funktion")), m_dlgFunction, WascoFunctionNames(),
                       200);
    rows->AddComboProp(QStringLiteral("Port"), m_dlgRegister, WascoRegisterNames(), 200);
}

// Takes over the values of the dialog. The pins are rebuilt for the function first, so the pin
// list has to come after that. A newly chosen board that has not been opened yet transfers nothing
// until the next SimStart.
void TWasco::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    FunctionPort->SetFunction(uint8_t(std::clamp(m_dlgFunction, 0, 5)));
    FunctionPort->Register =
        uint8_t(std::clamp<int32_t>(m_dlgRegister, 0, int32_t(std::size(kRegisters)) - 1));
    // A negative selection becomes 0, no board.
    BaseAddress = uint16_t(std::max(DlgAddress, 0));
    BuildPinList();
    PropagateAddress();
}

void TWasco::writeToStream(TWriter& writer)
{
    TVendorLibraryDevice::writeToStream(writer);
    // Function and register index follow the inherited data, in the order in which readFromStream
    // takes them back.
    writer.WriteInteger(FunctionPort->Func);
    writer.WriteInteger(FunctionPort->Register);
}

void TWasco::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    // Clamped before the cast to a byte: 256 cast first would become 0 and turn into a byte read,
    // whereas here it becomes 5.
    FunctionPort->SetFunction(uint8_t(std::clamp(reader.ReadInteger(), 0, 5)));
    FunctionPort->Register = uint8_t(
        std::clamp<int32_t>(reader.ReadInteger(), 0, int32_t(std::size(kRegisters)) - 1));
    PropagateAddress();
    BuildPinList();
}

void TWasco::SimStart()
{
    TVendorLibraryDevice::SimStart();
    PropagateAddress();
    LinkPorts(*this);
    if (!CheckLibrary())
        return;
    TWascoLibrary& lib = WascoLib();
    // Address 0 means no board, and numbers from 32 on have no place in the table; the port gets
    // handle 0 for both.
    if (BaseAddress == 0 || BaseAddress >= lib.Handles.size())
        return;
    uint8_t info[TWascoLibrary::kInfoSize] = {};
    // The board is opened with the record fetched just before, and the library writes the handle
    // straight into the table. If the record cannot be fetched, the entry stays as it was.
    if (const auto found = lib.wasco_getBoardInfo.Call(BaseAddress, info); found && *found == 0)
        lib.wasco_openBoard.Call(&lib.Handles[BaseAddress], info);
}
