// The page's element list: creation, deletion, z-order, page numbers, edit and run mode, and
// what the page forwards to its elements.

#include "DesignTestSupport.h"

#include "core/model/ClassRegistry.h"

#include <QTabBar>
#include <QTemporaryDir>

namespace {

// Takes the names in list order. The stacking tests below show that the front of the list lies at
// the back of the page, so the result reads back to front.
std::vector<QString> Names(const TDesign& page)
{
    std::vector<QString> names;
    for (const TFP_Element* e : page.Elements)
        names.push_back(e->ElementName);
    return names;
}

// The page's child widgets in stacking order (back to front), by element name.
QStringList Stacking(const TDesign& page)
{
    QStringList names;
    // Qt moves a raised child to the end of children() and a lowered one to its start, so this
    // order is the drawing order.
    for (const QObject* child : page.children()) {
        // A selection frame is reported under the name of its element, so the order can be checked
        // while elements are selected. A frame without an element is left out.
        if (const auto* sizer = dynamic_cast<const TSizer*>(child)) {
            if (sizer->Element)
                names << sizer->Element->ElementName;
        } else if (const auto* e = dynamic_cast<const TFP_Element*>(child)) {
            names << e->ElementName;
        }
    }
    return names;
}

} // namespace

TEST_F(DesignFixture, AddElementAppendsNumbersAndPlacesOnTheActivePage)
{
    // The page number is set before anything is added, because a new element takes the active
    // number at creation; 2 differs from the usual 0 and so shows in FrontplattenNR.
    page->SetAktiveFrontplatte(2);
    TTestSwitchElement* a = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    TTestSwitchElement* b = AddSwitch(QStringLiteral("S2"), QRect(60, 10, 40, 20));
    TFP_Element* label = AddLabel(QStringLiteral("Text"), QRect(10, 60, 60, 16));

    ASSERT_EQ(page->Elements.size(), 3u);
    EXPECT_EQ(page->Elements.back(), label);
    // ElementIndex counts from 1, so it is the position in Elements plus one.
    EXPECT_EQ(a->ElementIndex, 1);
    EXPECT_EQ(b->ElementIndex, 2);
    EXPECT_EQ(label->ElementIndex, 3);
    for (TFP_Element* e : page->Elements) {
        EXPECT_EQ(e->FrontplattenNR, 2);
        EXPECT_EQ(e->parentWidget(), page);
        EXPECT_EQ(e->OwnerDesign, page);
        EXPECT_TRUE(e->userEdit);
    }
    EXPECT_TRUE(a->ShowHint);
    EXPECT_FALSE(label->ShowHint) << "decor elements show no hint";
    EXPECT_TRUE(TDesign::IsDecorElement(label));
    EXPECT_FALSE(TDesign::IsDecorElement(a));

    // An unknown class name throws before the list changes, so a failed creation leaves no null
    // entry behind.
    EXPECT_THROW(page->AddElement(QStringLiteral("TNoSuchElement")), EClassNotFound);
    EXPECT_EQ(page->Elements.size(), 3u);
}

