// Board editing through the board's operations: selecting by click and rectangle, moving by
// the grid with rubber-band wires, ordering, mirroring, deleting, settings copied to the
// selection, clean-up of loose wires, cursors and hints.
#include "components/digital/Counters.h"
#include "components/digital/FlipFlops.h"
#include "components/digital/Gates.h"
#include "components/recorder/Recorders.h"
#include "core/BoardTestSupport.h"
#include "core/editing/BoardEditor.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <QDialog>
#include <algorithm>
#include <functional>
#include <vector>

namespace {

// A two-input gate with a settings "dialog" that only answers OK.
class TTestEditable : public TTestAnd {
public:
    TV_CLASS_NAME(TTestEditable)
    TTestEditable() { Editable = true; }
    int EditProperties() override
    {
        ++Edits;
        return mrOk;
    }
    int Edits = 0;
};

class EditingTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        BuildTranslationTable();
        editor.View.SetZoom(15.875);  // one pixel per board unit
    }
    void TearDown() override
    {
        FreeTranslationTable();
        BoardFixture::TearDown();
    }

    // Screen point on a component's body.
    static QPoint OnBody(const TIOBauteil* c)
    {
        return QPoint(c->Body.Left + 20, c->Body.Top + 20);
    }

    // Moves one component by delta as a drag of it alone does, and leaves nothing selected.
    static void MoveComponent(TPlatine& b, TIOBauteil* c, QPoint delta)
    {
        b.SelectAll(false);
        b.SelectObject(c, true);
        b.MoveSelectionBy(delta, b.GetItemsBounds(true));
        b.SelectAll(false);
    }

    // A click as the mouse makes it: moved to the point, pressed and released there (one pixel
    // per board unit).
    static void Click(TBoardEditor& e, QPoint p, int button = kLeftButton)
    {
        e.Move(0, p.x(), p.y(), p);
        e.Press(button, 0, p.x(), p.y());
        e.Release(button, 0, p.x(), p.y());
    }

    // A drag with the left button from one point to another (one pixel per board unit).
    static void Drag(TBoardEditor& e, QPoint from, QPoint to)
    {
        e.Move(0, from.x(), from.y(), from);
        e.Press(kLeftButton, 0, from.x(), from.y());
        e.Move(0, to.x(), to.y(), to);
        e.Release(kLeftButton, 0, to.x(), to.y());
    }

    TSegment* WireAt(int x1, int y1)
    {
        for (TSegment* s : ItemsOf<TSegment>(board)) {
            if (!s->Owner && s->X1 == x1 && s->Y1 == y1)
                return s;
        }
        return nullptr;
    }

    TPlatine board;
    TBoardEditor editor{board};
};

TEST_F(EditingTest, ClickAndRectangleSelection)
{
    TTestAnd* a = Add<TTestAnd>(board);
    TTestAnd* b = Add<TTestAnd>(board);
    b->MoveBy(400, 0);
    board.SelectAll(false);

    editor.SelectTool.SelectAt(OnBody(a).x(), OnBody(a).y(), 0, kLeftButton);
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);
    EXPECT_TRUE(editor.Dragging);
    EXPECT_TRUE(a->Inputs[0]->Segment->Selected);  // pin segments follow their component
    editor.SelectTool.EndDrag(kLeftButton);

    // A plain click on another item selects it alone; Shift adds and toggles.
    editor.SelectTool.SelectAt(OnBody(b).x(), OnBody(b).y(), 0, kRightButton);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    EXPECT_FALSE(editor.Dragging);  // only the left button starts a move
    editor.SelectTool.SelectAt(OnBody(a).x(), OnBody(a).y(), kShiftKey, kRightButton);
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
    editor.SelectTool.SelectAt(OnBody(a).x(), OnBody(a).y(), kShiftKey, kRightButton);
    EXPECT_FALSE(a->Selected);
    EXPECT_TRUE(b->Selected);
    EXPECT_EQ(board.SelectedCount(), 1);
    EXPECT_EQ(board.SingleSelected(), b);

    // A click on empty board deselects and starts a rectangle; its release selects every
    // item the rectangle touches (an empty rectangle touches nothing).
    editor.SelectTool.SelectAt(5000, 5000, 0, kLeftButton);
    EXPECT_FALSE(board.HasSelection());
    ASSERT_TRUE(editor.SelectTool.Selector.has_value());
    EXPECT_EQ(editor.SelectTool.Selector->Start, QPoint(5000, 5000));
    editor.SelectTool.FinishSelector();
    EXPECT_FALSE(editor.SelectTool.Selector.has_value());
    EXPECT_FALSE(board.HasSelection());

    editor.SelectTool.Selector = TSelector{};
    editor.SelectTool.Selector->StartAt(QPoint(320, 320));
    editor.SelectTool.Selector->DragTo(QPoint(250, 250));
    editor.SelectTool.FinishSelector();
    EXPECT_TRUE(a->Selected);
    EXPECT_FALSE(b->Selected);

    // With Shift held on the press, earlier selections stay.
    editor.SelectTool.SelectAt(5000, 5000, kShiftKey, kLeftButton);
    EXPECT_TRUE(a->Selected);
    editor.SelectTool.Selector->StartAt(QPoint(700, 250));
    editor.SelectTool.Selector->DragTo(QPoint(750, 320));
    editor.SelectTool.FinishSelector();
    EXPECT_TRUE(a->Selected);
    EXPECT_TRUE(b->Selected);
}

TEST_F(EditingTest, SelectorSquareAndCentred)
{
    TSelector s;
    s.StartAt(QPoint(100, 100));
    s.Square = true;
    s.DragTo(QPoint(150, 120));
    EXPECT_EQ(s.Rect(), (TRect{100, 100, 150, 150}));
    s.Centred = true;
    s.DragTo(QPoint(150, 120));
    EXPECT_EQ(s.Rect(), (TRect{50, 50, 150, 150}));
    s.Finish();
    s.DragTo(QPoint(0, 0));  // inactive: no change
    EXPECT_EQ(s.Rect(), (TRect{50, 50, 150, 150}));
}

TEST_F(EditingTest, DragMovesByTheGridAndStopsAtTheEdge)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    board.SelectAll(false);
    const QPoint start = OnBody(gate);
    editor.SelectTool.SelectAt(start.x(), start.y(), 0, kLeftButton);

    editor.SelectTool.DragSelection(start.x() + 29, start.y() + 11);  // rounds to (20, 20)
    EXPECT_EQ(QPoint(gate->X, gate->Y), QPoint(320, 320));
    auto* pinSegment = static_cast<TSegment*>(gate->Inputs[0]->Segment);
    EXPECT_EQ(QPoint(pinSegment->X1, pinSegment->Y1), QPoint(gate->Inputs[0]->X, gate->Inputs[0]->Y));
    EXPECT_TRUE(editor.SelectTool.Moved);

    // A move that would leave the board does nothing, not even to the anchor.
    const QPoint anchor = editor.DragAnchor;
    editor.SelectTool.DragSelection(start.x() - 1000, start.y());
    EXPECT_EQ(QPoint(gate->X, gate->Y), QPoint(320, 320));
    EXPECT_EQ(editor.DragAnchor, anchor);

    editor.SelectTool.EndDrag(kLeftButton);
    EXPECT_FALSE(editor.Dragging);
    EXPECT_FALSE(editor.SelectTool.Moved);
    EXPECT_TRUE(editor.SelectTool.DragStarted);

    // A wire along the board's top edge reaches past it with its bounds; it can still be
    // moved inwards, but not outwards.
    board.AddWire(QPoint(1000, 0), QPoint(1200, 0));
    board.SelectAll(false);
    editor.SelectTool.SelectAt(1100, 0, 0, kLeftButton);
    editor.SelectTool.DragSelection(1100, -40);
    TSegment* edgeWire = WireAt(1000, 0);
    ASSERT_NE(edgeWire, nullptr);
    editor.SelectTool.DragSelection(1100, 40);
    EXPECT_EQ(edgeWire->Y1, 40);
    editor.SelectTool.EndDrag(kLeftButton);
}

