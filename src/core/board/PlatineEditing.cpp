// Selection and the editing operations on the board's items: selecting, moving the selection,
// ordering, mirroring, copying one item's settings to the other selected items, clean-up of
// loose wires and pin inversion. The interactive tools that call them are in core/editing;
// "screen" points are pixels of the whole board control.
#include "core/board/Platine.h"

#include "core/board/BoardHooks.h"
#include "core/circuit/Makro.h"
#include "core/circuit/Segment.h"
#include "core/model/GrundBT.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/Types.h"

#include <QBuffer>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>

bool ShowComponentHints = false;

namespace {

// Gives null for free wires and for items of other kinds, so callers use the result both to skip
// pin segments and to reach the component behind one.
TSegment* AsPinSegment(TBauteil* item)
{
    auto* segment = dynamic_cast<TSegment*>(item);
    return segment && segment->Owner ? segment : nullptr;
}

// Whether the item moves with the selection. A pin segment goes with its component and never
// on its own, so that it always stays on its pin.
bool MovesWithSelection(TBauteil* item)
{
    // The segment's own Selected flag is ignored here; a pin segment follows its component even
    // when its own flag differs.
    if (TSegment* pinSegment = AsPinSegment(item))
        return pinSegment->Owner->Selected;
    return item->Selected;
}

// Takes a component's pin-change handlers away for its lifetime and gives them back.
class TPinHandlersPaused {
public:
    explicit TPinHandlersPaused(TIOBauteil& component)
        : m_component(component),
          m_before(std::move(component.OnBeforePinsChange)),
          m_after(std::move(component.OnPinsChanged))
    {
        // A moved-from std::function may still hold something, so both handlers are emptied
        // explicitly.
        component.OnBeforePinsChange = nullptr;
        component.OnPinsChanged = nullptr;
    }
    ~TPinHandlersPaused()
    {
        // Being in the destructor, this also runs when reading a record throws. A handler assigned
        // during the pause is overwritten.
        m_component.OnBeforePinsChange = std::move(m_before);
        m_component.OnPinsChanged = std::move(m_after);
    }
    // A copy would hand the handlers back a second time, by then moved out and possibly empty.
    TPinHandlersPaused(const TPinHandlersPaused&) = delete;
    TPinHandlersPaused& operator=(const TPinHandlersPaused&) = delete;

private:
    TIOBauteil& m_component;
    std::function<void(TIOBauteil*)> m_before;
    std::function<void(TIOBauteil*)> m_after;
};

} // namespace

// --- Selection -------------------------------------------------------------------------------

void TPlatine::SelectObject(TBauteil* item, bool flag)
{
    // Selecting an already selected item does nothing, not even the front-panel step below.
    // PasteFromStream therefore deselects an item first when it wants that step repeated.
    if (!item || item->Selected == flag)
        return;
    item->SetSelected(flag);
    if (auto* component = dynamic_cast<TIOBauteil*>(item)) {
        // A front-panel component counts when it has a Link, a macro when it has a Design; other
        // components have no partner to keep in step.
        auto* macro = dynamic_cast<TMakro*>(component);
        const bool front = dynamic_cast<TBTFront*>(component) && component->Link;
        if (front || (macro && macro->Design))
            SyncElementSelection(component, flag);
    }
    InvalidateObject(item);
}

void TPlatine::SyncElementSelection(TIOBauteil* component, bool flag)
{
    if (component)
        FrontPanelHooks().SyncElementSelection(*component, flag);
}

void TPlatine::SelectAll(bool flag)
{
    // The size is read anew in each round and no iterator is held, so the loop copes with items
    // appended by what SelectObject calls.
    for (size_t k = 0; k < m_items.size(); ++k)
        SelectObject(m_items[k].get(), flag);
}

// Free wires count here, in contrast to SelectedCount: with one selected wire and nothing else,
// this is true while SelectedCount gives 0.
bool TPlatine::HasSelection() const
{
    return std::any_of(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->Selected && !AsPinSegment(item.get());
    });
}

