// The program's composition: the main window's start-up installs every hook, and the hooks
// that join board, front panel and board view work with the real parts.
#include "MainWindowTestSupport.h"
#include "hardware/transport/ByteTransport.h"

#include "components/core/SimulationStop.h"
#include "core/circuit/ItemDialogs.h"
#include "core/circuit/Makro.h"
#include "core/model/GrundBT.h"
#include "core/model/ViewHooks.h"
#include "frontpanel/Design.h"
#include "frontpanel/ElementRegistry.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/FrontPanelRecord.h"
#include "hardware/framework/device/IoPort.h"
#include "shell/Composition.h"
#include "shell/mainwindow/SimulationControl.h"
#include "ui/SettingsDialog.h"
#include "shell/mainwindow/RegisterElements.h"

#include <QRect>

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace {

class TCompFront : public TBTFront {
public:
    TV_CLASS_NAME(TCompFront)
    TCompFront()
    {
        SetInputCount(1);
        SetOutputCount(1);
        // Together with the renumbering in SetUp this prefix gives the linked element the name
        // LED1, which the hint test asserts.
        SetPrefix(QStringLiteral("LED"));
    }
};

class TCompElement : public TFP_Element {
public:
    FP_CLASS_NAME(TCompElement)
    explicit TCompElement(QWidget* owner = nullptr) : TFP_Element(owner) { resize(30, 30); }
};

using CompositionTest = MainWindowFixture;

// A front panel and a board joined by the program's hooks, with one component linked to its
// element on the root page.
class ComposedBoardTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InstallHooks();
        RegisterFrontPanelElements(ElementRegistry());  // as the program's start does
        // Registered before AddElement below asks for the class by its name.
        ElementRegistry().RegisterElement<TCompElement>();
        panel = std::make_unique<TFrontplatte>();
        root = panel->RootDesign();
        component = Place<TCompFront>(300);
        element = root->AddElement(QStringLiteral("TCompElement"));
        // The link is held at both ends, element to component and component to element; TearDown
        // has to cut both.
        element->Component = component;
        component->SetLink(element);
        board.RenumberClass(component->ClassName());
    }
    // The board is a member and lives longer than the panel, which goes here. The selection is
    // cleared while the link still stands, then both pointers are cut, so that no component is
    // left pointing at a destroyed element.
    void TearDown() override
    {
        board.SelectAll(false);
        component->Link = nullptr;
        element->Component = nullptr;
        panel.reset();
        MainWindowFixture::TearDown();
    }
    // Makes a T, lays out its pins before the board takes ownership, and attaches the pin segments
    // once it is on the board. The pointer returned is only borrowed. The selection is cleared at
    // the end, so each test starts with nothing selected.
    template <class T>
    T* Place(int x)
    {
        auto item = NewObject<T>();
        item->X = x;
        item->Y = 200;
        item->LayoutPins();
        auto* placed = static_cast<T*>(board.AddComponent(std::move(item)));
        board.AttachPinSegments(placed);
        board.SelectAll(false);
        return placed;
    }

    TPlatine board;
    std::unique_ptr<TFrontplatte> panel;
    TDesign* root = nullptr;
    TCompFront* component = nullptr;
    TFP_Element* element = nullptr;
};

// One hook: whether it is installed, and whether it belongs to a part of the program that is
// not built yet, in which case it must still be empty.
struct THookState {
    const char* name;
    bool installed;
    // Entries that leave this out are expected to be installed.
    bool notYetPresent = false;
};

// All members of a hook interface, which is a struct of functions only: its size says how many
// members it has, so a member added later and not listed here fails to compile.
template <class THooks, size_t N>
void AddAllMembers(std::vector<THookState>& hooks, const THooks&, const THookState (&members)[N])
{
    // N comes from the length of the braced list. With five entries the struct must be as large as
    // five std::function objects; a sixth member makes it larger and the build stops. Only the
    // number is checked, not that each entry names a different member.
    static_assert(sizeof(THooks) == N * sizeof(std::function<void()>),
                  "list every member of the hook interface");
    hooks.insert(hooks.end(), members, members + N);
}

