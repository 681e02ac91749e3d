// Selection frames on a page: selecting and deselecting, hit tests, moving the selection
// within the page, aligning on the grid, the page's own mouse handling (rubber band, hover
// hint) and the grid it paints in edit mode.

#include "frontpanel/Design.h"

#include "frontpanel/FrontPanel.h"
#include "frontpanel/Sizer.h"
#include "platform/Canvas.h"
#include "platform/Context.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

namespace {

// Keeps the selection as a list of frames and turns mouse input into changes to it. SelectElement
// makes a frame the parent of the element, and ReleaseFrame hands the element back, so a selected
// element's coordinates are relative to its frame until it is deselected. The frames report drags
// through callbacks: BeginMoveSelection marks them as moving, MoveSelection shifts them together,
// and EndMoveSelection refreshes transparency. Clicks and the rubber band on empty page area
// arrive through the PageMouse methods, which find elements by index in Elements.
bool Within(const QRect& r, QPoint p)
{
    // Edges count as inside: Left <= X <= Left + Width, likewise Y.
    return p.x() >= r.x() && p.x() <= r.x() + r.width() && p.y() >= r.y()
           && p.y() <= r.y() + r.height();
}

// The rubber band's rectangle with its corners in order (both corners included).
QRect BandRect(const QRect& dragged)
{
    // A drag from (50, 40) up to (20, 10) gives left 20, top 10, right 50, bottom 40, thus a width
    // of 31, because QRect counts both corners.
    return QRect(QPoint(std::min(dragged.left(), dragged.right()), std::min(dragged.top(), dragged.bottom())),
                 QPoint(std::max(dragged.left(), dragged.right()), std::max(dragged.top(), dragged.bottom())));
}

// Needed after each setParent, which hides a widget. A nested page reappears only if its own
// isVisible flag is set.
void ShowElementOnPage(TFP_Element* e)
{
    const auto* nested = dynamic_cast<const TDesign*>(e);
    e->setVisible(!nested || nested->GetisVisible());
}

TFrontplatte* SelectionWindowOf(const QWidget* w)
{
    for (const QWidget* p = w; p; p = p->parentWidget())
        if (auto* window = dynamic_cast<TFrontplatte*>(const_cast<QWidget*>(p)))
            return window;
    return nullptr;
}

void MarkModified()
{
    if (FPState().SetProjectModified)
        FPState().SetProjectModified(true);
}

} // namespace

// --- Selecting ----------------------------------------------------------------------------------

TSizer* TDesign::SizerOf(const TFP_Element* element) const
{
    // Without this test a null argument would match a frame whose Element is null.
    if (!element)
        return nullptr;
    for (TSizer* sizer : Sizers)
        if (sizer->Element == element)
            return sizer;
    return nullptr;
}

bool TDesign::IsSelected(const TFP_Element* element) const
{
    return SizerOf(element) != nullptr;
}

std::vector<TFP_Element*> TDesign::SelectedElements() const
{
    std::vector<TFP_Element*> selected;
    for (TSizer* sizer : Sizers)
        if (sizer->Element)
            selected.push_back(sizer->Element);
    return selected;
}

// Sizing is offered only while exactly one frame exists, so this has to run after each change to
// the number of frames.
void TDesign::UpdateSizeable()
{
    for (TSizer* sizer : Sizers)
        sizer->SetSizeable(Sizers.size() == 1);
    update();
}