// The pointers come in list order and stay owned by m_items. The result is a snapshot, so a caller
// may change the selection while walking through it, as PasteFromStream does.
std::vector<TBauteil*> TPlatine::SelectedItems() const
{
    std::vector<TBauteil*> selected;
    for (const auto& item : m_items) {
        if (item->Selected && !AsPinSegment(item.get()))
            selected.push_back(item.get());
    }
    return selected;
}

// Leaves out segments altogether, free wires as well as pin segments.
int TPlatine::SelectedCount() const
{
    return int(std::count_if(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->Selected && !dynamic_cast<const TSegment*>(item.get());
    }));
}

// Selected wires beside the item do not matter; with none or several other items selected the
// result is null.
TBauteil* TPlatine::SingleSelected() const
{
    if (SelectedCount() != 1)
        return nullptr;
    for (const auto& item : m_items) {
        if (item->Selected && !dynamic_cast<const TSegment*>(item.get()))
            return item.get();
    }
    return nullptr;
}

// Counts components alone, so other selected items, wires included, do not make the answer false.
bool TPlatine::IsSingleComponent() const
{
    return std::count_if(m_items.begin(), m_items.end(), [](const auto& item) {
               return item->Selected && dynamic_cast<const TIOBauteil*>(item.get());
           })
        == 1;
}

bool TPlatine::IsSingleMacro() const
{
    if (!IsSingleComponent())
        return false;
    // Exactly one component is selected at this point, so finding a selected macro is enough to
    // know that it is this one.
    return std::any_of(m_items.begin(), m_items.end(), [](const auto& item) {
        return item->Selected && dynamic_cast<const TMakro*>(item.get());
    });
}

// Tests for bytes, not for a readable circuit; PasteFromStream makes its own check and returns on
// fewer than 3 bytes.
bool TPlatine::CanPaste() const
{
    return m_clipboardStream && m_clipboardStream->size() > 0;
}

bool TPlatine::CanEditProperties() const
{
    const int count = SelectedCount();
    if (count == 1) {
        return std::any_of(m_items.begin(), m_items.end(),
                           [](const auto& item) { return item->Selected && item->Editable; });
    }
    // Ends up as the last selected editable item in list order; its class is the one the others
    // are compared with below.
    const TBauteil* editable = nullptr;
    for (const auto& item : m_items) {
        if (item->Selected && item->Editable)
            editable = item.get();
    }
    if (!editable)
        return false;
    // A count of 0 here means that segments alone are selected, and one editable segment among
    // them suffices.
    if (count <= 1)
        return true;
    // With several items, segments are passed over and the rest must share one class, as
    // EditSelectedProperties hands settings on within a class. Items that are not editable
    // themselves are compared too.
    return std::all_of(m_items.begin(), m_items.end(), [editable](const auto& item) {
        return !item->Selected || dynamic_cast<const TSegment*>(item.get())
            || std::strcmp(item->ClassName(), editable->ClassName()) == 0;
    });
}

// Adds to the selection and deselects nothing. Overlapping the area is enough; an item need not
// lie wholly inside.
void TPlatine::SelectItemsIn(const TRect& area)
{
    for (size_t k = 0; k < m_items.size(); ++k) {
        TBauteil* item = m_items[k].get();
        if (!AsPinSegment(item) && area.Intersects(item->GetBounds()))
            SelectObject(item, true);
    }
}

// Hits come in list order, so firstOnly gives the one with the lowest index, which
// BringSelectionToFront treats as further back than later ones.
std::vector<TBauteil*> TPlatine::ItemsAt(QPoint screenPoint, TCanvas& mapping, bool firstOnly)
{
    std::vector<TBauteil*> hits;
    for (size_t k = 0; k < m_items.size(); ++k) {
        TBauteil* item = m_items[k].get();
        // Pin segments take their selection from their component.
        if (AsPinSegment(item) || !item->HitTest(screenPoint, mapping))
            continue;
        hits.push_back(item);
        if (firstOnly)
            break;
    }
    return hits;
}