TEST_F(DesignFixture, ANewElementIsPlacedWhereItCoversNoOther)
{
    struct Case {
        const char* what;
        QRect there;     // the element already on the 600 x 400 page
        QRect fresh;     // the new one as it was made
        QPoint placed;   // the first free place on the 8-pixel steps, 4 pixels from the
                         // other, else just below everything
    };
    // Edges are exclusive and 4 pixels stay free. In the second case the old element ends at 32 +
    // 60 = 92, so x must be at least 96, which is a step; in the third it ends at 320, 324 is no
    // step and 328 follows. The last two go below everything: 120 + 4 = 124 and 400 + 4 = 404, the
    // latter beyond the page's own height.
    const Case cases[] = {
        {"free where it stands", QRect(200, 200, 40, 20), QRect(32, 32, 40, 20), QPoint(32, 32)},
        {"a large element over a small one", QRect(32, 32, 60, 20), QRect(40, 40, 200, 150), QPoint(96, 32)},
        {"a small element under a large one", QRect(20, 20, 300, 200), QRect(64, 64, 40, 20), QPoint(328, 32)},
        {"a row full across the page", QRect(0, 0, 600, 120), QRect(32, 32, 100, 50), QPoint(32, 124)},
        {"a page full to the bottom", QRect(0, 0, 600, 400), QRect(32, 32, 100, 50), QPoint(32, 404)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The loop runs over a copy of the list, since DeleteElement takes entries out of
        // page->Elements and would invalidate the iterators.
        for (TFP_Element* e : std::vector<TFP_Element*>(page->Elements))
            page->DeleteElement(e);
        TTestSwitchElement* there = AddSwitch(QStringLiteral("S"), c.there);
        // An element of another page number takes no room here.
        AddSwitch(QStringLiteral("X"), QRect(0, 0, 600, 400))->SetFrontplattenNR(1);
        TTestSwitchElement* fresh = AddSwitch(QStringLiteral("N"), c.fresh);
        page->PlaceWhereFree(fresh);

        // Comparing the whole rectangle also checks that placing moves the element without
        // resizing it.
        EXPECT_EQ(fresh->geometry(), QRect(c.placed, c.fresh.size()));
        EXPECT_FALSE(there->geometry().intersects(fresh->geometry()));
    }
}

TEST_F(DesignFixture, DeletingRemovesFromTheListAlsoWhenTheElementIsFreedElsewhere)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    TTestSwitchElement* b = AddSwitch(QStringLiteral("S2"), QRect(60, 10, 40, 20));
    AddSwitch(QStringLiteral("S3"), QRect(110, 10, 40, 20));
    // The element is selected first so that it has a frame, whose removal is checked after the
    // deletion.
    page->SelectElement(0);
    page->DeleteElement(a);
    EXPECT_EQ(Names(*page), (std::vector<QString>{"S2", "S3"}));
    EXPECT_TRUE(page->Sizers.empty()) << "the frame of a deleted element goes with it";

    delete b;  // e.g. a component that frees its element itself
    EXPECT_EQ(Names(*page), (std::vector<QString>{"S3"}));
    // The object is gone by now, so b can serve only as an address to look up; -1 means that it is
    // not in the list.
    EXPECT_EQ(page->IndexOfElement(b), -1);

    page->DeleteElement(b);  // not on the page: nothing happens
    EXPECT_EQ(page->Elements.size(), 1u);
}

TEST_F(DesignFixture, DeleteDecorElementsKeepsTheElementsOfComponents)
{
    // A component's element stands between two labels, so the deletion has to carry on past an
    // element it keeps.
    AddLabel(QStringLiteral("A"), QRect(0, 0, 10, 10));
    AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    AddLabel(QStringLiteral("B"), QRect(0, 0, 10, 10));
    page->DeleteDecorElements();
    EXPECT_EQ(Names(*page), (std::vector<QString>{"S1"}));
}

TEST_F(DesignFixture, RestoreZOrderSortsByIndexAndKeepsOutOfRangeAtTheBack)
{
    const char* names[] = {"A", "B", "C", "D", "E"};
    // With five elements the valid indexes are 1 to 5. B (9) and D (0) fall outside and go to the
    // back in their old list order; C (1), E (2) and A (3) follow sorted, which gives B, D, C, E,
    // A.
    const int32_t indexes[] = {3, 9, 1, 0, 2};
    for (int i = 0; i < 5; ++i) {
        TTestSwitchElement* e = AddSwitch(QString::fromLatin1(names[i]), QRect(i * 50, 0, 40, 20));
        e->ElementIndex = indexes[i];
    }
    page->RestoreZOrder();
    EXPECT_EQ(Names(*page), (std::vector<QString>{"B", "D", "C", "E", "A"}));
    EXPECT_EQ(Stacking(*page).mid(Stacking(*page).size() - 3), (QStringList{"C", "E", "A"}))
        << "the widgets are stacked in list order";
    // Numbering follows the new list order and closes the gaps: B changes from 9 to 1 and D from 0
    // to 2.
    page->RenumberElements();
    for (size_t i = 0; i < page->Elements.size(); ++i)
        EXPECT_EQ(page->Elements[i]->ElementIndex, int32_t(i + 1));
}

