// The board's side of a macro block: its inner circuit is a board, and its pins come from the
// macro pin components on that board.
#include "core/circuit/Makro.h"

#include "core/board/Platine.h"
#include "core/circuit/BtPin.h"

#include <algorithm>
#include <vector>

TPlatine* TMakro::InnerBoard() const
{
    return static_cast<TPlatine*>(m_inner.get());
}

void TMakro::SetInnerBoard(std::unique_ptr<TPlatine> board)
{
    m_inner = std::move(board);
    Board = InnerBoard();
}

void TMakro::TakePinsFromBoard(const TPlatine& inner, int32_t leaving)
{
    // One walk over the board, as MacroPinCount and MacroPinLabel would give it: a read calls
    // this for every macro pin it reads.
    std::vector<const TBTPin*> pins;
    for (const auto& item : inner.CircuitItems()) {
        if (const auto* pin = dynamic_cast<const TBTPin*>(item.get()))
            pins.push_back(pin);
    }
    SetPinTotal(int32_t(pins.size()) - leaving);
    std::vector<const TBTPin*> byNumber(size_t(std::max(PinTotal, 0)), nullptr);
    for (const TBTPin* pin : pins) {
        if (pin->Number >= 1 && pin->Number <= PinTotal && !byNumber[size_t(pin->Number - 1)])
            byNumber[size_t(pin->Number - 1)] = pin;  // the first in item order
    }
    for (int32_t k = 1; k <= PinTotal; ++k) {
        const TBTPin* pin = byNumber[size_t(k - 1)];
        SetPinName(k, pin ? pin->PinName() : QString());
    }
}
