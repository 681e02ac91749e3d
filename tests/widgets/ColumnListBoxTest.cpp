/*
 * Checks a list box with column headings by what it paints and by the state of its inner header
 * and list. Painting tests fill a shown table, grab the list's viewport and look for dark pixels
 * or exact colours at computed places. The other tests go through the numbered properties, the
 * scrolling that moves header and list together, and the column widths kept in an INI file. Those
 * widths are written when a box is destroyed and read back by Loaded, so the INI tests use inner
 * scopes to set the moment of writing.
 */
#include "platform/Colors.h"
#include "widgets/ColumnListBox.h"

#include "widgets/SansFont.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

// A box with four sections of 40 pixels, shown.
struct Table {
    TWLXListBox box;
    explicit Table(int width = 200)
    {
        box.SetFontProp(1, Sans());
        // A new box already has one section, which would shift the four added here.
        box.Header().ClearSections();
        for (const char* t : {"A", "B", "C", "D"})
            box.Header().AddSection(QString::fromLatin1(t), 40);
        box.resize(width, 120);
        box.show();
        // Showing and layout work through the event queue; positions and pictures are read after
        // it has run.
        QApplication::processEvents();
    }
    QImage Shot()
    {
        QApplication::processEvents();
        return box.List().viewport()->grab().toImage();
    }
};

// Whether any pixel of the rectangle is dark (text).
bool HasInk(const QImage& image, const QRect& r)
{
    // bottom() and right() are the last pixels inside the rectangle, hence the <= in both loops.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(image.pixel(x, y)) < 100)
                return true;
    return false;
}

} // namespace

