// Wire ends on pins: where a point belongs to a pin (its zone, or the half of a component's body
// beside it), the ends drawn or dragged there joined to their pins, and the word for an end
// left open on a component and for a leg that would join a pin besides the one clicked.
#include "core/board/Platine.h"

#include "core/board/SegmentEnds.h"
#include "core/board/WireIndex.h"
#include "core/circuit/Segment.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>

// Named, not anonymous: a helper of PlatineEditing.cpp bears the same name, and a unity batch
// may hold both.
namespace pin_ends {

TSegment* AsPinSegment(TBauteil* item)
{
    auto* segment = dynamic_cast<TSegment*>(item);
    return segment && segment->Owner ? segment : nullptr;
}

// The leg from `from` to `to`, in normal direction.
void SetLeg(TSegment& leg, QPoint from, QPoint to)
{
    leg.X1 = std::min(from.x(), to.x());
    leg.Y1 = std::min(from.y(), to.y());
    leg.X2 = std::max(from.x(), to.x());
    leg.Y2 = std::max(from.y(), to.y());
}

// The segment meets the leg only at `at`, an end of both.
bool MeetsOnlyAt(const TSegment& s, const TSegment& leg, QPoint at)
{
    const QPoint other = SegmentStart(s) == at ? SegmentEnd(s) : SegmentStart(s);
    const QPoint legOther = SegmentStart(leg) == at ? SegmentEnd(leg) : SegmentStart(leg);
    return (SegmentStart(s) == at || SegmentEnd(s) == at) && (SegmentStart(leg) == at || SegmentEnd(leg) == at)
           && other != legOther && !InsideSegment(leg, other) && !InsideSegment(s, legOther);
}

// The body with its outline holds the point.
bool OnBody(const TIOBauteil& c, QPoint p)
{
    return p.x() >= c.Body.Left && p.x() <= c.Body.Right && p.y() >= c.Body.Top
           && p.y() <= c.Body.Bottom;
}

// A point on a component's body, and the pin it stands for: on the pins' side of the body, the
// pin whose row is nearest; none on a side without pins, where two rows are as near, or where
// that pin lies farther than a pin's pitch from the point.
struct TBodyPoint {
    const TIOBauteil* Owner = nullptr;
    TSegment* Pin = nullptr;
    TSegment* Tie = nullptr;  // a second pin as near as Pin: the point stands for neither
    TSegment* Taken() const { return Tie ? nullptr : Pin; }
};

// The pins' pitch: a point on a body farther than this from the pin it would stand for stands
// for none.
constexpr int64_t kPinPitch = 40;

// The square of the distance from p to the pin as drawn: its line from the connection point
// to the body.
int64_t SquaredDistanceToPin(const TIOBauteil& c, const TSegment& pin, QPoint p)
{
    const bool onLeft = pin.InputSide != c.Mirrored;
    const int32_t from = onLeft ? pin.X1 : c.Body.Right;
    const int32_t to = onLeft ? c.Body.Left : pin.X1;
    const int64_t dx = p.x() < from ? from - p.x() : p.x() > to ? p.x() - to : 0;
    const int64_t dy = p.y() - pin.Y1;
    return dx * dx + dy * dy;
}

TBodyPoint PinOfBody(const TIOBauteil& c, QPoint p)
{
    TBodyPoint found{&c, nullptr, nullptr};
    const int32_t depth = (c.Body.Right - c.Body.Left) / 2;
    const bool left = p.x() <= c.Body.Left + depth;
    const bool right = p.x() >= c.Body.Right - depth;
    int32_t nearest = 0;
    for (const auto* pins : {&c.Inputs, &c.Outputs}) {
        for (const auto& pin : *pins) {
            auto* s = dynamic_cast<TSegment*>(pin->Segment);
            if (!s)
                continue;
            const bool onLeft = s->InputSide != c.Mirrored;
            if (onLeft ? !left : !right)
                continue;
            const int32_t distance = std::abs(s->Y1 - p.y());
            if (!found.Pin || distance < nearest) {
                found.Pin = s;
                found.Tie = nullptr;
                nearest = distance;
            } else if (distance == nearest && SegmentStart(*s) != SegmentStart(*found.Pin)) {
                found.Tie = s;
            }
        }
    }
    // A corner or an edge far from every pin, such as the top of a tall body halfway across,
    // is aimed at none of them.
    if (found.Pin && SquaredDistanceToPin(c, *found.Pin, p) > kPinPitch * kPinPitch)
        return {&c, nullptr, nullptr};
    return found;
}

// The pins' zones (TPlatine::PinZone) by the row of the connection point and then by left
// edge: the zone that holds a point, as TPlatine::WirePointAt chooses it, in the logarithm of
// the number of pins.
class TPinZones {
public:
    explicit TPinZones(const std::vector<std::unique_ptr<TBauteil>>& items)
    {
        for (const auto& item : items) {
            auto* s = dynamic_cast<TSegment*>(item.get());
            if (!s || !s->IsPinSegment())
                continue;
            const TRect zone = TPlatine::PinZone(*s);
            m_zones.push_back({zone, s, uint32_t(m_zones.size())});
            m_widest = std::max(m_widest, zone.Width());
        }
        std::sort(m_zones.begin(), m_zones.end(), [](const TZone& a, const TZone& b) {
            return std::pair(a.Pin->Y1, a.Zone.Left) < std::pair(b.Pin->Y1, b.Zone.Left);
        });
    }
    bool Empty() const { return m_zones.empty(); }
    // The pin segment whose zone holds p: the nearest connection point, the first pin in
    // board order where two are as near; nullptr for none.
    TSegment* At(QPoint p) const
    {
        const TZone* found = nullptr;
        int32_t nearest = 0;
        const auto byRow = [](const TZone& z, int32_t y) { return z.Pin->Y1 < y; };
        auto row = std::lower_bound(m_zones.begin(), m_zones.end(),
                                    p.y() - TSegment::kPinCatch, byRow);
        while (row != m_zones.end() && row->Pin->Y1 <= p.y() + TSegment::kPinCatch) {
            const int32_t y = row->Pin->Y1;
            const auto rowEnd = std::partition_point(
                row, m_zones.end(), [y](const TZone& z) { return z.Pin->Y1 == y; });
            // The zones of the row that begin at p or before, back to the widest zone's width.
            auto z = std::partition_point(row, rowEnd,
                                          [&p](const TZone& z) { return z.Zone.Left <= p.x(); });
            while (z != row && (z - 1)->Zone.Left > p.x() - m_widest) {
                --z;
                if (!z->Zone.Contains(p))
                    continue;
                const int32_t distance =
                    std::max(std::abs(z->Pin->X1 - p.x()), std::abs(y - p.y()));
                if (!found || distance < nearest
                    || (distance == nearest && z->Order < found->Order)) {
                    found = &*z;
                    nearest = distance;
                }
            }
            row = rowEnd;
        }
        return found ? found->Pin : nullptr;
    }

private:
    struct TZone {
        TRect Zone;
        TSegment* Pin;
        uint32_t Order;  // in board order
    };
    std::vector<TZone> m_zones;
    int32_t m_widest = 0;
};

// The components' bodies by the square cells of the board they cover: the body that holds a
// point (the last in board order, drawn over the others, where several do) without a walk
// over every component.
class TBodies {
public:
    explicit TBodies(const std::vector<std::unique_ptr<TBauteil>>& items)
    {
        for (const auto& item : items) {
            const auto* c = dynamic_cast<const TIOBauteil*>(item.get());
            if (!c)
                continue;
            const TRect& b = c->Body;
            // A body no larger than the board; a few cells each.
            const int32_t left = Cell(std::max(b.Left, -kReach));
            const int32_t right = Cell(std::min(b.Right, kReach));
            const int32_t top = Cell(std::max(b.Top, -kReach));
            const int32_t bottom = Cell(std::min(b.Bottom, kReach));
            for (int32_t cy = top; cy <= bottom; ++cy)
                for (int32_t cx = left; cx <= right; ++cx)
                    m_cells.push_back({Key(cx, cy), uint32_t(m_bodies.size())});
            m_bodies.push_back(c);
        }
        std::sort(m_cells.begin(), m_cells.end());
    }
    const TIOBauteil* At(QPoint p) const
    {
        const uint64_t key = Key(Cell(p.x()), Cell(p.y()));
        auto it = std::lower_bound(m_cells.begin(), m_cells.end(), std::pair(key, uint32_t(0)));
        const TIOBauteil* found = nullptr;
        for (; it != m_cells.end() && it->first == key; ++it)
            if (OnBody(*m_bodies[it->second], p))
                found = m_bodies[it->second];
        return found;
    }

private:
    static constexpr int32_t kCellBits = 8;       // cells of 256 board units
    static constexpr int32_t kReach = 1 << 24;    // well beyond any board
    static int32_t Cell(int32_t v) { return v >> kCellBits; }
    static uint64_t Key(int32_t cx, int32_t cy)
    {
        return (uint64_t(uint32_t(cy)) << 32) | uint32_t(cx);
    }
    std::vector<std::pair<uint64_t, uint32_t>> m_cells;  // cell, body; sorted
    std::vector<const TIOBauteil*> m_bodies;             // in board order
};

// The component's designator, its label where it has none.
QString ComponentName(const TIOBauteil& c)
{
    return c.Prefix().isEmpty() ? c.GetLabel() : c.Designator();
}

// A pin's name as a box shows it: without the clock mark "|" (drawn as a wedge), with the
// active-low "/" (drawn as a bar), which may be all that tells two pins apart ("/Q" and "Q").
QString ShownName(const TBauteilPin& pin)
{
    QString name = pin.Name();
    while (name.startsWith(QLatin1Char('|')))
        name.remove(0, 1);
    return name.trimmed();
}

// "YT1 E1": the component and the pin's shown name; a pin without a name of its own on the
// component by its place, "Eingang 1 von AND2", or "Ausgang von AND2" where its side has no
// other pin.
QString PinName(const TSegment& s)
{
    const TBauteilPin* pin = s.Pin();
    const QString name = pin ? ShownName(*pin) : QString();
    const QString component = ComponentName(*s.Owner);
    const auto sameName = [&](const auto& other) {
        return other.get() != pin && ShownName(*other) == name;
    };
    if (!name.isEmpty() && std::none_of(s.Owner->Inputs.begin(), s.Owner->Inputs.end(), sameName)
        && std::none_of(s.Owner->Outputs.begin(), s.Owner->Outputs.end(), sameName))
        return component + QLatin1Char(' ') + name;
    const auto& side = s.InputSide ? s.Owner->Inputs : s.Owner->Outputs;
    if (side.size() == 1)
        return (s.InputSide ? Lang3Q("Eingang von %1", "input of %1", "entrée de %1")
                            : Lang3Q("Ausgang von %1", "output of %1", "sortie de %1"))
            .arg(component);
    return (s.InputSide ? Lang3Q("Eingang %1 von %2", "input %1 of %2", "entrée %1 de %2")
                        : Lang3Q("Ausgang %1 von %2", "output %1 of %2", "sortie %1 de %2"))
        .arg(QString::number(s.PinIndex + 1), component);
}

// The nets of a lookup's segments and the first output pin on each (in board order), each net
// walked once, the first time one of its segments is asked for; nets that legs join later are
// merged. So asking for every segment of a board costs one walk of it.
class TNetOutputs {
public:
    explicit TNetOutputs(const TWireIndex& index) : m_index(index) {}

