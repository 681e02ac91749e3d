// Copy, cut, paste and duplicate through the shared clipboard stream, placing pasted items,
// and the picture of the selection.
#include "core/BoardTestSupport.h"
#include "core/editing/BoardEditor.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace {

// Exercises moving circuit items between two boards, each with its own editor, that share one
// in-memory clipboard stream. A test builds a gate and a wire in the source, copies or cuts them
// into the stream and pastes through an editor's placing tool, which leaves the new items hanging
// on a drag. The select tool then moves that drag and ends it, and the button used decides whether
// the items stay. The last test checks the pictures made of a selection and what a copy puts on
// the system clipboard.
class ClipboardTest : public BoardFixture {
protected:
    void SetUp() override
    {
        BoardFixture::SetUp();
        for (TBoardEditor* e : {&sourceEditor, &targetEditor}) {
            e->View.SetZoom(15.875);  // one pixel per board unit
            e->View.ViewWidth = 400;
            e->View.ViewHeight = 300;
            e->Board.SetClipboardStream(&clip);
        }
    }

    // A gate with a wire to its first input, everything selected.
    TTestAnd* BuildCircuit(TPlatine& b)
    {
        TTestAnd* gate = Add<TTestAnd>(b);
        b.SelectAll(false);
        b.AddWire(QPoint(100, 340), QPoint(260, 340));
        b.SelectAll(true);
        return gate;
    }

    // Drags the items being placed by (dx, dy) board units and drops them.
    static void Place(TBoardEditor& e, int dx, int dy)
    {
        // DragSelection takes an absolute position, so the offset is added to the anchor that the
        // running drag holds. A paste or duplicate must therefore come first.
        e.SelectTool.DragSelection(e.DragAnchor.x() + dx, e.DragAnchor.y() + dy);
        e.SelectTool.EndDrag(kLeftButton);
    }

    static std::vector<TSegment*> Wires(const TPlatine& b)
    {
        std::vector<TSegment*> out;
        for (TSegment* s : ItemsOf<TSegment>(b)) {
            // ItemsOf also yields the segments that belong to a component's pins; those have an
            // Owner, while drawn wires have none.
            if (!s->Owner)
                out.push_back(s);
        }
        return out;
    }

    // Members are destroyed in reverse order, so the stream outlives the boards that were given
    // its address, and the boards outlive the editors that refer to them.
    QBuffer clip;
    TPlatine source;
    TPlatine target;
    TBoardEditor sourceEditor{source};
    TBoardEditor targetEditor{target};
};

TEST_F(ClipboardTest, CopyAndPasteIntoAnotherBoard)
{
    BuildCircuit(source);
    int aktTools = 0;
    source.Events().OnAktTools = [&](TPlatine*) { ++aktTools; };
    EXPECT_FALSE(target.CanPaste());
    source.CopySelection();
    EXPECT_EQ(aktTools, 1);
    EXPECT_TRUE(target.CanPaste());

    // The stream holds the selection without pin segments and without print settings.
    EXPECT_EQ(clip.data(), WriteBoard(source, false, true));
    {
        QBuffer copy;
        copy.setData(clip.data());
        copy.open(QIODevice::ReadOnly);
        TReader reader(copy);
        // The stream starts with the item count. Pin segments are not in it, yet the pasted gate
        // has its three again.
        EXPECT_EQ(reader.ReadInteger(), 2);  // the gate and the wire
    }

    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    EXPECT_EQ(targetEditor.Mode, kModePlacing);
    EXPECT_TRUE(targetEditor.Dragging);
    EXPECT_EQ(targetEditor.View.Cursor, kCursorHand);
    // The stream is back at its start, so the same contents can be pasted again.
    EXPECT_EQ(clip.pos(), 0);
    auto gates = ItemsOf<TTestAnd>(target);
    ASSERT_EQ(gates.size(), 1u);
    TTestAnd* pasted = gates[0];
    EXPECT_TRUE(pasted->Selected);
    EXPECT_EQ(QPoint(pasted->X, pasted->Y), QPoint(300, 300));  // where it was copied
    EXPECT_EQ(PinSegments(target).size(), 3u);

    Place(targetEditor, 200, 100);
    EXPECT_EQ(targetEditor.Mode, kModeSelect);
    EXPECT_FALSE(targetEditor.Dragging);
    EXPECT_EQ(targetEditor.View.Cursor, kCursorDefault);
    EXPECT_EQ(QPoint(pasted->X, pasted->Y), QPoint(500, 400));
    auto wires = Wires(target);
    ASSERT_EQ(wires.size(), 1u);
    // The wire ran from (100, 340) to (260, 340); moved by (200, 100) it runs from (300, 440) to
    // (460, 440), where it still meets the gate's first input.
    EXPECT_EQ(QPoint(wires[0]->X1, wires[0]->Y1), QPoint(300, 440));
    EXPECT_EQ(QPoint(wires[0]->X2, wires[0]->Y2), QPoint(460, 440));
    EXPECT_TRUE(pasted->Inputs[0]->Connected);
    // The source is untouched.
    EXPECT_EQ(ItemsOf<TTestAnd>(source)[0]->X, 300);
}

