// The front-panel window's commands: each an action found by the object name of its control,
// which gives its command however it is triggered, and which its button triggers.

#include "WindowTestSupport.h"

#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QSignalSpy>
#include <QToolButton>

#include <functional>
#include <utility>

namespace {

// Runs each front-panel command in a window made for it alone and looks at what the command
// reached. NewWindow prepares that window with its settings hooks and one selected switch; the
// hooks and the dialog responder leave a word in m_given, which some checks compare, while others
// read the tabs, the grid state from FPState, the clipboard or the switch's position. The first
// test walks a table of arrange and check steps around a triggered action, the second clicks the
// buttons and follows their enabled state.
class PanelCommandsTest : public FrontPanelWindowFixture {
public:
    // The cases' steps reach the window through the fixture.
    using FrontPanelWindowFixture::root;
    using FrontPanelWindowFixture::window;

    // Called again for each command, so the hooks, which belong to the window's events, and the
    // switch have to be set up anew here after the base has made the window.
    void NewWindow() override
    {
        FrontPanelWindowFixture::NewWindow();
        window->Events().AppConfigHook = [this] { m_given = QStringLiteral("application settings"); };
        window->Events().HardwareHook = [this] { m_given = QStringLiteral("hardware settings"); };
        window->resize(640, 480);
        window->show();
        QApplication::processEvents();
        // An element off the grid, selected.
        m_switch = static_cast<TTestSwitchElement*>(root->AddElement(QStringLiteral("TTestSwitchElement")));
        // With a grid of 16 no edge and no centre lies on a line: left 101, right 141, top 99,
        // bottom 119, centre 121, 109. So each alignment has to move the switch, by its own
        // distance.
        m_switch->setGeometry(101, 99, 40, 20);
        root->SelectElement(0);
    }

    // What the dialog that came up is for.
    static QString DialogPurpose(QDialog& dialog)
    {
        // File dialogs are told apart by their accept mode, and the print preview by a child's
        // object name. A dialog of no known kind gives its title, so the properties' case expects
        // "dialog Frontplatte".
        if (auto* files = qobject_cast<QFileDialog*>(&dialog))
            return files->acceptMode() == QFileDialog::AcceptOpen ? QStringLiteral("load file")
                                                                   : QStringLiteral("save file");
        if (qobject_cast<QColorDialog*>(&dialog))
            return QStringLiteral("colour");
        if (dialog.findChild<QLineEdit*>(QStringLiteral("HeadlineEdit")))
            return QStringLiteral("print preview");
        return QStringLiteral("dialog ") + dialog.windowTitle();
    }

    QPoint SwitchAt() const { return root->ElementRect(m_switch).topLeft(); }
    QString TabText(int i) const { return PageTabs(*window)->tabText(i); }

    QString m_given;  // the hook or dialog the command reached
    TTestSwitchElement* m_switch = nullptr;
};

// Sets up the window, or checks the command's effect.
using TStep = std::function<void(PanelCommandsTest&)>;

} // namespace

