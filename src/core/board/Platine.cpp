/*
 * Keeps a board's item list and everything that depends on it in step. m_items owns the items,
 * while the class runs and the lists of jumps, macros, wires and clocked items hold plain pointers
 * to them and must drop an item before it is freed. AddComponent leads from storing through
 * binding and pin segments to numbering; RemoveItems leads from the front panel's release through
 * freeing to new numbers and names. Macros hold inner boards of this same type, so naming and DDE
 * registration recurse. m_noPaint silences the redraw requests.
 */
#include "core/board/Platine.h"

#include "core/board/BoardHooks.h"
#include "core/board/FlagGuard.h"
#include "core/circuit/BtPin.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/circuit/Textlabel.h"
#include "core/model/GrundBT.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace {

// Compares the exact class name, not the type, so a derived class with its own name is numbered
// separately.
bool IsClass(const TBauteil& item, const char* className)
{
    return std::strcmp(item.ClassName(), className) == 0;
}

// `items` sorted and without repeats.
bool Holds(const std::vector<const TBauteil*>& items, const TBauteil* item)
{
    return std::binary_search(items.begin(), items.end(), item);
}

// Brings a list into the form that the binary search in Holds depends on; the order is by address
// and has nothing to do with item order.
void SortUnique(std::vector<const TBauteil*>& items)
{
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
}

// Drops the entries found in gone, which must be sorted. Entries are cast to the base type first,
// so that the addresses compared are of the same kind.
template <class T>
void Forget(std::vector<T*>& list, const std::vector<const TBauteil*>& gone)
{
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&gone](const T* entry) {
                                  return Holds(gone, static_cast<const TBauteil*>(entry));
                              }),
               list.end());
}

// Forgets the groups of every macro nested in `macro`: they go with its group, and those macros
// must not reach for them when their inner boards are freed later.
void ForgetNestedMacroGroups(TMakro& macro)
{
    TPlatine* inner = macro.InnerBoard();
    if (!inner)
        return;
    for (const auto& item : inner->CircuitItems())
        if (auto* nested = dynamic_cast<TMakro*>(item.get())) {
            // Deeper macros are reached through this one's inner board, so the recursion covers
            // every level of nesting.
            ForgetNestedMacroGroups(*nested);
            nested->Design = nullptr;
            nested->ParentDesign = nullptr;
        }
}

} // namespace

// --- Construction ----------------------------------------------------------------------------

TPlatine::TPlatine()
{
    // A board counts as its own top until CreateInnerBoard gives it the top of the board around
    // it.
    m_topBoard = this;
}

TPlatine::~TPlatine()
{
    // Set before any item goes: handlers may call back into RemoveItems, which then skips
    // renumbering, and no redraw is requested for a board that is being taken down.
    m_destroying = true;
    m_noPaint = true;
    m_classRuns.clear();
    m_clockedItems.clear();
    m_simComponents.clear();
    m_macros.clear();
    m_wireRun.clear();
    m_wireWork.clear();
    m_jumps.clear();
    // Last item first; every component is announced before it goes. Nothing is renumbered
    // and no reference list is searched, so a large board goes in linear time.
    while (!m_items.empty()) {
        TBauteil* last = m_items.back().get();
        if (auto* component = dynamic_cast<TIOBauteil*>(last); component && m_withFrontPanel) {
            ReleaseComponent(*component);
            // Only the address is compared, since a handler may already have freed the item;
            // popping without this test would remove the wrong one.
            if (m_items.empty() || m_items.back().get() != last)
                continue; // a handler took it out itself
        }
        m_items.pop_back();
    }
}

// --- Adding items ----------------------------------------------------------------------------

TBauteil* TPlatine::PushItem(std::unique_ptr<TBauteil> item)
{
    TBauteil* raw = item.get();
    // A Board that is already set is kept; TMakro::SetInnerBoard, for one, points it at the
    // macro's inner board.
    if (!raw->Board)
        raw->Board = this;
    m_items.push_back(std::move(item));
    return raw;
}

