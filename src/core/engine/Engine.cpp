#include "core/engine/Engine.h"

#include "core/circuit/Circuit.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/engine/EventPump.h"
#include "core/engine/InputDrivenStep.h"
#include "core/engine/ReportedChanges.h"
#include "core/engine/SimulationHooks.h"
#include "core/model/ChangeCount.h"
#include "core/model/Iobt.h"
#include "platform/StepClock.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

namespace {

// Restores the step depth when a step ends, also by an exception out of a component.
class TDepthGuard {
public:
    explicit TDepthGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~TDepthGuard() { --m_depth; }
    TDepthGuard(const TDepthGuard&) = delete;
    TDepthGuard& operator=(const TDepthGuard&) = delete;

private:
    int& m_depth;
};

// Components from which a step's data no longer stays in the processor's nearer caches.
constexpr size_t kPrefetchFrom = 256;

// While more than kBusyPercent of the watched components change their outputs in a watched
// step on average over about 16 of them (a single busy step, as a counter's carry into a
// mesh, leaves the average low), or more than kAtOncePercent change in one, each watched step
// is followed by steps that run every component without watching (with many changes the
// turns that are left out follow no pattern the processor can predict, and a watched step
// costs more than a full one): kFullRun of them, twice as many after each further busy step
// up to kLongestFullRun.
constexpr size_t kBusyPercent = 20;
constexpr size_t kAtOncePercent = 50;
constexpr int kAverageShift = 4;       // the average's weight of a step: 1/16
constexpr size_t kAverageScale = 256;  // its fixed point
constexpr int kFullRun = 128;
constexpr int kLongestFullRun = 8192;
// Watching pays only where at least kSkippablePercent of the components can be left out: it
// costs every component a look at its flags, and the cheapest components cost little more.
// Components that report their changes are not counted: they cost a step far more than that
// look, and the engine compares nothing of theirs.
constexpr size_t kSkippablePercent = 50;

// Whether every read of a pin gives the same for both values (a value that is not a number
// never does).
bool SameReads(const TPinValue& a, const TPinValue& b)
{
    return a.High() == b.High() && a.Get() == b.Get();
}

// An output whose writes store its value in it alone (no shared net, no string pin), so that
// nothing but its component's writes changes it.
bool WrittenDirectly(const TBauteilPin& pin)
{
    return !pin.IsStringPin() && pin.SameNet().size() < 2;
}

} // namespace

void TEngine::Prepare(TCircuit& board, TEventPump& pump)
{
    m_planned = false;
    m_place = board.IsTopCircuit() ? TPlace::Top : TPlace::Inner;
    ClockedItems.clear();
    SimComponents.clear();
    Macros.clear();
    WireRun.clear();

    // One walk sorts the items into the run lists and prepares them in item order.
    TSimulationHooks& hooks = SimulationHooks();
    std::vector<TBauteil*> hardware;
    TStepCallback step;
    for (const auto& owned : board.CircuitItems()) {
        pump.Pump();
        TBauteil* item = owned.get();
        if (item->IsHardware()) {
            if (!step)
                step = board.StepCallback();
            if (hooks.SetStepCallback)
                hooks.SetStepCallback(*item, step);
            hardware.push_back(item);
        }
        if (auto* segment = dynamic_cast<TSegment*>(item)) {
            WireRun.push_back(segment);
            segment->NetNumber = 0;
            segment->Driver = nullptr;
        } else if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
            SimComponents.push_back(component);
            component->SimPrepare();
            if (auto* reporter = dynamic_cast<TReportedChanges*>(component))
                reporter->SetReaders(nullptr, nullptr, nullptr);
            if (auto* macro = dynamic_cast<TMakro*>(component)) {
                Macros.push_back(macro);
                macro->InputSources.assign(size_t(std::max(macro->InputCount, 0)), nullptr);
                macro->OutputSources.assign(size_t(std::max(macro->OutputCount, 0)), nullptr);
            }
        }
        if (item->Clocked)
            ClockedItems.push_back(item);
        item->ShowLineStates = board.WireStatesShown();
        item->PinsChanged = false;
    }
    for (TBauteil* item : hardware) {
        if (hooks.PrepareInterface)
            hooks.PrepareInterface(*item);
    }
    for (TMakro* macro : Macros) {
        if (TCircuit* inner = macro->InnerCircuit())
            inner->RunEngine().Prepare(*inner, pump);
    }
}

void TEngine::Step(TCircuit& board)
{
    if (m_depth >= kMaxStepNesting)
        return;
    if (m_place == TPlace::Unknown)
        m_place = board.IsTopCircuit() ? TPlace::Top : TPlace::Inner;
    TDepthGuard depth(m_depth);
    if (m_place == TPlace::Top) {
        ++m_stepCount;
        // The circuit's step: deadlines checked in it share one clock reading (StepNow).
        const TClockStep clockStep;
        StepBoards();
    } else {
        StepBoards();
    }
}

