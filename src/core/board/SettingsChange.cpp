// A change of a component's settings that may give it other pins: a meter of another model, a
// bus of another width, a list with more entries. The pins are laid out anew around the body,
// so a pin may move, vanish or be replaced by another one at the same point, while the wires
// stay where they are. A wire is taken off only where it would join a pin it did not join
// before: at a point that held another pin. A wire at a point whose pin went stays there, free
// (the pin finds it again when the setting comes back); a wire that ends where no pin was joins
// the pin that comes there; a wire that passes over the point of a pin that came is joined to
// it, as any wire over a pin's point is when the board is read again. The user is told of
// wires taken off, of passing wires joined and of wires a pin left.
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

// The points of a component's pins that a wire reaches.
TPoints WiredPointsOf(const TIOBauteil& component)
{
    TPoints wired;
    for (const auto* pins : {&component.Inputs, &component.Outputs})
        for (const auto& pin : *pins)
            if (pin->Connected)
                wired.emplace(pin->X, pin->Y);
    return wired;
}

// What a change did to a component's pin points.
struct TPinMoves {
    TPoints Replaced;  // held a pin and now hold another
    TPoints Came;      // hold a pin and held none
    bool LeftWire = false; // a pin that a wire reached went from its point, none came there
};

// Adds the component's pin points that changed to `moves`; tells whether any did. `wired`:
// the points of its pins that wires reached before.
bool ComparePins(const TIOBauteil& component, const TPinPlaces& before, const TPoints& wired,
                 TPinMoves& moves)
{
    const TPinPlaces after = PinPlacesOf(component);
    bool changed = false;
    for (const auto& [at, pin] : before) {
        const auto now = after.find(at);
        if (now == after.end())
            moves.LeftWire = moves.LeftWire || wired.contains(at);
        else if (now->second != pin)
            moves.Replaced.insert(at);
        else
            continue;
        changed = true;
    }
    for (const auto& [at, pin] : after) {
        if (!before.contains(at)) {
            moves.Came.insert(at);
            changed = true;
        }
    }
    return changed;
}

// Whether a point of `came` lies inside the wire segment, not at its ends: one lookup, in the
// points by column for a vertical segment and by row (y, x) for a horizontal one.
bool PassesOverAny(const TSegment& s, const TPoints& came, const TPoints& cameByRow)
{
    if (s.IsVertical()) {
        const auto it = came.upper_bound({s.X1, s.Y1});
        return it != came.end() && it->first == s.X1 && it->second < s.Y2;
    }
    const auto it = cameByRow.upper_bound({s.Y1, s.X1});
    return it != cameByRow.end() && it->first == s.Y1 && it->second < s.X2;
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
    TPinMoves moves;
    bool pinsChanged = false;
    {
        TFlagGuard changing(m_changingSettings, true);
        m_wiresDetached = false;
        m_pinsReattached = false;
        try {
            for (TIOBauteil* component : components) {
                const TPinPlaces before = PinPlacesOf(*component);
                const TPoints wired = WiredPointsOf(*component);
                change(*component);
                pinsChanged = ComparePins(*component, before, wired, moves) || pinsChanged;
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
    // Wires at points that hold another pin are taken off; the user hears of those, of wires
    // passing over a pin that came (the normalisation joins them to it) and of wired pins that
    // left their wires.
    std::vector<TSegment*> cut;
    unsigned told = moves.LeftWire ? kPinLeftWire : 0;
    if (!moves.Replaced.empty() || !moves.Came.empty()) {
        TPoints cameByRow;
        for (const auto& [x, y] : moves.Came)
            cameByRow.emplace(y, x);
        for (const auto& item : m_items) {
            auto* s = dynamic_cast<TSegment*>(item.get());
            if (!s || s->IsPinSegment())
                continue;
            if (moves.Replaced.contains({s->X1, s->Y1}) || moves.Replaced.contains({s->X2, s->Y2}))
                cut.push_back(s);
            if (PassesOverAny(*s, moves.Came, cameByRow))
                told |= kPinJoinedWire;
        }
    }
    if (!cut.empty()) {
        told |= kWiresRemoved;
        RemoveWires(cut);
    } else {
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
    TellPinChanges(told);
}

void TPlatine::TellPinChanges(unsigned what)
{
    m_pinChanges |= what;
    if (m_pinNoticeHolds > 0 || m_pinChanges == 0)
        return;
    what = std::exchange(m_pinChanges, 0u);
    QString text = Lang3Q("Die neuen Einstellungen ändern die Pins.",
                          "The new settings change the pins.",
                          "Les nouveaux réglages modifient les pins.");
    if (what & kWiresRemoved)
        text += Lang3Q(" Leitungen, die jetzt an einem anderen Pin enden würden, wurden entfernt.",
                       " Wires that would now end on another pin were removed.",
                       " Les lignes qui aboutiraient maintenant à un autre pin ont été "
                       "supprimées.");
    if (what & kPinJoinedWire)
        text += Lang3Q(" Pins liegen jetzt auf Leitungen, die dort vorbeiführten, und sind mit "
                       "ihnen verbunden.",
                       " Pins now lie on wires that passed there and are connected to them.",
                       " Des pins se trouvent maintenant sur des lignes qui passaient là et y "
                       "sont reliés.");
    if (what & kPinLeftWire)
        text += Lang3Q(" Pins, an denen Leitungen endeten, liegen jetzt an anderer Stelle: diese "
                       "Leitungen sind nicht mehr verbunden.",
                       " Pins at which wires ended now lie elsewhere: those wires are no longer "
                       "connected.",
                       " Des pins auxquels aboutissaient des lignes se trouvent maintenant "
                       "ailleurs : ces lignes ne sont plus reliées.");
    MessageBoxText(text, Translate(QStringLiteral("Eigenschaften")), mbOK, mtInformation);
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
