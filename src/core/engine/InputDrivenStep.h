#pragma once
// Marks a component class whose Calculate depends on nothing but its inputs and its own state,
// writes nothing but its outputs and that state, and, run again at once on unchanged inputs,
// changes nothing (a gate, for one). The engine may therefore leave such a component out of a
// step while none of its inputs changed.

class TInputDrivenStep {
protected:
    TInputDrivenStep() = default;
    ~TInputDrivenStep() = default;
};