    // The net of the segment with the key; it stays that net's until nets are merged.
    uint32_t NetOf(uint32_t key)
    {
        if (m_netOf.size() < m_index.Size())
            m_netOf.resize(m_index.Size(), TWireIndex::kNone);
        if (m_netOf[key] != TWireIndex::kNone)
            return Find(m_netOf[key]);
        const auto net = uint32_t(m_nets.size());
        m_nets.push_back({net, TWireIndex::kNone});
        std::vector<uint32_t> open{key}, touching;
        m_netOf[key] = net;
        while (!open.empty()) {
            const uint32_t k = open.back();
            open.pop_back();
            const TSegment& s = *m_index.At(k);
            if (s.IsPinSegment() && !s.InputSide)
                m_nets[net].Output = std::min(m_nets[net].Output, k);
            touching.clear();
            m_index.CollectTouching(s, touching);
            for (const uint32_t t : touching) {
                if (m_netOf[t] == TWireIndex::kNone) {
                    m_netOf[t] = net;
                    open.push_back(t);
                } else {
                    Merge(net, m_netOf[t]);  // a net walked before, joined since by a leg
                }
            }
        }
        return Find(net);
    }
    const TSegment* Output(uint32_t net) const
    {
        const uint32_t key = m_nets[net].Output;
        return key == TWireIndex::kNone ? nullptr : m_index.At(key);
    }
    void Merge(uint32_t a, uint32_t b)
    {
        a = Find(a);
        b = Find(b);
        if (a == b)
            return;
        m_nets[b].Parent = a;
        m_nets[a].Output = std::min(m_nets[a].Output, m_nets[b].Output);
    }

private:
    uint32_t Find(uint32_t net)
    {
        while (m_nets[net].Parent != net)
            net = m_nets[net].Parent = m_nets[m_nets[net].Parent].Parent;
        return net;
    }
    struct TNet {
        uint32_t Parent;
        uint32_t Output;  // key of the first output pin; kNone for none
    };
    const TWireIndex& m_index;
    std::vector<uint32_t> m_netOf;  // by key: a net it was walked in; kNone before
    std::vector<TNet> m_nets;
};

// The outputs that joining the net of the segment to the pin would tie together: one on that
// net and one on the pin's (the pin itself where it is an output); none where either net has
// no output or the two are one already.
std::array<const TSegment*, 2> OutputsTied(TNetOutputs& nets, uint32_t from, uint32_t pin)
{
    const uint32_t a = nets.NetOf(from), b = nets.NetOf(pin);
    if (a == b || !nets.Output(a) || !nets.Output(b))
        return {};
    return {nets.Output(a), nets.Output(b)};
}

QString PinNames(std::span<TSegment* const> pins)
{
    QStringList names;
    for (const TSegment* s : pins)
        names << PinName(*s);
    return names.join(QStringLiteral(", "));
}

QString ConnectCaption()
{
    return Lang3Q("Verbindungen", "Connect", "Connecter");
}

} // namespace pin_ends