TEST_F(EditingTest, RubberBandWires)
{
    struct Case {
        const char* name;
        QPoint move;
        bool rubberStaysActive;
        int segmentsAfter;
        bool connected;  // the fixed wire still meets the moved one
    };
    const Case cases[] = {
        {"straight: a wire closes the gap", QPoint(60, 0), true, 2, true},
        {"diagonal: nothing is added", QPoint(60, 60), false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);
        b.AddWire(QPoint(0, 200), QPoint(100, 200));
        b.AddWire(QPoint(100, 200), QPoint(100, 300));
        TSegment* corner = nullptr;
        for (TSegment* s : ItemsOf<TSegment>(b)) {
            if (s->IsVertical())
                corner = s;
        }
        ASSERT_NE(corner, nullptr);
        b.SelectObject(corner, true);
        e.SelectTool.SelectAt(100, 250, 0, kLeftButton);
        ASSERT_TRUE(e.SelectTool.RubberBandActive);
        ASSERT_EQ(e.SelectTool.RubberPoints.size(), 1u);
        e.SelectTool.DragSelection(100 + c.move.x(), 250 + c.move.y());
        EXPECT_EQ(e.SelectTool.RubberBandActive, c.rubberStaysActive);
        e.SelectTool.EndDrag(kLeftButton);
        EXPECT_FALSE(e.SelectTool.RubberBandActive);

        std::vector<TSegment*> wires;
        for (TSegment* s : ItemsOf<TSegment>(b))
            wires.push_back(s);
        EXPECT_EQ(int(wires.size()), c.segmentsAfter);
        const QPoint movedStart(100 + c.move.x(), 200 + c.move.y());
        bool meets = false;
        for (TSegment* s : wires) {
            if (s != corner && QPoint(s->X2, s->Y2) == movedStart)
                meets = true;
        }
        EXPECT_EQ(meets, c.connected);
        EXPECT_EQ(QPoint(corner->X1, corner->Y1), movedStart);
    }
}

TEST_F(EditingTest, MovingAComponentFreesAndReconnectsItsPins)
{
    TTestLed* led = Add<TTestLed>(board);  // input at (260, 340)
    board.SelectAll(false);
    board.AddWire(QPoint(100, 340), QPoint(260, 340));
    ASSERT_TRUE(led->Inputs[0]->Connected);

    editor.SelectTool.SelectAt(OnBody(led).x(), OnBody(led).y(), 0, kLeftButton);
    editor.SelectTool.DragSelection(OnBody(led).x() + 40, OnBody(led).y() + 40);
    EXPECT_FALSE(led->Inputs[0]->Connected);
    editor.SelectTool.EndDrag(kLeftButton);
    EXPECT_FALSE(led->Inputs[0]->Connected);  // the rubber line ran diagonally

    // Moved back onto the wire's end, the pin is connected again.
    editor.SelectTool.SelectAt(OnBody(led).x(), OnBody(led).y(), 0, kLeftButton);
    editor.SelectTool.DragSelection(OnBody(led).x() - 40, OnBody(led).y() - 40);
    editor.SelectTool.EndDrag(kLeftButton);
    EXPECT_TRUE(led->Inputs[0]->Connected);
}

// A recorder's pins stand in one column 40 apart ("REC", "STP", then the inputs). Dragged with
// its first input wired, the rubber line from the wire's end to the moved pin may run over or
// start on other pins; it is then left out. A pin put down on the wire's end takes it, as any
// pin dropped there does; no other pin gets the wire's net, neither at once nor after a later
// click normalises the wires, and no two pins share it.
TEST_F(EditingTest, RubberLineJoinsOnlyTheDraggedPin)
{
    struct Case {
        const char* name;
        QPoint move;
        bool neighbour;  // a gate whose output lies on the line
        int wired;       // the recorder's pin (by input) that has the wire's source after, or -1
    };
    const Case cases[] = {
        {"40 right: the line meets nothing else", QPoint(40, 0), false, 2},
        {"40 down: STP is put on the wire's end", QPoint(0, 40), false, 1},
        {"80 down: REC is put on the wire's end", QPoint(0, 80), false, 0},
        {"80 up: the third input is put on the wire's end", QPoint(0, -80), false, 4},
        {"120 down: the line runs over REC and STP", QPoint(0, 120), false, -1},
        {"120 down: another gate's output on the line", QPoint(0, 120), true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);
        TTestAnd* source = Add<TTestAnd>(b);
        auto* recorder = Add<TBTGraf>(b);
        MoveComponent(b, recorder, QPoint(720, 200));
        const TBauteilPin& in = *recorder->Inputs[2];
        const TBauteilPin& out = *source->Outputs[0];
        TTestAnd* neighbour = nullptr;
        if (c.neighbour) {
            neighbour = Add<TTestAnd>(b);
            const TBauteilPin& its = *neighbour->Outputs[0];
            MoveComponent(b, neighbour, QPoint(in.X, in.Y + 60) - QPoint(its.X, its.Y));
        }
        b.AddWire(QPoint(out.X, out.Y), QPoint(600, out.Y));
        b.AddWire(QPoint(600, out.Y), QPoint(600, in.Y));
        b.AddWire(QPoint(600, in.Y), QPoint(in.X, in.Y));
        b.SelectAll(false);
        ASSERT_TRUE(in.Connected);

        const QPoint body = OnBody(recorder);
        e.SelectTool.SelectAt(body.x(), body.y(), 0, kLeftButton);
        ASSERT_TRUE(e.SelectTool.RubberBandActive);
        e.SelectTool.DragSelection(body.x() + c.move.x(), body.y() + c.move.y());
        e.SelectTool.EndDrag(kLeftButton);
        for (const char* step : {"after the drag", "after a click"}) {
            SCOPED_TRACE(step);
            if (neighbour) {
                EXPECT_FALSE(neighbour->Outputs[0]->Connected);
            }
            b.StartSimulation();
            for (size_t i = 0; i < recorder->Inputs.size(); ++i) {
                const TBauteilPin& pin = *recorder->Inputs[i];
                const bool wired = int(i) == c.wired;
                EXPECT_EQ(pin.Connected, wired) << "input " << i;
                EXPECT_EQ(pin.Source(), wired ? &out : nullptr) << "input " << i;
            }
            b.EndSimulation();
            b.SelectAll(false);
            e.SelectTool.SelectAt(body.x() + c.move.x(), body.y() + c.move.y(), 0, kLeftButton);
            e.SelectTool.EndDrag(kLeftButton);
        }
    }
}

TEST_F(EditingTest, FrontAndBackOrder)
{
    std::vector<TBauteil*> texts;
    for (int k = 0; k < 4; ++k)
        texts.push_back(board.AppendItem(NewObject<TText>()));
    auto order = [this] {
        std::vector<TBauteil*> out;
        for (const auto& item : board.CircuitItems())
            out.push_back(item.get());
        return out;
    };
    texts[1]->Selected = true;
    texts[2]->Selected = true;

    board.SendSelectionToBack();
    EXPECT_EQ(order(), (std::vector<TBauteil*>{texts[2], texts[1], texts[0], texts[3]}));
    board.BringSelectionToFront();
    EXPECT_EQ(order(), (std::vector<TBauteil*>{texts[0], texts[3], texts[2], texts[1]}));
}

TEST_F(EditingTest, MirrorRebuildsPinSegments)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    board.SelectAll(false);
    board.AddWire(QPoint(100, 340), QPoint(260, 340));
    ASSERT_TRUE(gate->Inputs[0]->Connected);

    board.MirrorSelected();  // nothing selected: nothing happens
    EXPECT_FALSE(gate->Mirrored);

    board.SelectObject(gate, true);
    board.MirrorSelected();
    EXPECT_TRUE(gate->Mirrored);
    EXPECT_FALSE(gate->Inputs[0]->Connected);
    ASSERT_EQ(PinSegments(board).size(), 3u);
    for (const auto* pins : {&gate->Inputs, &gate->Outputs}) {
        for (const auto& pin : *pins) {
            auto* s = static_cast<TSegment*>(pin->Segment);
            ASSERT_NE(s, nullptr);
            EXPECT_EQ(QPoint(s->X1, s->Y1), QPoint(pin->X, pin->Y));
        }
    }
    EXPECT_GT(gate->Inputs[0]->X, gate->Body.Right);  // inputs now on the right
}

