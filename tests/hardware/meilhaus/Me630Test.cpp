// The ME-630 against the fake library: relays written when the card's read-back differs, the
// inputs with their pauses, the stored record and the dialog without the library.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/meilhaus/Me630.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

namespace {

using Me630Test = MeilhausFixture;

} // namespace

TEST_F(Me630Test, RelaysAreWrittenWhenTheCardDiffersAndInputsAreRead)
{
    lib->Set("ttl", 0x03);
    lib->Set("opto", 0x80);
    TME630 card;
    ASSERT_EQ(card.OutputCount, 16);
    card.BaseAddress = 2;
    LetWaitsPass(card);
    card.SetValue(0, 5.0);
    card.SetValue(15, 5.0);
    card.SimStart();
    EXPECT_EQ(TimedStep(card), 52u);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"_me630DIGetRelayWord 2",
                                                 "_me630DOSetRelayWord 2 32769",
                                                 "_me630DIGetTTLByte 2", "_me630DIGetOptoByte 2"}));
    EXPECT_EQ(card.GetInputValue(0), 5.0L);  // A0
    EXPECT_EQ(card.GetInputValue(1), 5.0L);  // A1
    EXPECT_EQ(card.GetInputValue(2), 0.0L);
    EXPECT_EQ(card.GetInputValue(15), 5.0L); // B7

    // The card holds the word now: nothing more is written.
    card.MachEsJetzt();
    EXPECT_EQ(Calls().size(), 3u);
    card.SimStop();
}

TEST_F(Me630Test, StoredCardKeepsRelaysAsOutputsAndInputsAsInputs)
{
    TME630 card;
    card.BaseAddress = 7;
    TME630 copy;
    LoadRecord(copy, StoreRecord(card));
    EXPECT_EQ(copy.OutputCount, 16);
    EXPECT_EQ(GetInputCount(copy), 16);
    EXPECT_EQ(copy.GetOutputLabel(15), QStringLiteral("REL15"));
    EXPECT_EQ(copy.GetInputLabel(8), QStringLiteral("B0"));
    EXPECT_EQ(copy.BaseAddress, 7);
}

TEST_F(Me630Test, WithoutTheLibraryTheDialogIsRefused)
{
    NoLibraries();
    auto component = CreateHardwareComponent(QStringLiteral("TME630"));
    TScopedDialogResponder dialogs;
    EXPECT_EQ(component->EditProperties(), int(mrCancel));
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_EQ(messages.Requests().size(), 1u);
    // The refused dialog leaves no rows behind for the next device.
    EXPECT_TRUE(Default_Dlg().PropScrollbox->Rows().empty());
}
