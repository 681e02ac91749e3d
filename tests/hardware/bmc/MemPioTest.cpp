// The meM-PIO against a fake control: directions in the control word and on the control, port
// C written as a whole when either half changes, the poll every 50 ms, the dialog, and the
// device without its control.
#include "hardware/HardwareTestSupport.h"

#include "fakes/FakeBmcControls.h"
#include "hardware/bmc/MemPio.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QComboBox>
#include <QDialog>

namespace {

// Checks how the module's direction byte, pins and port calls fit together, using a fake control
// that records what it is told in one shared module record. The direction byte decides which of
// the ports A, B, C low and C high are outputs, and the pin numbers follow from it. A run hands
// card number and directions to the control at SimStart; each MachEsJetzt then reads the input
// ports and writes changed outputs. Without a card number or a control nothing is exchanged.
class MemPioTest : public HardwareFixture {
protected:
    TMemPioModule module;
    TScopedActiveXControl registered{kMemPioClassId,
                                     [this] { return std::make_unique<TFakeMemPioControl>(module); }};
    TScopedMessageResponder messages;
};

} // namespace

TEST_F(MemPioTest, NewModuleHasAAndCLowAsOutputsAndTheDialogSetsTheControlWord)
{
    auto component = CreateHardwareComponent(QStringLiteral("TBMCMEMPIO"));
    auto& pio = static_cast<TBMCMEMPIO&>(*component->Interface);
    // 138 is binary 1000 1010: bit 1 makes B an input and bit 3 the high half of C, while the
    // clear bits 4 and 0 leave A and C low as outputs. That gives 8 + 4 = 12 outputs.
    EXPECT_EQ(pio.DirectionByte, 138);
    EXPECT_EQ(pio.OutputCount, 12);
    EXPECT_TRUE(module.ErrorsDisabled);
    EXPECT_EQ(module.CardId, 0);
    EXPECT_EQ(pio.Ports[0]->Name, QStringLiteral("Port A als Ausgang"));
    EXPECT_EQ(pio.Ports[3]->Name, QStringLiteral("Port C als Eingang (Bit 4..7)"));
    // Pins are numbered through the ports of one direction: output 8 follows the eight of A, and
    // input 8 follows the eight of B.
    EXPECT_EQ(pio.GetOutputLabel(8), QStringLiteral("C0"));
    EXPECT_EQ(pio.GetInputDescription(8), QStringLiteral("Port C - Bit 4"));

    TScopedDialogResponder dialogs;
    // The answer has to be in place before EditProperties, which runs the dialog and returns only
    // when it is closed.
    dialogs.Answer([](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 4);
        for (QComboBox* combo : combos)
            combo->setCurrentIndex(1);
        return int(mrOk);
    });
    EXPECT_EQ(component->EditProperties(), int(mrOk));
    // With four outputs the direction bits are clear and only the top bit remains, 128.
    EXPECT_EQ(pio.DirectionByte, 128);
    // The component counts from the circuit's side, so its inputs are the module's 24 outputs.
    EXPECT_EQ(component->InputCount, 24);

    // The stored module keeps its directions.
    TBMCMEMPIO copy;
    // The copy starts with 138 and 12 outputs, so loading must both take the byte and rebuild the
    // pins.
    LoadRecord(copy, StoreRecord(pio));
    EXPECT_EQ(copy.DirectionByte, 128);
    EXPECT_EQ(copy.OutputCount, 24);
}

TEST_F(MemPioTest, PortCIsWrittenWholeWhenItChangesAndTheHighHalfReads)
{
    TBMCMEMPIO pio; // A out, B in, CL out, CH in
    pio.BaseAddress = 0x10;
    module.Ports[2] = 0x3C;
    module.Ports[3] = 0xA0;
    pio.SimStart();
    EXPECT_EQ(module.CardId, 0x10);
    EXPECT_EQ(module.Directions, (std::array<int32_t, 4>{1, 0, 1, 0}));
    pio.SetValue(8, 5.0);  // C0
    pio.SetValue(10, 5.0); // C2
    pio.MachEsJetzt();
    // 0xA0 has bits 7 and 5 set, so C7 and C5 are high and C4 is low. In 0x3C bit 2 is set, which
    // is B2.
    EXPECT_EQ(pio.GetInputValue(8 + 1), 5.0L); // C5 from 0xA0
    EXPECT_EQ(pio.GetInputValue(8 + 3), 5.0L); // C7
    EXPECT_EQ(pio.GetInputValue(8), 0.0L);     // C4
    EXPECT_EQ(pio.GetInputValue(2), 5.0L);     // B2 from 0x3C
    for (int step = 0; step < 2; ++step)
        pio.MachEsJetzt();
    // The first step writes A although it is still 0, and C as 1 + 4 = 5 for C0 and C2. The two
    // later steps only read, since no output changed.
    EXPECT_EQ(module.Calls, (std::vector<std::string>{
                                "WritePort 1 0", "ReadPort 2", "ReadPort 3", "WritePort 3 5",
                                "ReadPort 2", "ReadPort 3", "ReadPort 2", "ReadPort 3"}));

    module.Calls.clear();
    pio.SetValue(10, 0.0);
    pio.MachEsJetzt();
    // Clearing C2 sends the whole remaining value, 5 - 4 = 1, so C0 stays high.
    EXPECT_EQ(module.Calls.back(), "WritePort 3 1");

    // The control is polled at most every 50 ms.
    EXPECT_EQ(module.Polls, 0);
    fake.clock.AdvanceMs(51);
    pio.MachEsJetzt();
    // Only 20 ms after the poll at 51 ms, so this step must not poll again.
    fake.clock.AdvanceMs(20);
    pio.MachEsJetzt();
    EXPECT_EQ(module.Polls, 1);
    pio.SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(MemPioTest, CardNumberZeroExchangesNothing)
{
    TBMCMEMPIO pio;
    pio.SimStart();
    // Long enough for a poll to be due, so the count of 0 comes from the card number alone.
    fake.clock.AdvanceMs(100);
    pio.MachEsJetzt();
    pio.SimStop();
    EXPECT_TRUE(module.Calls.empty());
    EXPECT_EQ(module.Polls, 0);
}

TEST_F(MemPioTest, WithoutTheControlTheDialogIsRefusedAndTheRunToldOnce)
{
    RegisterActiveXControl(kMemPioClassId, {});
    auto component = CreateHardwareComponent(QStringLiteral("TBMCUSBPIO"));
    TScopedDialogResponder dialogs;
    EXPECT_EQ(component->EditProperties(), 0);
    EXPECT_EQ(dialogs.Count(), 0);
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("BMC USB-PIO"));
    TIOInterface& pio = *component->Interface;
    // A number other than 0 is needed here, because with 0 the module would exchange nothing
    // anyway.
    pio.BaseAddress = 1;
    pio.SimStart();
    pio.MachEsJetzt();
    pio.SimStart();
    EXPECT_FALSE(pio.Running);
    // One message from before the run and one for the run; the repeated start adds none.
    EXPECT_EQ(messages.Requests().size(), 2u);
    pio.SimStop();
}
