// The page's context menu: which entries apply, the web order, duplicating and deleting decor
// elements, copying properties to the selection, and new page tabs.

#include "DesignTestSupport.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QSpinBox>
#include <QTabBar>

namespace {

// Drives a page's menu commands directly and checks what they do to elements, selection frames and
// tabs. Each test adds its elements, selects them by index and then calls the command or triggers
// the entry. The scoped responders answer the dialogs and message boxes in the user's place, so an
// answer has to be set before the command that asks for it. The constants are the numbers passed
// to MenuEntry.
enum { kProperties = 0, kFrame = 1, kWeb = 2, kToFront = 4, kToBack = 5, kDelete = 13, kDuplicate = 15 };

} // namespace

TEST_F(DesignFixture, MenuEntriesFollowTheSelection)
{
    // The cases below select by index, so the order of adding matters: 0 and 1 are switches, 2 is
    // the label and 3 the nested page.
    TTestSwitchElement* s1 = AddSwitch(QStringLiteral("S1"), QRect(10, 10, 40, 20));
    AddSwitch(QStringLiteral("S2"), QRect(60, 10, 40, 20));
    AddLabel(QStringLiteral("L"), QRect(10, 60, 60, 16));
    auto* group = static_cast<TDesign*>(page->AddElement(QStringLiteral("TDesign")));
    group->setGeometry(200, 200, 50, 50);
    (void)s1;

    // One flag covers two entries: toFront also stands for to-back, and decorOnly for both delete
    // and duplicate.
    struct Case {
        std::vector<int> select;
        bool properties, frame, toFront, decorOnly;
    };
    // The frame entry is on for an empty or single selection and off for both pairs, whether or
    // not their classes match. Properties needs matching classes as soon as two elements are
    // selected.
    const Case cases[] = {
        {{}, true, true, false, false},
        {{0, 1}, true, false, true, false},    // two of one class
        {{0, 2}, false, false, true, false},   // switch and label: different classes
        {{3}, false, true, true, false},       // a nested page
        {{2}, true, true, true, true},         // a decor element alone
    };
    for (const Case& c : cases) {
        // -1 drops every frame, so the previous case's selection does not count in this one.
        page->Deselect(-1);
        for (int i : c.select)
            page->SelectElement(i);
        // The enabled states belong to the selection at this moment, so this has to run after
        // selecting and before the entries are read.
        page->PopupMenuPopup();
        EXPECT_EQ(page->MenuEntry(kProperties)->isEnabled(), c.properties) << c.select.size();
        EXPECT_EQ(page->MenuEntry(kFrame)->isEnabled(), c.frame);
        EXPECT_EQ(page->MenuEntry(kToFront)->isEnabled(), c.toFront);
        EXPECT_EQ(page->MenuEntry(kToBack)->isEnabled(), c.toFront);
        EXPECT_EQ(page->MenuEntry(kDelete)->isEnabled(), c.decorOnly);
        EXPECT_EQ(page->MenuEntry(kDuplicate)->isEnabled(), c.decorOnly);
    }
    EXPECT_EQ(page->MenuEntry(7)->text(), QStringLiteral("Neuer Text"));
    EXPECT_EQ(page->NewPageEntry(), nullptr) << "only the root page offers new pages";
}

TEST_F(DesignFixture, WebOrderMakesRoomAndCompactsThePublished)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20));
    TTestSwitchElement* b = AddSwitch(QStringLiteral("B"), QRect(50, 0, 40, 20));
    TTestSwitchElement* c = AddSwitch(QStringLiteral("C"), QRect(100, 0, 40, 20));
    TTestSwitchElement* hiddenOne = AddSwitch(QStringLiteral("D"), QRect(150, 0, 40, 20));
    TTestSwitchElement* edited = AddSwitch(QStringLiteral("E"), QRect(200, 0, 40, 20));
    a->WebSortOrder = 1;
    b->WebSortOrder = 2;
    c->WebSortOrder = 3;
    // The gap from 3 to 7 is deliberate: if unpublished elements were compacted too, D would end
    // at 5 behind the four published ones.
    hiddenOne->WebSortOrder = 7;
    hiddenOne->WebPublish = false;
    edited->WebSortOrder = 0;
    page->SelectElement(page->IndexOfElement(edited));

    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        const QList<TWLXSpinEdit*> spins = d.findChildren<TWLXSpinEdit*>();
        EXPECT_EQ(spins.size(), 1);
        // EXPECT_EQ does not leave the callback, so the check keeps front() from being called on
        // an empty list.
        if (!spins.isEmpty())
            spins.front()->SetValue(2);
        return int(mrOk);
    });
    page->EditSelectionWeb();
    EXPECT_EQ(dialogs.Count(), 1);
    // E takes 2, which B held, so B and C each move up by one while A, below the wanted place,
    // keeps 1.
    EXPECT_EQ(a->WebSortOrder, 1);
    EXPECT_EQ(edited->WebSortOrder, 2);
    EXPECT_EQ(b->WebSortOrder, 3);
    EXPECT_EQ(c->WebSortOrder, 4);
    EXPECT_EQ(hiddenOne->WebSortOrder, 8) << "unpublished: made room for, not compacted";
    EXPECT_TRUE(page->Sizers.empty());
}