TEST_F(EditingTest, SettingsCopiedToTheSelectionKeepPositions)
{
    auto* first = static_cast<TTestEditable*>(Add<TTestEditable>(board));
    auto* second = static_cast<TTestEditable*>(Add<TTestEditable>(board));
    second->MoveBy(400, 200);
    second->LayoutPins();
    board.RemovePinSegments(second);
    board.AttachPinSegments(second);
    first->Inputs[1]->SetInverted(true);
    first->SetLabel(QStringLiteral("Pump"));
    board.SelectAll(true);
    ASSERT_TRUE(board.CanEditProperties());

    TScopedMessageResponder messages;
    messages.Answer(mrYes);
    board.EditSelectedProperties();
    EXPECT_EQ(first->Edits, 1);
    EXPECT_EQ(second->Edits, 0);  // only the first item opens its dialog
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].text,
              QStringLiteral("Sämtliche Eigenschaften für gewählte Objekte übernehmen?"));

    EXPECT_TRUE(second->Inputs[1]->Inverted());
    EXPECT_EQ(second->Label, QStringLiteral("Pump"));
    EXPECT_EQ(QPoint(second->X, second->Y), QPoint(700, 500));
    for (const auto& pin : second->Inputs) {
        auto* s = static_cast<TSegment*>(pin->Segment);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(QPoint(s->X1, s->Y1), QPoint(pin->X, pin->Y));
    }
    EXPECT_EQ(PinSegments(board).size(), 6u);

    // Answering No leaves the others alone.
    first->Inputs[0]->SetInverted(true);
    messages.Answer(mrNo);
    board.EditSelectedProperties();
    EXPECT_FALSE(second->Inputs[0]->Inverted());
}

TEST_F(EditingTest, CanEditProperties)
{
    TTestAnd* plain = Add<TTestAnd>(board);
    TBauteil* t1 = board.AppendItem(NewObject<TText>());
    TBauteil* t2 = board.AppendItem(NewObject<TText>());
    board.SelectAll(false);
    struct Case {
        const char* name;
        std::vector<TBauteil*> selected;
        bool expected;
    };
    const Case cases[] = {
        {"nothing selected", {}, false},
        {"one component without settings", {plain}, false},
        {"one text", {t1}, true},
        {"two texts", {t1, t2}, true},
        {"a text and a component of another class", {t1, plain}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        board.SelectAll(false);
        for (TBauteil* item : c.selected)
            board.SelectObject(item, true);
        EXPECT_EQ(board.CanEditProperties(), c.expected);
    }
}

TEST_F(EditingTest, CleanUpSelectsDanglingWiresPieceByPiece)
{
    TTestLed* led = Add<TTestLed>(board);
    board.SelectAll(false);
    board.AddWire(QPoint(100, 340), QPoint(260, 340));    // ends at the pin, other end free
    board.AddWire(QPoint(100, 340), QPoint(100, 500));    // hangs on the first
    board.AddSegment(QPoint(900, 900), QPoint(900, 900)); // zero length: removed
    (void)led;

    int found = 0;
    while (board.SelectLooseSegment())
        ++found;
    EXPECT_EQ(found, 2);
    EXPECT_EQ(ItemsOf<TSegment>(board).size(), 3u);  // two wires and the pin segment
    for (TSegment* s : ItemsOf<TSegment>(board))
        EXPECT_EQ(s->Selected, s->Owner == nullptr);
}

TEST_F(EditingTest, CursorsOverPins)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    board.SelectAll(false);
    const QPoint pinEnd(gate->Inputs[0]->X, gate->Inputs[0]->Y);
    const QPoint inversionSpot(gate->Body.Left, gate->Inputs[0]->Y);

    editor.UpdateCursor(pinEnd.x() + 5, pinEnd.y() - 5);
    EXPECT_EQ(editor.View.Cursor, kCursorPin);
    editor.UpdateCursor(inversionSpot.x(), inversionSpot.y());
    EXPECT_EQ(editor.View.Cursor, kCursorInvert);
    editor.UpdateCursor(2000, 2000);
    EXPECT_EQ(editor.View.Cursor, kCursorDefault);
    editor.Mode = kModeWiring;
    editor.UpdateCursor(2000, 2000);
    EXPECT_EQ(editor.View.Cursor, kCursorNone);

    EXPECT_EQ(board.PinSegmentAt(inversionSpot), gate->Inputs[0]->Segment);
    board.TogglePinInversion(board.PinSegmentAt(inversionSpot));
    EXPECT_TRUE(gate->Inputs[0]->Inverted());
}

TEST_F(EditingTest, AWireDrawnOntoAPinEndsOnItOrStaysOpen)
{
    // Every pin here lies at an odd multiple of the grid step, where a point 10 beside it
    // rounds to the next grid point, not to the pin.
    struct Target {
        const char* name;
        int input;        // of the component below
        bool recorder;    // the Y(t) recorder, else a gate
    };
    const Target targets[] = {
        {"recorder E1", 2, true},
        {"recorder E4", 5, true},
        {"gate input 0", 0, false},
    };
    struct Drop {
        QPoint offset;   // from the pin's connection point, board units
        bool connects;   // within the pin's catch: the wire ends on the pin
    };
    const Drop drops[] = {
        {QPoint(0, 0), true},    {QPoint(-10, 0), true},  {QPoint(10, 0), true},
        {QPoint(0, -10), true},  {QPoint(0, 10), true},   {QPoint(-10, 10), true},
        {QPoint(6, -4), true},   {QPoint(-14, 0), false}, {QPoint(-14, -14), false},
    };
    for (const Target& t : targets) {
        for (const Drop& d : drops) {
            SCOPED_TRACE(QStringLiteral("%1, drop at (%2, %3)")
                             .arg(QLatin1String(t.name))
                             .arg(d.offset.x())
                             .arg(d.offset.y())
                             .toStdString());
            TPlatine b;
            TBoardEditor e{b};
            e.View.SetZoom(15.875);  // one pixel per board unit
            TTestAnd* source = Add<TTestAnd>(b);
            TIOBauteil* sink = t.recorder ? static_cast<TIOBauteil*>(Add<TBTGraf>(b))
                                          : Add<TTestAnd>(b);
            MoveComponent(b, source, QPoint(20, 20));
            MoveComponent(b, sink, QPoint(720, 0));
            const TBauteilPin& out = *source->Outputs[0];
            const TBauteilPin& in = *sink->Inputs[size_t(t.input)];
            const QPoint from(out.X, out.Y), to(in.X, in.Y);
            ASSERT_EQ(from, QPoint(460, 380));
            ASSERT_EQ(to.x() / 20 % 2, 1);
            ASSERT_EQ(to.y() / 20 % 2, 1);

            // As the mouse does it: a press on the output's end (as far beside it as the drop
            // lies beside the input) starts the wire, two corners, a click on the input.
            const QPoint startAt = from + (d.connects ? d.offset : QPoint());
            Click(e, startAt);
            ASSERT_EQ(e.Mode, kModeWiring);
            EXPECT_EQ(e.WireTool.WireStart, from);
            Click(e, QPoint(700, from.y()));
            Click(e, QPoint(700, to.y()));
            Click(e, to + d.offset);

            // Ended on the pin, the wire is done; dropped beside it, the wire goes on, and its
            // end stays where it was put, apart from the pin.
            EXPECT_EQ(e.Dragging, !d.connects);
            EXPECT_EQ(e.Mode, d.connects ? kModeSelect : kModeWiring);
            if (!d.connects)
                e.Press(kRightButton, 0, 0, 0);
            bool endsOnPin = false;
            for (TSegment* s : ItemsOf<TSegment>(b))
                endsOnPin = endsOnPin || (!s->Owner && (QPoint(s->X1, s->Y1) == to || QPoint(s->X2, s->Y2) == to));
            EXPECT_EQ(endsOnPin, d.connects);
            EXPECT_TRUE(out.Connected);

            // The pin's mark, which its label shows and the recorder records by, and the net
            // the run builds say the same.
            EXPECT_EQ(in.Connected, d.connects);
            b.StartSimulation();
            EXPECT_EQ(in.Source(), d.connects ? &out : nullptr);
            b.EndSimulation();
        }
    }
}

