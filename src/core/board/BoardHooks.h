#pragma once
// What the circuit board needs of its neighbours: the front panel (core/model/FrontPanelHooks.h),
// the logic analyser, DDE server components and the hardware framework. Each neighbour's part
// is installed at start-up (see the composition in src/shell). Until then the defaults stand for
// "not present": no class name is a hardware name and the services do nothing. Which component
// is hardware, an analyser or a DDE component it says itself (TBauteil::Role).

#include "core/model/FrontPanelHooks.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class TBauteil;
class TIOBauteil;

// Creates the hardware component for a stored class name.
using THardwareFactory = std::function<std::unique_ptr<TBauteil>()>;

// Hooks of the logic analyser, the DDE server components and the hardware framework. Empty
// functions do nothing (and answer "no").
struct TBoardServiceHooks {
    // Sets the analyser window's caption with the component's current number.
    std::function<void(TIOBauteil& analyser)> UpdateAnalyserCaption;
    // Sets a DDE server component's topic and clears its DDE items.
    std::function<void(TIOBauteil& server, const QString& topic)> SetDdeServerTopic;
    // Creates the DDE items of a DDE server component.
    std::function<void(TIOBauteil& server)> CreateDdeServerItems;
    // Factory for one of the older per-device hardware class names (compared without regard
    // to case); an empty function for any other name.
    std::function<THardwareFactory(const QString& name)> HardwareClassByName;
    // Frees the interface object of a hardware component before it reads copied settings, so
    // that the read creates a new one.
    std::function<void(TIOBauteil& hardware)> ReleaseHardwareInterface;
};

TBoardServiceHooks& BoardServiceHooks();

// The class name every hardware component is stored under.
inline constexpr const char* kHardwareClassName = "TBTHardware";

THardwareFactory HardwareClassByName(const QString& name);

// Back to no front panel, no item dialogs, no board view and empty service hooks (tests).
void ResetBoardHooks();