TEST_F(CompositionTest, MainWindowStartInstallsEveryHook)
{
    // These hooks are shared by the whole process. Emptied first, they can't pass the check below
    // merely because an earlier test left them installed.
    ResetBoardHooks();
    ResetSimulationHooks();
    SetPinPortDialogHooks({});
    SimFastQuery() = nullptr;
    OnStopRequested = nullptr;
    OnRuntimeCloseRequested = nullptr;
    SerialTransportOpener() = nullptr;
    // Made before the main window and destroyed after it, so its hooks can still be looked at when
    // the main window is gone.
    TFrontplatte window;
    TForm1& f = Make();
    f.FormShow();

    // A hook function converts to true when it holds a target. The front panel's hooks are
    // compared by address instead: both calls must return the very same object.
    std::vector<THookState> hooks = {
        {"front panel", &FrontPanelHooks() == &DesignBoardHooks()},
        {"stop request", bool(OnStopRequested)},
        {"runtime close request", bool(OnRuntimeCloseRequested)},
        {"hardware wait speed", bool(SimFastQuery())},
        {"serial transport of RTU devices", bool(SerialTransportOpener())},
        {"settings list file", bool(EstLoadHook())},
    };
    const TItemDialogHooks& dialogs = ItemDialogHooks();
    AddAllMembers(hooks, dialogs, {{"text label dialog", bool(dialogs.EditTextLabel)},
                                   {"designation dialog", bool(dialogs.EditDesignation)}});
    const TBoardViewHooks& view = BoardViewHooks();
    AddAllMembers(hooks, view, {{"segment repaint", bool(view.RepaintSegment)}});
    const TBoardServiceHooks& services = BoardServiceHooks();
    AddAllMembers(
        hooks, services,
        {{"analyser caption", bool(services.UpdateAnalyserCaption)},
         {"DDE server topic", bool(services.SetDdeServerTopic)},
         {"DDE server items", bool(services.CreateDdeServerItems)},
         {"hardware class names", bool(services.HardwareClassByName)},
         {"hardware interface release", bool(services.ReleaseHardwareInterface)}});
    const TSimulationHooks& simulation = SimulationHooks();
    AddAllMembers(hooks, simulation,
                  {{"DDE client connection", bool(simulation.ConnectDdeClient)},
                   {"DDE conversation closed", bool(simulation.DdeConversationClosed)},
                   {"DDE conversations released", bool(simulation.ReleaseDdeConversations)},
                   {"hardware step callback", bool(simulation.SetStepCallback)},
                   {"hardware prepare", bool(simulation.PrepareInterface)}});
    const TPinPortDialogHooks& pins = PinPortDialogHooks();
    AddAllMembers(hooks, pins, {{"pin-and-port dialog", bool(pins.Show)},
                                {"pin editor hooks cleared", bool(pins.ClearPinEditorHooks)}});
    // The front panel window's hooks into the main window (its printer hook is for tests).
    hooks.insert(hooks.end(), {
        {"front panel stop", bool(window.Events().StopHook)},
        {"front panel start", bool(window.Events().StartHook)},
        {"front panel close", bool(window.Events().CloseHook)},
        {"front panel hardware dialog", bool(window.Events().HardwareHook)},
        {"front panel program settings", bool(window.Events().AppConfigHook)},
        {"front panel project name", bool(window.Events().ProjectFileNameHook)},
        {"front panel hot keys down", bool(window.Events().HotkeyReceiversDown)},
        {"front panel hot keys up", bool(window.Events().HotkeyReceiversUp)},
    });
    // The run control's calls into the main window.
    const TSimulationControl& run = *f.Simulation();
    // No size check guards this list or the front panel's above, so a callback added to either
    // type must be entered by hand.
    hooks.insert(hooks.end(), {
        {"run status text", bool(run.OnStatusText)},
        {"run editing lock", bool(run.OnLockEditing)},
        {"run state", bool(run.OnRunStateChanged)},
        {"run shows the front panel", bool(run.OnShowFrontPanel)},
        {"run pin hint", bool(run.OnPinHint)},
        {"run speed stored", bool(run.OnSpeedStored)},
        {"run device preparation", bool(run.OnPrepareDevices)},
    });
    // Fails both ways: for a missing hook, and for one marked as not yet present that has been
    // installed after all, whose mark must then go.
    for (const THookState& hook : hooks)
        EXPECT_EQ(hook.installed, !hook.notYetPresent) << hook.name;

    // The front panel names the project's state file after the project the window holds.
    const QString project = dir.filePath(QStringLiteral("Anlage.prj"));
    f.SetProjectName(project);
    EXPECT_EQ(window.ProjectFileName(), project);
    // The second, empty name shows that the front panel does not hold on to the first one.
    f.SetProjectName(QString());
    EXPECT_EQ(window.ProjectFileName(), QString());

    // The window's end leaves the front panel no hook into it.
    form.reset();
    // A hook left behind would call into the destroyed main window.
    EXPECT_FALSE(window.Events().StopHook);
    EXPECT_FALSE(window.Events().ProjectFileNameHook);
}

