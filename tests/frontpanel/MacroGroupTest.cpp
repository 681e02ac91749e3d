// A macro's front-panel group, made and finished through the front-panel hooks while the board
// reads the macro's record.

#include "WindowTestSupport.h"
#include "common/StreamBytes.h"

#include "core/board/BoardClasses.h"
#include "core/board/Platine.h"
#include "core/circuit/Makro.h"
#include "core/model/ClassRegistry.h"
#include "core/model/FormatVersion.h"
#include "core/model/GrundBT.h"
#include "frontpanel/Design.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <vector>

namespace {

// A component that owns a switch element.
class TGroupLamp : public TGrundBT {
public:
    TV_CLASS_NAME(TGroupLamp)
    TGroupLamp()
    {
        SetInputCount(1);
        SetPrefix(QStringLiteral("L"));
        SetElementClass(QStringLiteral("TTestSwitchElement"));
    }
};

template <class T>
T* FirstOf(const TPlatine& board)
{
    for (const auto& item : board.CircuitItems())
        if (auto* found = dynamic_cast<T*>(item.get()))
            return found;
    return nullptr;
}

template <class T>
T* Append(TPlatine& board)
{
    return static_cast<T*>(board.AddComponent(NewObject<T>()));
}

TMakro* AppendMacro(TPlatine& board, const QString& name)
{
    TMakro* macro = Append<TMakro>(board);
    macro->SetMacroName(name);
    board.CreateInnerBoard(*macro);
    return macro;
}

class MacroGroupTest : public FrontPanelWindowFixture {
protected:
    void SetUp() override
    {
        FrontPanelWindowFixture::SetUp();
        RegisterCoreBaseClasses(ClassRegistry());
        RegisterBoardClasses(ClassRegistry());
        ClassRegistry().RegisterClass<TGroupLamp>();
    }
    // Outer macro "Aussen" (a lamp and an empty macro "Innen" inside), then a lamp, written by
    // a board without a front panel.
    static QByteArray Circuit()
    {
        TPlatine source;
        TMakro* outer = AppendMacro(source, QStringLiteral("Aussen"));
        Append<TGroupLamp>(*outer->InnerBoard());
        AppendMacro(*outer->InnerBoard(), QStringLiteral("Innen"));
        Append<TGroupLamp>(source);
        return BytesOf([&](TWriter& w) { source.WriteCircuit(w, false); });
    }
    // The circuit read by a board of the project, as the program binds it.
    void ReadProjectBoard(TPlatine& board)
    {
        board.SetWithFrontPanel(true);
        board.SetDesign(root);
        const auto read = [&](TReader& r) { board.ReadCircuit(r, FormatVersion::kCurrent); };
        EXPECT_EQ(ReadBytes(Circuit(), read), 0);
    }
};

} // namespace

// Read once with the front panel's hooks and once without them.
TEST_F(MacroGroupTest, TheBoardReadsAMacroRecordWithItsGroupThroughTheHooks)
{
    for (const bool withHooks : {true, false}) {
        SCOPED_TRACE(withHooks ? "front panel" : "no front panel");
        InstallFrontPanelHooks(withHooks ? &DesignBoardHooks() : nullptr);
        TPlatine board;
        ReadProjectBoard(board);

        // The record is read whole: the lamp behind it and both inner boards are there.
        auto* outer = FirstOf<TMakro>(board);
        ASSERT_NE(outer, nullptr);
        auto* lamp = FirstOf<TGroupLamp>(board);
        ASSERT_NE(lamp, nullptr);
        TPlatine* outerBoard = outer->InnerBoard();
        auto* innerLamp = FirstOf<TGroupLamp>(*outerBoard);
        auto* nested = FirstOf<TMakro>(*outerBoard);
        ASSERT_TRUE(innerLamp && nested && nested->InnerBoard());

        if (!withHooks) {
            EXPECT_EQ(outer->Design, nullptr);
            EXPECT_EQ(nested->Design, nullptr);
            EXPECT_EQ(innerLamp->Link, nullptr);
            EXPECT_EQ(lamp->Link, nullptr);
            continue;
        }
        // Each group lies in the design of the board that holds its macro and takes the
        // elements of its inner board; a group without an element of its own stays hidden.
        ASSERT_TRUE(outer->Design && nested->Design);
        EXPECT_EQ(outer->ParentDesign, root);
        EXPECT_GE(root->IndexOfElement(outer->Design), 0);
        EXPECT_EQ(nested->ParentDesign, outer->Design);
        EXPECT_GE(outer->Design->IndexOfElement(nested->Design), 0);
        ASSERT_TRUE(lamp->Link && innerLamp->Link);
        EXPECT_EQ(lamp->Link->OwnerDesign, root);
        EXPECT_EQ(innerLamp->Link->OwnerDesign, outer->Design);
        EXPECT_EQ(outer->Design->ElementName, QStringLiteral("Makro 1: Aussen"));
        EXPECT_EQ(nested->Design->ElementName, QStringLiteral("Makro 1: Innen"));
        EXPECT_TRUE(outer->Design->GetisVisible());
        EXPECT_FALSE(nested->Design->GetisVisible());
    }
}

// The settings dialog renames a macro: its group drops the number and the board tells the tabs,
// from an inner board too.
TEST_F(MacroGroupTest, ARenamedMacrosGroupTakesTheNameAndTheTabsAreTold)
{
    TPlatine board;
    std::vector<TMakro*> renamed;
    board.Events().OnMacroRenamed = [&](TMakro& macro) { renamed.push_back(&macro); };
    ReadProjectBoard(board);
    TMakro* outer = FirstOf<TMakro>(board);
    ASSERT_TRUE(outer && outer->Design);
    TMakro* nested = FirstOf<TMakro>(*outer->InnerBoard());
    ASSERT_TRUE(nested && nested->Design);

    TScopedDialogResponder responder;
    for (TMakro* macro : {outer, nested}) {
        responder.Answer([](QDialog& d) {
            auto* name = d.findChildren<QLineEdit*>(QStringLiteral("Edit")).value(0);
            name->setText(QStringLiteral("Neu"));
            return int(mrOk);
        });
        EXPECT_EQ(macro->EditProperties(), mrOk);
        EXPECT_EQ(macro->Design->ElementName, QStringLiteral("Makro: Neu"));
    }
    EXPECT_EQ(renamed, (std::vector<TMakro*>{outer, nested}));
}