// --- Where a point belongs ------------------------------------------------------------------

TRect TPlatine::PinZone(const TSegment& pinSegment)
{
    const TIOBauteil& owner = *pinSegment.Owner;
    const int32_t x = pinSegment.X1, y = pinSegment.Y1;  // a point: the connection point
    const int32_t half = TSegment::kPinCatch;
    const int32_t depth = (owner.Body.Right - owner.Body.Left) / 2;
    if (pinSegment.InputSide != owner.Mirrored)  // a pin on the left
        return TRect{x - half, y - half, owner.Body.Left + depth + 1, y + half + 1};
    return TRect{owner.Body.Right - depth, y - half, x + half + 1, y + half + 1};
}

TPlatine::TPointOnPin TPlatine::PinTakingPoint(QPoint p)
{
    // In one walk: the pin whose zone holds the point, the nearest connection point where
    // several do (the first in board order where they are as near); else the body that holds
    // it, the last in board order.
    TSegment* zonePin = nullptr;
    int32_t nearest = 0;
    const TIOBauteil* body = nullptr;
    for (const auto& item : m_items) {
        if (TSegment* s = pin_ends::AsPinSegment(item.get())) {
            if (!PinZone(*s).Contains(p))
                continue;
            const int32_t distance = std::max(std::abs(s->X1 - p.x()), std::abs(s->Y1 - p.y()));
            if (!zonePin || distance < nearest) {
                zonePin = s;
                nearest = distance;
            }
        } else if (const auto* c = dynamic_cast<const TIOBauteil*>(item.get())) {
            if (pin_ends::OnBody(*c, p))
                body = c;
        }
    }
    if (zonePin)
        return {zonePin, zonePin->Owner};
    if (!body)
        return {};
    return {pin_ends::PinOfBody(*body, p).Taken(), body};
}

