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

// Changed points kept by row and by column, so that a segment finds those on it in log time
// however many components changed.
class TChangedPoints {
public:
    void Add(QPoint p)
    {
        m_rows[p.y()].insert(p.x());
        m_columns[p.x()].insert(p.y());
    }
    bool Empty() const { return m_rows.empty(); }
    // At an end of the segment or inside it.
    bool Touch(const TSegment& s) const
    {
        if (Holds(s.X1, s.Y1) || Holds(s.X2, s.Y2))
            return true;
        return s.IsVertical() ? Between(m_columns, s.X1, s.Y1, s.Y2)
                              : Between(m_rows, s.Y1, s.X1, s.X2);
    }

private:
    using TLines = std::map<int32_t, std::set<int32_t>>;
    bool Holds(int32_t x, int32_t y) const
    {
        const auto row = m_rows.find(y);
        return row != m_rows.end() && row->second.contains(x);
    }
    // A point on the line strictly between from and to.
    static bool Between(const TLines& lines, int32_t line, int32_t from, int32_t to)
    {
        const auto on = lines.find(line);
        if (on == lines.end())
            return false;
        const auto next = on->second.upper_bound(from);
        return next != on->second.end() && *next < to;
    }
    TLines m_rows, m_columns;
};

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
    TChangedPoints changed;
    for (TIOBauteil* component : components) {
        const TPinPlaces before = PinPlacesOf(*component);
        change(*component);
        for (const QPoint p : ChangedPoints(before, PinPlacesOf(*component)))
            changed.Add(p);
    }
    if (changed.Empty())
        return;
    std::vector<TSegment*> wires;
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (s && !s->IsPinSegment() && changed.Touch(*s))
            wires.push_back(s);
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