// A recorder a stored project placed off the grid, and a wire end on the grid point 8 beside
// one of its pins, on the pin's wire end: where the person ends a leg he draws, or where a drag
// brings the pin, the end goes on to the pin, which records. A stored file's end there loads
// as the file holds it.
TEST_F(EditingTest, AWireEndBesideAPinOffTheGridGoesOnToThePinWhereDrawn)
{
    enum TWay { Drawn, Dragged, Opened };
    for (const TWay way : {Drawn, Dragged, Opened}) {
        SCOPED_TRACE(int(way));
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* source = Add<TTestAnd>(b);
        auto* recorder = Add<TBTGraf>(b);
        MoveComponent(b, source, QPoint(20, 20));
        MoveComponent(b, recorder, QPoint(720, way == Dragged ? 48 : 8));
        const TBauteilPin& out = *source->Outputs[0];
        const TBauteilPin& in = *recorder->Inputs[2];
        const QPoint from(out.X, out.Y);
        ASSERT_EQ(from, QPoint(460, 380));
        switch (way) {
        case Drawn: {
            Click(e, from);
            Click(e, QPoint(700, 380));
            Click(e, QPoint(700, 420));
            ASSERT_EQ(QPoint(in.X, in.Y), QPoint(980, 428));
            Click(e, QPoint(980, 414));  // the leg ends at (980, 420), and the wire with it
            EXPECT_FALSE(e.Dragging);
            break;
        }
        case Dragged: {
            b.AddWire(from, QPoint(980, 380));
            ASSERT_EQ(QPoint(in.X, in.Y), QPoint(980, 468));
            const QPoint body = OnBody(recorder);
            e.Move(0, body.x(), body.y(), body);
            e.Press(kLeftButton, 0, body.x(), body.y());
            e.Move(0, body.x(), body.y() - 80, body - QPoint(0, 80));
            e.Release(kLeftButton, 0, body.x(), body.y() - 80);
            ASSERT_EQ(QPoint(in.X, in.Y), QPoint(980, 388));
            break;
        }
        case Opened:  // the pieces as a file holds them, then what opening does
            b.AddSegment(from, QPoint(700, 380));
            b.AddSegment(QPoint(700, 380), QPoint(700, 420));
            b.AddSegment(QPoint(700, 420), QPoint(980, 420));
            b.NormaliseAllWires();
            EXPECT_EQ(ItemsOf<TSegment>(b).size() - PinSegments(b).size(), 3u);
            EXPECT_FALSE(in.Connected);
            continue;
        }
        EXPECT_TRUE(in.Connected) << "the end beside the pin does not reach it";
        b.StartSimulation();
        EXPECT_EQ(in.Source(), &out);
        b.EndSimulation();
    }
}

// A wire dropped on a pin: on the pin's line between its end and the body, or in the body
// beside the pin (also halfway towards the next pin), from above, from below or along the pin's
// row. The wire ends on the pin and no other, as its name shows, and the run feeds the input
// from the output. A leg down the pins' column that would pass over another pin's end on its
// way is not laid, and the person is told.
TEST_F(EditingTest, AWireDroppedOnAPinsLineJoinsThePin)
{
    struct TTarget {
        const char* name;
        bool recorder;  // the Y(t) recorder's E1, else a gate
        bool output;    // the gate's output, a pin on the right
    };
    const TTarget targets[] = {{"recorder E1", true, false}, {"gate input", false, false},
                               {"gate output", false, true}};
    enum TApproach { Above, Below, Along };
    // Where the last click falls, from the pin's end towards its body (40 away) and off the
    // pin's row: on the line, and into the body.
    const QPoint drops[] = {{6, 0}, {16, -4}, {26, 6}, {36, 0}, {55, -7}, {80, 3}, {46, -14}};
    for (const TTarget& t : targets) {
        for (const TApproach approach : {Above, Below, Along}) {
            for (const QPoint drop : drops) {
                SCOPED_TRACE(QStringLiteral("%1, approach %2, drop (%3, %4)")
                                 .arg(QLatin1String(t.name))
                                 .arg(int(approach))
                                 .arg(drop.x())
                                 .arg(drop.y())
                                 .toStdString());
                TPlatine b;
                TBoardEditor e{b};
                e.View.SetZoom(15.875);  // one pixel per board unit
                TIOBauteil* target = t.recorder ? static_cast<TIOBauteil*>(Add<TBTGraf>(b))
                                                : Add<TTestAnd>(b);
                TTestAnd* far = Add<TTestAnd>(b);
                MoveComponent(b, target, QPoint(720, 400));
                // The other end: an output left of the target, or an input right of it; above
                // it, or below it when the wire comes from below.
                MoveComponent(b, far, QPoint(t.output ? 1400 : 0, approach == Below ? 1000 : 0));
                const TBauteilPin& pin = t.recorder ? *target->Inputs[2]
                                         : t.output ? *target->Outputs[0]
                                                    : *target->Inputs[0];
                const TBauteilPin& other = t.output ? *far->Inputs[0] : *far->Outputs[0];
                const QPoint end(pin.X, pin.Y), start(other.X, other.Y);
                const int inward = t.output ? -1 : 1;  // from the pin's end to its body
                const QPoint at = end + QPoint(inward * drop.x(), drop.y());
                const QPoint column = b.SnapToGrid(at);
                const QPoint corner = approach == Along ? end - QPoint(inward * 100, 0)
                                      : approach == Above ? QPoint(column.x(), end.y() - 200)
                                                          : QPoint(column.x(), end.y() + 200);
                // The target's other pins whose ends the last leg would pass over.
                bool passesOthers = false;
                for (const auto* side : {&target->Inputs, &target->Outputs})
                    for (const auto& p : *side)
                        passesOthers = passesOthers
                                       || (p.get() != &pin && approach != Along && p->X == column.x()
                                           && std::min(corner.y(), end.y()) < p->Y
                                           && p->Y < std::max(corner.y(), end.y()));
                e.ChangeMode(kModeWiring);
                Click(e, start);
                Click(e, QPoint(corner.x(), start.y()));
                Click(e, corner);
                ASSERT_TRUE(e.Dragging);
                TScopedMessageResponder told;
                Click(e, at);

                EXPECT_EQ(e.Dragging, passesOthers) << "the wire goes on";
                EXPECT_EQ(pin.Connected, !passesOthers);
                EXPECT_TRUE(other.Connected);
                EXPECT_EQ(told.Requests().size(), passesOthers ? 1u : 0u);
                for (const auto* side : {&target->Inputs, &target->Outputs})
                    for (const auto& p : *side)
                        EXPECT_TRUE(p.get() == &pin || !p->Connected) << "also joined: " << qPrintable(p->Name());
                b.StartSimulation();
                EXPECT_EQ((t.output ? other : pin).Source(),
                          passesOthers ? nullptr : t.output ? &pin : &other);
                b.EndSimulation();
            }
        }
    }
}

