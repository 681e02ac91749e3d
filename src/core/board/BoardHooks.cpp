/*
 * Holds the one set of service hooks that all callers share by reference; a reset assigns empty
 * hooks in place, so references stay valid.
 */
#include "core/board/BoardHooks.h"

#include "core/circuit/ItemDialogs.h"
#include "core/model/ViewHooks.h"

namespace {

TBoardServiceHooks g_services;

} // namespace

TBoardServiceHooks& BoardServiceHooks()
{
    return g_services;
}

THardwareFactory HardwareClassByName(const QString& name)
{
    // Calling an empty std::function would throw.
    if (!g_services.HardwareClassByName)
        return {};
    return g_services.HardwareClassByName(name);
}

void ResetBoardHooks()
{
    InstallFrontPanelHooks(nullptr);
    g_services = TBoardServiceHooks{};
    ItemDialogHooks() = TItemDialogHooks{};
    BoardViewHooks() = TBoardViewHooks{};
}
