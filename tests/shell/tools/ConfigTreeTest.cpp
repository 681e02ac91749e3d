// The configuration window lists the board's components; a text label, which has a settings
// dialog of its own, is no part of it.

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "components/digital/Gates.h"
#include "core/circuit/Textlabel.h"
#include "shell/tools/ConfigTree.h"

#include <QTreeWidget>

TEST_F(MainWindowFixture, ConfigurationTreeListsComponentsButNoTextLabels)
{
    TPlatine& board = *Make().MainBoard();
    auto* gate = static_cast<TIOBauteil*>(board.AddComponent(NewObject<TBTAnd>()));
    gate->SetLabel(QStringLiteral("Freigabe"));
    gate->Editable = true;
    TBauteil* label = board.AppendItem(NewObject<TText>());
    ASSERT_TRUE(label->Editable);

    TObjektliste tree;
    tree.Fill(&board);
    ASSERT_EQ(tree.VTree->topLevelItemCount(), 1);
    EXPECT_EQ(tree.VTree->topLevelItem(0)->text(0), QStringLiteral("Freigabe (AND1)"));
}