// --- Moving ----------------------------------------------------------------------

TRect TPlatine::GetItemsBounds(bool selectedOnly) const
{
    bool first = true;
    TRect bounds;
    for (const auto& item : m_items) {
        if (selectedOnly && !item->Selected)
            continue;
        // The first rectangle replaces the default one instead of being united with it, so the
        // default cannot widen the result. Without a matching item the default is returned, which
        // the clipboard code tests with IsEmpty.
        bounds = first ? item->GetBounds() : bounds.United(item->GetBounds());
        first = false;
    }
    return bounds;
}

void TPlatine::MoveSelectionBy(QPoint delta, const TRect& formerBounds)
{
    for (size_t k = 0; k < m_items.size(); ++k) {
        TBauteil* item = m_items[k].get();
        if (MovesWithSelection(item))
            item->MoveBy(delta.x(), delta.y());
    }
    // formerBounds must be the bounds from before the move. The margin is added once and the
    // widened area shifted: an oldArea from 50 to 250 and a delta of 30 give a newArea from 80 to
    // 280.
    const TRect oldArea = formerBounds.Inflated(50);
    const TRect newArea{oldArea.Left + delta.x(), oldArea.Top + delta.y(),
                        oldArea.Right + delta.x(), oldArea.Bottom + delta.y()};
    if (!m_noPaint && m_events.OnInvalidateRect) {
        m_events.OnInvalidateRect(oldArea);
        m_events.OnInvalidateRect(newArea);
    }
}

// --- Other editing operations ----------------------------------------------------------------

void TPlatine::EditSelectedProperties()
{
    // The first selected editable item in list order serves as the pattern. Its index is kept
    // because the search for targets starts behind it.
    int firstIndex = -1;
    for (size_t k = 0; k < m_items.size(); ++k) {
        if (m_items[k]->Selected && m_items[k]->Editable) {
            firstIndex = int(k);
            break;
        }
    }
    if (firstIndex < 0)
        return;
    TBauteil* first = m_items[size_t(firstIndex)].get();
    // What the first item's dialog and the items taking its settings over did to wires at
    // pins is told once, at the end.
    struct THeldNotice {
        TPlatine& board;
        explicit THeldNotice(TPlatine& b) : board(b) { ++board.m_pinNoticeHolds; }
        ~THeldNotice()
        {
            // Holds may nest: if an outer one is active, the counter goes from 2 to 1 here and the
            // telling is left to that one. As held lives to the end of the function, this runs
            // after NormaliseSelectedWires, and on an exception too.
            if (--board.m_pinNoticeHolds == 0)
                board.TellPinChanges(0);
        }
    } held(*this);
    // The question is put only after the dialog was confirmed and when more than one item other
    // than segments is selected.
    if (EditItemProperties(*first) == mrOk && SelectedCount() > 1
        && MessageBoxText(Translate(QStringLiteral("Sämtliche Eigenschaften für gewählte Objekte "
                                                   "übernehmen?")),
                          Translate(QStringLiteral("Eigenschaften")), mbYesNo, mtConfirmation)
            == mrYes) {
        QByteArray data;
        {
            // Written after the dialog, so the record holds the new settings. The block ends
            // writer and buffer before data is read.
            QBuffer buffer(&data);
            buffer.open(QIODevice::WriteOnly);
            TWriter writer(buffer);
            first->WriteData(writer);
        }
        // The targets are gathered first, so that m_items is not being walked while their settings
        // change.
        std::vector<TBauteil*> targets;
        for (size_t k = size_t(firstIndex) + 1; k < m_items.size(); ++k) {
            TBauteil* item = m_items[k].get();
            // Only an item of the same class can read the record.
            if (item->Selected && !dynamic_cast<TSegment*>(item)
                && std::strcmp(item->ClassName(), first->ClassName()) == 0)
                targets.push_back(item);
        }
        // Each target reads the record and keeps its own place: the record names the first
        // item's place.
        auto read = [&data](TBauteil& item, const std::function<void()>& placed) {
            const QPoint position(item.X, item.Y);
            // A new buffer for each target starts at the beginning of the record again.
            QBuffer buffer(&data);
            buffer.open(QIODevice::ReadOnly);
            TReader reader(buffer);
            {
                // The block gives the handlers back before placed() runs. An item at (300,200)
                // reading a record made at (100,100) thus has its old place again before its pins
                // are laid out or its area is redrawn.
                std::optional<TPinHandlersPaused> paused;
                if (auto* component = dynamic_cast<TIOBauteil*>(&item))
                    paused.emplace(*component);
                item.ReadData(reader, 255);
            }
            item.X = position.x();
            item.Y = position.y();
            placed();
        };
        std::vector<TIOBauteil*> components;
        for (TBauteil* item : targets) {
            if (auto* component = dynamic_cast<TIOBauteil*>(item))
                components.push_back(component);
            else
                read(*item, [&] { InvalidateObject(item); });
        }
        // The pins change once, at the component's own place, where no pin segment must be
        // attached; the wires of all targets are looked at once.
        ChangeSettings(components, [&](TIOBauteil& component) {
            const auto& release = BoardServiceHooks().ReleaseHardwareInterface;
            // The hardware is released while the component still has its former settings, before
            // the record replaces them.
            if (component.IsHardware() && release)
                release(component);
            // With the handlers paused during the read, the two notices are given by hand around
            // it: this one before the record is read, PinsChanged once the pins are laid out.
            BeforePinsChange(&component);
            read(component, [&] {
                component.LayoutPins();
                PinsChanged(&component);
            });
        });
    }
    // Also reached when the dialog was cancelled or the question declined.
    NormaliseSelectedWires();
}

