// The board's side of a macro block: its inner circuit is a board, and its pins come from the
// macro pin components on that board.
#include "core/circuit/Makro.h"

#include "core/board/Platine.h"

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
    SetPinTotal(inner.MacroPinCount() - leaving);
    for (int32_t k = 1; k <= PinTotal; ++k)
        SetPinName(k, inner.MacroPinLabel(k));
}
