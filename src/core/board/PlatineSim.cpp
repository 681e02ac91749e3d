// The board's side of a run: the preparation in its order (run lists, nets, sources, DDE
// clients, shared outputs, reset), forwarding to the engine and the netlist builder, the live
// repaints of wire colours and pin states, and the end of a run.

#include "core/board/Platine.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/engine/EventPump.h"
#include "core/engine/Netlist.h"
#include "core/model/GrundBT.h"
#include "platform/Canvas.h"
#include "platform/Progress.h"

#include <QScopedValueRollback>

namespace {

// Closes the progress window however the preparation ends.
class TProgressGuard {
public:
    TProgressGuard() { ProgressBegin(QStringLiteral("Start..."), true); }
    ~TProgressGuard() { ProgressEnd(); }
    TProgressGuard(const TProgressGuard&) = delete;
    TProgressGuard& operator=(const TProgressGuard&) = delete;
};

} // namespace

// --- Preparation -----------------------------------------------------------------------------

void TPlatine::StartSimulation()
{
    // A call that arrives while a preparation is still under way returns at once. The rollback
    // object puts m_preparing back on every way out, exceptions included; being declared first it
    // is destroyed last, after the progress window has closed.
    if (m_preparing)
        return;
    const QScopedValueRollback preparing(m_preparing, true);
    TProgressGuard progress;
    TEventPump pump;
    SelectAll(false);
    PrepareRun(pump);  // also sets every net number back to 0
    TNetlistBuilder netlist(*this, pump);
    int32_t counter = 0;
    netlist.NumberNets(*this, nullptr, counter);
    netlist.ApplyNets();
    netlist.ApplySources(*this);
    ConnectDdeClients();
    // The same-net lists are emptied on all levels first, so that links left from an earlier run
    // cannot mix with the ones made next.
    ClearOutputNets();
    netlist.ApplySharedOutputs();
    m_engine.Reset();
}

// The callback holds the top board as a bare pointer and the run token only weakly. Before top is
// touched, the token has to exist still, which fails once its owner is gone, and has to say that a
// run is on. The bool starts as false, PrepareRun sets it and EndSimulation clears it, so a
// callback made before the start does nothing until then, and nothing again after the end.
TStepCallback TPlatine::MakeStepCallback()
{
    TPlatine* top = Top();
    if (!top->m_runToken)
        top->m_runToken = std::make_shared<bool>(false);
    std::weak_ptr<bool> token = top->m_runToken;
    return [top, token]() {
        const std::shared_ptr<bool> live = token.lock();
        if (live && *live)
            top->SimStep();
    };
}

void TPlatine::PrepareSimulation()
{
    TEventPump pump;
    PrepareRun(pump);
}

void TPlatine::PrepareRun(TEventPump& pump)
{
    if (Top() == this) {
        // An existing token is written through, not replaced: callbacks already handed out hold a
        // weak pointer to this very bool, and a new one would leave them expired for good.
        if (!m_runToken)
            m_runToken = std::make_shared<bool>(false);
        *m_runToken = true;
    }
    m_engine.Prepare(*this, pump);
}

// --- Nets ------------------------------------------------------------------------------------

void TPlatine::NumberNets(TSegment* startSegment, int32_t& counter)
{
    TEventPump pump;
    TNetlistBuilder netlist(*this, pump);
    netlist.NumberNets(*this, startSegment, counter);
    netlist.ApplyNets();
}

void TPlatine::CollectLeafComponents(std::vector<TIOBauteil*>& list)
{
    TEventPump pump;
    const std::vector<TIOBauteil*> leaves = TNetlistBuilder(*this, pump).LeafOrder(*this);
    list.insert(list.end(), leaves.begin(), leaves.end());
}

TBauteilPin* TPlatine::FindNetSource(int32_t net)
{
    TEventPump pump;
    return TNetlistBuilder(*this, pump).SourceOf(net);
}

void TPlatine::ResolveWireNets()
{
    TEventPump pump;
    TNetlistBuilder(*this, pump).ApplySources(*this);
}

// --- DDE clients -----------------------------------------------------------------------------

void TPlatine::ConnectDdeClients()
{
    // While the flag is up, DdeConversationClosed on this board ignores notices, so a conversation
    // that closes during connecting does not reach clients half way through the loop. The flag is
    // per board and stays up while the inner boards connect.
    const QScopedValueRollback connecting(m_ddeConnecting, true);
    TSimulationHooks& hooks = SimulationHooks();
    for (TIOBauteil* component : m_simComponents) {
        if (component->HasRole(TItemRole::DdeClient) && hooks.ConnectDdeClient)
            hooks.ConnectDdeClient(*component, *this);
    }
    for (TMakro* macro : m_macros) {
        if (TPlatine* inner = macro->InnerBoard())
            inner->ConnectDdeClients();
    }
}

void TPlatine::DdeConversationClosed(const void* conversation)
{
    if (m_ddeConnecting)
        return;
    TSimulationHooks& hooks = SimulationHooks();
    if (!hooks.DdeConversationClosed)
        return;
    for (TIOBauteil* component : m_simComponents) {
        if (component->HasRole(TItemRole::DdeClient))
            hooks.DdeConversationClosed(*component, conversation);
    }
}

// --- Shared outputs and reset ----------------------------------------------------------------