QPoint TPlatine::WirePointAt(QPoint boardPoint)
{
    // The point itself first, then the grid point nearest to it; a point on a body that stands
    // for no pin stays where the grid puts it.
    const QPoint grid = SnapToGrid(boardPoint);
    for (const QPoint p : {boardPoint, grid}) {
        const TPointOnPin on = PinTakingPoint(p);
        if (on.Pin)
            return SegmentStart(*on.Pin);
        if (on.Owner)
            return grid;
    }
    return grid;
}

std::vector<TSegment*> TPlatine::PinsALegJoins(QPoint from, QPoint to)
{
    TSegment leg;
    pin_ends::SetLeg(leg, from, to);
    std::vector<TSegment*> pins;
    for (const auto& item : m_items) {
        TSegment* s = pin_ends::AsPinSegment(item.get());
        const QPoint end = s ? SegmentStart(*s) : from;
        if (end != from && (end == to || InsideSegment(leg, end)))
            pins.push_back(s);
    }
    // An end in a pin's zone or on the body beside it goes on to that pin.
    if (TSegment* taken = PinTakingPoint(to).Pin;
        taken && std::find(pins.begin(), pins.end(), taken) == pins.end())
        pins.push_back(taken);
    return pins;
}

std::array<const TSegment*, 2> TPlatine::OutputsTiedBy(QPoint from, const TSegment& pin)
{
    std::vector<TSegment*> segments;
    for (const auto& item : m_items)
        if (auto* s = dynamic_cast<TSegment*>(item.get()))
            segments.push_back(s);
    const TWireIndex index(segments, TWireIndex::Full);
    std::vector<uint32_t> at;
    index.CollectEndsAt(from, at);
    index.CollectContaining(from, at);
    if (at.empty())
        return {};
    pin_ends::TNetOutputs nets(index);
    for (const uint32_t key : at)
        nets.Merge(nets.NetOf(at[0]), nets.NetOf(key));
    return pin_ends::OutputsTied(nets, at[0], index.KeyOf(&pin));
}

