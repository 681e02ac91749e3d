/*
 * Checks the font list box: the order and types of its faces, selection by name, its change hook
 * and its sample popup, and also the size box that follows either a list or a combo. The size box
 * listens through the hook of the box it is linked to, so the linking test checks that this hook
 * is released when the source changes or the size box goes. The tests use the installed fonts and
 * need the DejaVu faces.
 */
#include "widgets/FontListBox.h"

#include <gtest/gtest.h>

#include <QApplication>

TEST(FontListBoxTest, ListsEveryFaceOnceAndSelectsIgnoringCase)
{
    TWLXFontListBox box;
    const QStringList items = box.Items();
    QStringList sorted = items;
    sorted.sort(Qt::CaseInsensitive);
    sorted.removeDuplicates();
    // Sorting and removing duplicates must change nothing, which proves that the list was already
    // in order and free of repeats.
    EXPECT_EQ(items, sorted);
    ASSERT_TRUE(items.contains(QStringLiteral("DejaVu Sans")));
    // The Windows faces that projects name are listed, as scalable faces, though drawn by
    // their stand-ins; the generic matching names are not.
    for (const char* name : {"Arial", "Courier New", "MS Sans Serif", "Times New Roman"}) {
        const int at = int(items.indexOf(QLatin1String(name)));
        ASSERT_GE(at, 0) << name;
        EXPECT_EQ(box.FontTypeOf(at) & ftTrueType, ftTrueType) << name;
    }
    EXPECT_FALSE(items.contains(QStringLiteral("monospace")));

    int hooks = 0;
    box.FontChangeHook = [&] { ++hooks; };
    // The match ignores case, but the name read back has the spelling of the list. Choosing the
    // same face again does not call the hook, and an unknown name clears the selection to -1.
    box.SetFontName(QStringLiteral("dejavu sans"));
    EXPECT_EQ(box.GetFontName(), QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(hooks, 1);
    box.SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(hooks, 1);
    box.SetFontName(QStringLiteral("No Such Face"));
    EXPECT_EQ(box.ItemIndex(), -1);
    EXPECT_EQ(box.GetFontName(), QString());

    // A new option keeps the chosen face.
    box.SetFontName(QStringLiteral("DejaVu Serif"));
    box.SetOptions(foScreenFonts | foTrueTypeOnly | foDisplayFont);
    EXPECT_EQ(box.GetFontName(), QStringLiteral("DejaVu Serif"));
    // Compares only the ftTrueType bit, since an item may carry other type bits as well.
    for (int i = 0; i < box.Count(); ++i)
        EXPECT_EQ(box.FontTypeOf(i) & ftTrueType, ftTrueType) << box.Item(i).toStdString();
}

TEST(FontListBoxTest, SizeBoxFollowsTheListOrTheComboOneAtATime)
{
    // Created on the heap so that it can be deleted while the size box still points to it.
    auto* list = new TWLXFontListBox;
    TWLXFontComboBox combo;
    TWLXFontSizeComboBox sizes;
    sizes.SetFontCombo(&combo);
    // Linking the list drops the combo: the pointer becomes null and the combo's hook is emptied.
    sizes.SetFontList(list);
    EXPECT_EQ(sizes.FontCombo(), nullptr);
    EXPECT_FALSE(combo.FontChangeHook);
    EXPECT_EQ(sizes.FontList(), list);
    list->SetFontName(QStringLiteral("DejaVu Sans"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("DejaVu Sans"));
    sizes.SetFontSize(14);
    // The chosen size of 14 survives the change of face.
    list->SetFontName(QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(sizes.FontName(), QStringLiteral("DejaVu Serif"));
    EXPECT_EQ(sizes.currentText(), QStringLiteral("14"));
    delete list;
    EXPECT_EQ(sizes.FontList(), nullptr);
    {
        auto linked = std::make_unique<TWLXFontSizeComboBox>();
        TWLXFontListBox other;
        linked->SetFontList(&other);
        // The opposite order of destruction: the size box goes first, and the hook left in the
        // list would otherwise call into a destroyed object.
        linked.reset();
        EXPECT_FALSE(other.FontChangeHook);
    }
}

TEST(FontListBoxTest, TheSampleShowsOncePerItem)
{
    TWLXFontListBox box;
    box.resize(160, 200);
    box.ShowExample = true;
    box.show();
    // Lets the pending show and layout events run before the item rectangles are read.
    QApplication::processEvents();
    const TWLXRect r0 = box.ItemRect(0), r1 = box.ItemRect(1);
    box.ShowExampleAt(QPoint(r0.Left + 5, r0.Top + 2));
    EXPECT_TRUE(box.ExampleShowing());
    // Another point within the same item, so the count stays at 1.
    box.ShowExampleAt(QPoint(r0.Left + 30, r0.Top + 4));
    EXPECT_EQ(box.ExampleShows(), 1);
    // Leaving and coming back to the same item shows nothing new until another item was visited.
    box.HideExample();
    box.ShowExampleAt(QPoint(r0.Left + 5, r0.Top + 2));
    EXPECT_FALSE(box.ExampleShowing());
    box.ShowExampleAt(QPoint(r1.Left + 5, r1.Top + 2));
    box.ShowExampleAt(QPoint(r0.Left + 5, r0.Top + 2));
    // Item 0 counted first, its blocked return did not count, item 1 made 2, and item 0 after that
    // visit made 3.
    EXPECT_EQ(box.ExampleShows(), 3);
    // Below the last item: hidden.
    box.ShowExampleAt(QPoint(5, 1000));
    EXPECT_FALSE(box.ExampleShowing());
}