// An index out of range, an element already selected, parked elsewhere or hidden gets no frame;
// the remaining frames are still brought up to date.
void TDesign::SelectElement(int index)
{
    if (index >= 0 && index < static_cast<int>(Elements.size())) {
        TFP_Element* e = Elements[index];
        if (!IsSelected(e) && e->parentWidget() == this && !e->isHidden()) {
            auto* sizer = new TSizer(this);
            Sizers.push_back(sizer);
            sizer->MachTransparent = [this](TSizer*) { RefreshTransparency(this); };
            sizer->OnChange = [this](TSizer* s) { MoveSelection(s); };
            sizer->OnSetMoving = [this](TSizer* s) { BeginMoveSelection(s); };
            sizer->OnResetMoving = [this](TSizer* s) { EndMoveSelection(s); };
            sizer->OnSelectUnderCursor = [this](TSizer* s, TFP_Element* el) {
                return SelectUnderCursor(s, el);
            };
            sizer->OnDeselectElement = [this](TSizer* s, TFP_Element* el) {
                DeselectFromFrame(s, el);
            };
            sizer->Color = HintergrundFarbe;
            sizer->SetSizeable(Sizers.size() == 1);
            sizer->Element = e;
            // The frame surrounds the element by 6 pixels: an element at (50, 40) of 100 x 30 gets
            // a frame at (44, 34) of 112 x 42. Moving it to (6, 6) inside the frame leaves it at
            // the same spot on the page. The geometry must be read before that move.
            sizer->setGeometry(e->x() - 6, e->y() - 6, e->width() + 12, e->height() + 12);
            // stackUnder works only between siblings, so it has to precede setParent. The frame
            // thereby takes over the element's place in the z-order.
            sizer->stackUnder(e);
            e->setParent(sizer);
            e->move(6, 6);
            ShowElementOnPage(e);
            sizer->show();
        }
    }
    UpdateSizeable();
}

// Undoes SelectElement. The frame leaves Sizers first, so SizerOf no longer finds it while the
// element is being put back.
void TDesign::ReleaseFrame(size_t i, bool deferred)
{
    TSizer* sizer = Sizers[i];
    Sizers.erase(Sizers.begin() + static_cast<std::ptrdiff_t>(i));
    if (TFP_Element* e = sizer->Element) {
        // The element must leave the frame before the frame is deleted, since a widget deletes its
        // children. setParent puts it on top of its siblings; stackUnder then returns it to the
        // frame's z-order place.
        e->setParent(this);
        e->move(sizer->x() + 6, sizer->y() + 6);
        e->stackUnder(sizer);
        ShowElementOnPage(e);
    }
    sizer->Element = nullptr;
    // A frame whose mouse handler is still running must not be deleted beneath it. Hiding makes it
    // vanish at once, and deleteLater frees it once control is back in the event loop.
    if (deferred) {
        sizer->hide();
        sizer->deleteLater();
    } else {
        delete sizer;
    }
}

void TDesign::Deselect(int index, bool deferred)
{
    if (index < 0) {
        // Each pass removes the first frame, so the list shrinks until it is empty.
        while (!Sizers.empty())
            ReleaseFrame(0, deferred);
    } else if (index < static_cast<int>(Sizers.size())) {
        ReleaseFrame(static_cast<size_t>(index), deferred);
    }
    UpdateSizeable();
}

void TDesign::DeselectElement(TFP_Element* element, bool deferred)
{
    for (size_t i = 0; i < Sizers.size(); ++i)
        if (Sizers[i]->Element == element) {
            Deselect(static_cast<int>(i), deferred);
            // Must return here: Deselect has erased from the list the loop is walking.
            return;
        }
}

int TDesign::ElementAt(QPoint p) const
{
    // Runs from the last element, the front one, to the first, so the topmost hit wins. Visibility
    // is not tested; callers that care check it themselves.
    for (int i = static_cast<int>(Elements.size()) - 1; i >= 0; --i) {
        const TFP_Element* e = Elements[i];
        if (TSizer* sizer = SizerOf(e)) {
            if (Within(sizer->geometry(), p))
                return i;
        } else if (e->parentWidget() == this && Within(e->geometry(), p)) {
            return i;
        }
    }
    return -1;
}

int TDesign::SelectUnderCursor(TSizer* sender, TFP_Element* element)
{
    // Returns 0 and changes nothing when the cursor is over no element or over one that is already
    // selected, which includes the sender's own.
    const int index = ElementAt(mapFromGlobal(QCursor::pos()));
    if (index < 0 || IsSelected(Elements[index]))
        return 0;
    // Deferred because the call comes from the frame's own handler. The index stays valid, as
    // deselecting changes Sizers but not Elements.
    DeselectElement(element, true);
    (void)sender;
    SelectElement(index);
    return 1;
}

void TDesign::DeselectFromFrame(TSizer*, TFP_Element* element)
{
    DeselectElement(element, true);
}

