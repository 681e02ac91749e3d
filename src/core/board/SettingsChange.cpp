// A change of a component's settings that may give it other pins: a meter of another model, a
// bus of another width, a list with more entries. The pins are laid out anew around the body,
// so a pin may move, vanish or be replaced by another one at the same point, while the wires
// stay where they are. A wire is taken off only where it would join a pin it did not join
// before: at a point that held another pin. A wire at a point whose pin went stays there, free
// (the pin finds it again when the setting comes back); a wire that ends where no pin was joins
// the pin that comes there; a wire that passes over the point of a pin that came stays out of
// its net.
#include "core/board/FlagGuard.h"
#include "core/board/Platine.h"

#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <map>
#include <set>
#include <tuple>
#include <utility>

namespace {

// Which pin lies at a point: its side, its name and its place among the pins of that side and
// name (names need not be unique).
using TPinIdentity = std::tuple<bool, QString, int>;
using TPinPlaces = std::map<std::pair<int32_t, int32_t>, TPinIdentity>;

TPinPlaces PinPlacesOf(const TIOBauteil& component)
{
    TPinPlaces places;
    auto add = [&places](const std::vector<std::unique_ptr<TBauteilPin>>& pins, bool input) {
        std::map<QString, int> seen;
        for (const auto& pin : pins)
            places[{pin->X, pin->Y}] = TPinIdentity(input, pin->Name(), seen[pin->Name()]++);
    };
    add(component.Inputs, true);
    add(component.Outputs, false);
    return places;
}

using TPoints = std::set<std::pair<int32_t, int32_t>>;

// The points of a component's pins whose wires stay off their nets: the pins a settings change
// put over wires passing there.
TPoints PointsApart(const TIOBauteil& component)
{
    TPoints apart;
    auto add = [&apart](const std::vector<std::unique_ptr<TBauteilPin>>& pins) {
        for (const auto& pin : pins) {
            const auto* s = static_cast<const TSegment*>(pin->Segment);
            if (s && s->PassingWiresApart)
                apart.emplace(pin->X, pin->Y);
        }
    };
    add(component.Inputs);
    add(component.Outputs);
    return apart;
}

// Marks the pin segments of the points whose pin is not the one that lay there before (a pin
// came, or another one), and of those kept apart before whose pin stayed: a wire passing there
// keeps its own net. Adds the points that held another pin to `replaced`, and tells whether
// any pin point changed.
bool MarkPinsApart(const TIOBauteil& component, const TPinPlaces& before, const TPoints& apartBefore,
                   TPoints& replaced)
{
    const TPinPlaces after = PinPlacesOf(component);
    bool changed = before.size() != after.size();
    for (const auto& [at, pin] : before) {
        const auto now = after.find(at);
        if (now == after.end())
            changed = true;
        else if (now->second != pin)
            replaced.insert(at);
    }
    auto mark = [&](const std::vector<std::unique_ptr<TBauteilPin>>& pins) {
        for (const auto& pin : pins) {
            auto* s = static_cast<TSegment*>(pin->Segment);
            if (!s)
                continue;
            const std::pair<int32_t, int32_t> at(pin->X, pin->Y);
            const auto was = before.find(at);
            const bool came = was == before.end() || was->second != after.at(at);
            changed = changed || came;
            s->PassingWiresApart = came || apartBefore.contains(at);
        }
    };
    mark(component.Inputs);
    mark(component.Outputs);
    return changed || !replaced.empty();
}

} // namespace

void TPlatine::RemoveWires(const std::vector<TSegment*>& segments)
{
    if (segments.empty())
        return;
    std::set<std::pair<int32_t, int32_t>> ends;
    for (const TSegment* s : segments) {
        ends.emplace(s->X1, s->Y1);
        ends.emplace(s->X2, s->Y2);
    }
    RemoveItems(std::vector<TBauteil*>(segments.begin(), segments.end()), false);
    // The pins at the removed ends are free until the normalisation finds a wire on them. A rare
    // edit: the whole board is normalised, so that ends are counted completely.
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (TBauteilPin* pin = s ? s->Pin() : nullptr; pin && ends.contains({s->X1, s->Y1})) {
            pin->Connected = false;
            InvalidateObject(s->Owner);
        }
    }
    NormaliseAllWires();
}