TBauteil* TPlatine::AppendItem(std::unique_ptr<TBauteil> item)
{
    // A component appended without a number leaves its class numbered out of step.
    if (const auto* component = dynamic_cast<const TIOBauteil*>(item.get()))
        m_classRuns.erase(component->ClassName());
    // No handlers are bound and no pin segments are made on this path; a caller that needs them
    // has to see to it, as AddComponent does.
    return PushItem(std::move(item));
}

TIOBauteil* TPlatine::AddComponent(std::unique_ptr<TIOBauteil> component)
{
    TIOBauteil* raw = component.get();
    // PushItem is used instead of AppendItem because the latter would drop the class run that the
    // numbering below extends. The component must be in the list before it is numbered, as
    // RenumberClass walks the items.
    PushItem(std::move(component));
    BindItem(raw);
    AttachPinSegments(raw);
    NumberAppendedComponent(raw);
    return raw;
}

void TPlatine::NumberAppendedComponent(TIOBauteil* component)
{
    const auto run = m_classRuns.find(component->ClassName());
    if (run == m_classRuns.end()) {
        // The first of its class since the items changed otherwise: the whole class is
        // numbered, and the board's items are named anew.
        RenumberClass(component->ClassName());
        SetBoardName(m_boardName);
        RegisterDdeServers();
        return;
    }
    // The class is numbered 1 .. n in item order and the new component comes last: numbering
    // the class again would change nothing but show the number of the component before it,
    // which a read has given its element since.
    std::vector<TIOBauteil*>& members = run->second;
    // RenumberClass stores no empty run, so there is a last member to show. With three members,
    // the third is shown as 3 again and the new one gets 4.
    ShowNumber(members.back(), int32_t(members.size()));
    members.push_back(component);
    ShowNumber(component, int32_t(members.size()));
    NameInnerBoard(component);
    SetDdeTopic(component);
    if (NamedForDde())
        RegisterDdeServer(component);
}

// The handlers capture this board, so an item that moves to another board must be bound again
// there. The tests are separate rather than exclusive, because a macro or a macro pin is a
// component as well and needs both sets.
void TPlatine::BindItem(TBauteil* item)
{
    if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
        component->OnBeforePinsChange = [this](TIOBauteil* c) { BeforePinsChange(c); };
        component->OnPinsChanged = [this](TIOBauteil* c) { PinsChanged(c); };
    }
    if (auto* pin = dynamic_cast<TBTPin*>(item))
        pin->OnNameChanged = [this](TBTPin* p) { MacroPinChanged(p); };
    if (auto* macro = dynamic_cast<TMakro*>(item)) {
        macro->OnReadData = [this](TMakro* m, TReader& r, uint8_t v) { ReadMacroGeometry(m, r, v); };
        macro->OnWriteData = [this](TMakro* m, TWriter& w) { WriteMacroRecord(m, w); };
        macro->OnEdited = [this](TMakro* m) { MacroRenamed(*m); };
    }
    if (auto* text = dynamic_cast<TText*>(item)) {
        text->Board = this;
        text->OnNeuZeichnen = [this](TText* t) { InvalidateAndPaint(t); };
    }
}

TPlatine* TPlatine::CreateInnerBoard(TMakro& macro)
{
    auto inner = std::make_unique<TPlatine>();
    inner->m_parentBoard = this;
    inner->m_ownerMacro = &macro;
    // Boards at every depth share one top, which is where DeleteSelection looks for a run in
    // preparation.
    inner->m_topBoard = Top();
    inner->m_clipboardStream = m_clipboardStream;
    // The editor's and the streams' handlers; the redraw handlers come from the inner board's
    // own view.
    TPlatineEvents& events = inner->m_events;
    // The handlers are copied, so one replaced on this board later does not reach inner boards
    // that already exist.
    events.OnChange = m_events.OnChange;
    events.OnPopupRequest = m_events.OnPopupRequest;
    events.OnModeChange = m_events.OnModeChange;
    events.OnAktTools = m_events.OnAktTools;
    events.OnMacroRemoving = m_events.OnMacroRemoving;
    events.OnMacroRenamed = m_events.OnMacroRenamed;
    inner->m_withFrontPanel = m_withFrontPanel;
    TPlatine* raw = inner.get();
    macro.SetInnerBoard(std::move(inner));
    return raw;
}