// --- Moving -------------------------------------------------------------------------------------

void TDesign::MoveSelection(TSizer* sender)
{
    // Reports from a frame that is not marked as moving are ignored, so only the span between
    // BeginMoveSelection and EndMoveSelection shifts the selection.
    if (!sender || !sender->Moving)
        return;
    MoveSelectionBy(sender->Offset.x(), sender->Offset.y());
}

void TDesign::MoveSelectionBy(int dx, int dy)
{
    // Limits one common offset for the whole selection, so the distances between elements are
    // kept. A frame may overhang by its 6-pixel margin: at x = 4 an offset of -20 becomes -10,
    // which puts the frame at -6 and the element at 0. At the right and bottom edges an offset
    // that goes too far becomes 0 instead of being shortened.
    for (const TSizer* s : Sizers) {
        if (s->x() + dx < -6)
            dx = -s->x() - 6;
        if (s->y() + dy < -6)
            dy = -s->y() - 6;
        if (s->x() + s->width() + dx > width() + 6)
            dx = 0;
        if (s->y() + s->height() + dy > height() + 6)
            dy = 0;
    }
    if (dx == 0 && dy == 0)
        return;
    MarkModified();
    SelectionMoved = true;
    const int g = FPState().FPGrid;
    // With a grid of 8, an offset of (8, 0) counts as a grid step and skips the background grab,
    // while (5, 0) makes transparent elements grab it at their new place.
    const bool gridStep = (dx == 0 || dx == g) && (dy == 0 || dy == g);
    for (TSizer* s : Sizers) {
        s->move(s->x() + dx, s->y() + dy);
        if (s->Element && s->Element->GetBisteTransparent() && !gridStep)
            s->Element->GrabBackground();
    }
    update();
}

void TDesign::MoveSelectionOffCovered()
{
    // Compares only top-left corners, and only with unselected elements of the same page number;
    // sizes do not matter.
    const auto covers = [this] {
        for (const TFP_Element* e : SelectedElements()) {
            const QPoint at = ElementRect(e).topLeft();
            for (const TFP_Element* other : Elements)
                if (!IsSelected(other) && other->FrontplattenNR == e->FrontplattenNR
                    && ElementRect(other).topLeft() == at)
                    return true;
        }
        return false;
    };
    // A grid of 5 gives steps of 8, a grid of 16 steps of 16. The loop ends after 64 steps, or
    // earlier when the first frame no longer moves.
    const int step = std::max(FPState().FPGrid, 8);
    for (int tries = 0; tries < 64 && !Sizers.empty() && covers(); ++tries) {
        const QPoint before = Sizers.front()->pos();
        MoveSelectionBy(step, step);
        if (Sizers.front()->pos() == before)
            break;  // at the page's edge
    }
}

void TDesign::BeginMoveSelection(TSizer*)
{
    for (TSizer* s : Sizers) {
        s->Moving = true;
        s->update();
    }
    SelectionMoved = false;
    FPState().CascadePoint = QPoint(32, 32);
}

void TDesign::EndMoveSelection(TSizer*)
{
    for (TSizer* s : Sizers) {
        s->Moving = false;
        s->update();
    }
    // A press and release without movement skips the refresh.
    if (SelectionMoved) {
        RefreshTransparency(this);
        SelectionMoved = false;
    }
}

// --- Aligning -----------------------------------------------------------------------------------

