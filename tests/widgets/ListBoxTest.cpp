/*
 * Drives real list box and scroll box widgets with simulated keys, mouse clicks and resizes, then
 * checks their items, selection, geometry and painted pixels. Most list tests go through a small
 * fixture that puts the box into a focused window, sends keys to whichever widget is taking input
 * and grabs the viewport as an image. Tests of plain properties use a bare box without a window.
 * Several tests are tables of cases run in a loop, each case with a fresh fixture. The theme
 * support that the scroll box test switches on is shared by the whole process, so the test
 * switches it off again.
 */
#include "platform/Colors.h"
#include "widgets/Application.h"
#include "widgets/ListBox.h"
#include "widgets/ScrollBox.h"
#include "widgets/FocusForm.h"

#include "widgets/SansFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTest>

namespace {

// A list box in an active window, with the focus.
struct ListForm {
    TFocusForm<TWLXExtListBox> form;
    // Refers into form, so form has to be declared first: members are initialised in the order of
    // their declaration.
    TWLXExtListBox& box = *form.edit;
    // Font, size and items are set before the window takes the focus, so each test starts from a
    // filled, focused list. Without an argument the list is empty.
    explicit ListForm(const QStringList& items = {})
    {
        box.setFont(Sans());
        box.setGeometry(5, 5, 150, 120);
        box.SetItems(items);
        form.window.resize(220, 200);
        form.Focus();
    }
    void Key(int key, Qt::KeyboardModifiers m = Qt::NoModifier)
    {
        // QTest delivers a key to the widget it is given, not to the one with the focus. While the
        // in-place editor is open it must get the keys, otherwise the list itself. The target is
        // looked up anew for each key, since a key may open or close the editor.
        QWidget* target = box.Editor() ? static_cast<QWidget*>(box.Editor()) : &box;
        QTest::keyClick(target, Qt::Key(key), m);
        // Lets posted events run, so that the checks after a key see the finished state.
        QApplication::processEvents();
    }
    // Needs an open editor. Callers check Editor() after the key that opens it.
    void Type(const QString& text)
    {
        QTest::keyClicks(box.Editor(), text);
    }
    // Only the viewport is grabbed, without the frame, so points taken from ItemRect can be used
    // directly as pixel positions in the image.
    QImage Shot()
    {
        QApplication::processEvents();
        return box.viewport()->grab().toImage();
    }
};

QColor At(const QImage& image, QPoint p) { return image.pixelColor(p); }

} // namespace

// ---- in-place editor -----------------------------------------------------------------------