TSegment* TPlatine::AddSegment(QPoint p1, QPoint p2)
{
    auto segment = NewObject<TSegment>();
    segment->X1 = p1.x();
    segment->Y1 = p1.y();
    segment->X2 = p2.x();
    segment->Y2 = p2.y();
    segment->Normalize();
    TSegment* raw = segment.get();
    AppendItem(std::move(segment));
    InvalidateObject(raw);
    return raw;
}

TDesign* TPlatine::ElementDesign() const
{
    // The search climbs outwards and the nearest group wins. For a macro without a group inside a
    // macro that has one, the outer macro's group is returned; with no group on the way, it is the
    // outermost board's design.
    for (const TPlatine* board = this; board; board = board->m_parentBoard) {
        if (!board->m_ownerMacro)
            return board->m_design;
        if (TDesign* group = board->m_ownerMacro->Design)
            return group;
    }
    return nullptr;
}

// --- Removing items --------------------------------------------------------------------------

void TPlatine::ReleaseComponent(TIOBauteil& component)
{
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    if (auto* macro = dynamic_cast<TMakro*>(&component)) {
        // The handler is told first, while the macro still has its group and its inner board.
        if (m_events.OnMacroRemoving)
            m_events.OnMacroRemoving(*macro);
        ForgetNestedMacroGroups(*macro);
        if (macro->Design && macro->ParentDesign)
            frontPanel.DeleteGroup(*macro->ParentDesign, *macro->Design);
        // The group is gone now, and a pointer left here would be used again by ShowNumber or
        // ElementDesign.
        macro->Design = nullptr;
    }
    // One is passed as the number of leaving pins: with four macro pins still on the board, the
    // owner macro is set to three.
    if (dynamic_cast<TBTPin*>(&component) && m_deletingMacroPin && m_ownerMacro)
        m_ownerMacro->TakePinsFromBoard(*this, 1);  // the pin is still on the board
    frontPanel.RemoveElement(component);
}

void TPlatine::RemoveObject(TBauteil* item)
{
    // The search compares addresses only, so an item that is no longer on this board is ignored.
    if (IndexOfItem(item) >= 0)
        RemoveItems({item}, false);
}

// TakeOutAndFree calls this before it frees anything, so that these lists keep no dangling
// pointers. gone has to be sorted.
void TPlatine::ForgetItems(const std::vector<const TBauteil*>& gone)
{
    Forget(m_wireWork, gone);
    Forget(m_clockedItems, gone);
    Forget(m_simComponents, gone);
    Forget(m_macros, gone);
    Forget(m_wireRun, gone);
    Forget(m_jumps, gone);
}

void TPlatine::TakeOutAndFree(std::vector<const TBauteil*>& gone, bool withPinSegments)
{
    // A component takes its pin segments with it; they mean nothing without it.
    if (withPinSegments) {
        // Segments are added behind the sorted part while the search is still going on, so only
        // the first given entries may be searched. The whole list is sorted again afterwards for
        // Holds.
        const size_t given = gone.size();
        for (const auto& item : m_items) {
            auto* segment = dynamic_cast<TSegment*>(item.get());
            if (segment && segment->Owner
                && std::binary_search(gone.begin(), gone.begin() + given, segment->Owner))
                gone.push_back(segment);
        }
        SortUnique(gone);
    }
    ForgetItems(gone);
    // The runs hold pointers to components and rely on unbroken numbering, so they are dropped;
    // the next AddComponent of a class builds its run anew.
    m_classRuns.clear();
    std::vector<std::unique_ptr<TBauteil>> removed;
    removed.reserve(gone.size());
    // The remaining items move up without changing their order, on which the numbering rests: A B
    // C D without B and D becomes A C. Before the first gap an item is moved onto itself, which
    // unique_ptr allows.
    auto kept = m_items.begin();
    for (auto& item : m_items) {
        if (Holds(gone, item.get()))
            removed.push_back(std::move(item));
        else
            *kept++ = std::move(item);
    }
    m_items.erase(kept, m_items.end());
    // The bounds are read while the removed items still exist.
    if (!m_noPaint && m_events.OnInvalidateRect) {
        for (const auto& item : removed)
            m_events.OnInvalidateRect(item->GetBounds());
    }
    // Pin segments go before the components they belong to.
    for (auto& item : removed) {
        if (dynamic_cast<TSegment*>(item.get()))
            item.reset();
    }
}