void TPlatine::MirrorSelected()
{
    // Mirrors just the first selected component in list order; further selected ones stay as they
    // are.
    TIOBauteil* component = nullptr;
    for (const auto& item : m_items) {
        component = dynamic_cast<TIOBauteil*>(item.get());
        if (component && component->Selected)
            break;
        // Without this reset, an unselected component at the end of the list would still be set
        // after the loop and be mirrored.
        component = nullptr;
    }
    if (!component)
        return;
    component->SetMirrored(!component->Mirrored);
    // The order matters: the component is mirrored first, so that the new segments are attached to
    // the pins as they lie now.
    RemovePinSegments(component);
    AttachPinSegments(component);
    for (auto& pin : component->Inputs)
        pin->Connected = false;
    for (auto& pin : component->Outputs)
        pin->Connected = false;
    NormaliseSelectedWires();
    Repaint();
}

void TPlatine::BringSelectionToFront()
{
    m_classRuns.clear();  // the classes' numbers no longer follow the item order
    // Both groups keep their inner order: with B and D selected, A B C D becomes A C B D.
    std::stable_partition(m_items.begin(), m_items.end(),
                          [](const auto& item) { return !item->Selected; });
    for (const auto& item : m_items) {
        if (item->Selected)
            InvalidateObject(item.get());
    }
}

void TPlatine::SendSelectionToBack()
{
    m_classRuns.clear();  // the classes' numbers no longer follow the item order
    std::vector<std::unique_ptr<TBauteil>> selected, rest;
    // Moving leaves null pointers in m_items, so nothing may walk the list until it has been
    // refilled below.
    for (auto& item : m_items)
        (item->Selected ? selected : rest).push_back(std::move(item));
    m_items.clear();
    // Each selected item in turn goes to the start: they end there in reverse order.
    for (auto it = selected.rbegin(); it != selected.rend(); ++it)
        m_items.push_back(std::move(*it));
    for (auto& item : rest)
        m_items.push_back(std::move(item));
    for (const auto& item : m_items) {
        if (item->Selected)
            InvalidateObject(item.get());
    }
}

void TPlatine::RemoveDegenerateSegments()
{
    std::vector<TBauteil*> degenerate;
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        // Zero-length wires are taken when they are free; a pin segment belongs to its component
        // and stays. Removal waits until after the loop, since it changes the list being walked.
        if (s && !s->Owner && s->X1 == s->X2 && s->Y1 == s->Y2)
            degenerate.push_back(s);
    }
    RemoveItems(degenerate, false);
}

