#include "hardware/bmc/LibadxClaim.h"

#include "hardware/transport/LibadxPool.h"

#include <exception>

void HandLibadxControl(const std::vector<std::unique_ptr<TIOPort>>& ports, ILibadxControl* control)
{
    for (const auto& port : ports)
        if (auto* user = dynamic_cast<TLibadxControlPort*>(port.get()))
            user->Control = control;
}

ILibadxControl* TLibadxClaim::Take(const QString& address)
{
    Release();
    try {
        ILibadxControl* control = LibadxPool().Acquire(address);
        m_address = address;
        return control;
    } catch (const std::exception&) {
        // A control that fails while it is made or opened counts as none; the pool kept no
        // entry for it.
        return nullptr;
    }
}

void TLibadxClaim::Release()
{
    if (!m_address)
        return;
    LibadxPool().Release(*m_address);
    m_address.reset();
}