// An end a person leaves on a component joins the pin it is meant for, or stays open with a
// word: with the two-click corner method, a corner level with the neighbouring pin STP and a
// click on E1 would lay the leg onto STP's end (and the next one join both); an end on the body
// just between two pins, or on the half of the body that holds no pins, stands for no pin,
// whether the wire ends or begins there.
TEST_F(EditingTest, AnEndLeftOnAComponentJoinsItsPinOrIsTold)
{
    struct TCase {
        const char* name;
        bool fromRight;  // the wire comes from an input right of the recorder
        // The clicks after the wire's start, from the recorder's E1 end (e), the end of its
        // pin STP (stp), its body (body) and the start (s).
        std::function<std::vector<QPoint>(QPoint e, QPoint stp, const TRect& body, QPoint s)> clicks;
        const char* told;  // what the box says, in part
        std::vector<const char*> named;
        bool begunThere = false;  // the wire begins at the first click, not at the other pin
    };
    const TCase cases[] = {
        {"a corner level with STP, then a click on E1", false,
         [](QPoint e, QPoint stp, const TRect&, QPoint s) {
             return std::vector<QPoint>{{s.x(), stp.y()}, e};
         },
         "wurde nicht gelegt", {"YT1 E1", "YT1 STP"}},
        {"on the body's edge, just between STP and E1", false,
         [](QPoint e, QPoint, const TRect&, QPoint s) {
             return std::vector<QPoint>{{s.x(), e.y() - 20}, e + QPoint(46, -20)};
         },
         "liegt genau zwischen", {"YT1 STP", "YT1 E1"}},
        {"on the half of the body without pins", true,
         [](QPoint e, QPoint, const TRect& body, QPoint s) {
             return std::vector<QPoint>{{s.x() - 60, s.y()}, {s.x() - 60, e.y()}, {body.Right - 20, e.y()}};
         },
         "liegt bei keinem Anschluss", {"YT1"}},
        {"begun on the body's edge, just between STP and E1", false,
         [](QPoint e, QPoint, const TRect&, QPoint) {
             return std::vector<QPoint>{e + QPoint(46, -20), e + QPoint(-200, -20)};
         },
         "liegt genau zwischen", {"YT1 STP", "YT1 E1"}, true},
        {"begun on the half of the body without pins", false,
         [](QPoint e, QPoint, const TRect& body, QPoint) {
             return std::vector<QPoint>{{body.Right - 20, e.y()}, {body.Right + 200, e.y()}};
         },
         "liegt bei keinem Anschluss", {"YT1"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* far = Add<TTestAnd>(b);
        MoveComponent(b, far, c.fromRight ? QPoint(1400, 400) : QPoint(0, 1000));
        auto* recorder = Add<TBTGraf>(b);
        MoveComponent(b, recorder, QPoint(720, 400));
        const TBauteilPin& in = *recorder->Inputs[2];
        const TBauteilPin& stp = *recorder->Inputs[1];
        ASSERT_EQ(stp.Name(), QStringLiteral("|STP"));
        const TBauteilPin& other = c.fromRight ? *far->Inputs[0] : *far->Outputs[0];
        const QPoint start(other.X, other.Y);
        e.ChangeMode(kModeWiring);
        if (!c.begunThere)
            Click(e, start);
        TScopedMessageResponder told;
        for (const QPoint at : c.clicks(QPoint(in.X, in.Y), QPoint(stp.X, stp.Y), recorder->Body, start))
            Click(e, at);

        EXPECT_TRUE(e.Dragging) << "the wire goes on";
        for (const auto& pin : recorder->Inputs)
            EXPECT_FALSE(pin->Connected) << "joined: " << qPrintable(pin->Name());
        EXPECT_EQ(told.Requests().size(), 1u);
        const QString text = told.Requests().empty() ? QString() : told.Requests()[0].text;
        EXPECT_TRUE(text.contains(QLatin1String(c.told))) << qPrintable(text);
        for (const char* name : c.named)
            EXPECT_TRUE(text.contains(QLatin1String(name))) << qPrintable(text);
        b.StartSimulation();
        EXPECT_EQ(in.Source(), nullptr);
        b.EndSimulation();
    }
}

// A gate's inputs have no names: the boxes about ends left open and legs not laid tell them
// apart by their places, in the person's language.
TEST_F(EditingTest, TheBoxesNameAGatesUnnamedPinsByTheirPlaces)
{
    struct TLanguage {
        int language;
        const char* between;  // the end left just between the two inputs
        const char* leg;      // a leg onto input 1 that would join input 2 too
    };
    const TLanguage languages[] = {
        {0,
         "Das Leitungsende auf AND2 liegt genau zwischen den Anschlüssen Eingang 1 von AND2 und "
         "Eingang 2 von AND2 und wurde mit keinem verbunden. Es bleibt offen.",
         "Der Schenkel zum Anschluss Eingang 1 von AND2 wurde nicht gelegt: er hätte auch "
         "Eingang 2 von AND2 mit der Leitung verbunden. Klicken Sie zuerst auf eine Ecke, von der "
         "aus die Leitung Eingang 1 von AND2 erreicht, ohne andere Anschlüsse zu berühren."},
        {1,
         "The wire end on AND2 lies just between pins input 1 of AND2 and input 2 of AND2 and "
         "was connected to neither. It stays open.",
         "The leg to pin input 1 of AND2 was not laid: it would have connected input 2 of AND2 to "
         "the wire as well. Click a corner first from which the wire reaches input 1 of AND2 "
         "without touching other pins."},
        {2,
         "L'extrémité de ligne sur AND2 se trouve juste entre les broches entrée 1 de AND2 et "
         "entrée 2 de AND2 et n'a été reliée à aucune. Elle reste ouverte.",
         "Le segment vers la broche entrée 1 de AND2 n'a pas été posé : il aurait aussi relié "
         "entrée 2 de AND2 à la ligne. Cliquez d'abord sur un coin d'où la ligne atteint entrée "
         "1 de AND2 sans toucher d'autres broches."},
    };
    for (const TLanguage& l : languages) {
        for (const bool between : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "language " << l.language << (between ? ", between" : ", leg"));
            Ctx().CurrentLanguage = l.language;
            TPlatine b;
            TBoardEditor e{b};
            e.View.SetZoom(15.875);  // one pixel per board unit
            TBTAnd* source = Add<TBTAnd>(b);
            TBTAnd* gate = Add<TBTAnd>(b);
            MoveComponent(b, source, QPoint(0, 1000));
            MoveComponent(b, gate, QPoint(720, 400));
            ASSERT_EQ(gate->Designator(), QStringLiteral("AND2"));
            const TBauteilPin& in1 = *gate->Inputs[0];
            const TBauteilPin& in2 = *gate->Inputs[1];
            ASSERT_EQ(in2.Y - in1.Y, 40);
            const QPoint start(source->Outputs[0]->X, source->Outputs[0]->Y);
            e.ChangeMode(kModeWiring);
            Click(e, start);
            TScopedMessageResponder told;
            if (between) {
                Click(e, QPoint(start.x(), in1.Y + 20));
                Click(e, QPoint(gate->Body.Left + 6, in1.Y + 20));
            } else {
                Click(e, QPoint(start.x(), in2.Y));
                Click(e, QPoint(in1.X, in1.Y));
            }
            EXPECT_TRUE(e.Dragging);
            EXPECT_FALSE(in1.Connected);
            EXPECT_FALSE(in2.Connected);
            ASSERT_EQ(told.Requests().size(), 1u);
            EXPECT_EQ(told.Requests()[0].text, QString::fromUtf8(between ? l.between : l.leg));
        }
    }
    Ctx().CurrentLanguage = 0;
}

// A wire end dropped on a component goes on to the pin it stands for only where that pin lies
// within a pin's pitch of the drop and the join ties no two outputs together; otherwise the end
// stays open and the box of open ends tells why. Dropped on the middle of a tall counter's top
// edge, a gate's output stood for the counter's output Q0 far off.
TEST_F(EditingTest, AnEndOnABodyJoinsNoFarPinAndTiesNoTwoOutputs)
{
    enum TApproach { FromAbove, AlongTheRow };
    struct TCase {
        const char* name;
        bool fromOutput;  // the wire starts at a gate's output, else at a gate's input
        TApproach approach;
        // The drop, on the counter: the middle of its top edge, or 6 into its body and 14 off
        // the row of Q0 or CK.
        enum { TopMiddle, BesideQ0, BesideCK } drop;
        bool ckDriven = false;  // another gate's output drives CK already
        const char* joins = nullptr;  // the pin joined; none: the end stays open
        const char* told = nullptr;   // what the box says, in part
        std::vector<const char*> named = {};
    };
    const TCase cases[] = {
        {"output onto the top edge's middle", true, FromAbove, TCase::TopMiddle, false, nullptr,
         "liegt bei keinem Anschluss", {"Z16BIN1"}},
        {"input onto the top edge's middle", false, FromAbove, TCase::TopMiddle, false, nullptr,
         "liegt bei keinem Anschluss", {"Z16BIN1"}},
        {"output beside Q0, from above", true, FromAbove, TCase::BesideQ0, false, nullptr,
         "zwei Ausgänge", {"Z16BIN1 Q0", "G1 A0"}},
        {"output beside Q0, along its row", true, AlongTheRow, TCase::BesideQ0, false, nullptr,
         "zwei Ausgänge", {"Z16BIN1 Q0", "G1 A0"}},
        {"output beside CK, driven by another gate", true, FromAbove, TCase::BesideCK, true,
         nullptr, "zwei Ausgänge", {"Z16BIN1 CK", "G1 A0", "G2 A0"}},
        {"input beside Q0, from above", false, FromAbove, TCase::BesideQ0, false, "Q0"},
        {"input beside Q0, along its row", false, AlongTheRow, TCase::BesideQ0, false, "Q0"},
        {"output beside CK", true, FromAbove, TCase::BesideCK, false, "|CK"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* source = Add<TTestAnd>(b);
        auto* counter = Add<TBTCNT16>(b);
        MoveComponent(b, source, c.fromOutput ? QPoint(0, 0) : QPoint(2400, 0));
        MoveComponent(b, counter, QPoint(720, 800));
        ASSERT_EQ(counter->Designator(), QStringLiteral("Z16BIN1"));
        const TBauteilPin& q0 = *counter->Outputs.back();
        const TBauteilPin& ck = *counter->Inputs[0];
        ASSERT_EQ(q0.Name(), QStringLiteral("Q0"));
        ASSERT_EQ(ck.Name(), QStringLiteral("|CK"));
        ASSERT_LT(q0.Y, counter->Body.Top + 41) << "Q0 is the top pin on the right";
        if (c.ckDriven) {
            TTestAnd* driver = Add<TTestAnd>(b);
            MoveComponent(b, driver, QPoint(0, 1600));
            const QPoint out(driver->Outputs[0]->X, driver->Outputs[0]->Y);
            b.AddWire(out, QPoint(out.x(), ck.Y));
            b.AddWire(QPoint(out.x(), ck.Y), QPoint(ck.X, ck.Y));
            ASSERT_TRUE(ck.Connected);
        }
        const TRect& body = counter->Body;
        const QPoint drop = c.drop == TCase::TopMiddle
                                ? QPoint((body.Left + body.Right) / 2, body.Top)
                            : c.drop == TCase::BesideQ0 ? QPoint(body.Right - 6, q0.Y + 14)
                                                        : QPoint(body.Left + 6, ck.Y + 14);
        const TBauteilPin& from = c.fromOutput ? *source->Outputs[0] : *source->Inputs[0];
        const QPoint start(from.X, from.Y);
        ASSERT_LT(start.y(), body.Top - 100);
        e.ChangeMode(kModeWiring);
        Click(e, start);
        if (c.approach == FromAbove) {
            Click(e, QPoint(b.SnapToGrid(drop).x(), start.y()));
        } else {
            Click(e, QPoint(q0.X + 100, start.y()));
            Click(e, QPoint(q0.X + 100, q0.Y));
        }
        TScopedMessageResponder told;
        Click(e, drop);

        std::vector<QString> joined;
        for (const auto* side : {&counter->Inputs, &counter->Outputs})
            for (const auto& pin : *side)
                if (pin->Connected && !(c.ckDriven && pin.get() == &ck))
                    joined.push_back(pin->Name());
        EXPECT_EQ(joined, c.joins ? std::vector<QString>{QString::fromUtf8(c.joins)}
                                  : std::vector<QString>{});
        EXPECT_EQ(e.Dragging, !c.joins) << "the wire goes on";
        EXPECT_EQ(told.Requests().size(), c.told ? 1u : 0u);
        if (!c.told || told.Requests().empty())
            continue;
        const QString text = told.Requests()[0].text;
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.told))) << qPrintable(text);
        for (const char* name : c.named)
            EXPECT_TRUE(text.contains(QString::fromUtf8(name))) << qPrintable(text);
    }
}