void TDesign::AlignSelection(int t)
{
    if (Sizers.empty())
        return;
    const int g = FPState().FPGrid;
    const auto round = [](Extended v) { return static_cast<int>(RoundHalfEven(v)); };
    if (Sizers.size() == 1) {
        // Leaves before the divisions below, which a grid of 0 would break; a grid of 1 has
        // nothing to align.
        if (g < 2)
            return;
        TFP_Element* e = Sizers.front()->Element;
        // Deselecting first turns x() and y() back into page coordinates.
        Deselect(0);
        if (!e)
            return;
        const Extended G = g;
        int left = e->x();
        int top = e->y();
        const int w = e->width();
        const int h = e->height();
        // Ties go to the even multiple: with a grid of 8, left 20 is 2.5 steps and becomes 16,
        // while 28 is 3.5 steps and becomes 32. For the right edge, left 10 and width 33 end at
        // 43, which rounds to 40, so left becomes 7.
        switch (t) {
        case 0: left = round(left / G) * g; break;
        case 1: left = round((left + w) / G) * g - w; break;
        case 2: top = round(top / G) * g; break;
        case 3: top = round((top + h) / G) * g - h; break;
        case 4: left = round((left + w / 2.0L) / G) * g - round(w / 2.0L); break;
        case 5: top = round((top + h / 2.0L) / G) * g - round(h / 2.0L); break;
        default: break;
        }
        e->move(left, top);
        RefreshTransparency(this);
        SelectElement(IndexOfElement(e));
        return;
    }
    // The element selected last is the reference and stays where it is. Its frame is removed
    // before its position is read.
    TFP_Element* reference = Sizers.back()->Element;
    Deselect(static_cast<int>(Sizers.size()) - 1);
    if (!reference) {
        Deselect(-1);
        return;
    }
    int value = 0;
    switch (t) {
    case 0: value = reference->x(); break;
    case 1: value = reference->x() + reference->width(); break;
    case 2: value = reference->y(); break;
    case 3: value = reference->y() + reference->height(); break;
    case 4: value = reference->x() + reference->width() / 2; break;
    case 5: value = reference->y() + reference->height() / 2; break;
    default: break;
    }
    // The others are lined up with the reference, not with the grid. With a reference at x 100 and
    // width 51, the right edge is 151, so an element 40 wide moves to 111. Nothing is selected
    // afterwards.
    while (!Sizers.empty()) {
        TFP_Element* e = Sizers.front()->Element;
        Deselect(0);
        if (!e)
            continue;
        switch (t) {
        case 0: e->move(value, e->y()); break;
        case 1: e->move(value - e->width(), e->y()); break;
        case 2: e->move(e->x(), value); break;
        case 3: e->move(e->x(), value - e->height()); break;
        case 4: e->move(value - e->width() / 2, e->y()); break;
        case 5: e->move(e->x(), value - e->height() / 2); break;
        default: break;
        }
    }
    RefreshTransparency(this);
}

// --- Mouse of the page --------------------------------------------------------------------------

void TDesign::PageMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint p)
{
    if (!isEditing || Ctx().RuntimeMode)
        return;
    const TFrontPanelState& state = FPState();
    if (state.GetProjectModified && state.GetProjectModified() && state.OnDeleteSelection)
        state.OnDeleteSelection();
    const bool shift = modifiers & Qt::ShiftModifier;
    const int index = ElementAt(p);
    if (index >= 0) {
        // Without Shift the old selection is dropped first; with Shift the element is added to it.
        // The mouse button is not tested, so a right click selects too.
        if (!shift)
            Deselect(-1);
        SelectElement(index);
        return;
    }
    if (!Sizers.empty() && !shift) {
        Deselect(-1);
        RefreshTransparency(this);
    }
    if (button == Qt::LeftButton) {
        RubberBand = QRect(p, p);
        RubberBandShown = false;
        m_rubberStarted = true;
    }
}

void TDesign::PageMouseMove(Qt::MouseButtons buttons, QPoint p)
{
    // Comes before the edit-mode test, so a pending refresh is also done in run mode.
    if (TransparencyPending)
        RefreshTransparency(this);
    if (!isEditing || Ctx().RuntimeMode)
        return;
    if (buttons & Qt::LeftButton) {
        // A left button held down after a press on an element draws no band, because only a press
        // on empty space sets this flag.
        if (m_rubberStarted) {
            RubberBand.setBottomRight(p);
            RubberBandShown = true;
            update();
        }
        return;
    }
    ShowHoverHint(p);
}