TEST_F(ComposedBoardTest, BoardSelectionSelectsTheLinkedElementAndMacroGroup)
{
    board.SelectObject(component, true);
    EXPECT_TRUE(root->IsSelected(element));
    board.SelectObject(component, false);
    EXPECT_FALSE(root->IsSelected(element));

    // The macro has no linked element of its own here; its group is reached through Design and
    // ParentDesign, set below.
    TMakro* macro = Place<TMakro>(900);
    auto* group = static_cast<TDesign*>(root->AddElement(QStringLiteral("TDesign")));
    group->resize(40, 40);
    macro->Design = group;
    macro->ParentDesign = root;
    board.SelectAll(true);
    EXPECT_TRUE(root->IsSelected(element));
    EXPECT_TRUE(root->IsSelected(group));
    // Deselecting the macro alone must take only its group out of the selection and leave the
    // component's element selected.
    board.SelectObject(macro, false);
    EXPECT_FALSE(root->IsSelected(group));
    EXPECT_TRUE(root->IsSelected(element));
    // The group belongs to the panel, which TearDown destroys before the board and its macro, so
    // the macro must let go of it first.
    macro->Design = nullptr;
    macro->ParentDesign = nullptr;
}

TEST_F(ComposedBoardTest, HintEndsWithTheElementHintInQuotes)
{
    // The qualified call bypasses the override and gives the text without the element's hint, as
    // the base for the comparisons.
    const QString plain = component->TIOBauteil::GetHint();
    ASSERT_EQ(element->ElementName, QStringLiteral("LED1"));
    element->Hint = QStringLiteral("Pumpe läuft");
    EXPECT_EQ(component->GetHint(), plain + QStringLiteral("\r\"Pumpe läuft\""));

    // With an empty hint neither the carriage return nor a pair of empty quotes may be added.
    element->Hint.clear();
    EXPECT_EQ(component->GetHint(), plain);

    component->SetLink(nullptr);
    element->ElementName = QStringLiteral("LED1");
    EXPECT_EQ(component->GetHint(), plain);
    component->SetLink(element);
}

TEST_F(ComposedBoardTest, SelectingAComponentRepaintsItsPinSegments)
{
    std::vector<QRect> invalidated;
    board.Events().OnInvalidateRect = [&](const TRect& r) {
        // QRect counts its bottom right corner in, so Left 10 and Right 20 give a width of 11.
        // That does no harm, as the rectangles compared are both built this way.
        invalidated.push_back(QRect(QPoint(r.Left, r.Top), QPoint(r.Right, r.Bottom)));
    };
    // Looks for exactly the segment's bounds; a larger rectangle that merely covers the segment
    // does not count.
    auto repainted = [&](TBauteil* segment) {
        const TRect b = segment->GetBounds();
        const QRect r(QPoint(b.Left, b.Top), QPoint(b.Right, b.Bottom));
        return std::find(invalidated.begin(), invalidated.end(), r) != invalidated.end();
    };
    board.SelectObject(component, true);
    EXPECT_TRUE(repainted(component->Inputs[0]->Segment));
    EXPECT_TRUE(repainted(component->Outputs[0]->Segment));
    EXPECT_TRUE(component->Outputs[0]->Segment->Selected);

    // Forgets the repaints of the selecting step, so that deselecting has to cause its own.
    invalidated.clear();
    board.SelectObject(component, false);
    EXPECT_TRUE(repainted(component->Inputs[0]->Segment));
    EXPECT_FALSE(component->Inputs[0]->Segment->Selected);
    // The handler refers to the local vector. TearDown changes the selection again after that
    // vector is gone, so the handler must be removed here.
    board.Events().OnInvalidateRect = nullptr;
}

} // namespace