// --- Joining ends to their pins ---------------------------------------------------------------

TPlatine::TPinJoins TPlatine::JoinWireEndsToPins(const TWantedEnd& wanted)
{
    TPinJoins result;
    // The wanted ends that lie in a pin's zone off its connection point, or on a body.
    struct TEnd {
        QPoint At;
        TSegment* Wire;
        pin_ends::TBodyPoint On;
    };
    std::vector<TEnd> ends;
    std::vector<TSegment*> segments;
    {
        const pin_ends::TPinZones zones(m_items);
        if (zones.Empty())
            return result;
        std::optional<pin_ends::TBodies> bodies;  // made once an end lies in no zone
        for (const auto& item : m_items) {
            auto* s = dynamic_cast<TSegment*>(item.get());
            if (!s)
                continue;
            segments.push_back(s);
            if (s->IsPinSegment())
                continue;
            for (const QPoint end : {SegmentStart(*s), SegmentEnd(*s)}) {
                if (TSegment* pin = zones.At(end)) {
                    if (end != SegmentStart(*pin) && wanted(end, *s, *pin->Owner))
                        ends.push_back({end, s, {pin->Owner, pin}});
                    continue;
                }
                if (!bodies)
                    bodies.emplace(m_items);
                const TIOBauteil* owner = bodies->At(end);
                if (owner && wanted(end, *s, *owner))
                    ends.push_back({end, s, pin_ends::PinOfBody(*owner, end)});
            }
        }
    }
    if (ends.empty())
        return result;
    // Only now, and only for those ends, the lookup that tells what else they and their legs
    // meet. The legs decided are entered in it, so that a later end's legs see them.
    std::vector<std::pair<QPoint, QPoint>> legs;
    {
        TWireIndex index(segments, TWireIndex::Full);
        pin_ends::TNetOutputs nets(index);
        std::vector<std::unique_ptr<TSegment>> planned;
        std::vector<uint32_t> met;
        for (const TEnd& end : ends) {
            const QPoint from = end.At;
            // An end that meets something is no open end.
            met.clear();
            index.CollectContaining(from, met);
            if (index.EndsAt(from) != 1 || !met.empty())
                continue;
            TSegment* const pin = end.On.Taken();
            if (!pin) {
                result.LeftOpen.push_back({from, end.On.Owner, end.On.Pin, end.On.Tie});
                continue;
            }
            // A wire that reaches the pin already is joined to it.
            const QPoint to = SegmentStart(*pin);
            if (SegmentStart(*end.Wire) == to || SegmentEnd(*end.Wire) == to
                || InsideSegment(*end.Wire, to))
                continue;
            // An end that would tie the output its wire carries to another one stays open.
            if (const auto tied =
                    pin_ends::OutputsTied(nets, index.KeyOf(end.Wire), index.KeyOf(pin));
                tied[0]) {
                result.LeftOpen.push_back({from, end.On.Owner, pin, nullptr, tied});
                continue;
            }
            // Across to the pin's row where the end lies beside it, then along the row.
            const QPoint corner(from.x(), to.y());
            const std::array<std::pair<QPoint, QPoint>, 2> path{{{from, corner}, {corner, to}}};
            bool free = true;
            for (const auto& [a, b] : path) {
                if (a == b)
                    continue;
                TSegment leg;
                pin_ends::SetLeg(leg, a, b);
                met.clear();
                index.CollectTouching(leg, met);
                free = free && std::all_of(met.begin(), met.end(), [&](uint32_t key) {
                    const TSegment& s = *index.At(key);
                    const bool endsAtPin = SegmentStart(s) == to || SegmentEnd(s) == to;
                    return (&s == end.Wire && pin_ends::MeetsOnlyAt(s, leg, from))
                           || (endsAtPin && pin_ends::MeetsOnlyAt(s, leg, to));
                });
            }
            if (!free) {
                if (std::find(result.Refused.begin(), result.Refused.end(), pin)
                    == result.Refused.end())
                    result.Refused.push_back(pin);
                continue;
            }
            for (const auto& [a, b] : path) {
                if (a == b)
                    continue;
                planned.push_back(std::make_unique<TSegment>());
                pin_ends::SetLeg(*planned.back(), a, b);
                index.Append(planned.back().get());
                legs.emplace_back(a, b);
            }
            nets.Merge(nets.NetOf(index.KeyOf(end.Wire)), nets.NetOf(index.KeyOf(pin)));
            ++result.Joined;
        }
    }
    for (const auto& [a, b] : legs)
        AddWire(a, b);
    return result;
}