void TPlatine::RemoveItems(const std::vector<TBauteil*>& items, bool macroPinsLeave)
{
    if (items.empty())
        return;
    std::vector<const TBauteil*> gone;
    gone.reserve(items.size());
    std::unordered_set<std::string> classes;
    for (TBauteil* item : items) {
        if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
            const bool macroPin = macroPinsLeave && dynamic_cast<TBTPin*>(item);
            if (m_withFrontPanel) {
                // The flag is up only during this release, so that ReleaseComponent updates the
                // owner macro's pins for a leaving macro pin and for nothing else.
                TFlagGuard pinFlag(m_deletingMacroPin, macroPin);
                ReleaseComponent(*component);
            }
            // The name is copied into a string because it is needed for numbering after the
            // component has been freed.
            classes.insert(component->ClassName());
            if (macroPin) {
                // The next macro pin's handler counts the pins still on the board.
                std::vector<const TBauteil*> pin{item};
                TakeOutAndFree(pin, true);
                continue;
            }
        } else if (auto* segment = dynamic_cast<TSegment*>(item)) {
            // A pin segment going alone: its pin must not keep pointing at it.
            if (TBauteilPin* pin = segment->Pin(); pin && pin->Segment == segment)
                pin->Segment = nullptr;
        }
        gone.push_back(item);
    }
    SortUnique(gone);
    // When only segments were given there is no component whose pin segments must be looked for,
    // which saves a walk over the items.
    if (!gone.empty())
        TakeOutAndFree(gone, !classes.empty());

    if (m_destroying)
        return;
    // Each class touched is numbered anew in one walk, as RenumberClass numbers one.
    if (!classes.empty()) {
        // Counting starts at 0 and goes up before each use: when the second of three components is
        // removed, the former third is shown as 2.
        std::unordered_map<std::string, int32_t> numbers;
        for (const std::string& name : classes)
            numbers.emplace(name, 0);
        for (const auto& item : m_items) {
            auto* component = dynamic_cast<TIOBauteil*>(item.get());
            if (!component)
                continue;
            if (auto number = numbers.find(component->ClassName()); number != numbers.end())
                ShowNumber(component, ++number->second);
        }
    }
    // An inner board's name contains its macro's designator, so the names are renewed after the
    // numbers.
    SetBoardName(m_boardName);
    RegisterDdeServers();
}

void TPlatine::DeleteSelection()
{
    // Leaving before the web server is stopped keeps the stop and start calls paired.
    if (Top()->m_preparing)
        return;  // the run being prepared holds references into the items
    FrontPanelHooks().StopWebServer();
    if (!m_noPaint)
        DetachSelectedWires();
    bool wasNoPaint = false;
    {
        // Each removal would ask for its own redraw; they are held back here and one Repaint
        // follows. The former flag is kept, so a caller that had already switched painting off
        // gets none.
        TFlagGuard noPaint(m_noPaint, true);
        wasNoPaint = noPaint.Old();
        // Pin segments go with their components, never alone.
        RemoveItems(SelectedItems(), true);
    }
    if (!wasNoPaint)
        Repaint();
    if (m_events.OnAktTools)
        m_events.OnAktTools(this);
    FrontPanelHooks().StartWebServer();
}

void TPlatine::RemovePinSegments(TIOBauteil* component)
{
    // The pins let go of their segments first, so that none is left pointing at a freed one.
    for (auto& pin : component->Inputs)
        pin->Segment = nullptr;
    for (auto& pin : component->Outputs)
        pin->Segment = nullptr;
    // The segments are collected before any is removed, because RemoveItems rearranges the list
    // being walked.
    std::vector<TBauteil*> segments;
    for (const auto& item : m_items) {
        auto* segment = dynamic_cast<TSegment*>(item.get());
        if (segment && segment->Owner == component)
            segments.push_back(segment);
    }
    RemoveItems(segments, false);
}