// Selects at most one wire per call and returns false once none is left, so repeated calls collect
// the loose wires one by one. Zero-length wires are deleted first, even when the result is false.
bool TPlatine::SelectLooseSegment()
{
    RemoveDegenerateSegments();
    // Pin segments are included, so a wire ending on one is held there. Selected wires are not, so
    // looseness spreads along a chain: if the wire from (0,0) to (10,0) is selected as loose, one
    // from (10,0) to (20,0) has nothing left at (10,0) and follows on the next call.
    std::vector<TSegment*> unselected;
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (s && !s->Selected)
            unselected.push_back(s);
    }
    auto meetsOther = [&unselected](const TSegment* s, QPoint p) {
        return std::any_of(unselected.begin(), unselected.end(), [s, p](const TSegment* u) {
            // End points alone count as a meeting; a wire that touches another between its ends is
            // not held by it.
            return u != s && (QPoint(u->X1, u->Y1) == p || QPoint(u->X2, u->Y2) == p);
        });
    };
    for (size_t k = m_items.size(); k-- > 0;) {
        auto* s = dynamic_cast<TSegment*>(m_items[k].get());
        if (!s || s->Owner || s->Selected)
            continue;
        if (!meetsOther(s, QPoint(s->X1, s->Y1)) || !meetsOther(s, QPoint(s->X2, s->Y2))) {
            s->Selected = true;
            InvalidateObject(s);
            return true;
        }
    }
    return false;
}

// Among the pin segments whose end is hit, the nearest wins, measured by the larger of the two
// offsets: an end 3 across and 4 down is 4 away. On a tie the earlier item stays.
std::optional<QPoint> TPlatine::PinEndAt(QPoint boardPoint)
{
    std::optional<QPoint> found;
    int32_t nearest = 0;
    for (const auto& item : m_items) {
        TSegment* s = AsPinSegment(item.get());
        const QPoint* end = s ? s->HitEndPoint(boardPoint) : nullptr;
        if (!end)
            continue;
        const int32_t distance = std::max(std::abs(end->x() - boardPoint.x()),
                                          std::abs(end->y() - boardPoint.y()));
        if (!found || distance < nearest) {
            found = *end;
            nearest = distance;
        }
    }
    return found;
}

// Returns the first match in list order, or null. The ends are compared exactly, apart from the
// test for inner points.
TSegment* TPlatine::WireAt(QPoint boardPoint) const
{
    for (const auto& item : m_items) {
        auto* s = dynamic_cast<TSegment*>(item.get());
        if (!s || s->IsPinSegment())
            continue;
        if (QPoint(s->X1, s->Y1) == boardPoint || QPoint(s->X2, s->Y2) == boardPoint
            || s->ContainsInnerPoint(boardPoint.x(), boardPoint.y()))
            return s;
    }
    return nullptr;
}

TSegment* TPlatine::PinSegmentAt(QPoint boardPoint)
{
    TSegment* found = nullptr;
    for (const auto& item : m_items) {
        TSegment* s = AsPinSegment(item.get());
        // No break here: the last hit in list order wins, unlike in WireAt.
        if (s && s->HitAttachPoint(boardPoint))
            found = s;
    }
    return found;
}

void TPlatine::TogglePinInversion(TSegment* pinSegment)
{
    if (!pinSegment || !pinSegment->Owner)
        return;
    auto& pins = pinSegment->InputSide ? pinSegment->Owner->Inputs : pinSegment->Owner->Outputs;
    // The index is checked against the list for the segment's side before use; one that does not
    // fit leaves everything unchanged.
    if (pinSegment->PinIndex < 0 || size_t(pinSegment->PinIndex) >= pins.size())
        return;
    TBauteilPin& pin = *pins[size_t(pinSegment->PinIndex)];
    pin.SetInverted(!pin.Inverted());
    Repaint();
}