void TDesign::PageMouseUp(Qt::MouseButton button, QPoint)
{
    // Releasing the right button leaves a band being dragged with the left one intact.
    if (button == Qt::RightButton)
        return;
    if (RubberBandShown) {
        RubberBandShown = false;
        const QRect band = BandRect(RubberBand);
        // The right and bottom limits are one past the last included pixel: a band from 20 to 50
        // becomes 20 to 51.
        const TRect area{band.left(), band.top(), band.right() + 1, band.bottom() + 1};
        for (size_t i = 0; i < Elements.size(); ++i) {
            const TFP_Element* e = Elements[i];
            // Overlapping the band is enough. Elements already selected have their frame as parent
            // and are passed over, as are parked ones.
            if (e->parentWidget() == this && area.Intersects(TRect::FromQRect(e->geometry())))
                SelectElement(static_cast<int>(i));
        }
        update();
    }
    RubberBand = QRect();
    m_rubberStarted = false;
    // The flag is shared by all pages, so the first page to get here uses it up.
    if (RepaintAfterRunMode) {
        RepaintAfterRunMode = false;
        update();
    }
}

void TDesign::ShowHoverHint(QPoint p)
{
    TFrontplatte* window = SelectionWindowOf(this);
    if (!window)
        return;
    // While a frame is being moved or sized, the hint is cleared.
    const bool busy = std::any_of(Sizers.begin(), Sizers.end(), [](const TSizer* s) {
        return s->Moving || s->SizingHandle() != 0;
    });
    const int index = busy ? -1 : ElementAt(p);
    if (index < 0) {
        window->HintMessage(QString());
        return;
    }
    const TFP_Element* e = Elements[index];
    // A selected element is judged by its frame, which is the page's direct child in its place.
    const QWidget* place = SizerOf(e) ? static_cast<const QWidget*>(SizerOf(e)) : e;
    const bool shown = place->isVisibleTo(this);
    QString text = shown ? e->Hint + u' ' + e->ElementName : QString();
    // And why what it should show does not show, whole.
    if (shown && !e->NotShownWord().isEmpty())
        text += u'\r' + e->NotShownWord();
    // A lone space means that hint and name are both empty. Then, as for a hidden element, the
    // window is not called and the previous hint stays.
    if (!text.isEmpty() && text != QStringLiteral(" "))
        window->HintMessage(text);
}

void TDesign::mousePressEvent(QMouseEvent* event)
{
    PageMouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TDesign::mouseMoveEvent(QMouseEvent* event)
{
    PageMouseMove(event->buttons(), event->position().toPoint());
}

void TDesign::mouseReleaseEvent(QMouseEvent* event)
{
    PageMouseUp(event->button(), event->position().toPoint());
}

void TDesign::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The default handler would treat the double click as another press and call mousePressEvent.
    event->accept();
}

// --- Grid ---------------------------------------------------------------------------------------

QPoint TDesign::GridOffset() const
{
    const int g = FPState().FPGrid;
    if (g == 0)
        return QPoint(0, 0);
    // Adds the remainders level by level. With a grid of 8, a page at x = 13 inside a page at x =
    // 20 gets -5 - 4 = -9, which is the same grid phase as -1 for the total of 33.
    QPoint offset(-(x() % g), -(y() % g));
    QWidget* parent = parentWidget();
    if (const auto* page = dynamic_cast<const TDesign*>(parent))
        offset += page->GridOffset();
    else if (const auto* sizer = dynamic_cast<const TSizer*>(parent))
        offset += QPoint(-(sizer->x() % g), -(sizer->y() % g));
    return offset;
}

void TDesign::Paint(TCanvas& canvas)
{
    TFP_Element::Paint(canvas);
    QWidget* parent = parentWidget();
    const bool nestedPlace =
        dynamic_cast<TDesign*>(parent) != nullptr || dynamic_cast<TSizer*>(parent) != nullptr;
    if (EditGridDrawn() && !nestedPlace)
        PaintEditGrid(canvas, size(), GridOffset());
    // Painted after the background and the grid so that neither covers the band; child elements
    // still lie above it.
    if (RubberBandShown) {
        const QRect band = BandRect(RubberBand);
        canvas.Pen = TCanvasPen{0, 1, Qt::DotLine, TPenMode::Copy};
        canvas.Brush = TCanvasBrush{0, Qt::NoBrush};
        canvas.Rectangle(band.left() - 1, band.top() - 1, band.right() + 2, band.bottom() + 2);
    }
}