void TEngine::StepBoards()
{
    // Whether to watch is decided for a whole step, the steps nested in it included.
    const bool outermost = m_depth == 1;
    if (outermost) {
        m_changed = 0;
        if (!m_planned) {
            m_watching = false;
        } else {
            if (m_planWiring != PinWiringCount.Get())
                Plan();
            if (!m_watchable) {
                m_watching = false;
            } else if (m_fullSteps > 0) {
                --m_fullSteps;
                m_watching = false;
            } else if (!m_watching) {
                MarkAllDue();
                m_watching = true;
            }
        }
    }
    if (m_watching) {
        RunChanged();
        if (outermost) {
            // The average of m_changed, times kAverageScale << kAverageShift.
            m_changeAverage = m_changeAverage - (m_changeAverage >> kAverageShift)
                              + m_changed * kAverageScale;
            const size_t scaledWatched = m_watchedCount * (kAverageScale << kAverageShift);
            const bool busyOnAverage = m_changeAverage * 100 > scaledWatched * kBusyPercent;
            const bool mostAtOnce = m_changed * 100 > m_watchedCount * kAtOncePercent;
            if (busyOnAverage || mostAtOnce) {
                m_fullSteps = m_fullRun;
                m_fullRun = std::min(2 * m_fullRun, kLongestFullRun);
            } else {
                m_fullRun = kFullRun;
            }
        }
    } else {
        RunAll();
    }
    for (TMakro* macro : Macros) {
        if (TCircuit* inner = macro->InnerCircuit())
            inner->RunEngine().Step(*inner);
    }
}

void TEngine::RunAll()
{
    // Components in list order. On a board too large for the processor's caches the ones a few
    // places ahead are fetched meanwhile; on a small one that would only cost time.
    TIOBauteil* const* list = SimComponents.data();
    const size_t count = SimComponents.size();
    if (count < kPrefetchFrom) {
        for (size_t k = 0; k < count; ++k)
            list[k]->Calculate();
    } else {
        size_t k = 0;
        for (; k + 8 < count; ++k) {
            const TIOBauteil* ahead = list[k + 8];
            __builtin_prefetch(ahead);
            __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
            list[k + 4]->PrefetchPins();
            list[k]->Calculate();
        }
        for (; k < count; ++k)
            list[k]->Calculate();
    }
}

void TEngine::RunChanged()
{
    TIOBauteil* const* list = SimComponents.data();
    uint8_t* flags = m_flags.data();
    const TWatch* watch = m_watch.data();
    const uint32_t* readers = m_readers.data();
    const size_t count = SimComponents.size();
    // The turn of place k: run when due or run always, its outputs compared when watched.
    const auto turn = [&](size_t k) __attribute__((always_inline)) {
        const uint8_t f = flags[k];
        if (!(f & (kDue | kAlways)))
            return;
        flags[k] = uint8_t(f & ~kDue);
        if (!(f & kWatched)) {
            list[k]->Calculate();
            return;
        }
        const TWatch& w = watch[k];
        const TPinValue first = w.outputs[0]->Value;
        const TPinValue second = w.outputs[1] ? w.outputs[1]->Value : TPinValue();
        list[k]->Calculate();
        if (SameReads(w.outputs[0]->Value, first)
            && (!w.outputs[1] || SameReads(w.outputs[1]->Value, second)))
            return;
        ++m_changed;
        for (uint32_t r = w.firstReader; r < w.endReader; ++r)
            flags[readers[r]] |= kDue;
    };
    if (count < kPrefetchFrom) {
        // The components run at every turn whose outputs are not compared (a counter's
        // flip-flops) run straight in list order; only the places in m_checked, left out while
        // unchanged or compared, have their flags looked at.
        size_t k = 0;
        for (const uint32_t place : m_checked) {
            for (; k < place; ++k)
                list[k]->Calculate();
            turn(k++);
        }
        for (; k < count; ++k)
            list[k]->Calculate();
        return;
    }
    // On a board too large for the processor's caches the component 8 places ahead is fetched
    // meanwhile when it will run.
    const size_t ahead = count - 8;  // places with one 8 ahead
    for (size_t k = 0; k < count; ++k) {
        if (k < ahead && (flags[k + 8] & (kDue | kAlways)) != 0) {
            const TIOBauteil* next = list[k + 8];
            __builtin_prefetch(next);
            __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
        }
        turn(k);
    }
}