// --- Numbers and names -----------------------------------------------------------------------

void TPlatine::RenumberClass(const char* className)
{
    std::vector<TIOBauteil*> members;
    for (const auto& item : m_items) {
        if (!IsClass(*item, className))
            continue;
        if (auto* component = dynamic_cast<TIOBauteil*>(item.get())) {
            members.push_back(component);
            ShowNumber(component, int32_t(members.size()));
        }
    }
    // An empty run is not stored, since NumberAppendedComponent takes the last member without
    // asking.
    if (members.empty())
        m_classRuns.erase(className);
    else
        m_classRuns[className] = std::move(members);
}

void TPlatine::ShowNumber(TIOBauteil* component, int32_t number)
{
    // The number is set before the captions and element names below are fetched, so that they are
    // built with it.
    component->SetNumber(number);
    InvalidateObject(component);
    const TBoardServiceHooks& services = BoardServiceHooks();
    if (component->HasRole(TItemRole::Analyser) && services.UpdateAnalyserCaption)
        services.UpdateAnalyserCaption(*component);
    TFrontPanelHooks& frontPanel = FrontPanelHooks();
    if (auto* macro = dynamic_cast<TMakro*>(component); macro && macro->Design)
        frontPanel.SetGroupCaption(*macro->Design, macro->GroupCaption());
    if (component->Link)
        frontPanel.SetElementName(*component->Link, component->Designator());
}

void TPlatine::SetBoardName(const QString& name)
{
    m_boardName = name;
    // Inner boards are named before the topics of this board are set; each inner board does the
    // same for its own items, down to the deepest macro.
    for (const auto& item : m_items)
        NameInnerBoard(item.get());
    for (const auto& item : m_items)
        SetDdeTopic(item.get());
}

void TPlatine::NameInnerBoard(TBauteil* item)
{
    auto* macro = dynamic_cast<TMakro*>(item);
    // On board "MAIN" a macro with the designator "M2" names its inner board "MAIN_M2", and a
    // macro within that one adds a further part.
    if (macro && macro->InnerBoard())
        macro->InnerBoard()->SetBoardName(m_boardName + QLatin1Char('_') + macro->Designator());
}

void TPlatine::SetDdeTopic(TBauteil* item)
{
    const TBoardServiceHooks& services = BoardServiceHooks();
    auto* component = dynamic_cast<TIOBauteil*>(item);
    if (services.SetDdeServerTopic && component && component->HasRole(TItemRole::DdeServer))
        services.SetDdeServerTopic(*component, m_boardName);
}

bool TPlatine::NamedForDde() const
{
    // An inner board still named "MAIN" has not been named by its holder yet.
    return !(IsInnerBoard() && m_boardName == QLatin1String("MAIN"));
}

void TPlatine::RegisterDdeServers()
{
    if (!NamedForDde())
        return;
    for (const auto& item : m_items)
        RegisterDdeServer(item.get());
}

void TPlatine::RegisterDdeServer(TBauteil* item)
{
    const TBoardServiceHooks& services = BoardServiceHooks();
    if (auto* macro = dynamic_cast<TMakro*>(item)) {
        // The inner board makes the naming test again for itself and goes on to macros nested
        // deeper.
        if (macro->InnerBoard())
            macro->InnerBoard()->RegisterDdeServers();
    } else if (auto* component = dynamic_cast<TIOBauteil*>(item);
               component && component->HasRole(TItemRole::DdeServer)
               && services.CreateDdeServerItems) {
        services.CreateDdeServerItems(*component);
    }
}

// --- Pin segments and pin-change handlers ----------------------------------------------------