TEST(ColumnListBoxTest, FieldsSplitAtTheDelimiter)
{
    // A delimiter ends a field rather than parting two: "a;b;" gives two fields, ";" gives one
    // empty field and the empty item gives none.
    struct Case {
        QString item;
        QStringList fields;
    } cases[] = {
        {"a;b;c;d;e", {"a", "b", "c", "d", "e"}},
        {"a;;c", {"a", "", "c"}},
        {"a;b;", {"a", "b"}},
        {"", {}},
        {";", {""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TWLXListBox::SplitFields(c.item, u';'), c.fields) << c.item.toStdString();
}

TEST(ColumnListBoxTest, FieldsAreDrawnInTheirColumns)
{
    Table t;
    t.box.List().SetItems({"W;;W;W;W", "   "});
    const QImage shot = t.Shot();
    const TWLXRect row = t.box.List().ItemRect(0);
    // Leaves out the first and last pixel of a column: column 1 spans x 40 to 79 and is searched
    // from 41 to 78, so a neighbour's edge does not count as its text.
    const auto column = [&](int k) { return QRect(k * 40 + 1, row.Top, 38, row.Height() - 1); };
    EXPECT_TRUE(HasInk(shot, column(0)));
    EXPECT_FALSE(HasInk(shot, column(1)));
    EXPECT_TRUE(HasInk(shot, column(2)));
    EXPECT_TRUE(HasInk(shot, column(3)));
    // The fifth field has no section.
    EXPECT_FALSE(HasInk(shot, QRect(161, row.Top, 30, row.Height() - 1)));
    // A blank item shows only its background.
    const TWLXRect blank = t.box.List().ItemRect(1);
    EXPECT_FALSE(HasInk(shot, QRect(0, blank.Top, 190, blank.Height())));
}

TEST(ColumnListBoxTest, AFieldIsCutAtItsColumn)
{
    Table t;
    // Sixteen wide letters need far more than 40 pixels. The second column must stay empty both
    // with the plain cut and with the ellipsis option.
    t.box.List().SetItems({"WWWWWWWWWWWWWWWW"});
    QImage shot = t.Shot();
    const TWLXRect row = t.box.List().ItemRect(0);
    EXPECT_TRUE(HasInk(shot, QRect(1, row.Top, 38, row.Height() - 1)));
    EXPECT_FALSE(HasInk(shot, QRect(41, row.Top, 38, row.Height() - 1)));
    t.box.SetColumnOptions(loEndEllipsis);
    shot = t.Shot();
    EXPECT_FALSE(HasInk(shot, QRect(41, row.Top, 38, row.Height() - 1)));
}

TEST(ColumnListBoxTest, RowColoursAndGridLines)
{
    Table t;
    t.box.List().SetItems({"a", "b", "c"});
    t.box.SetBooleanProp(14, true);
    t.box.SetColorProp(5, clYellow);
    t.box.SetGridLines(TWLXLBGridLines::glVertical);
    t.box.SetColorProp(3, clRed);
    int hookRows = 0;
    // The background comes in by reference, already chosen for the row, and what the hook stores
    // there wins. Rows it leaves alone keep their colour, so row 1 stays yellow while row 2 turns
    // lime.
    t.box.OnGetLineSettings = [&](void*, int index, unsigned, int32_t& background, QFont&) {
        ++hookRows;
        if (index == 2)
            background = clLime;
    };
    const QImage shot = t.Shot();
    // Right of the one-letter text and left of the grid line at 39, so the pixel shows plain row
    // background.
    const int x = 30;
    EXPECT_EQ(QColor(shot.pixel(x, t.box.List().ItemRect(0).Top + 2)), TColorToQColor(clWindow));
    EXPECT_EQ(QColor(shot.pixel(x, t.box.List().ItemRect(1).Top + 2)), QColor(Qt::yellow));
    EXPECT_EQ(QColor(shot.pixel(x, t.box.List().ItemRect(2).Top + 2)), QColor(Qt::green));
    // At least one call per row; a lower bound, because the list may be painted more than once.
    EXPECT_GE(hookRows, 3);
    // A vertical line at the right edge of every column, down to the bottom of the list.
    EXPECT_EQ(QColor(shot.pixel(39, 2)), QColor(Qt::red));
    // Columns are 40 wide from x 0, so their right edges are 39 and 79. This point near the bottom
    // shows that the line does not end with the last row.
    EXPECT_EQ(QColor(shot.pixel(79, shot.height() - 2)), QColor(Qt::red));
}

TEST(ColumnListBoxTest, IndexedPropertiesReachTheInnerControls)
{
    Table t;
    t.box.List().SetItems({"a", "b", "c"});
    // Each value type has its own numbering: boolean 3 switches multiple selection, while integer
    // 3 below reads the number of selected rows.
    t.box.SetBooleanProp(3, true);
    EXPECT_TRUE(t.box.List().MultiSelect());
    t.box.List().SetSelected(0, true);
    t.box.List().SetSelected(2, true);
    EXPECT_EQ(t.box.GetIntegerProp(3), 2);
    EXPECT_EQ(t.box.GetIntegerProp(5), 4);
    // An index without a property reads as 0 instead of failing.
    EXPECT_EQ(t.box.GetIntegerProp(99), 0);
    t.box.SetIntegerProp(0, 25);
    EXPECT_EQ(t.box.Header().height(), 25);
    // The list moves at once with the header's height, with no event run between; hiding the
    // header below brings it to the top edge.
    EXPECT_EQ(t.box.List().y(), 25);
    t.box.SetBooleanProp(2, false);
    EXPECT_EQ(t.box.List().y(), 0);
    t.box.SetBooleanProp(5, false);
    EXPECT_FALSE(t.box.Header().isEnabled());
}

TEST(ColumnListBoxTest, CursorPropertiesKeepTheNumberAndShowTheListCursor)
{
    Table t;
    EXPECT_EQ(t.box.GetCursorProp(0), 0);
    EXPECT_EQ(t.box.GetCursorProp(1), -12);
    EXPECT_EQ(t.box.GetCursorProp(2), 0);
    t.box.SetCursorProp(0, -21);
    EXPECT_EQ(t.box.GetCursorProp(0), -21);
    EXPECT_EQ(t.box.List().viewport()->cursor().shape(), Qt::PointingHandCursor);
    t.box.SetCursorProp(0, -99);  // unknown number: the arrow
    EXPECT_EQ(t.box.List().viewport()->cursor().shape(), Qt::ArrowCursor);
    t.box.SetCursorProp(1, -13);
    EXPECT_EQ(t.box.GetCursorProp(1), -13);
    // Index 5 keeps no cursor: the number set is dropped and reading gives 0.
    t.box.SetCursorProp(5, -4);
    EXPECT_EQ(t.box.GetCursorProp(5), 0);
}

TEST(ColumnListBoxTest, AutomaticVirtualWidthScrollsHeaderAndListTogether)
{
    Table t(554);
    t.box.Header().ClearSections();
    for (int w : {150, 150, 150, 140})
        t.box.Header().AddSection(QStringLiteral("x"), w);
    t.box.SetBooleanProp(16, true);
    QApplication::processEvents();
    // 150 + 150 + 150 + 140 = 590, more than the box's 554, so both inner controls take the full
    // width of the sections.
    EXPECT_EQ(t.box.VirtualWidth(), 590);
    EXPECT_EQ(t.box.Header().width(), 590);
    EXPECT_EQ(t.box.List().width(), 590);
    QScrollBar* bar = t.box.horizontalScrollBar();
    EXPECT_GT(bar->maximum(), 0);
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    // Equal positions show that the headings stay above their columns; the negative x below shows
    // that scrolling really moved them.
    EXPECT_EQ(t.box.Header().mapTo(&t.box, QPoint(0, 0)).x(), t.box.List().mapTo(&t.box, QPoint(0, 0)).x());
    EXPECT_LT(t.box.Header().mapTo(&t.box, QPoint(0, 0)).x(), 0);
    // Narrower sections fit again: no virtual width.
    t.box.Header().SetSectionWidth(0, 40);
    QApplication::processEvents();
    EXPECT_EQ(t.box.VirtualWidth(), 0);
}

TEST(ColumnListBoxTest, AHiddenBoxMeasuresItsVirtualWidthAtItsPresentSize)
{
    // Never shown, so Qt has not laid it out: the client width still follows size and border.
    TWLXListBox box;
    box.resize(100, 100);
    box.Header().ClearSections();
    box.Header().AddSection(QStringLiteral("a"), 90);
    box.Header().AddSection(QStringLiteral("b"), 40);
    box.SetBooleanProp(16, true);
    // 90 + 40 = 130 does not fit in 100.
    EXPECT_EQ(box.VirtualWidth(), 130);
    box.resize(300, 100);
    // Qt holds back the resize event of a hidden widget, so this small change is what makes the
    // box measure again: 90 + 41 = 131 now fits in 300.
    box.Header().SetSectionWidth(1, 41);
    EXPECT_EQ(box.VirtualWidth(), 0);
}

TEST(ColumnListBoxTest, ColumnWidthsInTheIniFile)
{
    QTemporaryDir dir;
    // Declared before the linked boxes, so it still exists when their destructors write to it.
    TWLXIniCtrl ini;
    ini.SetTarget(TWLXIniTarget::itIniFile);
    ini.IniPrefix = TWLXPathPrefix::ppFixed;
    ini.SetIniFile(dir.filePath(QStringLiteral("columns.ini")));
    {
        TWLXListBox box;
        box.IniUse = TWLXIniUse::ioUseLink;
        box.SetIniLink(&ini);
        // Changes the section a new box starts with; the added one gives the second number of
        // "77,33".
        box.Header().SetSectionWidth(0, 77);
        box.Header().AddSection(QStringLiteral("B"), 33);
    }
    EXPECT_EQ(ini.ReadString(QStringLiteral("Common"), QStringLiteral("ListBoxData"), QString()),
              QStringLiteral("77,33"));

    struct Case {
        const char* name;
        QString stored;
        QStringList titles;
        // Sections created from the stored text are titled by position, "S. 2" and "S. 3". The
        // unreadable "x" becomes width 50 rather than being skipped, so that 20 still belongs to
        // the third column.
        QList<int> widths;
    } cases[] = {
        {"more widths than sections add sections", "60,100,20", {"", "S. 2", "S. 3"}, {60, 100, 20}},
        {"a damaged width keeps its column", "60,x,20", {"", "S. 2", "S. 3"}, {60, 50, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ini.WriteString(QStringLiteral("Common"), QStringLiteral("ListBoxData"), c.stored);
        TWLXListBox box;
        box.IniUse = TWLXIniUse::ioUseLink;
        box.SetIniLink(&ini);
        bool told = false;
        box.OnIniReadData = [&](void*, TWLXIniCtrl* control, const QString& section) {
            told = control == &ini && section == QStringLiteral("Common");
        };
        // Loaded does the reading, so the link and the event handler have to be set before it.
        box.Loaded();
        EXPECT_TRUE(told);
        ASSERT_EQ(box.Header().SectionCount(), c.titles.size());
        for (int k = 0; k < c.titles.size(); ++k) {
            EXPECT_EQ(box.Header().SectionText(k), c.titles[k]);
            EXPECT_EQ(box.Header().SectionWidth(k), c.widths[k]);
        }
        // Without a link the box writes nothing when it is destroyed.
        box.SetIniLink(nullptr);
    }

    // Without sections the key goes.
    {
        TWLXListBox box;
        box.IniUse = TWLXIniUse::ioUseLink;
        box.SetIniLink(&ini);
        box.Header().ClearSections();
    }
    // The default comes back only if the key is absent; a key left with an empty value would not
    // give "gone".
    EXPECT_EQ(ini.ReadString(QStringLiteral("Common"), QStringLiteral("ListBoxData"), QStringLiteral("gone")),
              QStringLiteral("gone"));

    // An INI control that goes away first is let go of; the box's end writes nowhere.
    TWLXListBox box;
    box.IniUse = TWLXIniUse::ioUseLink;
    {
        TWLXIniCtrl gone;
        box.SetIniLink(&gone);
    }
    EXPECT_EQ(box.IniLink(), nullptr);
}
