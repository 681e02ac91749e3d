#pragma once
// Marks a component class that tells the engine itself when its outputs change: its Calculate
// calls MarkReadersDue() whenever it writes an output with a new level, and nothing else
// changes its outputs during a run but SimReset and a state file loaded before the first step.
// Components that the engine leaves out while their inputs stay (TInputDrivenStep) may then
// read it, without the engine comparing its outputs around each step (a flip-flop's step
// touches its outputs only when its state changes). It runs in every step itself.

#include <cstdint>

class TReportedChanges {
public:
    // The engine's flag marking a component to run at its next turn.
    static constexpr uint8_t kDue = 1;

    // The run's flags and the places of the readers to mark in them, set by the engine's plan
    // of a run; none outside a planned run.
    void SetReaders(uint8_t* flags, const uint32_t* first, const uint32_t* end)
    {
        m_flags = flags;
        m_firstReader = first;
        m_endReader = end;
    }

protected:
    TReportedChanges() = default;
    ~TReportedChanges() = default;
    // A copy marks nobody until a plan of its own.
    TReportedChanges(const TReportedChanges&) {}
    TReportedChanges& operator=(const TReportedChanges&) { return *this; }

    void MarkReadersDue() const
    {
        for (const uint32_t* r = m_firstReader; r != m_endReader; ++r)
            m_flags[*r] |= kDue;
    }

private:
    uint8_t* m_flags = nullptr;
    const uint32_t* m_firstReader = nullptr;
    const uint32_t* m_endReader = nullptr;
};