TEST_F(DesignFixture, StackingCommandsMoveTheSelectionAndRenumber)
{
    for (const char* n : {"A", "B", "C", "D"})
        AddSwitch(QString::fromLatin1(n), QRect(0, 0, 40, 20));
    // C is selected before A on purpose: the expected result has A before C, so list order decides
    // and not the order of selection. The second SelectElement adds to the selection.
    page->SelectElement(2);  // C
    page->SelectElement(0);  // A
    page->BringSelectionToFront();
    EXPECT_EQ(Names(*page), (std::vector<QString>{"B", "D", "A", "C"}))
        << "the selected keep their list order among themselves";
    EXPECT_EQ(page->Elements.back()->ElementIndex, 4);
    EXPECT_EQ(Stacking(*page).last(), QStringLiteral("C"));

    // The selection outlives the first command, so the same two elements move again without being
    // selected anew.
    page->SendSelectionToBack();
    EXPECT_EQ(Names(*page), (std::vector<QString>{"A", "C", "B", "D"}));
    EXPECT_EQ(Stacking(*page).first(), QStringLiteral("A"));
    EXPECT_EQ(page->Elements.front()->ElementIndex, 1);
}

TEST_F(DesignFixture, ShowPageParksTheElementsOfOtherPages)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    TTestSwitchElement* b = AddSwitch(QStringLiteral("S2"), QRect(60, 10, 40, 20));
    // Page 0 is active here, so the two elements now belong to different pages and each switch
    // below parks one of them.
    b->SetFrontplattenNR(1);
    page->SelectElement(0);

    page->SetAktiveFrontplatte(1);
    // Parking changes the parent widget and keeps the element in existence; its geometry must
    // survive, since nothing else restores it on return.
    EXPECT_EQ(a->parentWidget(), hidden);
    EXPECT_EQ(b->parentWidget(), page);
    EXPECT_TRUE(page->Sizers.empty()) << "a parked element leaves its frame";
    EXPECT_EQ(a->geometry(), QRect(10, 10, 40, 20));

    page->SetAktiveFrontplatte(0);
    EXPECT_EQ(a->parentWidget(), page);
    // Qt hides a widget when its parent changes, so the page has to show it again. isHidden() is
    // asked because isVisible() stays false while the host window is not shown.
    EXPECT_FALSE(a->isHidden());
    EXPECT_EQ(b->parentWidget(), hidden);
}

TEST_F(DesignFixture, NestedPagesFollowPageNumbersAndVisibility)
{
    auto* group = static_cast<TDesign*>(page->AddElement(QStringLiteral("TDesign")));
    group->ElementName = QStringLiteral("Makro 1: M");
    group->setGeometry(100, 100, 200, 100);
    EXPECT_TRUE(TDesign::ContainsOnlyDesigns(page)) << "a page holding only an empty page";

    auto* inner = static_cast<TTestSwitchElement*>(group->AddElement(QStringLiteral("TTestSwitchElement")));
    // The check looks into nested pages: one switch inside the group is enough to make the outer
    // page count as filled.
    EXPECT_FALSE(TDesign::ContainsOnlyDesigns(page));

    page->SetFrontplattenNR(3);
    EXPECT_EQ(group->FrontplattenNR, 3);
    EXPECT_EQ(inner->FrontplattenNR, 3) << "a nested page carries its elements along";

    page->SetAktiveFrontplatte(3);
    EXPECT_EQ(group->AktiveFrontplatte, 3);

    // A nested page that holds only pages is hidden.
    group->DeleteElement(inner);
    // The group has just lost its last element, so making the outer page visible must leave the
    // group hidden.
    page->SetisVisible(true);
    EXPECT_FALSE(group->GetisVisible());
    // The hidden group still counts for the bounds. TRect holds edges, not a size: 100 + 200 = 300
    // on the right and 100 + 100 = 200 at the bottom.
    EXPECT_EQ(page->GetElementsBounds(), (TRect{100, 100, 300, 200}));
}