TEST(ListBoxEditorTest, EnterStoresEscAbandons)
{
    // One run: make current the item at index current (-1 for none), press key with mods, type the
    // text, press endKey. The last two fields hold the items and the current index expected
    // afterwards.
    struct Case {
        const char* name;
        bool sorted;
        int current;
        int key;
        Qt::KeyboardModifiers mods;
        const char* typed;
        int endKey;
        QStringList after;
        int current_after;
    } cases[] = {
        {"F2 and Enter replace the item", false, 1, Qt::Key_F2, {}, "X", Qt::Key_Return, {"a", "X", "c"}, 1},
        {"Esc after F2 keeps the item", false, 1, Qt::Key_F2, {}, "X", Qt::Key_Escape, {"a", "b", "c"}, 1},
        {"Insert and Enter put the text before the current item", false, 1, Qt::Key_Insert, {}, "n",
         Qt::Key_Return, {"a", "n", "b", "c"}, 1},
        {"Esc after Insert removes the new item, the old current item stays", false, 1, Qt::Key_Insert, {},
         "n", Qt::Key_Escape, {"a", "b", "c"}, 1},
        {"Ctrl+Insert inserts after the current item", false, 1, Qt::Key_Insert, Qt::ControlModifier, "n",
         Qt::Key_Return, {"a", "b", "n", "c"}, 2},
        {"Ctrl+Insert without a current item inserts at the top", false, -1, Qt::Key_Insert,
         Qt::ControlModifier, "n", Qt::Key_Return, {"n", "a", "b", "c"}, 0},
        {"a sorted list takes the new text in order", true, 0, Qt::Key_Insert, {}, "bb", Qt::Key_Return,
         {"a", "b", "bb", "c"}, 2},
        {"F2 on a sorted list moves the edited text to its place", true, 0, Qt::Key_F2, {}, "z",
         Qt::Key_Return, {"b", "c", "z"}, 2},
        {"F2 without a current item appends the text", false, -1, Qt::Key_F2, {}, "d", Qt::Key_Return,
         {"a", "b", "c", "d"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListForm f({"a", "b", "c"});
        // Sorting is switched on before the index is set, so current counts in the sorted order.
        f.box.SetSorted(c.sorted);
        // lboSelectText has the editor open with its text selected, so typing replaces it: F2 on
        // "b" and then "X" must give "X", not "bX".
        f.box.SetEditOptions(lboAllowEdit | lboAllowInsert | lboSelectText);
        f.box.SetItemIndex(c.current);
        // -2 is no possible index, not even the -1 for "none", so it still stands at the end only
        // if OnEditChange did not fire.
        int changed = -2;
        f.box.OnEditChange = [&](void*, int index) { changed = index; };
        f.Key(c.key, c.mods);
        // A fatal check, because the following lines use the editor.
        ASSERT_NE(f.box.Editor(), nullptr);
        EXPECT_TRUE(f.box.Editor()->hasFocus());
        f.Type(QString::fromLatin1(c.typed));
        f.Key(c.endKey);
        EXPECT_EQ(f.box.Editor(), nullptr);
        EXPECT_EQ(f.box.Items(), c.after);
        EXPECT_EQ(f.box.ItemIndex(), c.current_after);
        // Enter reports the index at which the item ends up, after any sorting: "a" at 0 edited to
        // "z" in a sorted list gives b, c, z and reports 2. Escape must report nothing, so -2
        // stays.
        EXPECT_EQ(changed, c.endKey == Qt::Key_Return ? c.current_after : -2);
        EXPECT_TRUE(f.box.hasFocus());
    }
}

// Losing the focus ends the insertion differently from Escape: Escape takes the new item out
// again, while here it stays at index 0 as an empty string, in front of "a".
TEST(ListBoxEditorTest, LeavingWhileInsertingKeepsTheEmptyItem)
{
    ListForm f({"a", "b"});
    f.box.SetEditOptions(lboAllowInsert);
    f.box.SetItemIndex(0);
    f.Key(Qt::Key_Insert);
    ASSERT_NE(f.box.Editor(), nullptr);
    f.form.Leave();
    EXPECT_EQ(f.box.Editor(), nullptr);
    // The outer parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(f.box.Items(), (QStringList{"", "a", "b"}));
}

// Three ways to refuse the editor: the OnEditShow handler, virtual mode and missing options. Each
// is tried with the other two out of the way, so a refusal can have only one cause.
TEST(ListBoxEditorTest, RefusedOpeningsLeaveTheListAlone)
{
    ListForm f({"a", "b"});
    f.box.SetEditOptions(lboAllowInsert | lboAllowEdit);
    f.box.SetItemIndex(0);
    f.box.OnEditShow = [](void*, int, bool& cancel) { cancel = true; };
    f.Key(Qt::Key_Insert);
    EXPECT_EQ(f.box.Editor(), nullptr);
    // Insert adds a new item for the editor, so a cancelled opening must not leave an empty third
    // one behind.
    EXPECT_EQ(f.box.Count(), 2);

    // A virtual list never edits; without the option the key is the list's own.
    f.box.OnEditShow = nullptr;
    f.box.SetVirtualMode(true);
    f.Key(Qt::Key_F2);
    EXPECT_EQ(f.box.Editor(), nullptr);
    // Back to a normal list, so that the next refusal can come only from the cleared options.
    f.box.SetVirtualMode(false);
    f.box.SetEditOptions(0);
    f.Key(Qt::Key_Insert);
    EXPECT_EQ(f.box.Editor(), nullptr);
}

TEST(ListBoxEditorTest, EditorLiesOverTheItemAndTakesItsMeasuredHeight)
{
    ListForm f({"a", "b", "c"});
    f.box.SetEditOptions(lboAllowEdit | lboSelectText);
    f.box.SetItemIndex(2);
    // The handler gets the proposed height by reference and may change it; here it asks for 3
    // pixels more.
    f.box.OnEditMeasure = [](void*, int, int& h) { h += 3; };
    // Taken before the editor opens, as the reference for its place.
    const TWLXRect item = f.box.ItemRect(2);
    f.Key(Qt::Key_F2);
    ASSERT_NE(f.box.Editor(), nullptr);
    // The editor starts one pixel above the item. Its height is the item's plus 4: the 3 from the
    // handler and that one extra pixel at the top.
    EXPECT_EQ(f.box.Editor()->geometry(), QRect(item.Left, item.Top - 1, item.Right, item.Height() + 4));
    EXPECT_EQ(f.box.Editor()->textCursor().selectedText(), QStringLiteral("c"));
    // Tab stays in the editor and adds nothing.
    f.Key(Qt::Key_Tab);
    EXPECT_EQ(f.box.Editor()->toPlainText(), QStringLiteral("c"));
    // A size change closes the editor without storing.
    f.box.resize(160, 120);
    QApplication::processEvents();
    EXPECT_EQ(f.box.Editor(), nullptr);
}

// ---- deleting ------------------------------------------------------------------------------

TEST(ListBoxTest, DeleteKeepsTheCurrentRow)
{
    struct Case {
        const char* name;
        QStringList items;
        int current;
        QStringList after;
        int currentAfter;
    } cases[] = {
        {"a middle item: the next one takes its row", {"a", "b", "c"}, 1, {"a", "c"}, 1},
        {"the last item: the new last one", {"a", "b", "c"}, 2, {"a", "b"}, 1},
        {"the only item: none", {"a"}, 0, {}, -1},
        {"no current item: nothing", {"a", "b"}, -1, {"a", "b"}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListForm f(c.items);
        f.box.SetEditOptions(lboAllowDelete);
        f.box.SetItemIndex(c.current);
        f.Key(Qt::Key_Delete);
        EXPECT_EQ(f.box.Items(), c.after);
        EXPECT_EQ(f.box.ItemIndex(), c.currentAfter);
        EXPECT_EQ(f.box.SelCount(), c.currentAfter >= 0 ? 1 : 0);
    }
    // With multiple selection, Delete removes the selected items together. Rows 0 and 2 are chosen
    // because the rows shift: once "a" is gone, row 2 is "d", so a deletion using the old numbers
    // would leave b, c instead of b, d.
    ListForm multi({"a", "b", "c", "d"});
    multi.box.SetMultiSelect(true);
    multi.box.SetEditOptions(lboAllowDelete);
    multi.box.SetSelected(0, true);
    multi.box.SetSelected(2, true);
    multi.Key(Qt::Key_Delete);
    EXPECT_EQ(multi.box.Items(), (QStringList{"b", "d"}));
}

// ---- properties ----------------------------------------------------------------------------

TEST(ListBoxTest, PropertiesThatExcludeEachOther)
{
    TWLXExtListBox box;
    box.SetMultiLine(true);
    box.SetLargeTextOptions(TWLXListBoxLargeTextOptions::lbltEndEllipsis);
    EXPECT_FALSE(box.MultiLine());
    box.SetMultiLine(true);
    EXPECT_EQ(box.LargeTextOptions(), TWLXListBoxLargeTextOptions::lbltNone);

    box.SetMultiSelect(true);
    box.SetHideSelection(true);
    EXPECT_FALSE(box.HideSelection());

    // The style is derived from two flags. Virtual mode overrides automatic item height but does
    // not clear it, so leaving virtual mode brings the variable style back; only switching
    // automatic height off gives the fixed one.
    box.SetItemAutoHeight(true);
    box.SetVirtualMode(true);
    EXPECT_EQ(box.Style(), TWLXListBoxStyle::lbVirtualOwnerDraw);
    box.SetVirtualMode(false);
    EXPECT_EQ(box.Style(), TWLXListBoxStyle::lbOwnerDrawVariable);
    box.SetItemAutoHeight(false);
    EXPECT_EQ(box.Style(), TWLXListBoxStyle::lbOwnerDrawFixed);
}

// Texts added out of order must end up sorted, with "Motor" and "motor" next to each other and
// both kept. In virtual mode the texts come from OnData and the number of rows from
// SetVirtualCount, so index 2 is the last of three rows.
TEST(ListBoxTest, SortedAddingAndVirtualTexts)
{
    TWLXExtListBox box;
    box.SetSorted(true);
    for (const char* s : {"pump", "Motor", "valve", "motor"})
        box.AddItem(QString::fromLatin1(s));
    EXPECT_EQ(box.Items(), (QStringList{"Motor", "motor", "pump", "valve"}));

    box.SetVirtualMode(true);
    box.OnData = [](void*, int i) { return QStringLiteral("row %1").arg(i); };
    box.SetVirtualCount(3);
    EXPECT_EQ(box.GetItemText(2), QStringLiteral("row 2"));
}

// The largest text width must follow both adding and removing. "mid" is narrower and must not
// reduce it. Deleting the widest item at index 1 must bring it back to the width of "short", which
// is wider than "mid" in this font. An empty list has width 0.
TEST(ListBoxTest, ScrollRangeFollowsTheWidestItem)
{
    TWLXExtListBox box;
    box.setFont(Sans());
    box.SetLargeTextOptions(TWLXListBoxLargeTextOptions::lbltHorzScrollBar);
    box.AddItem(QStringLiteral("short"));
    const int shortWidth = box.MaxTextWidth();
    box.AddItem(QStringLiteral("a rather longer item text"));
    const int longWidth = box.MaxTextWidth();
    EXPECT_GT(longWidth, shortWidth);
    box.AddItem(QStringLiteral("mid"));
    EXPECT_EQ(box.MaxTextWidth(), longWidth);
    box.DeleteItem(1);
    EXPECT_EQ(box.MaxTextWidth(), shortWidth);
    box.Clear();
    EXPECT_EQ(box.MaxTextWidth(), 0);
}

// ---- painting ------------------------------------------------------------------------------

TEST(ListBoxTest, ItemsPaintTheirColoursAndMarks)
{
    ListForm f({"aaa", "bbb", "ccc"});
    f.box.SetSelectedColor(clRed);
    f.box.SetHorzGridLine(true);
    f.box.SetHorzGridColor(clBlue);
    f.box.SetItemIndex(1);
    QImage shot = f.Shot();
    const TWLXRect r1 = f.box.ItemRect(1);
    const TWLXRect r0 = f.box.ItemRect(0);
    // The probes sit 3 pixels inside the right edge, clear of the short texts at the left, so they
    // hit the background of the item.
    EXPECT_EQ(At(shot, {r1.Right - 3, r1.Top + 3}), QColor(Qt::red));
    EXPECT_EQ(At(shot, {r0.Right - 3, r0.Top + 3}), TColorToQColor(clWindow));
    // Bottom lies one past the last pixel row, so Bottom - 1 is the row that carries the grid
    // line.
    EXPECT_EQ(At(shot, {r0.Right - 3, r0.Bottom - 1}), QColor(Qt::blue));

    // Without the focus a hidden selection looks unselected.
    f.box.SetHideSelection(true);
    f.form.Leave();
    shot = f.Shot();
    EXPECT_EQ(At(shot, {r1.Right - 3, r1.Top + 3}), TColorToQColor(clWindow));

    // Disabled: every item in the disabled colour, no selection.
    f.box.SetHideSelection(false);
    f.box.SetDisabledColor(clSilver);
    f.box.setEnabled(false);
    shot = f.Shot();
    EXPECT_EQ(At(shot, {r1.Right - 3, r1.Top + 3}), QColor(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(At(shot, {r0.Right - 3, r0.Top + 3}), QColor(0xC0, 0xC0, 0xC0));
}

// The bevel has two colours: index 0 (lime) shows at the right edge of the item and index 1
// (fuchsia) at the left. The probes lie 4 pixels below the top, away from the horizontal edges.
TEST(ListBoxTest, BeveledFocusMarksTheCurrentItem)
{
    ListForm f({"aaa", "bbb"});
    f.box.SetBeveledFocus(true);
    f.box.SetBevelFocusColor(0, clLime);
    f.box.SetBevelFocusColor(1, clFuchsia);
    f.box.SetItemIndex(0);
    const QImage shot = f.Shot();
    const TWLXRect r = f.box.ItemRect(0);
    EXPECT_EQ(At(shot, {r.Left, r.Top + 4}), QColor(0xFF, 0, 0xFF));
    EXPECT_EQ(At(shot, {r.Right - 1, r.Top + 4}), QColor(0, 0xFF, 0));
    f.box.SetHideFocus(true);
    // Takes a new image, since the one above shows the state before SetHideFocus.
    EXPECT_NE(At(f.Shot(), {r.Left, r.Top + 4}), QColor(0xFF, 0, 0xFF));
}

TEST(ListBoxTest, LongItemsShowTheirTextInAHint)
{
    ListForm f({"a text far too long for this narrow list", "fits", "x"});
    f.box.resize(80, 100);
    f.box.SetLargeTextOptions(TWLXListBoxLargeTextOptions::lbltShowHint);
    // Item 2 is made current so that items 0 and 1 can be asked for hints; the current item gets
    // none.
    f.box.SetItemIndex(2);
    const TWLXRect r0 = f.box.ItemRect(0), r1 = f.box.ItemRect(1);
    // Called directly with a point inside the item, so the test needs neither a moving mouse nor a
    // delay.
    f.box.UpdateItemHint(QPoint(r0.Left + 5, r0.Top + 3));
    EXPECT_TRUE(f.box.ItemHintShowing());
    EXPECT_EQ(f.box.ItemHintText(), f.box.Item(0));
    f.box.UpdateItemHint(QPoint(r1.Left + 5, r1.Top + 3));
    EXPECT_FALSE(f.box.ItemHintShowing());
    // The current item never gets one.
    f.box.SetItemIndex(0);
    f.box.UpdateItemHint(QPoint(r0.Left + 5, r0.Top + 3));
    EXPECT_FALSE(f.box.ItemHintShowing());
    // An item exactly as wide as its rectangle gets one.
    f.box.SetItemIndex(2);
    // The frame takes frameWidth() on both sides, so this box width leaves the item a rectangle
    // exactly as wide as its text.
    f.box.resize(f.box.GetItemTextWidth(1) + 2 * f.box.frameWidth(), 100);
    QApplication::processEvents();
    // Makes sure the borderline case is really there. One pixel more or less would test something
    // else.
    ASSERT_EQ(f.box.ItemRect(1).Width(), f.box.GetItemTextWidth(1));
    f.box.UpdateItemHint(QPoint(r1.Left + 5, r1.Top + 3));
    EXPECT_TRUE(f.box.ItemHintShowing());
}

// OnSelect answers the user, not the program: SetItemIndex leaves the counter at 0, and the click
// raises it. The check asks for at least one call, so more than one per click is accepted.
TEST(ListBoxTest, SelectingByMouseFiresOnSelect)
{
    ListForm f({"a", "b", "c"});
    int selects = 0;
    f.box.OnSelect = [&](void*) { ++selects; };
    f.box.SetItemIndex(0);
    EXPECT_EQ(selects, 0);
    const TWLXRect r = f.box.ItemRect(2);
    QTest::mouseClick(f.box.viewport(), Qt::LeftButton, {}, QPoint(r.Left + 4, r.Top + 3));
    EXPECT_EQ(f.box.ItemIndex(), 2);
    EXPECT_GE(selects, 1);
}

// ---- scroll box ----------------------------------------------------------------------------

TEST(ScrollBoxTest, BorderRoomByBevelAndLook)
{
    TWLXCustomScrollBox box;
    EXPECT_EQ(box.BorderMargins(), QMargins(2, 2, 2, 2));
    box.SetCtl3D(false);
    EXPECT_EQ(box.BorderMargins(), QMargins(1, 1, 1, 1));
    box.SetCtl3D(true);
    // The query only supplies the answer; InitThemeSupport has to run afterwards for the
    // application to take it over. The same pair of calls below undoes it for later tests.
    SetThemesSupportedQuery([] { return true; });
    Application().InitThemeSupport();
    EXPECT_EQ(box.BorderMargins(), QMargins(1, 1, 1, 1));
    SetThemesSupportedQuery(nullptr);
    Application().InitThemeSupport();

    TWLXBevel custom;
    custom.SetMode(TWLXBevelMode::bmCustom);
    custom.SetStyleOuter(TWLXBevelStyle::bvRaised);
    custom.SetStyleInner(TWLXBevelStyle::bvLowered);
    custom.SetBorderWidth(1);
    box.SetBevel(custom);
    box.resize(100, 60);
    const int e = box.Bevel().ExtentAll();
    // A border of 1 between the outer and the inner bevel makes 3 in all. The viewport of the 100
    // x 60 box then starts at 3, 3 and measures 94 x 54.
    EXPECT_EQ(e, 3);
    EXPECT_EQ(box.BorderMargins(), QMargins(e, e, e, e));
    box.show();
    QApplication::processEvents();
    EXPECT_EQ(box.viewport()->geometry(), QRect(e, e, 100 - 2 * e, 60 - 2 * e));

    // A shadow reaches only right and bottom.
    custom.SetStyleOuter(TWLXBevelStyle::bvShadow);
    custom.SetStyleInner(TWLXBevelStyle::bvShadow);
    // The changed bevel has to be set again for the box to use it.
    box.SetBevel(custom);
    QApplication::processEvents();
    const int lt = box.Bevel().ExtentAll(), rb = box.Bevel().ExtentRightBottom();
    // If both extents were equal, the following checks could not tell the left and top margins
    // from the right and bottom ones.
    ASSERT_NE(lt, rb);
    EXPECT_EQ(box.BorderMargins(), QMargins(lt, lt, rb, rb));
    EXPECT_EQ(box.viewport()->geometry(), QRect(lt, lt, 100 - lt - rb, 60 - lt - rb));
}

TEST(ScrollBoxTest, ATransparentBoxPaintsItsBorderOpaque)
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette red = parent.palette();
    red.setColor(QPalette::Window, Qt::red);
    parent.setPalette(red);
    parent.resize(120, 80);
    // The parent owns the box and deletes it.
    auto* box = new TWLXCustomScrollBox(&parent);
    box->setGeometry(10, 10, 100, 60);
    TWLXBevel custom;
    custom.SetMode(TWLXBevelMode::bmCustom);
    custom.SetStyleOuter(TWLXBevelStyle::bvRaised);
    custom.SetStyleInner(TWLXBevelStyle::bvLowered);
    custom.SetBorderWidth(3);
    // Green is the middle byte, so this value means green in RGB as well as in BGR order.
    custom.SetBorderColor(0x00FF00); // green
    box->SetBevel(custom);
    box->SetTransparent(true);
    parent.show();
    QApplication::processEvents();
    // The ring between the outer and the inner bevel shows the border colour, not the parent.
    const QImage image = parent.grab().toImage();
    // The box starts at x = 10, and its column 2 lies within the 3 pixel wide border; y = 40 is
    // half way down the box, away from the corners. A red pixel here would be the parent showing
    // through.
    EXPECT_EQ(image.pixelColor(10 + 2, 40), QColor(0, 255, 0));
}

// Setting the scroll bar to 40 twice moves it once, so OnScroll must be called once. The range of
// 300 is far wider than the 100 pixel box, which makes 40 a valid position, and the content widget
// takes the full 300 as its width.
TEST(ScrollBoxTest, ScrollingReportsOnlyRealMoves)
{
    TWLXCustomScrollBox box;
    box.resize(100, 60);
    box.SetHorzRange(300);
    box.show();
    QApplication::processEvents();
    // The handler is attached after the box is shown, so anything the first layout does is not
    // counted.
    int scrolls = 0;
    box.OnScroll = [&](void*) { ++scrolls; };
    box.horizontalScrollBar()->setValue(40);
    box.horizontalScrollBar()->setValue(40);
    EXPECT_EQ(scrolls, 1);
    EXPECT_EQ(box.Content()->width(), 300);
}