void TPlatine::ClearOutputNets()
{
    const TBoardItems items = SortItems(*this);
    for (TMakro* macro : items.Macros) {
        if (TPlatine* inner = macro->InnerBoard())
            inner->ClearOutputNets();
        for (auto& pin : macro->Outputs)
            pin->SetSameNet({});
    }
    for (TIOBauteil* component : items.Leaves) {
        for (auto& pin : component->Outputs)
            pin->SetSameNet({});
    }
}

void TPlatine::LinkSharedOutputs()
{
    TEventPump pump;
    TNetlistBuilder(*this, pump).ApplySharedOutputs();
}

void TPlatine::SimResetAll()
{
    m_engine.Reset();
}

// --- The run ---------------------------------------------------------------------------------

void TPlatine::SimStep()
{
    m_engine.Step(*this);
}

void TPlatine::TickClockedObjects()
{
    m_engine.Tick();
}

// Visibility is asked of each board, the two show flags only of the top board. A hidden board
// draws nothing but is still walked through, since a board inside it may be visible.
void TPlatine::RepaintLiveStates()
{
    const TPlatine* top = Top();
    if (m_visible) {
        if (top->m_showWireStates)
            RefreshWires();
        if (top->m_showComponentStates)
            RefreshLiveDisplays();
    }
    for (TMakro* macro : m_macros) {
        if (TPlatine* inner = macro->InnerBoard())
            inner->RepaintLiveStates();
    }
}

bool TPlatine::WireLit(const TSegment& segment)
{
    // A wire without a driver counts as lit. With one, the limit itself belongs to the lit side:
    // 2.5 is lit, 2.4 is not.
    const TBauteilPin* source = segment.Driver;
    return !source || source->Value >= 2.5L;
}

void TPlatine::RefreshWires()
{
    // Does the bookkeeping with or without a canvas: with nullptr, Lit and the change flags are
    // still brought up to date, only the drawing is left out.
    const auto paint = [this](TCanvas* canvas) {
        for (TSegment* segment : m_wireRun) {
            const bool state = WireLit(*segment);
            if (state == segment->Lit)
                continue;
            segment->Lit = state;
            if (canvas)
                segment->Paint(*canvas);
            // A wire piece with an owner marks that component, which the loop below picks up in
            // the same pass; the wires therefore have to come first.
            if (segment->Owner) {
                segment->Owner->PinsChanged = true;
                segment->Owner->StateChanged = true;
            }
        }
        for (TIOBauteil* component : m_simComponents) {
            if (!component->PinsChanged)
                continue;
            if (canvas) {
                if (auto* symbol = dynamic_cast<TGrundBT*>(component))
                    symbol->RepaintPins(*canvas);
                else if (auto* macro = dynamic_cast<TMakro*>(component))
                    macro->RepaintPinLines(*canvas);
            }
            component->PinsChanged = false;
        }
    };
    // The wrapper refers to the local paint, so the handler must call it before it returns and may
    // not keep it.
    if (m_events.OnLivePaint)
        m_events.OnLivePaint([&paint](TCanvas& canvas) { paint(&canvas); });
    else
        paint(nullptr);
}

void TPlatine::RefreshLiveDisplays()
{
    // Unlike RefreshWires, this draws the pin states whether or not StateChanged is set, and then
    // clears the flag.
    const auto paint = [this](TCanvas* canvas) {
        for (TIOBauteil* component : m_simComponents) {
            if (canvas) {
                if (auto* symbol = dynamic_cast<TGrundBT*>(component))
                    symbol->PaintPinStates(*canvas);
                else if (auto* macro = dynamic_cast<TMakro*>(component))
                    macro->PaintPinStates(*canvas);
            }
            component->StateChanged = false;
        }
    };
    if (m_events.OnLivePaint)
        m_events.OnLivePaint([&paint](TCanvas& canvas) { paint(&canvas); });
    else
        paint(nullptr);
}

void TPlatine::EndSimulation()
{
    TPlatine* top = Top();
    // Cleared before the engine ends, so a step callback arriving from here on does nothing. The
    // bool itself is kept, and PrepareRun sets it again for the next run.
    if (top == this && m_runToken)
        *m_runToken = false;
    m_engine.End(*this);
    TSimulationHooks& hooks = SimulationHooks();
    if (top == this && hooks.ReleaseDdeConversations)
        hooks.ReleaseDdeConversations();
}

void TPlatine::SetShowWireStates(bool flag)
{
    for (const auto& item : m_items) {
        item->ShowLineStates = flag;
        // Drops a pending pin repaint, since a visible board has the whole item drawn again
        // anyway. The board's m_showWireStates, which RepaintLiveStates reads, is not touched
        // here.
        item->PinsChanged = false;
        if (m_visible)
            InvalidateObject(item.get());
    }
    for (TMakro* macro : m_macros) {
        if (TPlatine* inner = macro->InnerBoard())
            inner->SetShowWireStates(flag);
    }
}

void TPlatine::SetShowComponentStates(bool flag)
{
    for (const auto& item : m_items) {
        item->ShowStates = flag;
        item->StateChanged = false;
        if (m_visible)
            InvalidateObject(item.get());
    }
    for (TMakro* macro : m_macros) {
        if (TPlatine* inner = macro->InnerBoard())
            inner->SetShowComponentStates(flag);
    }
}
