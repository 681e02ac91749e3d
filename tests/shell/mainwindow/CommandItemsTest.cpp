// The main window's command items: a tool button and the component pop-up give the edit menu's
// own item, so the item's state reaches the button and the pop-up at once.
#include "MainWindowTestSupport.h"

#include "core/model/ClassRegistry.h"
#include "core/model/Iobt.h"
#include "widgets/SpeedButton.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace {

using CommandItemsTest = MainWindowFixture;

struct TShared {
    TCommand Command;
    const char* Button;
};
const TShared kShared[] = {{TCommand::Cut, "ToolButton6"},
                           {TCommand::Copy, "ToolButton7"},
                           {TCommand::Duplicate, "ToolButton12"},
                           {TCommand::Delete, "ToolButton9"}};

} // namespace

TEST_F(CommandItemsTest, ButtonsAndPopupFollowTheEditItems)
{
    TForm1& f = Make();
    f.resize(900, 700);
    f.show();
    QApplication::processEvents();
    const QList<QAction*> popup = Control<QMenu>(f, "BauteilMenu")->actions();
    for (const TShared& s : kShared) {
        SCOPED_TRACE(s.Button);
        EXPECT_TRUE(popup.contains(f.Action(s.Command)));
        // The edit menu shows the item's key; the pop-up lists the item without it.
        EXPECT_FALSE(f.Action(s.Command)->shortcut().isEmpty());
        EXPECT_FALSE(f.Action(s.Command)->isShortcutVisibleInContextMenu());
        auto* button = dynamic_cast<TWLXSpeedButton*>(f.ButtonByName(QString::fromLatin1(s.Button)));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->Action(), f.Action(s.Command));
    }

    std::unique_ptr<TBauteil> item = ClassRegistry().CreateBoardItem(QStringLiteral("TBTAnd"));
    auto* gate = f.MainBoard()->AddComponent(
        std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(item.release())));
    f.MainBoard()->SelectObject(gate, true);
    f.UpdateTools();
    for (const TShared& s : kShared)
        EXPECT_TRUE(f.ButtonByName(QString::fromLatin1(s.Button))->isEnabled()) << s.Button;
    f.MainBoard()->SelectAll(false);
    f.UpdateTools();
    for (const TShared& s : kShared) {
        EXPECT_FALSE(f.ButtonByName(QString::fromLatin1(s.Button))->isEnabled()) << s.Button;
        EXPECT_FALSE(f.Action(s.Command)->isEnabled()) << s.Button;
        // The button keeps its own picture through the item's changes.
        auto* button = dynamic_cast<TWLXSpeedButton*>(f.ButtonByName(QString::fromLatin1(s.Button)));
        EXPECT_FALSE(button->Glyph().isNull()) << s.Button;
    }
}