void TEngine::Plan()
{
    static_assert(kDue == TReportedChanges::kDue);
    const size_t count = SimComponents.size();
    m_planned = true;
    m_planWiring = PinWiringCount.Get();
    m_flags.assign(count, kAlways);
    m_watch.assign(count, TWatch());
    m_readers.clear();
    m_watchedCount = 0;
    m_watchable = false;
    m_changeAverage = 0;
    m_fullSteps = 0;
    m_fullRun = kFullRun;
    m_watching = false;
    // Candidates: an input-driven step whose outputs nothing else writes. Known writers: the
    // candidates and the components that report their changes (and run in every step).
    std::unordered_map<const TBauteilPin*, uint32_t> writers;
    std::vector<bool> candidate(count, false);
    std::vector<TReportedChanges*> reporters(count, nullptr);
    for (size_t k = 0; k < count; ++k) {
        TIOBauteil& c = *SimComponents[k];
        const size_t outputs = c.Outputs.size();
        if (c.Clocked || size_t(c.OutputCount) != outputs
            || !std::all_of(c.Outputs.begin(), c.Outputs.end(),
                            [](const auto& pin) { return WrittenDirectly(*pin); }))
            continue;
        if (auto* reporter = dynamic_cast<TReportedChanges*>(&c)) {
            reporters[k] = reporter;
            for (const auto& pin : c.Outputs)
                writers.emplace(pin.get(), uint32_t(k));
            continue;
        }
        if (!dynamic_cast<const TInputDrivenStep*>(&c) || outputs < 1 || outputs > 2)
            continue;
        candidate[k] = true;
        for (size_t o = 0; o < outputs; ++o) {
            m_watch[k].outputs[o] = c.Outputs[o].get();
            writers.emplace(c.Outputs[o].get(), uint32_t(k));
        }
    }
    // Left out while unchanged: a candidate whose inputs are open or read candidates only.
    // Watched: a candidate that such a component reads.
    std::vector<std::pair<uint32_t, uint32_t>> links;  // writer, reader
    size_t skippable = 0;
    for (size_t k = 0; k < count; ++k) {
        if (!candidate[k])
            continue;
        const size_t before = links.size();
        bool known = true;
        for (const auto& pin : SimComponents[k]->Inputs) {
            const TBauteilPin* source = pin->Source();
            if (!source)
                continue;
            const auto writer = writers.find(source);
            if (writer == writers.end()) {
                known = false;
                break;
            }
            links.emplace_back(writer->second, uint32_t(k));
        }
        if (known) {
            m_flags[k] = 0;
            ++skippable;
        } else {
            links.resize(before);
        }
    }
    std::sort(links.begin(), links.end());
    links.erase(std::unique(links.begin(), links.end()), links.end());
    m_readers.reserve(links.size());
    size_t l = 0;
    bool reported = false;  // a reporting component has readers to mark
    for (size_t k = 0; k < count; ++k) {
        TWatch& w = m_watch[k];
        w.firstReader = uint32_t(m_readers.size());
        for (; l < links.size() && links[l].first == k; ++l)
            m_readers.push_back(links[l].second);
        w.endReader = uint32_t(m_readers.size());
        if (w.endReader == w.firstReader)
            continue;
        if (reporters[k]) {
            reported = true;
        } else {
            m_flags[k] |= kWatched;
            ++m_watchedCount;
        }
    }
    const size_t reporting = size_t(std::count_if(reporters.begin(), reporters.end(),
                                                  [](const TReportedChanges* r) { return r; }));
    m_watchable = (m_watchedCount > 0 || reported)
                  && skippable * 100 >= (count - reporting) * kSkippablePercent;
    // A board that is never watched leaves the reports out as well.
    const uint32_t* readers = m_readers.data();
    for (size_t k = 0; k < count; ++k) {
        if (!reporters[k])
            continue;
        if (m_watchable)
            reporters[k]->SetReaders(m_flags.data(), readers + m_watch[k].firstReader,
                                     readers + m_watch[k].endReader);
        else
            reporters[k]->SetReaders(nullptr, nullptr, nullptr);
    }
    m_checked.clear();
    for (size_t k = 0; k < count; ++k) {
        if (m_flags[k] != kAlways)
            m_checked.push_back(uint32_t(k));
    }
    MarkAllDue();
}

void TEngine::MarkAllDue()
{
    for (uint8_t& f : m_flags)
        f |= kDue;
}

void TEngine::Tick()
{
    for (TBauteil* item : ClockedItems)
        item->ClockTick();
    for (TMakro* macro : Macros) {
        if (TCircuit* inner = macro->InnerCircuit())
            inner->RunEngine().Tick();
    }
}

void TEngine::Reset()
{
    for (TIOBauteil* component : SimComponents)
        component->SimReset();
    Plan();
    for (TMakro* macro : Macros) {
        if (TCircuit* inner = macro->InnerCircuit())
            inner->RunEngine().Reset();
    }
}

void TEngine::End(TCircuit& board)
{
    m_planned = false;
    m_place = TPlace::Unknown;
    TSimulationHooks& hooks = SimulationHooks();
    for (const auto& owned : board.CircuitItems()) {
        TBauteil* item = owned.get();
        if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
            component->SimEnd();
            if (auto* reporter = dynamic_cast<TReportedChanges*>(component))
                reporter->SetReaders(nullptr, nullptr, nullptr);
        }
        if (item->IsHardware() && hooks.SetStepCallback)
            hooks.SetStepCallback(*item, TStepCallback());
    }
    for (TMakro* macro : Macros) {
        if (TCircuit* inner = macro->InnerCircuit())
            inner->RunEngine().End(*inner);
    }
}