TEST_F(ClipboardTest, PastingTwiceGivesIndependentNumberedCopies)
{
    TTestAnd* original = BuildCircuit(source);
    source.CopySelection();
    sourceEditor.PlacingTool.PasteFromStream(clip, 44);
    EXPECT_FALSE(original->Selected);  // the board's own items are deselected
    Place(sourceEditor, 400, 0);
    // The second group starts at the copied position again, not at the first copy, so moving it by
    // (0, 400) takes its gate from (300, 300) to (300, 700).
    sourceEditor.PlacingTool.PasteFromStream(clip, 44);
    Place(sourceEditor, 0, 400);

    auto gates = ItemsOf<TTestAnd>(source);
    ASSERT_EQ(gates.size(), 3u);
    // Copies take the next numbers on the board instead of repeating the original's 1.
    EXPECT_EQ(gates[0]->Number, 1);
    EXPECT_EQ(gates[1]->Number, 2);
    EXPECT_EQ(gates[2]->Number, 3);
    EXPECT_EQ(QPoint(gates[1]->X, gates[1]->Y), QPoint(700, 300));
    EXPECT_EQ(QPoint(gates[2]->X, gates[2]->Y), QPoint(300, 700));
    EXPECT_EQ(Wires(source).size(), 3u);
    for (TTestAnd* g : gates)
        EXPECT_TRUE(g->Inputs[0]->Connected);
}

TEST_F(ClipboardTest, NothingIsPastedFromAnEmptyClipboardOrWhilePlacing)
{
    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    EXPECT_EQ(targetEditor.Mode, kModeSelect);
    EXPECT_TRUE(target.CircuitItems().empty());

    BuildCircuit(source);
    source.CopySelection();
    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    // Counted while the first group is still being placed, so a second paste that got through
    // would show as extra items.
    const size_t afterFirst = target.CircuitItems().size();
    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    EXPECT_EQ(target.CircuitItems().size(), afterFirst);
}

TEST_F(ClipboardTest, RightClickWhilePlacingRemovesTheGroup)
{
    BuildCircuit(source);
    source.CopySelection();
    TTestLed* kept = Add<TTestLed>(target);
    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    // Taken before the drag, so the move is measured from where the placing began.
    const QPoint anchor = targetEditor.DragAnchor;
    targetEditor.SelectTool.DragSelection(anchor.x() + 200, anchor.y());
    targetEditor.SelectTool.EndDrag(kRightButton);
    EXPECT_EQ(targetEditor.Mode, kModeSelect);
    EXPECT_FALSE(targetEditor.Dragging);
    ASSERT_EQ(target.CircuitItems().size(), 2u);  // the LED and its pin segment
    EXPECT_EQ(target.CircuitItems()[0].get(), kept);
}

TEST_F(ClipboardTest, CutAndDuplicate)
{
    BuildCircuit(source);
    source.CutSelection();
    EXPECT_TRUE(source.CircuitItems().empty());
    targetEditor.PlacingTool.PasteFromStream(clip, 44);
    // A zero offset drops the items where they were cut.
    Place(targetEditor, 0, 0);
    EXPECT_EQ(ItemsOf<TTestAnd>(target).size(), 1u);

    // Duplicating works on the selection, so both gate and wire are selected first.
    target.SelectAll(true);
    targetEditor.PlacingTool.DuplicateSelection(44);
    EXPECT_EQ(targetEditor.Mode, kModePlacing);
    Place(targetEditor, 0, 200);
    auto gates = ItemsOf<TTestAnd>(target);
    ASSERT_EQ(gates.size(), 2u);
    EXPECT_EQ(gates[1]->Y, gates[0]->Y + 200);
}

TEST_F(ClipboardTest, PictureOfTheSelection)
{
    BuildCircuit(source);
    const TRect bounds = source.GetItemsBounds(true);

    // One board unit is 0.2 mm.
    const QByteArray svg = source.SelectionToSvg();
    ASSERT_TRUE(svg.contains("<svg"));
    // For example, bounds 200 units wide must give a width of 40mm.
    const QString width = QStringLiteral("width=\"%1mm\"").arg(bounds.Width() * 0.2);
    EXPECT_TRUE(svg.contains(width.toUtf8())) << svg.left(400).constData();

    // Drawn without the selection colour although everything is selected.
    const QImage image = source.SelectionToImage(sourceEditor.View.Zoom);
    // At the zoom set in SetUp a unit is one pixel, so the image size equals the bounds in units.
    ASSERT_EQ(image.size(), QSize(bounds.Width(), bounds.Height()));
    bool red = false;
    bool black = false;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // The limits leave room for blended edge pixels instead of asking for pure colours.
            red = red || (c.red() > 200 && c.green() < 60 && c.blue() < 60);
            black = black || (c.red() < 40 && c.green() < 40 && c.blue() < 40);
        }
    }
    EXPECT_FALSE(red);
    // Without a black pixel, a blank image would also pass the check for red.
    EXPECT_TRUE(black);
    // Making the pictures must leave the selection as it was.
    EXPECT_TRUE(source.CircuitItems().front()->Selected);

    source.CopySelection();
    // The clipboard keeps ownership of this object, so it must not be deleted here.
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(mime, nullptr);
    EXPECT_TRUE(mime->hasFormat(QStringLiteral("image/svg+xml")));
    EXPECT_TRUE(mime->hasImage());
}

} // namespace
