#pragma once
// What the engine and the netlist builder see of a board: its items, the macro tree it sits
// in, and the little run state the top of the tree keeps. The board implements it; the engine
// needs nothing else of the board.

#include <functional>
#include <memory>
#include <vector>

class TBauteil;
class TEngine;
class TMakro;

// The step callback that hardware interfaces and their ports hold during a run: a device that
// waits calls it to keep the circuit stepping. Empty when cleared.
using TStepCallback = std::function<void()>;

// What the engine sees of a board: its items, the macro tree and the run state.
class TCircuit {
public:
    // Every item in paint order, which is also the file and step order.
    virtual const std::vector<std::unique_ptr<TBauteil>>& CircuitItems() const = 0;

    // --- The macro tree (a macro block's inner circuit: TMakro::InnerCircuit) ---------------
    // The circuit holding this circuit's macro block; nullptr for the top.
    virtual TCircuit* ParentCircuit() const = 0;
    // The macro block whose inner circuit this is; nullptr for the top.
    virtual TMakro* OwnerBlock() const = 0;

    // --- The run ------------------------------------------------------------------------------
    virtual TEngine& RunEngine() = 0;
    virtual bool IsTopCircuit() const = 0;
    // The top's wire-state display: items start a run showing or hiding their line states.
    virtual bool WireStatesShown() const = 0;
    // The callback hardware interfaces get: one step of the top while its run is prepared.
    virtual TStepCallback StepCallback() = 0;

    // A macro block owns its inner circuit through this interface.
    virtual ~TCircuit() = default;

protected:
    TCircuit() = default;
    TCircuit(const TCircuit&) = default;
    TCircuit& operator=(const TCircuit&) = default;
};