TEST_F(PanelCommandsTest, EachCommandIsAnActionByItsOldNameThatGivesTheCommand)
{
    TScopedMessageResponder boxes;
    TScopedDialogResponder dialogs;
    auto& state = FPState();
    // The returned check keeps only the pointer, which is enough for the string literals passed
    // here.
    const auto given = [this](const char* what) {
        return [what](PanelCommandsTest& t) { EXPECT_EQ(t.m_given, QString::fromUtf8(what)); };
    };
    // Expected top left corners, for a grid step of 16. The move commands add a whole step and
    // stay off the grid: 101 - 16 = 85. The alignments take an edge or the centre to the nearest
    // line: the right edge 141 goes to 144, so left becomes 104; the bottom 119 goes to 112, so
    // top becomes 92; the centre 121 goes to 128, so left becomes 108.
    const auto at = [](int x, int y) {
        return [x, y](PanelCommandsTest& t) {
            const QPoint p = t.SwitchAt();
            EXPECT_EQ(std::make_pair(p.x(), p.y()), std::make_pair(x, y));
        };
    };
    const auto gridBecomes = [&state](int step) {
        return [&state, step](PanelCommandsTest&) { EXPECT_EQ(state.FPGrid, step); };
    };
    const TStep nothing = [](PanelCommandsTest&) {};
    const TStep twoTabsSecondShown = [](PanelCommandsTest& t) {
        t.root->Deselect(-1);  // a new tab takes the selection along
        Give(*t.window, "NeueFrontplatte1");
        PageTabs(*t.window)->setTabText(0, QStringLiteral("A"));
        PageTabs(*t.window)->setTabText(1, QStringLiteral("B"));
    };
    // Zero is none of the steps expected, so a command that does nothing cannot pass because its
    // step was already set.
    const TStep gridLost = [&state](PanelCommandsTest&) { state.FPGrid = 0; };
    const struct {
        const char* name;
        TStep arrange;
        TStep check;
    } cases[] = {
        {"OpenBtn", nothing, given("load file")},
        {"SaveBtn", nothing, given("save file")},
        {"PrintBtn", nothing, given("print preview")},
        {"CopyBtn", [](PanelCommandsTest&) { QApplication::clipboard()->clear(); },
         [](PanelCommandsTest&) { EXPECT_FALSE(QApplication::clipboard()->image().isNull()); }},
        {"InternalBtn", nothing, given("application settings")},
        {"HWBtn", nothing, given("hardware settings")},
        {"Umbenennen", nothing, given("dialog Frontplatte")},
        {"HintBtn", [](PanelCommandsTest& t) { Part<QToolButton>(*t.window, "HintBtn")->setChecked(false); },
         [](PanelCommandsTest& t) { EXPECT_FALSE(t.window->ShowHints()); }},
        {"HelpBtn", nothing, [&boxes](PanelCommandsTest&) { EXPECT_EQ(boxes.Requests().size(), 1u); }},
        {"SB_Raster", [](PanelCommandsTest& t) { Part<QToolButton>(*t.window, "SB_Raster")->setChecked(false); },
         [&state](PanelCommandsTest& t) {
             // Without the grid the step is 1, not 0, and the choice of a step is disabled.
             EXPECT_EQ(state.FPGrid, 1);
             EXPECT_FALSE(Part<QAction>(*t.window, "SB_R8")->isEnabled());
         }},
        {"SB_R4", gridLost, gridBecomes(4)},
        {"SB_R8", gridLost, gridBecomes(8)},
        {"SB_R16", gridLost, gridBecomes(16)},
        {"SB_R32", gridLost, gridBecomes(32)},
        {"SB_ZeichneRaster", [](PanelCommandsTest& t) { t.window->ShowGrid(true); },
         [&state](PanelCommandsTest&) { EXPECT_TRUE(state.FPGridVisible); }},
        {"GridColorBtn", nothing, given("colour")},
        {"SB_Left", nothing, at(85, 99)},
        {"SB_Up", nothing, at(101, 83)},
        {"SB_Down", nothing, at(101, 115)},
        {"SB_Right", nothing, at(117, 99)},
        {"ar_Links_Btn", nothing, at(96, 99)},
        {"ar_Rechts_Btn", nothing, at(104, 99)},
        {"ar_Oben_Btn", nothing, at(101, 96)},
        {"ar_Unten_Btn", nothing, at(101, 92)},
        {"SpeedButton3", nothing, at(108, 99)},
        {"SpeedButton4", nothing, at(101, 102)},
        {"Nachlinks1", twoTabsSecondShown,
         [](PanelCommandsTest& t) { EXPECT_EQ(t.TabText(0) + t.TabText(1), QStringLiteral("BA")); }},
        {"Nachrechts1", [&](PanelCommandsTest& t) {
             // Tab A has to be in front here: moved right it gives "BA", while B already stands
             // last.
             twoTabsSecondShown(t);
             t.window->ActivatePageRequest(1);
         },
         [](PanelCommandsTest& t) { EXPECT_EQ(t.TabText(0) + t.TabText(1), QStringLiteral("BA")); }},
        {"NeueFrontplatte1", nothing,
         [](PanelCommandsTest& t) { EXPECT_EQ(t.window->PageCount(), 2); }},
        {"Lschen1", twoTabsSecondShown,
         [](PanelCommandsTest& t) { EXPECT_EQ(t.window->PageCount(), 1); }},
    };
    // Compares the number alone; a name that has no action fails in the loop, where the action is
    // looked up.
    ASSERT_EQ(std::size(cases), kPanelCommandCount) << "every command has a case";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        NewWindow();
        // The help case expects exactly one message, so those of earlier cases must not count.
        boxes.Clear();
        c.arrange(*this);
        // Cleared after the arranging, which may give commands itself, so that the word checked
        // comes from the command under test.
        m_given.clear();
        dialogs.Answer([this](QDialog& d) {
            m_given = DialogPurpose(d);
            return int(mrCancel);
        });
        // A button can bear the same object name, so the type asked for decides which of the two
        // is found.
        QAction* action = Part<QAction>(*window, c.name);
        ASSERT_NE(action, nullptr);
        // Triggering a disabled action does nothing in Qt, so a command wrongly disabled fails its
        // check too.
        action->trigger();
        c.check(*this);
    }
}

TEST_F(PanelCommandsTest, ButtonsTriggerTheirCommandsAndAreEnabledAsTheyAre)
{
    TScopedMessageResponder boxes;
    TScopedDialogResponder dialogs;
    // The index serves both the name table and the enumeration, so their order must agree; the
    // object name compared below shows it.
    for (size_t i = 0; i < kPanelCommandCount; ++i) {
        const QString command = QString::fromLatin1(kPanelCommandNames[i]);
        SCOPED_TRACE(qPrintable(command));
        NewWindow();
        // The properties are the DlgBtn button's command too; the tabs' menu has no buttons.
        const QString name = command == QLatin1String("Umbenennen") ? QStringLiteral("DlgBtn") : command;
        auto* button = window->findChild<QToolButton*>(name);
        // Relies on the commands of the tabs' menu standing last in the enumeration, from
        // MovePageLeft on. A command added behind them is expected to have no button.
        EXPECT_EQ(button == nullptr, TPanelCommand(i) >= TPanelCommand::MovePageLeft);
        if (!button)
            continue;
        QAction* action = window->Command(TPanelCommand(i));
        EXPECT_EQ(action->objectName(), command);
        QSignalSpy triggered(action, &QAction::triggered);
        // Some commands open a dialog; cancelling it lets the click return without a choice made.
        dialogs.AnswerResult(mrCancel);
        button->click();
        // Exactly one: a button connected to its command twice would give it twice.
        EXPECT_EQ(triggered.count(), 1);
        // Only the action is switched, both ways; the button has to follow it.
        action->setEnabled(false);
        EXPECT_FALSE(button->isEnabled());
        action->setEnabled(true);
        EXPECT_TRUE(button->isEnabled());
    }
}
