// The configuration window lists the board's components; a text label, which has a settings
// dialog of its own, is no part of it. A node shows what its item's settings made of it.

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "components/digital/Gates.h"
#include "core/circuit/Textlabel.h"
#include "shell/tools/ConfigTree.h"

#include <QTreeWidget>

namespace {

// A component whose settings give it another label, as a meter's model does: the label is
// the device's name, not the field SetLabel sets.
class TRelabelled : public TBTAnd {
public:
    TV_CLASS_NAME(TRelabelled)
    QString Model = QStringLiteral("M 3610 D");
    QString GetLabel() const override { return Model; }
    int EditProperties() override
    {
        Model = QStringLiteral("VC 820");
        return mrOk;
    }
};

} // namespace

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

TEST_F(MainWindowFixture, ConfigurationTreeShowsTheLabelTheSettingsGave)
{
    TPlatine& board = *Make().MainBoard();
    board.AddComponent(NewObject<TRelabelled>())->Editable = true;
    board.AddComponent(NewObject<TBTAnd>())->Editable = true;

    TObjektliste tree;
    tree.Fill(&board);
    const auto nodes = tree.VTree->findItems(QStringLiteral("M 3610 D"), Qt::MatchStartsWith);
    ASSERT_EQ(nodes.size(), 1);
    tree.VTree->setCurrentItem(nodes.front());
    tree.VTreeDblClick();
    ASSERT_TRUE(tree.VTree->currentItem());
    EXPECT_EQ(tree.VTree->currentItem()->text(0), QStringLiteral("VC 820 (AND1)"));
    EXPECT_TRUE(tree.VTree->findItems(QStringLiteral("M 3610 D"), Qt::MatchStartsWith).isEmpty());
}