// An end that comes to lie on the very line of a pin, not beside it, is judged as any other:
// carried to an output, or to an input another output drives, it would tie two outputs and
// stays open with a word, whether the wire is drawn there or the gate is moved under its end.
TEST_F(EditingTest, AnEndOnAPinsLineTiesNoTwoOutputs)
{
    struct TCase {
        const char* name;
        bool output;      // the line of the gate's output, else of its input E0, driven
        bool drawn;       // the wire drawn onto the line, else the gate moved under its end
    };
    const TCase cases[] = {{"output, drawn", true, true},
                           {"output, gate moved", true, false},
                           {"driven input, drawn", false, true},
                           {"driven input, gate moved", false, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* source = Add<TTestAnd>(b);
        TTestAnd* gate = Add<TTestAnd>(b);
        MoveComponent(b, source, c.output ? QPoint(0, 0) : QPoint(1400, 0));
        MoveComponent(b, gate, QPoint(720, 400));
        const TBauteilPin& pin = c.output ? *gate->Outputs[0] : *gate->Inputs[0];
        if (!c.output) {
            TTestAnd* driver = Add<TTestAnd>(b);
            MoveComponent(b, driver, QPoint(0, 1000));
            const QPoint out(driver->Outputs[0]->X, driver->Outputs[0]->Y);
            b.AddWire(out, QPoint(out.x() + 100, out.y()));
            b.AddWire(QPoint(out.x() + 100, out.y()), QPoint(out.x() + 100, pin.Y));
            b.AddWire(QPoint(out.x() + 100, pin.Y), QPoint(pin.X, pin.Y));
            ASSERT_TRUE(pin.Connected);
        }
        const QPoint start(source->Outputs[0]->X, source->Outputs[0]->Y);
        const int inward = c.output ? -1 : 1;  // from the pin's end to its body
        // 20 along the line from its end; moved, the gate comes 20 up, its line under the end.
        const QPoint onLine(pin.X + inward * 20, pin.Y - (c.drawn ? 0 : 20));
        TScopedMessageResponder told;
        if (c.drawn) {
            e.ChangeMode(kModeWiring);
            Click(e, start);
            Click(e, QPoint(onLine.x(), start.y()));
            Click(e, onLine);
        } else {
            b.AddWire(start, QPoint(onLine.x(), start.y()));
            b.AddWire(QPoint(onLine.x(), start.y()), onLine);
            b.SelectAll(false);
            Drag(e, OnBody(gate), OnBody(gate) - QPoint(0, 20));
            ASSERT_EQ(pin.Y, onLine.y());
        }
        b.StartSimulation();
        EXPECT_TRUE(source->Outputs[0]->SameNet().size() < 2) << "two outputs on one net";
        b.EndSimulation();
        EXPECT_EQ(told.Requests().size(), 1u);
        if (told.Requests().empty())
            continue;
        EXPECT_TRUE(told.Requests()[0].text.contains(QStringLiteral("zwei Ausgänge")))
            << qPrintable(told.Requests()[0].text);
    }
}

// The box of an end left between two pins names them so that they read apart: a flip-flop's
// outputs differ only by the active-low mark, which it keeps ("/Q" and "Q"); two pins of one
// name (a block's pins as the person named them) are named by their places.
TEST_F(EditingTest, TheBoxesTellApartPinsWhoseNamesLookAlike)
{
    struct TCase {
        const char* name;
        bool flipFlop;  // else a gate whose outputs' side is its inputs, both named "E"
        const char* first;
        const char* second;  // the two pins as the box names them, %1 for the component
    };
    const TCase cases[] = {{"flip-flop", true, "%1 /Q", "%1 Q"},
                           {"one name twice", false, "Eingang 1 von %1", "Eingang 2 von %1"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* far = Add<TTestAnd>(b);
        TIOBauteil* target = c.flipFlop ? static_cast<TIOBauteil*>(Add<TBTRSFF>(b))
                                        : Add<TTestAnd>(b);
        MoveComponent(b, far, c.flipFlop ? QPoint(1400, 400) : QPoint(0, 1000));
        MoveComponent(b, target, QPoint(720, 400));
        const auto& side = c.flipFlop ? target->Outputs : target->Inputs;
        if (!c.flipFlop)
            for (const auto& pin : side)
                pin->SetName(QStringLiteral("E"));
        const int between = (side[0]->Y + side[1]->Y) / 2;
        const TBauteilPin& from = c.flipFlop ? *far->Inputs[0] : *far->Outputs[0];
        const QPoint start(from.X, from.Y);
        e.ChangeMode(kModeWiring);
        Click(e, start);
        Click(e, QPoint(start.x(), between));
        TScopedMessageResponder told;
        Click(e, QPoint(c.flipFlop ? target->Body.Right - 6 : target->Body.Left + 6, between));

        ASSERT_EQ(told.Requests().size(), 1u);
        const QString text = told.Requests()[0].text;
        const QString component = target->Designator();
        const QString both = QString::fromUtf8(c.first).arg(component) + QStringLiteral(" und ")
                             + QString::fromUtf8(c.second).arg(component) + QLatin1Char(' ');
        EXPECT_TRUE(text.contains(both)) << qPrintable(text);
    }
}

// Begun on a counter's body beside its output Q0, a wire starts at Q0; ended on a gate's
// output, it would tie the two outputs as surely as one drawn the other way and dropped beside
// Q0: the last leg is not laid, and the box says why.
TEST_F(EditingTest, AWireBegunBesideAnOutputTiesNoSecondOutputWhereItEnds)
{
    TPlatine b;
    TBoardEditor e{b};
    e.View.SetZoom(15.875);  // one pixel per board unit
    TTestAnd* gate = Add<TTestAnd>(b);
    auto* counter = Add<TBTCNT16>(b);
    MoveComponent(b, counter, QPoint(720, 800));
    const TBauteilPin& q0 = *counter->Outputs.back();
    const TBauteilPin& out = *gate->Outputs[0];
    ASSERT_EQ(q0.Name(), QStringLiteral("Q0"));
    e.ChangeMode(kModeWiring);
    Click(e, QPoint(counter->Body.Right - 6, q0.Y + 14));
    ASSERT_EQ(e.WireTool.WireStart, QPoint(q0.X, q0.Y));
    Click(e, QPoint(q0.X + 100, q0.Y));
    Click(e, QPoint(q0.X + 100, out.Y));
    TScopedMessageResponder told;
    Click(e, QPoint(out.X, out.Y));

    EXPECT_TRUE(e.Dragging) << "the wire goes on";
    EXPECT_FALSE(out.Connected);
    ASSERT_EQ(told.Requests().size(), 1u);
    EXPECT_TRUE(told.Requests()[0].text.contains(QStringLiteral("zwei Ausgänge")))
        << qPrintable(told.Requests()[0].text);
}

// Ends joined in one edit are judged with the joins made before them in it: a gate whose two
// inputs are wired together, moved with that wire under two ends that carry two outputs, joins
// the first and leaves the second open with a word.
TEST_F(EditingTest, EndsJoinedInOneMoveTieNoTwoOutputs)
{
    TPlatine b;
    TBoardEditor e{b};
    e.View.SetZoom(15.875);  // one pixel per board unit
    TTestAnd* above = Add<TTestAnd>(b);
    TTestAnd* below = Add<TTestAnd>(b);
    TTestAnd* gate = Add<TTestAnd>(b);
    MoveComponent(b, below, QPoint(0, 1000));
    MoveComponent(b, gate, QPoint(720, 400));
    const TBauteilPin& in0 = *gate->Inputs[0];
    const TBauteilPin& in1 = *gate->Inputs[1];
    for (const auto& [from, to] : {std::pair{QPoint(in0.X, in0.Y), QPoint(in0.X - 40, in0.Y)},
                                   {QPoint(in0.X - 40, in0.Y), QPoint(in0.X - 40, in1.Y)},
                                   {QPoint(in0.X - 40, in1.Y), QPoint(in1.X, in1.Y)}})
        b.AddSegment(from, to);
    // Ends 20 above each input's line, 20 and 30 in from the pins' ends.
    const QPoint end0(in0.X + 20, in0.Y - 20), end1(in1.X + 30, in1.Y - 20);
    for (const auto& [source, end] : {std::pair{above, end0}, {below, end1}}) {
        const QPoint out(source->Outputs[0]->X, source->Outputs[0]->Y);
        b.AddSegment(out, QPoint(end.x(), out.y()));
        b.AddSegment(QPoint(end.x(), out.y()), end);
    }
    b.NormaliseAllWires();
    b.SelectAll(false);
    b.SelectObject(gate, true);
    for (TSegment* s : ItemsOf<TSegment>(b))
        if (!s->Owner && s->X1 <= in0.X && s->X2 <= in0.X)
            b.SelectObject(s, true);
    TScopedMessageResponder told;
    Drag(e, OnBody(gate), OnBody(gate) - QPoint(0, 20));
    ASSERT_EQ(in0.Y, end0.y());

    b.StartSimulation();
    EXPECT_LT(above->Outputs[0]->SameNet().size(), 2u) << "two outputs on one net";
    b.EndSimulation();
    EXPECT_EQ(told.Requests().size(), 1u);
    for (const auto& r : told.Requests())
        EXPECT_TRUE(r.text.contains(QStringLiteral("zwei Ausgänge"))) << qPrintable(r.text);
}

// A wire begun on a body just between two pins of a recorder off the grid starts on the grid
// point beside one of them and goes on to that pin with its first leg; the wire goes on from
// where that leg was clicked, which joins nothing, and ends only where a click joins a pin.
TEST_F(EditingTest, OnlyTheEndClickedFinishesAWireBegunBesideAPin)
{
    auto* recorder = Add<TBTGraf>(board);
    TTestAnd* gate = Add<TTestAnd>(board);
    MoveComponent(board, recorder, QPoint(720, 8));
    const TBauteilPin& in = *recorder->Inputs[2];
    const TBauteilPin& stp = *recorder->Inputs[1];
    ASSERT_EQ(QPoint(in.X, in.Y), QPoint(980, 428));
    ASSERT_EQ(QPoint(stp.X, stp.Y), QPoint(980, 388));
    ASSERT_EQ(recorder->Body.Left, 1020);
    TScopedMessageResponder told;
    editor.ChangeMode(kModeWiring);
    // Just between STP and E1; the wire starts on the grid point (1020, 400), beside STP.
    Click(editor, QPoint(1026, 408));
    Click(editor, QPoint(700, 408));
    EXPECT_TRUE(editor.Dragging) << "the end clicked joins nothing";
    EXPECT_TRUE(stp.Connected);
    EXPECT_FALSE(in.Connected);
    EXPECT_TRUE(told.Requests().empty());

    const TBauteilPin& gateIn = *gate->Inputs[0];
    Click(editor, QPoint(700, gateIn.Y));
    Click(editor, QPoint(gateIn.X, gateIn.Y));
    EXPECT_FALSE(editor.Dragging);
    EXPECT_TRUE(gateIn.Connected);
}

// A first leg from there along the body onto the start's own pin joins it, and nothing is told.
TEST_F(EditingTest, AFirstLegOntoTheStartsOwnPinJoinsItUntold)
{
    auto* recorder = Add<TBTGraf>(board);
    MoveComponent(board, recorder, QPoint(720, 8));
    const TBauteilPin& stp = *recorder->Inputs[1];
    ASSERT_EQ(QPoint(stp.X, stp.Y), QPoint(980, 388));
    TScopedMessageResponder told;
    editor.ChangeMode(kModeWiring);
    Click(editor, QPoint(1026, 408));
    Click(editor, QPoint(1024, 388));
    EXPECT_FALSE(editor.Dragging);
    EXPECT_TRUE(stp.Connected);
    for (const auto& box : told.Requests())
        ADD_FAILURE() << box.text.toStdString();
}

// Where the way along the pin's line to its end is taken (here by the end of another wire
// that lies on the line), the dropped end stays open, the wire goes on, and the person is told.
TEST_F(EditingTest, AWireEndThatCannotGoOnToItsPinStaysOpenAndIsTold)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    TTestAnd* source = Add<TTestAnd>(board);
    MoveComponent(board, source, QPoint(-200, -200));
    const TBauteilPin& in = *gate->Inputs[0];
    const QPoint end(in.X, in.Y);
    ASSERT_EQ(end, QPoint(260, 340));
    board.AddWire(QPoint(280, 200), QPoint(280, 340));  // ends on the line, 20 from its end
    ASSERT_FALSE(in.Connected);

    TScopedMessageResponder messages;
    editor.ChangeMode(kModeWiring);
    Click(editor, QPoint(source->Outputs[0]->X, source->Outputs[0]->Y));
    Click(editor, QPoint(300, 160));
    // On the line at the body, 40 from its end: the way there passes (280, 340).
    Click(editor, QPoint(300, 338));
    EXPECT_TRUE(editor.Dragging);
    EXPECT_FALSE(in.Connected);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].text,
              QStringLiteral("Das Leitungsende auf dem Anschluss G1 E0 wurde nicht verbunden: "
                             "zwischen ihm und dem Ende des Anschlusses liegt eine andere Leitung. "
                             "Es bleibt offen."));
    bool endOpen = false;
    for (TSegment* s : ItemsOf<TSegment>(board))
        endOpen = endOpen || (!s->Owner && QPoint(s->X2, s->Y2) == QPoint(300, 340));
    EXPECT_TRUE(endOpen);
}

