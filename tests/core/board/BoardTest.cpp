// The board's items: adding, removing, numbering, board names, pin segments and events.
#include "core/BoardTestSupport.h"

#include <QStringList>

namespace {

class BoardTest : public BoardFixture {};

// Stands for the DDE server component of the communication subsystem.
class TFakeDdeServer : public TIOBauteil {
public:
    const char* ClassName() const override { return "TBT_DDE_Server"; }
    TItemRole Role() const override { return TItemRole::DdeServer; }
};

// Records the element names the board gives.
class TNamingFrontPanel : public TFrontPanelHooks {
public:
    QStringList names;
    QStringList web;
    void SetElementName(TFP_Element& element, const QString& name) override
    {
        names << QString::number(*reinterpret_cast<int*>(&element)) + QLatin1Char('=') + name;
    }
    void StopWebServer() override { web << QStringLiteral("stop"); }
    void StartWebServer() override { web << QStringLiteral("start"); }
    // Called just before a component of a board with a front panel is freed.
    std::function<void(TIOBauteil& component)> onRemove;
    void RemoveElement(TIOBauteil& component) override
    {
        if (onRemove)
            onRemove(component);
    }
};

QStringList Designators(const TPlatine& board)
{
    QStringList out;
    for (TIOBauteil* c : ItemsOf<TIOBauteil>(board))
        out << c->Prefix() + QString::number(c->Number);
    return out;
}

void SelectOnly(TPlatine& board, const std::vector<TBauteil*>& items)
{
    for (auto& item : board.CircuitItems())
        item->SetSelected(false);
    for (TBauteil* item : items)
        item->SetSelected(true);
}

TEST_F(BoardTest, NumbersAreDensePerClassAfterAdditionsAndRemovals)
{
    TNamingFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    QStringList removed;
    TPlatine board;
    board.SetWithFrontPanel(true);
    int elementIds[3] = {101, 102, 103};
    TTestLed* leds[3];
    for (int k = 0; k < 3; ++k) {
        leds[k] = Add<TTestLed>(board);
        Add<TTestAnd>(board);
    }
    for (int k = 0; k < 3; ++k)
        leds[k]->SetLink(reinterpret_cast<TFP_Element*>(&elementIds[k]));
    EXPECT_EQ(Designators(board), (QStringList{"LED1", "G1", "LED2", "G2", "LED3", "G3"}));

    // Deleting LED2 turns LED3 into LED2, and its element bears the new name.
    panel.names.clear();
    panel.onRemove = [&](TIOBauteil& c) {
        EXPECT_GE(board.IndexOfItem(&c), 0);  // still on the board when the hook is called
        removed << c.Prefix() + QString::number(c.Number);
    };
    SelectOnly(board, {leds[1]});
    board.DeleteSelection();
    EXPECT_EQ(removed, QStringList{"LED2"});
    EXPECT_EQ(Designators(board), (QStringList{"LED1", "G1", "G2", "LED2", "G3"}));
    EXPECT_EQ(panel.names, (QStringList{"101=LED1", "103=LED2"}));
    EXPECT_EQ(panel.web, (QStringList{"stop", "start"}));

    // Several at once: announced in board order, and each class numbered as one by one would.
    removed.clear();
    panel.names.clear();
    const auto items = ItemsOf<TIOBauteil>(board);  // LED1, G1, G2, LED2, G3
    SelectOnly(board, {items[4], items[0], items[1]});
    board.DeleteSelection();
    EXPECT_EQ(removed, (QStringList{"LED1", "G1", "G3"}));
    EXPECT_EQ(Designators(board), (QStringList{"G1", "LED1"}));
    EXPECT_EQ(panel.names, QStringList{"103=LED1"});

    // A new component takes the next number of its class only.
    Add<TTestAnd>(board);
    EXPECT_EQ(Designators(board).last(), QStringLiteral("G2"));
}

// Adding numbers the class in item order also when the order or the numbers went out of step
// in between: the board remembers a class's numbering only while items are only appended.
TEST_F(BoardTest, AddingAfterOtherChangesNumbersTheClassInItemOrder)
{
    TPlatine board;
    TTestLed* first = Add<TTestLed>(board);
    Add<TTestAnd>(board);
    TTestLed* second = Add<TTestLed>(board);
    Add<TTestLed>(board);
    EXPECT_EQ(Designators(board), (QStringList{"LED1", "G1", "LED2", "LED3"}));

    SelectOnly(board, {second});
    board.SendSelectionToBack();
    Add<TTestLed>(board);
    EXPECT_EQ(Designators(board), (QStringList{"LED1", "LED2", "G1", "LED3", "LED4"}));

    SelectOnly(board, {first});
    board.BringSelectionToFront();
    Add<TTestAnd>(board);
    Add<TTestLed>(board);
    EXPECT_EQ(Designators(board),
              (QStringList{"LED1", "G1", "LED2", "LED3", "LED4", "G2", "LED5"}));

    // Appended as it is, the component has no number until its class is numbered.
    board.AppendItem(NewObject<TTestLed>());
    Add<TTestLed>(board);
    EXPECT_EQ(Designators(board).mid(7), (QStringList{"LED6", "LED7"}));
}

TEST_F(BoardTest, DestroyRemovesComponentsLastFirst)
{
    QStringList removed;
    TNamingFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    {
        TPlatine board;
        board.SetWithFrontPanel(true);
        Add<TTestLed>(board);
        Add<TTestAnd>(board);
        board.AddSegment(QPoint(0, 0), QPoint(20, 0));
        Add<TTestLed>(board);
        panel.onRemove = [&](TIOBauteil& c) { removed << c.Prefix() + QString::number(c.Number); };
    }
    EXPECT_EQ(removed, (QStringList{"LED2", "G1", "LED1"}));
}

TEST_F(BoardTest, ComponentTakesItsPinSegmentsAlong)
{
    TPlatine board;
    TTestAnd* gate = Add<TTestAnd>(board);
    TTestLed* led = Add<TTestLed>(board);
    EXPECT_EQ(PinSegments(board).size(), 4u);

    // A pin segment deselected on its own stays with its component when the component goes.
    SelectOnly(board, {gate});
    gate->Inputs[0]->Segment->Selected = false;
    board.DeleteSelection();
    ASSERT_EQ(PinSegments(board).size(), 1u);
    EXPECT_EQ(PinSegments(board)[0]->Owner, led);

    // A pin segment removed alone no longer hangs on its pin.
    board.RemoveObject(led->Inputs[0]->Segment);
    EXPECT_EQ(led->Inputs[0]->Segment, nullptr);
    led->SetSelected(true);  // must not touch the freed segment
}

TEST_F(BoardTest, PinCountChangeRebuildsPinSegments)
{
    TPlatine board;
    TMakro* macro = Add<TMakro>(board);
    EXPECT_EQ(PinSegments(board).size(), 2u);
    macro->SetPinTotal(6);
    const auto segments = PinSegments(board);
    ASSERT_EQ(segments.size(), 6u);
    for (const auto& pin : macro->Outputs) {
        auto* segment = static_cast<TSegment*>(pin->Segment);
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(board.IndexOfItem(segment) >= 0, true);
        EXPECT_FALSE(segment->InputSide);
        EXPECT_EQ(QPoint(segment->X1, segment->Y1), QPoint(pin->X, pin->Y));
    }
}

TEST_F(BoardTest, BoardNamesFollowTheMacroHierarchy)
{
    QStringList dde;  // outlives the boards, whose removals rename DDE servers
    BoardServiceHooks().SetDdeServerTopic = [&](TIOBauteil&, const QString& topic) {
        dde << QStringLiteral("topic ") + topic;
    };
    BoardServiceHooks().CreateDdeServerItems = [&](TIOBauteil&) { dde << QStringLiteral("items"); };

    TPlatine top;
    TMakro* first = Add<TMakro>(top);
    TPlatine* firstInner = top.CreateInnerBoard(*first);
    TMakro* second = Add<TMakro>(top);
    TPlatine* secondInner = top.CreateInnerBoard(*second);
    TMakro* nested = Add<TMakro>(*secondInner);
    TPlatine* nestedInner = secondInner->CreateInnerBoard(*nested);

    // An inner board that is not named yet registers no DDE items.
    dde.clear();
    nestedInner->AddComponent(NewObject<TFakeDdeServer>());
    EXPECT_EQ(dde, QStringList{QStringLiteral("topic MAIN")});

    top.SetBoardName(QStringLiteral("MAIN"));
    EXPECT_EQ(firstInner->BoardName(), QStringLiteral("MAIN_MCR1"));
    EXPECT_EQ(secondInner->BoardName(), QStringLiteral("MAIN_MCR2"));
    EXPECT_EQ(nestedInner->BoardName(), QStringLiteral("MAIN_MCR2_MCR1"));
    EXPECT_EQ(dde.last(), QStringLiteral("topic MAIN_MCR2_MCR1"));

    // Removing the first macro renumbers the second, and the names follow recursively.
    dde.clear();
    SelectOnly(top, {first});
    top.DeleteSelection();
    EXPECT_EQ(second->Number, 1);
    EXPECT_EQ(secondInner->BoardName(), QStringLiteral("MAIN_MCR1"));
    EXPECT_EQ(nestedInner->BoardName(), QStringLiteral("MAIN_MCR1_MCR1"));
    EXPECT_TRUE(dde.contains(QStringLiteral("topic MAIN_MCR1_MCR1")));
    EXPECT_TRUE(dde.contains(QStringLiteral("items")));
}

TEST_F(BoardTest, DeletingMacroPinFlagIsRaisedOnlyForMacroPins)
{
    QStringList seen;
    TNamingFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    TPlatine board;
    board.SetWithFrontPanel(true);
    TBTPin* pin = Add<TBTPin>(board);
    TTestLed* led = Add<TTestLed>(board);
    TBTPin* second = Add<TBTPin>(board);
    // Each announcement also sees how many macro pins are still on the board: a macro pin
    // leaves before the next item is announced.
    panel.onRemove = [&](TIOBauteil& c) {
        seen << QString::fromLatin1(c.ClassName()) + (board.DeletingMacroPin() ? "+" : "-")
                    + (board.NoPaint() ? "n" : "") + QString::number(board.MacroPinCount());
    };
    SelectOnly(board, {led, pin, second});
    board.DeleteSelection();
    EXPECT_EQ(seen, (QStringList{"TBTPin+n2", "TTestLed-n1", "TBTPin+n1"}));
    EXPECT_FALSE(board.DeletingMacroPin());
    EXPECT_FALSE(board.NoPaint());
    EXPECT_TRUE(board.CircuitItems().empty());
}

// Macro pins deleted on the inner board leave the macro block one by one: each counts the pins
// still on the board without itself (a block keeps an even number of pins).
TEST_F(BoardTest, DeletedMacroPinsLeaveTheMacroBlock)
{
    TNamingFrontPanel panel;
    InstallFrontPanelHooks(&panel);
    TPlatine top;
    top.SetWithFrontPanel(true);
    TMakro* macro = Add<TMakro>(top);
    TPlatine* inner = top.CreateInnerBoard(*macro);
    std::vector<TBTPin*> pins;
    for (int k = 0; k < 4; ++k)
        pins.push_back(Add<TBTPin>(*inner));
    macro->TakePinsFromBoard(*inner);
    ASSERT_EQ(macro->PinTotal, 4);
    SelectOnly(*inner, {pins[0], pins[1]});
    inner->DeleteSelection();
    EXPECT_EQ(inner->MacroPinCount(), 2);
    EXPECT_EQ(macro->PinTotal, 2);
}

TEST_F(BoardTest, InnerMacroPinRenameReachesTheMacroBlock)
{
    TPlatine top;
    TMakro* macro = Add<TMakro>(top);
    TPlatine* inner = top.CreateInnerBoard(*macro);
    TBTPin* a = Add<TBTPin>(*inner);
    TBTPin* b = Add<TBTPin>(*inner);
    macro->TakePinsFromBoard(*inner);
    EXPECT_EQ(inner->MacroPinCount(), 2);
    b->SetPinName(QStringLiteral("OUT"));
    ASSERT_TRUE(b->OnNameChanged);
    b->OnNameChanged(b);
    EXPECT_EQ(macro->Outputs[0]->Name(), QStringLiteral("OUT"));
    EXPECT_EQ(inner->MacroPinLabel(2), QStringLiteral("OUT"));
    EXPECT_EQ(inner->MacroPinLabel(3), QString());
    (void)a;
}

TEST_F(BoardTest, RedrawRequestsAreSkippedWhileNoPaint)
{
    TPlatine board;
    std::vector<TRect> areas;
    int repaints = 0;
    board.Events().OnInvalidateRect = [&](const TRect& r) { areas.push_back(r); };
    board.Events().OnRepaint = [&]() { ++repaints; };
    TSegment* wire = board.AddSegment(QPoint(0, 0), QPoint(100, 0));
    ASSERT_EQ(areas.size(), 1u);
    EXPECT_EQ(areas[0], (TRect{-8, -8, 108, 8}));

    areas.clear();
    SelectOnly(board, {wire});
    board.DeleteSelection();  // removals paint nothing; one repaint at the end
    EXPECT_TRUE(areas.empty());
    EXPECT_EQ(repaints, 1);
}

TEST_F(BoardTest, JumpsAreCollectedInItemOrder)
{
    class TFakeJump : public TIOBauteil {
    public:
        const char* ClassName() const override { return "TBTJump"; }
        TItemRole Role() const override { return TItemRole::Jump; }
    };
    TPlatine board;
    TIOBauteil* first = board.AddComponent(NewObject<TFakeJump>());
    Add<TTestLed>(board);
    TIOBauteil* second = board.AddComponent(NewObject<TFakeJump>());
    board.CollectJumps();
    EXPECT_EQ(board.Jumps(), (std::vector<TIOBauteil*>{first, second}));
    board.RemoveObject(first);
    EXPECT_EQ(board.Jumps(), std::vector<TIOBauteil*>{second});  // no dangling reference
}

} // namespace
