// A change of a component's settings that may give it other pins: a meter of another model, a
// bus of another width, a list with more entries. The pins are laid out anew around the body,
// so a pin may move, vanish or be replaced by another one at the same point, while the wires
// stay where they are. A wire stays only at a point that still holds the pin it was on.
#include "core/board/Platine.h"

#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"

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

// The points whose pin is not the one that lay there before (a point that lost its pin or
// gained one included).
std::vector<QPoint> ChangedPoints(const TPinPlaces& before, const TPinPlaces& after)
{
    std::vector<QPoint> changed;
    for (const auto& [at, pin] : before) {
        const auto now = after.find(at);
        if (now == after.end() || now->second != pin)
            changed.emplace_back(at.first, at.second);
    }
    for (const auto& [at, pin] : after) {
        if (!before.contains(at))
            changed.emplace_back(at.first, at.second);
    }
    return changed;
}

bool Touches(const TSegment& s, QPoint p)
{
    return QPoint(s.X1, s.Y1) == p || QPoint(s.X2, s.Y2) == p || s.ContainsInnerPoint(p.x(), p.y());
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
    const TPinPlaces before = PinPlacesOf(component);
    change();
    const std::vector<QPoint> changed = ChangedPoints(before, PinPlacesOf(component));
    if (changed.empty())
        return;
    std::vector<TSegment*> wires;
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (!s || s->IsPinSegment())
            continue;
        for (const QPoint p : changed) {
            if (Touches(*s, p)) {
                wires.push_back(s);
                break;
            }
        }
    }
    RemoveWires(wires);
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