void TPlatine::ChangeSettings(TIOBauteil& component, const std::function<void()>& change)
{
    ChangeSettings({&component}, [&change](TIOBauteil&) { change(); });
}

void TPlatine::ChangeSettings(const std::vector<TIOBauteil*>& components,
                              const std::function<void(TIOBauteil&)>& change)
{
    // Within a change (a dialog whose element changes the component's list again) the outer
    // change looks at the pins before and after the whole of it.
    if (m_changingSettings) {
        for (TIOBauteil* component : components)
            change(*component);
        return;
    }
    // The wires come off the pins once, before the first component changes, and are
    // normalised once, after the last: in between no wire is merged or split at a pin point
    // that is still to be looked at.
    TPoints replaced;
    bool pinsChanged = false;
    {
        TFlagGuard changing(m_changingSettings, true);
        m_wiresDetached = false;
        m_pinsReattached = false;
        try {
            for (TIOBauteil* component : components) {
                const TPinPlaces before = PinPlacesOf(*component);
                const TPoints apart = PointsApart(*component);
                change(*component);
                pinsChanged = MarkPinsApart(*component, before, apart, replaced) || pinsChanged;
            }
        } catch (...) {
            m_changingSettings = false;
            NormaliseSelectedWires();  // the wires as they are, not left half detached
            throw;
        }
        pinsChanged = pinsChanged || m_wiresDetached || m_pinsReattached;
    }
    if (!pinsChanged)
        return;
    // The normalisation marks again the pins that wires reach.
    for (TIOBauteil* component : components) {
        for (const auto* pins : {&component->Inputs, &component->Outputs})
            for (const auto& pin : *pins)
                pin->Connected = false;
        InvalidateObject(component);
    }
    std::vector<TSegment*> cut;
    if (!replaced.empty()) {
        for (const auto& item : m_items) {
            auto* s = dynamic_cast<TSegment*>(item.get());
            if (s && !s->IsPinSegment()
                && (replaced.contains({s->X1, s->Y1}) || replaced.contains({s->X2, s->Y2})))
                cut.push_back(s);
        }
    }
    if (!cut.empty()) {
        RemoveWires(cut);
        TellWiresCut();
        return;
    }
    // The changed components' pins are looked at whether or not they are selected.
    std::vector<std::pair<TBauteil*, bool>> selection;
    for (TIOBauteil* component : components) {
        for (const auto* pins : {&component->Inputs, &component->Outputs}) {
            for (const auto& pin : *pins) {
                if (TBauteil* s = pin->Segment) {
                    selection.emplace_back(s, s->Selected);
                    s->Selected = true;
                }
            }
        }
    }
    NormaliseSelectedWires();
    for (const auto& [s, selected] : selection)
        s->Selected = selected;
}

void TPlatine::TellWiresCut()
{
    if (m_cutNoticeHolds > 0) {
        m_wiresCut = true;
        return;
    }
    m_wiresCut = false;
    MessageBoxText(Lang3Q("Die neuen Einstellungen ändern die Pins. Leitungen, die jetzt an "
                          "einem anderen Pin enden würden, wurden entfernt.",
                          "The new settings change the pins. Wires that would now end on another "
                          "pin were removed.",
                          "Les nouveaux réglages modifient les pins. Les lignes qui aboutiraient "
                          "maintenant à un autre pin ont été supprimées."),
                   Translate(QStringLiteral("Eigenschaften")), mbOK, mtInformation);
}

int TPlatine::EditItemProperties(TBauteil& item)
{
    auto* component = dynamic_cast<TIOBauteil*>(&item);
    if (!component)
        return item.EditProperties();
    int result = 0;
    ChangeSettings(*component, [&] { result = item.EditProperties(); });
    return result;
}