// A stored wire end on a pin's line loads as the file holds it, open; once the person drags
// the wire or the component so that the end lies on the line again, it goes on to the pin.
TEST_F(EditingTest, AStoredEndOnAPinsLineJoinsWhenTheWireOrTheComponentIsDragged)
{
    for (const bool dragWire : {true, false}) {
        SCOPED_TRACE(dragWire ? "the wire dragged" : "the gate dragged");
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        TTestAnd* gate = Add<TTestAnd>(b);
        const TBauteilPin& in = *gate->Inputs[0];
        ASSERT_EQ(QPoint(in.X, in.Y), QPoint(260, 340));
        TSegment* wire = b.AddSegment(QPoint(280, 100), QPoint(280, 340));
        b.NormaliseAllWires();
        b.SelectAll(false);
        ASSERT_FALSE(in.Connected);

        // The wire 20 to the right, its end at the body; or the gate 20 to the left.
        const QPoint from = dragWire ? QPoint(280, 200) : QPoint(gate->Body.Left + 20, 320);
        const QPoint to = from + QPoint(dragWire ? 20 : -20, 0);
        e.Move(0, from.x(), from.y(), from);
        e.Press(kLeftButton, 0, from.x(), from.y());
        ASSERT_TRUE(dragWire ? wire->Selected : gate->Selected);
        e.Move(0, to.x(), to.y(), to);
        e.Release(kLeftButton, 0, to.x(), to.y());
        EXPECT_TRUE(in.Connected);
    }
}

