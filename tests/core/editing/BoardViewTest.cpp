// The board view: mouse messages become the board's operations by mode, the wheel zooms, the
// scroll bars follow the view offset, and the picture shows the board with its overlays.
#include "core/BoardTestSupport.h"
#include "core/editing/BoardEditor.h"
#include "ui/ItemDialogs.h"
#include "shell/boardview/BoardView.h"
#include "platform/Canvas.h"
#include "platform/ModalDialogs.h"
#include "platform/MessageBox.h"

#include <QApplication>
#include <QBuffer>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <functional>
#include <utility>

namespace {

// Drives the board view with made-up mouse and wheel events and checks what arrives in the editor,
// on the board and in the grabbed picture. The fixture's board, editor and view work as a chain:
// events go to the view's viewport, the editor turns them into operations by its mode, and the
// board holds the result. At the fixture's zoom and with no scroll offset, a pixel in an event is
// also a board coordinate; tests that change either must convert. The label class here stands in
// for one with a real dialog and counts how often its settings are asked for.
class TEditableText : public TText {
public:
    TV_CLASS_NAME(TEditableText)
    int EditProperties() override
    {
        ++Edits;
        return mrCancel;
    }
    int Edits = 0;
};

class BoardViewTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        InstallItemDialogs();  // the text tool opens the label's dialog
        editor.View.SetZoom(15.875);  // one pixel per board unit
        view.resize(500, 400);
        view.SetEditor(&editor);
        view.show();
        // Delivers the pending show and resize events; the tests need the visible size they give
        // the editor's view state.
        QApplication::processEvents();
        ASSERT_GT(editor.View.ViewWidth, 0);
    }
    void TearDown() override
    {
        // The view lets go of the editor while both still exist, before the base fixture cleans
        // up.
        view.SetEditor(nullptr);
        BoardFixture::TearDown();
    }

    // `button` is the one that changed and `held` those down after the event: a press names its
    // button in both, a release holds none, and a move changes none. sendEvent returns only after
    // the view has handled the event, so a test can check the result on the next line.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, QPointF(p), QPointF(view.viewport()->mapToGlobal(p)), button, held,
                          modifiers);
        QCoreApplication::sendEvent(view.viewport(), &event);
    }
    void Press(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, p, button, button);
    }
    void Release(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonRelease, p, button, Qt::NoButton);
    }
    void Move(QPoint p, Qt::MouseButtons held = Qt::NoButton)
    {
        Mouse(QEvent::MouseMove, p, Qt::NoButton, held);
    }
    QImage Picture() { return view.viewport()->grab().toImage(); }

    // The order matters: the editor is built on the board, and destruction runs backwards, so the
    // view goes first and the board last.
    TPlatine board;
    TBoardEditor editor{board};
    TBoardView view;
};

TEST_F(BoardViewTest, SelectAndDrag)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    board.SelectAll(false);
    int aktTools = 0;
    board.Events().OnAktTools = [&](TPlatine*) { ++aktTools; };

    Press(QPoint(320, 320));
    EXPECT_TRUE(gate->Selected);
    // The drag of (29, 11) is rounded to the grid step of 20 in each axis, giving (20, 20), and
    // takes the gate from (300, 300) to (320, 320).
    Move(QPoint(349, 331), Qt::LeftButton);
    Release(QPoint(349, 331));
    EXPECT_EQ(QPoint(gate->X, gate->Y), QPoint(320, 320));
    EXPECT_FALSE(editor.Dragging);
    // One notice covers the whole press, move and release.
    EXPECT_EQ(aktTools, 1);

    // The picture shows the moved, selected gate.
    const QImage image = Picture();
    // Red is the selection colour. The row at 300, where the gate stood before the move, shows the
    // bare board again.
    EXPECT_EQ(image.pixelColor(370, 320), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(370, 300), QColor(255, 255, 246));

    // A rectangle dragged over nothing but empty board deselects.
    Press(QPoint(30, 30));
    Move(QPoint(100, 100), Qt::LeftButton);
    // The selector exists only between the press on empty board and the release.
    ASSERT_TRUE(editor.SelectTool.Selector.has_value());
    EXPECT_EQ(editor.SelectTool.Selector->Rect(), (TRect{30, 30, 100, 100}));
    Release(QPoint(100, 100));
    EXPECT_FALSE(gate->Selected);
    // ... and one over the gate selects it.
    Press(QPoint(30, 30));
    // The rectangle ends at 330, inside the gate, so touching an item is enough and it need not be
    // enclosed.
    Move(QPoint(330, 330), Qt::LeftButton);
    Release(QPoint(330, 330));
    EXPECT_TRUE(gate->Selected);
    EXPECT_FALSE(editor.SelectTool.Selector.has_value());
}