TEST_F(DesignFixture, EmptyPageHasNoBoundsAndPageCaptionsCountTheTabs)
{
    EXPECT_EQ(page->GetElementsBounds(), TRect{});
    QTabBar tabs;
    tabs.addTab(QStringLiteral("x"));
    tabs.addTab(QStringLiteral("y"));
    // The page borrows a tab bar that lives on this test's stack, so the pointer is set back to
    // null before the test ends.
    page->PageTabs = &tabs;
    // The caption is meant for the next page: two tabs give number 3, and without a tab bar it is
    // number 1.
    EXPECT_EQ(page->GetPageCaption(), QStringLiteral("Frontplatte 3"));
    Ctx().CurrentLanguage = 2;
    EXPECT_EQ(page->GetPageCaption(), QString::fromUtf8("Panneau de contrôle 3"));
    // An element's page is the tab it stands on, also inside a group (the configuration
    // window names it so).
    auto* group = static_cast<TDesign*>(page->AddElement(QStringLiteral("TDesign")));
    TFP_Element* inner = group->AddElement(QStringLiteral("TTestSwitchElement"));
    group->SetFrontplattenNR(1);
    // Page numbers count from 0, so number 1 is the second tab, "y". The element inside the group
    // has this number from SetFrontplattenNR on the group.
    EXPECT_EQ(TDesign::PageCaptionOf(*inner), QStringLiteral("y"));
    page->PageTabs = nullptr;
    Ctx().CurrentLanguage = 1;
    EXPECT_EQ(page->GetPageCaption(), QStringLiteral("Front panel 1"));
    // Without tabs the caption is built from the page number plus one, here 1 + 1 = 2.
    EXPECT_EQ(TDesign::PageCaptionOf(*inner), QStringLiteral("Front panel 2"));
}

TEST_F(DesignFixture, EditModeSwitchesInputOffWithoutGreying)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    const QPoint inside(20, 15);

    ASSERT_TRUE(page->isEditing);
    // ElementEnabled() is the page's own switch for input and differs from Qt's isEnabled(), which
    // would also grey the element.
    EXPECT_FALSE(a->ElementEnabled());
    EXPECT_TRUE(a->isEnabled()) << "elements are not greyed in edit mode";
    EXPECT_TRUE(a->testAttribute(Qt::WA_TransparentForMouseEvents));
    // childAt() passes over widgets that are transparent for the mouse, so the press reaches the
    // page and can select the element.
    EXPECT_NE(page->childAt(inside), a) << "the page takes the mouse";
    page->PageMouseDown(Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(page->IsSelected(a));

    // Leaving edit mode drops the selection made just above and hands the mouse back to the
    // elements.
    page->SetisEditing(false);
    EXPECT_TRUE(page->Sizers.empty()) << "run mode selects nothing";
    EXPECT_TRUE(a->ElementEnabled());
    EXPECT_TRUE(a->isEnabled());
    EXPECT_FALSE(a->userEdit);
    EXPECT_EQ(page->childAt(inside), a) << "the element takes the mouse";
    page->PageMouseDown(Qt::LeftButton, Qt::NoModifier, inside);
    EXPECT_TRUE(page->Sizers.empty());

    TTestSwitchElement* b = AddSwitch(QStringLiteral("S2"), QRect(80, 10, 40, 20));
    EXPECT_TRUE(b->ElementEnabled()) << "a new element follows the page's mode";
}

