// The PC16/PC20 against a fake control: range and directions at run start, every line and
// output exchanged in every step after its pause, the decimal card number, and no start
// without a card number.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeBmcControls.h"
#include "hardware/bmc/Pc20.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>

namespace {

// Checks the card's settings and its exchange through a fake control that keeps card number,
// range, directions and line states in one shared record. Range and group directions are set by
// the dialog or directly, and the pin list follows from the directions. SimStart passes the
// settings to the control, and each MachEsJetzt then transfers the inputs and outputs whether they
// changed or not. A card number of 0 keeps the run from touching the control.
class Pc20Test : public HardwareFixture {
protected:
    TPc20Card card;
    TScopedActiveXControl registered{kPc20ClassId,
                                     [this] { return std::make_unique<TFakePc20Control>(card); }};
    TScopedMessageResponder messages;
};

} // namespace

TEST_F(Pc20Test, DialogTakesADecimalCardNumberRangeAndDirections)
{
    auto component = CreateHardwareComponent(QStringLiteral("TBMC_PC20"));
    auto& pc20 = static_cast<TBMC_PC20&>(*component->Interface);
    EXPECT_EQ(pc20.OutputCount, 2);
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        const auto edits = d.findChildren<QLineEdit*>();
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 5); // range, four groups
        // EXPECT only records a failure and goes on, and ASSERT cannot be used in a lambda that
        // returns a value, so this guards the indexing below.
        if (edits.isEmpty() || combos.size() != 5)
            return int(mrCancel);
        // Must arrive as 12; read as hexadecimal it would be 18.
        edits[0]->setText(QStringLiteral("12"));
        combos[0]->setCurrentIndex(2); // " 2 V"
        // The range box comes first, so box 2 belongs to group 1.
        combos[2]->setCurrentIndex(1); // lines 9..16 out
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(pc20.BaseAddress, 12);
    EXPECT_EQ(pc20.JumperRange, 2);
    EXPECT_FALSE(pc20.DigitalGroup(1).IsInput);
    // Two analog outputs plus the eight lines of the switched group.
    EXPECT_EQ(pc20.OutputCount, 10);

    // The stored card comes back with range and directions.
    TBMC_PC20 copy;
    LoadRecord(copy, StoreRecord(pc20));
    EXPECT_EQ(copy.JumperRange, 2);
    EXPECT_FALSE(copy.DigitalGroup(1).IsInput);
    EXPECT_TRUE(copy.DigitalGroup(0).IsInput);
    EXPECT_EQ(copy.OutputCount, 10);
}

TEST_F(Pc20Test, EveryStepExchangesEveryLineAfterSixPauses)
{
    TBMC_PC20 pc20;
    pc20.BaseAddress = 3;
    pc20.JumperRange = 2;
    pc20.DigitalGroup(1).SetInput(false);
    // Needed after a direction is changed directly, because the pin numbers used below depend on
    // it.
    pc20.BuildPinList();
    card.Inputs[16] = 4.5;
    card.Lines[2] = 1;
    // The six ports are the analog inputs, the analog outputs and four groups of eight lines. Each
    // has its own pause, so each needs the moving clock.
    AdvanceClockInWaits(pc20, fake.clock, {pc20.Ports[0].get(), pc20.Ports[1].get(),
                                           pc20.Ports[2].get(), pc20.Ports[3].get(),
                                           pc20.Ports[4].get(), pc20.Ports[5].get()});
    pc20.SimStart();
    EXPECT_EQ(card.CardId, 3);
    EXPECT_EQ(card.Range, 2);
    EXPECT_EQ(card.Directions, (std::array<int32_t, 4>{0, 1, 0, 0}));
    pc20.SetValue(1, 7.5);     // AO2
    // Output pins 0 and 1 are analog, so pin 2 is the first line of the second group, D9.
    pc20.SetValue(2 + 0, 5.0); // D9
    const uint32_t start = fake.clock.TickCount();
    pc20.MachEsJetzt();
    EXPECT_EQ(fake.clock.TickCount() - start, 6u);
    // 16 analog inputs and the 24 lines of the three input groups; the 8 output lines are not read
    // back.
    EXPECT_EQ(card.Reads, 16 + 24);
    EXPECT_EQ(card.Writes, 2 + 8);
    EXPECT_EQ(card.Outputs[2], 7.5);
    EXPECT_EQ(card.Lines[9], 1);
    EXPECT_EQ(card.Lines[10], 0);
    EXPECT_EQ(pc20.GetInputValue(15), 4.5L);    // An16
    // The digital inputs follow the 16 analog ones, so pin 17 is D2.
    EXPECT_EQ(pc20.GetInputValue(16 + 1), 5.0L); // D2
    pc20.MachEsJetzt();
    EXPECT_EQ(card.Writes, 2 * (2 + 8)); // written again, changed or not
    pc20.SimStop();
}

TEST_F(Pc20Test, CardNumberZeroDoesNotStart)
{
    TBMC_PC20 pc20;
    pc20.SimStart();
    pc20.MachEsJetzt();
    pc20.SimStop();
    // Still -1 and not 0: the card number was never handed to the control, and the user gets no
    // message about it either.
    EXPECT_EQ(card.CardId, -1);
    EXPECT_EQ(card.Reads + card.Writes, 0);
    EXPECT_TRUE(messages.Requests().empty());
}