TEST_F(BoardViewTest, WiringFromAPin)
{
    TTestAnd* gate = Add<TTestAnd>(board);  // input 0 ends at (260, 340)
    board.SelectAll(false);
    int modeChanges = 0;
    board.Events().OnModeChange = [&](TPlatine*) { ++modeChanges; };

    // Two units off the pin's end in each axis, within its catch.
    Move(QPoint(262, 338));
    EXPECT_EQ(editor.View.Cursor, kCursorPin);
    Press(QPoint(262, 338));  // on the pin's wire end: wiring starts there
    EXPECT_EQ(editor.Mode, kModeWiring);
    EXPECT_EQ(modeChanges, 1);
    EXPECT_TRUE(editor.Dragging);
    // The release does not end the wire: it keeps following the mouse with no button held.
    Release(QPoint(262, 338));

    Move(QPoint(100, 345));
    ASSERT_TRUE(editor.WireTool.TempLine.has_value());
    EXPECT_EQ(editor.WireTool.TempLine->End, QPoint(100, 340));
    EXPECT_EQ(editor.View.Cursor, kCursorNone);
    ASSERT_TRUE(editor.WireTool.Crosshair.has_value());
    EXPECT_TRUE(editor.WireTool.Crosshair->Shown);
    // The crosshair is drawn over the board (inverted): a dark pixel on its line.
    const QImage image = Picture();
    // x = 50 lies left of the wire's end at 100, so the dark pixel can come only from the
    // crosshair. The light board colour inverted is nearly black.
    EXPECT_LT(image.pixelColor(50, 340).lightness(), 60);

    Press(QPoint(100, 345));
    Release(QPoint(100, 345));
    EXPECT_TRUE(gate->Inputs[0]->Connected);
    // Leaving takes two right clicks: the first drops the wire in progress but stays in wiring
    // mode, the second returns to selecting. Only the second adds a mode change, which makes two
    // with the one at the start.
    Press(QPoint(100, 345), Qt::RightButton);
    EXPECT_FALSE(editor.Dragging);
    EXPECT_EQ(editor.Mode, kModeWiring);
    Press(QPoint(100, 345), Qt::RightButton);
    EXPECT_EQ(editor.Mode, kModeSelect);
    EXPECT_EQ(modeChanges, 2);
}

TEST_F(BoardViewTest, ClickOnTheInversionSpot)
{
    TTestAnd* gate = Add<TTestAnd>(board);
    board.SelectAll(false);
    // Input 1 is used so that an untouched input 0 shows the click found the right pin.
    Move(QPoint(gate->Body.Left, gate->Inputs[1]->Y));
    EXPECT_EQ(editor.View.Cursor, kCursorInvert);
    Press(QPoint(gate->Body.Left, gate->Inputs[1]->Y));
    Release(QPoint(gate->Body.Left, gate->Inputs[1]->Y));
    EXPECT_TRUE(gate->Inputs[1]->Inverted());
    EXPECT_FALSE(gate->Inputs[0]->Inverted());
}

TEST_F(BoardViewTest, TextMode)
{
    // Must exist before the press: the click opens the label's modal dialog, which would otherwise
    // wait for a user.
    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(mrOk);
    int modeChanges = 0;
    board.Events().OnModeChange = [&](TPlatine*) { ++modeChanges; };
    editor.Mode = kModeText;
    Press(QPoint(103, 97));
    Release(QPoint(103, 97));
    auto texts = ItemsOf<TText>(board);
    ASSERT_EQ(texts.size(), 1u);
    // (103, 97) is rounded to the nearest grid point, 103 down and 97 up.
    EXPECT_EQ(QPoint(texts[0]->X, texts[0]->Y), QPoint(100, 100));
    EXPECT_TRUE(texts[0]->Selected);
    EXPECT_EQ(dialogs.Count(), 1);
    // Text mode serves for one label and then falls back to selecting.
    EXPECT_EQ(editor.Mode, kModeSelect);
    EXPECT_EQ(modeChanges, 1);
}

