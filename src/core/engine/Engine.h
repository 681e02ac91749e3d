#pragma once
// The run of one board: its run lists, rebuilt by each preparation, and the operations of a
// run over them and over the boards below: preparation of the components, the step, the clock
// tick, the reset and the end. Every board owns one; the board's simulation members forward
// here. It sees its board only as a TCircuit. Painting is no part of it: the run control
// repaints live states between steps.

#include <cstddef>
#include <cstdint>
#include <vector>

class TBauteil;
class TBauteilPin;
class TCircuit;
class TEventPump;
class TIOBauteil;
class TMakro;
class TSegment;

// The step of one board: its components calculated in order, the nets carried across.
class TEngine {
public:
    // Deepest nesting of steps run from inside a step (a waiting device steps the circuit
    // through its step callback); a step asked for deeper than that returns without stepping.
    static constexpr int kMaxStepNesting = 16;

    // Run lists: references into the board's items, in item order.
    std::vector<TIOBauteil*> SimComponents;  // every component, macro blocks and pins included
    std::vector<TBauteil*> ClockedItems;     // items with the Clocked flag
    std::vector<TMakro*> Macros;             // macro blocks
    std::vector<TSegment*> WireRun;          // every wire segment, pin segments included

    // Run lists and SimPrepare of every component of board, then the boards below. Every
    // segment's net number goes back to 0 and its driver to none.
    void Prepare(TCircuit& board, TEventPump& pump);
    // One step: every component's Calculate in list order, then the boards below. The top
    // board counts it and marks it for StepNow(). Re-entrant up to kMaxStepNesting.
    // A component with an input-driven step (TInputDrivenStep) whose inputs all come from
    // such components or from components that report their changes (TReportedChanges), or are
    // open, is left out while none of them changed since its last Calculate: a change marks
    // the readers after the writer for this step and those before it for the next, which is
    // when a full pass reads it. The engine compares the outputs of the input-driven writers;
    // the reporting ones mark their readers themselves. While many outputs change in the
    // watched steps on average, or most of them in one, steps run every component without
    // watching for a while.
    void Step(TCircuit& board);
    // ClockTick of every clocked item, then the boards below.
    void Tick();
    // SimReset of every component, then the boards below. Every component runs in the next
    // step.
    void Reset();
    // SimEnd of every component and the step callbacks of hardware cleared, then the boards
    // below.
    void End(TCircuit& board);
    // Steps running at the moment (1 inside a step, more while nested).
    int Depth() const { return m_depth; }
    // Steps the top board ran since the last ResetStepCount, for the step-rate display.
    int32_t StepCount() const { return m_stepCount; }
    void ResetStepCount() { m_stepCount = 0; }

private:
    // What the engine knows of the component at each place of SimComponents.
    static constexpr uint8_t kDue = 1;      // runs at its next turn
    static constexpr uint8_t kAlways = 2;   // runs at every turn
    static constexpr uint8_t kWatched = 4;  // outputs compared around each Calculate, as a
                                            // component left out while unchanged reads them
    // A watched component: its outputs and the places of the components reading them.
    struct TWatch {
        const TBauteilPin* outputs[2] = {};
        uint32_t firstReader = 0;  // into m_readers
        uint32_t endReader = 0;
    };
    // Finds the components to leave out while unchanged and the watched ones they read, from
    // the present wiring; every component runs in the next step.
    void Plan();
    void MarkAllDue();
    // The step's own parts, called directly within the library rather than through its
    // table of exported functions (nothing outside the engine calls them).
    [[gnu::visibility("hidden"), gnu::always_inline]] inline void StepBoards();
    [[gnu::visibility("hidden"), gnu::always_inline]] inline void RunAll();
    [[gnu::visibility("hidden")]] void RunChanged();

    int m_depth = 0;
    // Whether the board is the top of its tree: decided by Prepare for the run (on the first
    // step for a board stepped unprepared), not asked in every step.
    enum class TPlace : uint8_t { Unknown, Top, Inner };
    TPlace m_place = TPlace::Unknown;
    int32_t m_stepCount = 0;
    bool m_planned = false;       // from Reset to End
    uint64_t m_planWiring = 0;    // the pin wiring the plan was made from
    bool m_watching = false;      // the present step leaves out what did not change
    int m_fullSteps = 0;          // steps still to run every component
    int m_fullRun = 0;            // steps to run every component after the next busy step
    size_t m_watchedCount = 0;
    bool m_watchable = false;     // the plan leaves components out
    size_t m_changed = 0;         // watched components whose outputs changed in this step
    size_t m_changeAverage = 0;   // of m_changed over the last watched steps, scaled
    std::vector<uint8_t> m_flags; // by place: kDue, kAlways, kWatched
    std::vector<TWatch> m_watch;  // by place
    std::vector<uint32_t> m_readers;
    std::vector<uint32_t> m_checked;  // places whose flags the watched pass looks at, in order
};