// --- The word for ends left open --------------------------------------------------------------

void TPlatine::TellEndsLeftOpen(const TPinJoins& joins)
{
    QStringList told;
    const std::vector<TSegment*>& refused = joins.Refused;
    if (refused.size() == 1)
        told << Lang3Q("Das Leitungsende auf dem Anschluss %1 wurde nicht verbunden: zwischen ihm "
                       "und dem Ende des Anschlusses liegt eine andere Leitung. Es bleibt offen.",
                       "The wire end on pin %1 was not connected: another wire lies between it "
                       "and the pin's end. It stays open.",
                       "L'extrémité de ligne sur la broche %1 n'a pas été reliée : une autre "
                       "ligne se trouve entre elle et l'extrémité de la broche. Elle reste "
                       "ouverte.")
                    .arg(pin_ends::PinNames(refused));
    else if (refused.size() > 1)
        told << Lang3Q("Die Leitungsenden auf den Anschlüssen %1 wurden nicht verbunden: zwischen "
                       "ihnen und den Enden der Anschlüsse liegen andere Leitungen. Sie bleiben "
                       "offen.",
                       "The wire ends on pins %1 were not connected: other wires lie between "
                       "them and the pins' ends. They stay open.",
                       "Les extrémités de ligne sur les broches %1 n'ont pas été reliées : "
                       "d'autres lignes se trouvent entre elles et les extrémités des broches. "
                       "Elles restent ouvertes.")
                    .arg(pin_ends::PinNames(refused));
    for (const TOpenEnd& end : joins.LeftOpen) {
        const QString component = pin_ends::ComponentName(*end.Owner);
        QString line;
        if (const auto& [onWire, atPin] = end.TiedOutputs; onWire)
            line = Lang3Q("Das Leitungsende auf %1 wurde nicht mit dem Anschluss %2 verbunden, "
                          "denn das hätte zwei Ausgänge zusammengeschaltet: %3 und %4. Es bleibt "
                          "offen.",
                          "The wire end on %1 was not connected to pin %2, as that would have "
                          "tied two outputs together: %3 and %4. It stays open.",
                          "L'extrémité de ligne sur %1 n'a pas été reliée à la broche %2, car "
                          "cela aurait relié deux sorties entre elles : %3 et %4. Elle reste "
                          "ouverte.")
                       .arg(component, pin_ends::PinName(*end.Pin), pin_ends::PinName(*onWire),
                            pin_ends::PinName(*atPin));
        else if (end.Tie)
            line = Lang3Q("Das Leitungsende auf %1 liegt genau zwischen den Anschlüssen %2 und "
                          "%3 und wurde mit keinem verbunden. Es bleibt offen.",
                          "The wire end on %1 lies just between pins %2 and %3 and was "
                          "connected to neither. It stays open.",
                          "L'extrémité de ligne sur %1 se trouve juste entre les broches %2 "
                          "et %3 et n'a été reliée à aucune. Elle reste ouverte.")
                       .arg(component, pin_ends::PinName(*end.Pin), pin_ends::PinName(*end.Tie));
        else
            line = Lang3Q("Das Leitungsende auf %1 liegt bei keinem Anschluss und wurde nicht "
                          "verbunden. Es bleibt offen.",
                          "The wire end on %1 lies at none of its pins and was not connected. "
                          "It stays open.",
                          "L'extrémité de ligne sur %1 ne se trouve près d'aucune de ses "
                          "broches et n'a pas été reliée. Elle reste ouverte.")
                       .arg(component);
        if (!told.contains(line))
            told << line;
    }
    if (!told.isEmpty())
        MessageBoxText(told.join(QStringLiteral("\n\n")), pin_ends::ConnectCaption(), mbOK,
                       mtInformation);
}

void TPlatine::TellLegNotLaid(const TSegment& aimed, const std::vector<TSegment*>& others)
{
    MessageBoxText(
        Lang3Q("Der Schenkel zum Anschluss %1 wurde nicht gelegt: er hätte auch %2 mit der "
               "Leitung verbunden. Klicken Sie zuerst auf eine Ecke, von der aus die Leitung %1 "
               "erreicht, ohne andere Anschlüsse zu berühren.",
               "The leg to pin %1 was not laid: it would have connected %2 to the wire as well. "
               "Click a corner first from which the wire reaches %1 without touching other "
               "pins.",
               "Le segment vers la broche %1 n'a pas été posé : il aurait aussi relié %2 à la "
               "ligne. Cliquez d'abord sur un coin d'où la ligne atteint %1 sans toucher "
               "d'autres broches.")
            .arg(pin_ends::PinName(aimed), pin_ends::PinNames(others)),
        pin_ends::ConnectCaption(), mbOK, mtInformation);
}