TEST_F(BoardViewTest, ZoomModeAndWheel)
{
    editor.View.SetZoom(5.0);
    board.Repaint();
    editor.Mode = kModeZoom;
    Press(QPoint(100, 100));
    Move(QPoint(102, 200), Qt::LeftButton);
    Release(QPoint(102, 200));  // narrower than 5 pixels: zoom in at the mouse
    EXPECT_DOUBLE_EQ(editor.View.Zoom, 7.0);
    // A right press in zoom mode undoes the step from 5.0 to 7.0.
    Press(QPoint(100, 100), Qt::RightButton);
    EXPECT_DOUBLE_EQ(editor.View.Zoom, 5.0);

    editor.Mode = kModeSelect;
    // An angle of 120 is one notch of a usual wheel; here it takes the zoom from 5.0 to 5.5.
    QWheelEvent wheel(QPointF(200, 150), QPointF(view.viewport()->mapToGlobal(QPoint(200, 150))),
                      QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_DOUBLE_EQ(editor.View.Zoom, 5.5);
    EXPECT_EQ(view.horizontalScrollBar()->value(), editor.View.ViewOffsetX);
    EXPECT_EQ(view.verticalScrollBar()->value(), editor.View.ViewOffsetY);
    // The largest scroll value puts the board's right edge at the view's right edge.
    EXPECT_EQ(view.horizontalScrollBar()->maximum(), editor.View.ControlWidth() - editor.View.ViewWidth);

    // The wheel does nothing while wiring.
    editor.Mode = kModeWiring;
    QCoreApplication::sendEvent(view.viewport(), &wheel);
    EXPECT_DOUBLE_EQ(editor.View.Zoom, 5.5);

    // Scrolling moves the view offset.
    view.horizontalScrollBar()->setValue(300);
    EXPECT_EQ(editor.View.ViewOffsetX, 300);
}

// A project opened before the window has its final size is shown whole once it has it; the
// fit holds only until the view is zoomed, scrolled or pressed on.
TEST_F(BoardViewTest, ZoomToItemsFollowsTheViewsSizeUntilTheViewIsChanged)
{
    Add<TTestAnd>(board);
    // The second gate lies far off, so the two span an area that must be zoomed to fit.
    Add<TTestAnd>(board)->MoveBy(2400, 1600);
    const auto resize = [this](QSize size) {
        view.resize(size);
        QApplication::processEvents();
    };
    // The items lie inside the visible area and fill most of it in one direction.
    const auto fitted = [this] {
        const TBoardViewState& v = editor.View;
        const TRect r = v.BoardRectToScreen(board.GetItemsBounds(false));
        // Screen coordinates count from the board's origin, not the window's corner, so the
        // visible part starts at the view offset.
        const QRect shown(v.ViewOffsetX, v.ViewOffsetY, v.ViewWidth, v.ViewHeight);
        // One direction above 60 percent is enough, since the items and the window seldom have the
        // same proportions. For a view 800 wide the limit is 480.
        return shown.contains(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)))
               && (r.Width() > v.ViewWidth * 6 / 10 || r.Height() > v.ViewHeight * 6 / 10);
    };
    // Each action alone must end the fit, so each gets its own pass.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"wheel", [this] {
             QWheelEvent wheel(QPointF(50, 40), QPointF(view.viewport()->mapToGlobal(QPoint(50, 40))),
                               QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                               Qt::NoScrollPhase, false);
             QCoreApplication::sendEvent(view.viewport(), &wheel);
         }},
        {"scroll", [this] { view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->value() + 40); }},
        {"press", [this] {
             Press(QPoint(5, 5));
             Release(QPoint(5, 5));
         }},
    };
    for (const auto& [name, change] : changes) {
        SCOPED_TRACE(name);
        resize(QSize(160, 120));  // the window before the window manager maximises it
        // Starts the fit anew, as the change in the pass before ended it.
        view.ZoomToItems();
        EXPECT_TRUE(fitted()) << editor.View.Zoom;
        const double small = editor.View.Zoom;
        resize(QSize(800, 600));
        // The window grows fivefold in both directions; asking for more than three leaves slack
        // for space the items do not get.
        EXPECT_GT(editor.View.Zoom, small * 3);
        EXPECT_TRUE(fitted());

        change();
        const double zoom = editor.View.Zoom;
        resize(QSize(400, 300));
        // Compared exactly: the zoom must be left alone, not worked out again to a similar value.
        EXPECT_EQ(editor.View.Zoom, zoom) << "a changed view keeps its zoom";
    }
}