TEST_F(DesignFixture, SettingsAndNamesUseThePathOfNestedPages)
{
    TTestSwitchElement* top = AddSwitch(QStringLiteral("S1"), QRect(0, 0, 40, 20));
    auto* group = static_cast<TDesign*>(page->AddElement(QStringLiteral("TDesign")));
    group->ElementName = QStringLiteral("M1");
    auto* inner = static_cast<TTestSwitchElement*>(group->AddElement(QStringLiteral("TTestSwitchElement")));
    // Both switches are called S1 on purpose; their sections stay apart only through the M1 in the
    // path.
    inner->ElementName = QStringLiteral("S1");
    top->Status = 4;
    inner->Status = 7;

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("states.ini")));
    page->SaveSettings(ini, QStringLiteral("MainModul"));
    // The default of -1 differs from both stored values, so a missing key cannot pass for a saved
    // one.
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainModul.Frontplatte.S1"), QStringLiteral("Status"), -1), 4);
    EXPECT_EQ(ini.ReadInteger(QStringLiteral("MainModul.Frontplatte.M1.S1"), QStringLiteral("Status"), -1), 7);

    // A match also stores the full name in the element's QualifiedName. The comparison respects
    // case, as the failing m1 below shows.
    EXPECT_TRUE(page->MatchQualifiedName(QStringLiteral("MainModul"), QStringLiteral("MainModul.Frontplatte.M1.S1")));
    EXPECT_EQ(inner->QualifiedName, QStringLiteral("MainModul.Frontplatte.M1.S1"));
    EXPECT_FALSE(page->MatchQualifiedName(QStringLiteral("MainModul"), QStringLiteral("MainModul.Frontplatte.m1.S1")));

    // Both values are cleared first, so that a check that writes and a load that does not would
    // each be noticed.
    top->Status = inner->Status = 0;
    EXPECT_TRUE(page->LoadSettings(ini, QStringLiteral("MainModul"), true));
    EXPECT_EQ(top->Status, 0) << "checking changes nothing";
    EXPECT_TRUE(page->LoadSettings(ini, QStringLiteral("MainModul"), false));
    EXPECT_EQ(top->Status, 4);
    EXPECT_EQ(inner->Status, 7);

    // The section of the outer S1 is still there, so the failure has to come up from the nested
    // page.
    ini.EraseSection(QStringLiteral("MainModul.Frontplatte.M1.S1"));
    EXPECT_FALSE(page->LoadSettings(ini, QStringLiteral("MainModul"), true))
        << "one element missing its key fails the check";
}

TEST_F(DesignFixture, StartValuesAndHotkeysReachEveryElement)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20));
    auto* group = static_cast<TDesign*>(page->AddElement(QStringLiteral("TDesign")));
    auto* inner = static_cast<TTestSwitchElement*>(group->AddElement(QStringLiteral("TTestSwitchElement")));
    inner->ElementName = QStringLiteral("B");
    a->StartValue = 3;
    inner->StartValue = 5;
    // The outer page passes the call to the group, which passes it on, so the inner switch starts
    // with its own value 5.
    page->ApplyStartValue();
    EXPECT_EQ(a->Status, 3);
    EXPECT_EQ(inner->Status, 5);

    TTestSwitchElement* c = AddSwitch(QStringLiteral("C"), QRect(0, 0, 40, 20));
    // The keys travel the same way through the group. An element logs its name, + for down or -
    // for up, the key number and a space.
    page->HotkeyDown(65, 0);
    page->HotkeyUp(65, 0);
    // Last to first: C before A.
    EXPECT_EQ(c->KeyLog, QStringLiteral("C+65 C-65 "));
    EXPECT_EQ(inner->KeyLog, QStringLiteral("B+65 B-65 "));
}

TEST(DesignNames, UpperFileTitleDropsFolderAndExtension)
{
    // Both kinds of slash end the folder part, and only the last extension is cut: my.plant.prj
    // keeps its first dot. An empty path gives an empty title.
    EXPECT_EQ(UpperFileTitle(QStringLiteral("C:\\Projekte\\Anlage.prj")), QStringLiteral("ANLAGE"));
    EXPECT_EQ(UpperFileTitle(QStringLiteral("/tmp/my.plant.prj")), QStringLiteral("MY.PLANT"));
    EXPECT_EQ(UpperFileTitle(QString()), QString());
}
