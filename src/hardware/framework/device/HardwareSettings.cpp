/*
 * Carries settings between the devices of a board tree and an ini. Saving and loading share one
 * walk, so a device gets the same section name both times as long as the boards are unchanged and
 * both calls start from the same number.
 */
#include "hardware/framework/device/HardwareSettings.h"

#include "core/circuit/Makro.h"
#include "core/board/Platine.h"
#include "hardware/framework/device/BtHardware.h"

namespace {

template <class Visit>
void WalkBoards(TPlatine& board, int32_t& boardNumber, const Visit& visit)
{
    const int32_t number = boardNumber;
    for (const auto& item : board.CircuitItems()) {
        auto* hardware = dynamic_cast<TBTHardware*>(item.get());
        if (hardware && hardware->Interface)
            visit(*hardware->Interface, QString::number(number) + QLatin1Char('.')
                                            + hardware->Designator());
    }
    // A board's own devices come before its macros. If the top board holds macros A and C, and A
    // holds B, they get 2, 4 and 3. A macro without an inner board still uses up a number.
    for (const auto& item : board.CircuitItems()) {
        auto* macro = dynamic_cast<TMakro*>(item.get());
        if (!macro)
            continue;
        ++boardNumber;
        if (TPlatine* inner = macro->InnerBoard())
            WalkBoards(*inner, boardNumber, visit);
    }
}

} // namespace

void SaveHardwareSettings(TPlatine& board, TIniFile& ini, int32_t& boardNumber)
{
    WalkBoards(board, boardNumber, [&ini](TIOInterface& device, const QString& section) {
        device.writeToIni(ini, section);
    });
}

void LoadHardwareSettings(TPlatine& board, TIniFile& ini, int32_t& boardNumber)
{
    WalkBoards(board, boardNumber, [&ini](TIOInterface& device, const QString& section) {
        device.readFromIni(ini, section);
    });
}