void TPlatine::AttachPinSegments(TIOBauteil* component)
{
    // Other components get no pin segments, and their pins are left as they are.
    if (!dynamic_cast<TGrundBT*>(component) && !dynamic_cast<TMakro*>(component))
        return;
    auto attach = [this, component](std::vector<std::unique_ptr<TBauteilPin>>& pins, bool input) {
        for (size_t i = 0; i < pins.size(); ++i) {
            TBauteilPin& pin = *pins[i];
            // The segment starts with no length, both ends lying on the pin.
            TSegment* segment = AddSegment(QPoint(pin.X, pin.Y), QPoint(pin.X, pin.Y));
            // Pin and segment refer to each other: Owner, side and index lead to the pin,
            // pin.Segment leads back. Whoever removes one has to clear the other side.
            // TakeOutAndFree also finds the segments to remove by Owner.
            segment->Owner = component;
            segment->InputSide = input;
            segment->Selected = true;
            segment->PinIndex = int32_t(i);
            pin.Segment = segment;
        }
    };
    attach(component->Inputs, true);
    attach(component->Outputs, false);
}

void TPlatine::BeforePinsChange(TIOBauteil*)
{
    // A settings change detaches the wires once, before its first component changes.
    if (m_changingSettings && std::exchange(m_wiresDetached, true))
        return;
    // Reached on every call outside a settings change, where m_wiresDetached is left untouched,
    // and on the first call within one.
    DetachSelectedWires();
}

void TPlatine::PinsChanged(TIOBauteil* component)
{
    // The old segments must go first: they are found by their Owner, so attaching before removing
    // would take the new ones away too.
    RemovePinSegments(component);
    AttachPinSegments(component);
    if (m_changingSettings)
        m_pinsReattached = true;  // normalised when the settings change ends
    else
        NormaliseSelectedWires();
    if (dynamic_cast<TMakro*>(component))
        InvalidateObject(component);
    else
        Repaint();
}

void TPlatine::MacroPinChanged(TBTPin* pin)
{
    InvalidateObject(pin);
    // The owner macro is addressed by pin number, so only the name at that one position changes.
    if (m_ownerMacro)
        m_ownerMacro->SetPinName(pin->Number, pin->PinName());
}

void TPlatine::MacroRenamed(TMakro& macro)
{
    InvalidateObject(&macro);
    // A renamed group drops the number that reading gave its caption.
    if (macro.Design)
        FrontPanelHooks().SetGroupCaption(*macro.Design,
                                          QStringLiteral("Makro: ") + macro.MacroName());
    if (m_events.OnMacroRenamed)
        m_events.OnMacroRenamed(macro);
}

// --- Queries ---------------------------------------------------------------------------------

void TPlatine::CollectJumps()
{
    // The list is rebuilt from nothing, so calling this again adds no duplicates.
    m_jumps.clear();
    for (const auto& item : m_items) {
        auto* component = dynamic_cast<TIOBauteil*>(item.get());
        if (component && component->HasRole(TItemRole::Jump))
            m_jumps.push_back(component);
    }
}

int32_t TPlatine::MacroPinCount() const
{
    return int32_t(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) {
        return dynamic_cast<const TBTPin*>(item.get()) != nullptr;
    }));
}

QString TPlatine::MacroPinLabel(int32_t number) const
{
    // Where two pins carry the same number the first in item order counts, as in
    // TMakro::TakePinsFromBoard. Without a match the label is empty.
    for (const auto& item : m_items) {
        const auto* pin = dynamic_cast<const TBTPin*>(item.get());
        if (pin && pin->Number == number)
            return pin->PinName();
    }
    return QString();
}

int TPlatine::IndexOfItem(const TBauteil* item) const
{
    // The item itself is not touched, so the address may belong to one that has been freed; -1
    // means it is not on this board.
    for (size_t k = 0; k < m_items.size(); ++k) {
        if (m_items[k].get() == item)
            return int(k);
    }
    return -1;
}

// --- Redraw requests -------------------------------------------------------------------------

void TPlatine::InvalidateObject(TBauteil* item)
{
    // A null item is accepted and ignored.
    if (m_noPaint || !m_events.OnInvalidateRect || !item)
        return;
    m_events.OnInvalidateRect(item->GetBounds());
}

void TPlatine::InvalidateAndPaint(TBauteil* item)
{
    // This asks for a redraw and does no painting itself; when the drawing happens is up to the
    // handler.
    InvalidateObject(item);
}

void TPlatine::Repaint()
{
    if (!m_noPaint && m_events.OnRepaint)
        m_events.OnRepaint();
}