TEST_F(DesignFixture, PropertiesCanBeCopiedToTheWholeSelection)
{
    TTestSwitchElement* a = AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20));
    TTestSwitchElement* b = AddSwitch(QStringLiteral("B"), QRect(100, 0, 60, 30));
    a->Hint = QStringLiteral("Motor");
    a->EditResult = mrOk;
    page->SelectElement(0);
    page->SelectElement(1);

    TScopedMessageResponder boxes;
    // The answer is given before the edit because the question is asked from within
    // EditSelectionProperties.
    boxes.Answer(mrNo);
    page->EditSelectionProperties();
    EXPECT_EQ(a->EditCalls, 1) << "the first selected element's dialog";
    // ASSERT rather than EXPECT, because the next line reads the first request and there has to be
    // one.
    ASSERT_EQ(boxes.Requests().size(), 1u);
    EXPECT_EQ(boxes.Requests()[0].buttons, mbYesNo);
    EXPECT_TRUE(b->Hint.isEmpty());
    EXPECT_TRUE(page->Sizers.empty());

    // The first run ended with no frames even though the answer was No, so both elements are
    // selected again.
    page->SelectElement(0);
    page->SelectElement(1);
    boxes.Answer(mrYes);
    page->EditSelectionProperties();
    EXPECT_EQ(b->Hint, QStringLiteral("Motor"));
    // The size travels with the properties: B shrinks from 60 by 30 to A's 40 by 20.
    EXPECT_EQ(b->size(), QSize(40, 20));

    // Nothing selected: the page's own properties.
    int pageProperties = 0;
    page->OnPageProperties = [&] { ++pageProperties; };
    page->EditSelectionProperties();
    EXPECT_EQ(pageProperties, 1);
}

TEST_F(DesignFixture, DuplicateAndDeleteDecorElements)
{
    TFP_Element* label = AddLabel(QStringLiteral("Druck"), QRect(40, 50, 60, 16));
    label->BorderWidth = 2;
    label->HintergrundFarbe = 0x00FFFF;
    label->WebHeadLines = QStringList{QStringLiteral("<h1>")};
    int deleteHook = 0;
    FPState().OnDeleteSelection = [&] { ++deleteHook; };

    page->SelectElement(0);
    page->DuplicateSelection();
    ASSERT_EQ(page->Elements.size(), 2u);
    TFP_Element* copy = page->Elements[1];
    EXPECT_STREQ(copy->ClassName(), kDecorClass);
    // The copy lies 4 to the right and 4 below, (40, 50) becoming (44, 54), with its size
    // unchanged.
    EXPECT_EQ(copy->geometry(), QRect(44, 54, 60, 16));
    EXPECT_EQ(copy->Hint, QStringLiteral("Druck"));
    EXPECT_EQ(copy->BorderWidth, 2);
    EXPECT_EQ(copy->HintergrundFarbe, 0x00FFFF);
    EXPECT_EQ(copy->WebHeadLines, label->WebHeadLines);
    // ElementIndex counts from 1 while Elements counts from 0, so the copy at position 1 has
    // number 2. It must not take over the label's own number.
    EXPECT_EQ(copy->ElementIndex, 2);
    EXPECT_EQ(label->ElementIndex, 1);
    EXPECT_TRUE(page->Sizers.empty());

    page->SelectElement(0);
    page->SelectElement(1);
    page->DeleteSelection();
    EXPECT_TRUE(page->Elements.empty());
    // The hook runs once per deleted element, not once per command.
    EXPECT_EQ(deleteHook, 2);
}

TEST_F(DesignFixture, RootPageOffersNewPagesAndMovingTheSelection)
{
    QTabBar tabs;
    tabs.addTab(QStringLiteral("Frontplatte 1"));
    page->PageTabs = &tabs;
    page->CanMoveToOtherPage = true;
    TTestSwitchElement* a = AddSwitch(QStringLiteral("A"), QRect(0, 0, 40, 20));

    page->PopupMenuPopup();
    ASSERT_NE(page->NewPageEntry(), nullptr);
    ASSERT_NE(page->MovePageMenu(), nullptr);
    EXPECT_FALSE(page->MovePageMenu()->menuAction()->isEnabled()) << "nothing selected";
    page->NewPageEntry()->trigger();
    EXPECT_EQ(tabs.count(), 2);
    EXPECT_EQ(tabs.tabText(1), QStringLiteral("Frontplatte 2"));
    EXPECT_EQ(page->AktiveFrontplatte, 1);
    // The new page is now the active one, so A, which stays on page 0, is parked under the hidden
    // parent.
    EXPECT_EQ(a->parentWidget(), hidden);

    {
        // With its signals blocked the tab bar changes silently, and the page is switched only by
        // the explicit call that follows.
        const QSignalBlocker block(&tabs);
        tabs.setCurrentIndex(0);
    }
    page->SetAktiveFrontplatte(0);
    page->SelectElement(0);
    page->PopupMenuPopup();  // the entries are built anew each time
    const QList<QAction*> entries = page->MovePageMenu()->actions();
    ASSERT_EQ(entries.size(), 4);  // new page, separator, two tabs
    EXPECT_TRUE(page->MovePageMenu()->menuAction()->isEnabled());
    entries[3]->trigger();         // to "Frontplatte 2"
    EXPECT_EQ(a->FrontplattenNR, 1);
    EXPECT_EQ(tabs.currentIndex(), 1);
    // The move also switches to the target page, so A is a child of the visible page again instead
    // of being parked.
    EXPECT_EQ(a->parentWidget(), page);
    EXPECT_TRUE(page->Sizers.empty());
    // The tab bar is a local that is destroyed when the test returns, before the fixture goes, so
    // the page must not keep its address.
    page->PageTabs = nullptr;
}