TEST_F(BoardViewTest, PastedItemsFollowTheMouse)
{
    QBuffer clip;
    board.SetClipboardStream(&clip);
    TTestAnd* original = Add<TTestAnd>(board);
    board.SelectAll(true);
    board.CopySelection();

    editor.PlacingTool.PasteFromStream(clip, 44);
    ASSERT_EQ(editor.Mode, kModePlacing);
    // Kept as a copy, so the points below do not depend on what the moves do to the editor's
    // anchor.
    const QPoint anchor = editor.DragAnchor;
    Move(anchor + QPoint(100, 0));
    Press(anchor + QPoint(100, 0));
    Release(anchor + QPoint(100, 0));
    EXPECT_EQ(editor.Mode, kModeSelect);
    auto gates = ItemsOf<TTestAnd>(board);
    ASSERT_EQ(gates.size(), 2u);
    // The copy comes after the original in the board's order. 100 is a multiple of the grid step,
    // so no rounding enters.
    EXPECT_EQ(gates[1]->X, original->X + 100);

    // A right click while placing removes the pasted group.
    editor.PlacingTool.PasteFromStream(clip, 44);
    Move(anchor + QPoint(0, -100));
    Press(anchor + QPoint(0, -100), Qt::RightButton);
    EXPECT_EQ(editor.Mode, kModeSelect);
    EXPECT_EQ(ItemsOf<TTestAnd>(board).size(), 2u);
}

TEST_F(BoardViewTest, DoubleClickOpensSettingsAndSwallowsThePress)
{
    auto* text = static_cast<TEditableText*>(board.AppendItem(NewObject<TEditableText>()));
    text->X = 100;
    text->Y = 100;
    const QPoint p(110, 110);
    Press(p);
    Release(p);
    ASSERT_TRUE(text->Selected);
    // Qt sends a double click in place of the second press, and a release still follows it.
    Mouse(QEvent::MouseButtonDblClick, p, Qt::LeftButton, Qt::LeftButton);
    Release(p);
    EXPECT_EQ(text->Edits, 1);
    // The flag must be used up by now, or it would swallow the next real click. Nor may the double
    // click leave a drag running, which would move the label with the mouse.
    EXPECT_FALSE(editor.IgnoreNextPress);
    EXPECT_FALSE(editor.Dragging);
    EXPECT_TRUE(text->Selected);
}

TEST_F(BoardViewTest, RedrawsAndLivePainting)
{
    editor.View.GridVisible = true;
    board.Repaint();
    QImage image = Picture();
    // A grid line runs at x = 20; x = 10 lies between two lines and shows the plain board colour.
    EXPECT_EQ(image.pixelColor(20, 5), QColor(230, 230, 230));
    EXPECT_EQ(image.pixelColor(10, 5), QColor(255, 255, 246));

    // Live painting draws into the shown picture at once ...
    board.Events().OnLivePaint([](TCanvas& canvas) {
        // The colour has red in its lowest byte, so 0x0000FF is red, not blue.
        canvas.Brush = TCanvasBrush{0x0000FF, Qt::SolidPattern};
        canvas.FillRect(0, 0, 15, 15);
    });
    image = Picture();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    // ... until the board asks for that part to be drawn again.
    board.Events().OnInvalidateRect(TRect{0, 0, 15, 15});
    image = Picture();
    EXPECT_EQ(image.pixelColor(5, 5), QColor(255, 255, 246));
    // The live painter runs also when the picture is out of date (it updates live states).
    editor.View.SetZoom(5.0);
    bool ran = false;
    board.Events().OnLivePaint([&ran](TCanvas& canvas) { ran = canvas.IsMapped(); });
    EXPECT_TRUE(ran);
    editor.View.SetZoom(15.875);
    board.Repaint();

    // The view offset shifts the picture.
    TTestLed* led = Add<TTestLed>(board);
    // Deselected, because a selected item is drawn in red and the check below expects its grey.
    board.SelectAll(false);
    editor.View.ViewOffsetX = 100;
    // The offset was set directly, so the scroll bars have to be brought in line with it.
    view.SyncScrollBars();
    image = Picture();
    // An offset of 100 moves everything 100 pixels to the left: board x 350 would show at pixel
    // 250.
    EXPECT_EQ(image.pixelColor(led->Body.Left + 50 - 100, led->Body.Top), QColor(128, 128, 128));
}

} // namespace
