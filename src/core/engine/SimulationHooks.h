#pragma once
// What a run needs of DDE client components and hardware components. Each subsystem installs
// its part at start-up; empty functions do nothing.

#include "core/circuit/Circuit.h"

#include <functional>

class TBauteil;
class TIOBauteil;
class TPlatine;

struct TSimulationHooks {
    // Connects a DDE client component to the shared conversation for its service and topic,
    // found in the shared list or created and appended to it; a conversation created here
    // reports its closing to board.DdeConversationClosed. Sets the component's connected flag
    // from the link request and attaches its DDE item.
    std::function<void(TIOBauteil& client, TPlatine& board)> ConnectDdeClient;
    // A conversation closed: the client marks itself disconnected when it uses it.
    std::function<void(TIOBauteil& client, const void* conversation)> DdeConversationClosed;
    // Frees every shared DDE conversation and empties the list (end of a run).
    std::function<void()> ReleaseDdeConversations;
    // Hands the step callback to a hardware component's interface and every port of it; an
    // empty callback clears it.
    std::function<void(TBauteil& hardware, const TStepCallback& step)> SetStepCallback;
    // The prepare hook of a hardware component's interface, once per run after every callback
    // is installed.
    std::function<void(TBauteil& hardware)> PrepareInterface;
};

TSimulationHooks& SimulationHooks();
void ResetSimulationHooks();