// An end that moves with its pin keeps where it lies on the pin's line: moving everything, or
// duplicating a gate with its wire, neither joins a stored end nor tells again of one left
// open. A wire pasted alone onto a pin's line still goes on to the pin.
TEST_F(EditingTest, AnEndMovedWithItsPinIsNeitherJoinedNorToldAgain)
{
    enum TEdit { MoveAll, DuplicateBoth, PasteWireAlone };
    struct TCase {
        const char* name;
        TEdit edit;
        bool blocked;  // a second end on the line, between the first and the pin's end
        bool joined;
    };
    const TCase cases[] = {{"everything moved", MoveAll, false, false},
                           {"everything moved, an end left open", MoveAll, true, false},
                           {"gate and wire duplicated", DuplicateBoth, false, false},
                           {"the wire pasted alone", PasteWireAlone, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TPlatine b;
        TBoardEditor e{b};
        e.View.SetZoom(15.875);  // one pixel per board unit
        QBuffer clipboard;
        clipboard.open(QIODevice::ReadWrite);
        b.SetClipboardStream(&clipboard);
        TTestAnd* gate = Add<TTestAnd>(b);
        ASSERT_EQ(QPoint(gate->Inputs[0]->X, gate->Inputs[0]->Y), QPoint(260, 340));
        // As a file holds them: ends on E0's line, 20 and 40 from its end.
        TSegment* wire = b.AddSegment(QPoint(280, 100), QPoint(280, 340));
        if (c.blocked)
            b.AddSegment(QPoint(300, 100), QPoint(300, 340));
        b.NormaliseAllWires();
        b.SelectAll(c.edit == MoveAll);
        if (c.edit != MoveAll) {
            b.SelectObject(wire, true);
            b.SelectObject(gate, c.edit == DuplicateBoth);
            e.PlacingTool.DuplicateSelection(44);
            ASSERT_EQ(e.Mode, kModePlacing);
        }
        TScopedMessageResponder messages;
        // Moved or dropped lower, clear of the first gate; the wire alone 40 lower, its end
        // onto E1's line.
        const QPoint from = c.edit == MoveAll ? OnBody(gate) : e.DragAnchor;
        const QPoint to = from + QPoint(0, c.edit == PasteWireAlone ? 40 : 400);
        if (c.edit == MoveAll) {
            e.Move(0, from.x(), from.y(), from);
            e.Press(kLeftButton, 0, from.x(), from.y());
        }
        e.Move(0, to.x(), to.y(), to);
        e.Release(kLeftButton, 0, to.x(), to.y());
        ASSERT_EQ(e.Mode, kModeSelect);

        // The gate the end now lies beside: the moved one, the copy, or the first one's E1.
        const TTestAnd* beside = ItemsOf<TTestAnd>(b).back();
        const TBauteilPin& pin = *beside->Inputs[c.edit == PasteWireAlone ? 1 : 0];
        EXPECT_EQ(pin.Connected, c.joined);
        EXPECT_TRUE(messages.Requests().empty());
        b.SetClipboardStream(nullptr);
    }
}

TEST_F(EditingTest, HintsOnlyWhenSwitchedOn)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    ShowComponentHints = false;
    EXPECT_TRUE(editor.SelectTool.HintAt(OnBody(gate).x(), OnBody(gate).y()).isEmpty());
    ShowComponentHints = true;
    EXPECT_EQ(editor.SelectTool.HintAt(OnBody(gate).x(), OnBody(gate).y()), gate->GetHint());
    EXPECT_TRUE(editor.SelectTool.HintAt(3000, 3000).isEmpty());
    ShowComponentHints = false;
}

TEST_F(EditingTest, AutoScroll)
{
    editor.View.ViewWidth = 400;
    editor.View.ViewHeight = 300;
    editor.View.SetZoom(5.0);
    editor.View.ViewOffsetX = 1000;
    editor.View.ViewOffsetY = 1000;
    struct Case {
        QPoint point;
        uint8_t direction;
        QPoint offsetAfterTick;
    };
    const Case cases[] = {
        {QPoint(395, 150), 4, QPoint(1010, 1000)},
        {QPoint(5, 150), 3, QPoint(990, 1000)},
        {QPoint(200, 295), 2, QPoint(1000, 1010)},
        {QPoint(395, 5), 1, QPoint(1000, 990)},  // the later tests win
        {QPoint(200, 150), 0, QPoint(1000, 1000)},
    };
    for (const Case& c : cases) {
        editor.View.ViewOffsetX = 1000;
        editor.View.ViewOffsetY = 1000;
        editor.View.AutoScrollEnabled = true;
        editor.UpdateAutoScroll(c.point);
        EXPECT_EQ(editor.View.AutoScrollDirection, c.direction);
        editor.AutoScrollTick();
        EXPECT_EQ(QPoint(editor.View.ViewOffsetX, editor.View.ViewOffsetY), c.offsetAfterTick);
    }
    editor.View.AutoScrollEnabled = false;
    editor.UpdateAutoScroll(QPoint(5, 5));
    editor.AutoScrollTick();
    EXPECT_EQ(QPoint(editor.View.ViewOffsetX, editor.View.ViewOffsetY), QPoint(1000, 1000));
}

// A wire begun at a pin end in the strip along the lower edge leaves the board where it is:
// the board scrolls only once the pointer has left the strip and comes back into it. The
// pointer came to the pin end as a user's does, over the strip, before the press.
TEST_F(EditingTest, AWireBegunAtTheEdgeScrollsOnlyWhenThePointerComesBack)
{
    TTestAnd* gate = Add<TTestAnd>(board);  // its first input ends at (260, 340)
    editor.View.ViewWidth = 600;
    editor.View.ViewHeight = 350;  // the pin end lies 10 pixels above the lower edge
    auto moveTo = [this](int x, int y) { editor.Move(0, x, y, QPoint(x, y)); };
    auto tick = [this] {
        editor.AutoScrollTick();
        return editor.View.ViewOffsetY;
    };
    moveTo(262, 338);
    editor.Press(kLeftButton, 0, 262, 338);
    ASSERT_TRUE(editor.Dragging);
    EXPECT_EQ(tick(), 0) << "a press held still";
    for (int i = 0; i < 5; ++i) {
        moveTo(262 + i, 344);
        EXPECT_EQ(tick(), 0);
    }
    EXPECT_EQ(editor.WireTool.TempLine->End, QPoint(260, 340)) << "no stray piece";
    moveTo(300, 200);
    EXPECT_EQ(tick(), 0);
    moveTo(300, 344);
    EXPECT_EQ(editor.View.AutoScrollDirection, 2);
    EXPECT_GT(tick(), 0) << "back in the strip, it scrolls";
    EXPECT_FALSE(gate->Inputs[0]->Connected);
}

} // namespace

// A duplicate asked for while a copy still hangs at the mouse leaves that copy hanging and the
// clipboard as it was: what hangs is not yet on the board.
TEST_F(EditingTest, ADuplicateWhileACopyHangsLeavesItAndTheClipboard)
{
    TPlatine b;
    TBoardEditor e{b};
    QBuffer clipboard;
    clipboard.open(QIODevice::ReadWrite);
    b.SetClipboardStream(&clipboard);
    TTestAnd* gate = Add<TTestAnd>(b);
    b.SelectAll(false);
    b.SelectObject(gate, true);
    e.PlacingTool.DuplicateSelection(44);
    ASSERT_EQ(e.Mode, kModePlacing);
    const QPoint to = e.DragAnchor + QPoint(200, 200);  // the copy carried away from the gate
    e.Move(0, to.x(), to.y(), to);
    const QByteArray copied = clipboard.data();
    const size_t items = b.CircuitItems().size();
    const TRect hanging = b.GetItemsBounds(true);
    e.PlacingTool.DuplicateSelection(44);
    EXPECT_EQ(e.Mode, kModePlacing);
    EXPECT_EQ(b.CircuitItems().size(), items);
    EXPECT_EQ(clipboard.data(), copied);
    const TRect after = b.GetItemsBounds(true);
    EXPECT_EQ(QPoint(after.Left, after.Top), QPoint(hanging.Left, hanging.Top));
}
