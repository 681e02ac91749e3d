// Kolter's A/D cards against register models with conversion times: the PCI analog card's
// select/start/read cycle, its D/A and digital registers and configurations, the AD12LC with
// its 8255 control word, the ADGVT's bit-serial result; no step waits for a converter.
#include "hardware/cards/CardTestSupport.h"
#include "hardware/kolter/KolterCardModels.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/PortDriver.h"
#include "hardware/kolter/IsaAdCards.h"
#include "hardware/kolter/PciAnalog.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>

namespace {

using Accesses = std::vector<TSimulatedPortIo::TAccess>;

// Runs each card against a register model attached to the simulated ports at the card's address. A
// test configures and starts the card, moves it on with Step, then compares pins, the model's
// counters and, where the order matters, the port accesses themselves. Choices such as RangeChoice
// or TypeChoice are set before Configure, because ApplySettings takes them over together with the
// address.
class KolterAdCardTest : public CardFixture {
protected:
    static void Configure(TIOInterface& card, const char* address)
    {
        card.AddressText = QLatin1String(address);
        card.ApplySettings();
    }
    // The first n accesses from mark on (the A/D port is served first in each step).
    Accesses First(size_t mark, size_t n) const
    {
        // With fewer than n accesses the list is just shorter, so the comparison fails instead of
        // reading past the end.
        const Accesses since = Since(mark);
        return {since.begin(), since.begin() + long(std::min(n, since.size()))};
    }
};

void ExpectVolts(TIOInterface& card, int input, Extended volts)
{
    // One step of a 16-bit result over 20 V is about 0.3 mV, so this tolerance still catches a
    // result that is off by one.
    EXPECT_NEAR(double(card.GetInputValue(input)), double(volts), 1e-6) << "input " << input;
}

} // namespace

TEST_F(KolterAdCardTest, PciAnalogConvertsEveryChannelInThreeStepsAtAnyStepRate)
{
    // At 1 ms a step, 48 steps are exactly 3 for each of the 16 channels. At 0.01 ms the converter
    // needs more steps than that, so 1000 are allowed and only a minimum of conversions is asked
    // for.
    for (double msBetween : {1.0, 0.01}) {
        SCOPED_TRACE(msBetween);
        TPciAnalogModel model{0xE000};
        for (size_t i = 0; i < 16; ++i)
            model.Analog[i] = uint16_t(i * 4096);
        model.Analog[5] = 0x8000;
        io.Attach(0xE000, 0xE03C, &model);
        TPCIAnalogkarte card;
        Configure(card, "E000");
        card.SimStart();
        Step(card, msBetween < 1.0 ? 1000 : 48, msBetween);
        if (msBetween < 1.0)
            EXPECT_GE(model.Conversions, 16);
        else
            EXPECT_EQ(model.Conversions, 16);
        EXPECT_EQ(model.Violations, 0);
        ExpectVolts(card, 5, 32768 * (20.0L / 65535) - 10.0L); // about 0 V in range 0
        // Channel 15 holds 15 * 4096 = 61440, which is about 8.75 V.
        ExpectVolts(card, 15, 61440 * (20.0L / 65535) - 10.0L);
        card.SimStop();
    }
}

TEST_F(KolterAdCardTest, PciAnalogCycleRegistersAndRanges)
{
    TPciAnalogModel model{0xE000};
    model.Analog[1] = 0x8000;
    io.Attach(0xE000, 0xE03C, &model);
    TPCIAnalogkarte card;
    card.RangeChoice = 1; // "0...10,0 V"
    Configure(card, "E000");
    card.SimStart();
    // Select channel 1, start, read (the first conversion of a fresh card is channel 1).
    Step(card);
    EXPECT_EQ(First(0, 2), (Accesses{R(0xE001, 0), W(0xE004, 1)}));
    size_t mark = io.Accesses.size();
    // A step of 0 ms keeps the clock still, so the conversion started here can't finish before the
    // clock is moved by hand below.
    Step(card, 1, 0.0);
    EXPECT_EQ(First(mark, 3), (Accesses{R(0xE001, 0), W(0xE000, 1), W(0xE000, 0)}));
    fake.clock.AdvanceMs(1);
    mark = io.Accesses.size();
    Step(card, 1, 0.0);
    // The status read now gives 1, so the result is fetched in two halves: 0x80 after writing 1,
    // then 0x00 after writing 3, together 0x8000. In the range 0..10 V that is about 5 V.
    EXPECT_EQ(First(mark, 5), (Accesses{R(0xE001, 1), W(0xE000, 1), R(0xE000, 0x80),
                                        W(0xE000, 3), R(0xE000, 0x00)}));
    ExpectVolts(card, 1, 32768 * (10.0L / 65535));
    EXPECT_EQ(card.Ports[0]->Pins[0]->Max, 10.0L);
    EXPECT_EQ(card.Ports[0]->Pins[0]->Min, 0.0L);
    EXPECT_EQ(model.Violations, 0);
    card.SimStop();

    // Range 5 reads milliamperes; a stored range outside the list scales as range 0.
    for (const auto& [range, min, max] :
         {std::tuple{5, 0.0L, 25.0L}, std::tuple{9, -10.0L, 10.0L}}) {
        TPCIAnalogkarte other;
        other.Range = range;
        // Range is set directly here, without ApplySettings, so the A/D port has to be told as
        // well.
        other.AdPort()->SetRange(range);
        TPCIAnalogkarte loaded;
        LoadRecord(loaded, StoreRecord(other));
        // The number 9 survives storing unchanged; only the limits of the pins fall back to those
        // of range 0.
        EXPECT_EQ(loaded.Range, range);
        EXPECT_EQ(loaded.AdPort()->Pins[7]->Min, min);
        EXPECT_EQ(loaded.AdPort()->Pins[7]->Max, max);
    }
}

TEST_F(KolterAdCardTest, PciAnalogDaDigitalAndTheGvtVariant)
{
    TPciAnalogModel model{0xE000};
    model.DigitalIn = 0x02;
    io.Attach(0xE000, 0xE03C, &model);
    TPCIAnalogkarte card;
    Configure(card, "E000");
    ASSERT_EQ(card.OutputCount, 5);
    card.SimStart();
    Drive(card, 0, 10.0L);  // DAA
    Drive(card, 1, -10.0L); // DAB
    Drive(card, 4, 5.0L);   // DO
    Step(card);
    // 10 V is full scale and -10 V is 0. The two outputs that were not driven stand at 0 V, the
    // middle of the scale, which is 2048.
    EXPECT_EQ(model.DaOut, (std::array<int, 4>{0x0FFF, 0, 2048, 2048}));
    EXPECT_EQ(model.DigitalOut, 1);
    EXPECT_EQ(card.GetInputValue(16), 5.0L); // DI after the 16 A/D pins
    EXPECT_EQ(PortDriver().GrantedRanges,
              (std::vector<std::pair<uint16_t, uint16_t>>{{0xE000, 0xE03C}}));
    card.SimStop();

    // The ADGVT variant: A/D only, a longer settling time before each start.
    TPCIAnalogkarte gvt;
    gvt.TypeChoice = 3;
    Configure(gvt, "E000");
    EXPECT_EQ(gvt.OutputCount, 0);
    EXPECT_EQ(gvt.Ports.size(), 1u);
    // The channel is selected in the first step. The next two come 0.1 and 0.2 ms later, too early
    // for 0.3 ms of settling; the start falls into the two after that. The model is shared with
    // the card above, whose single step only selected a channel, so its count is still 0.
    model.SettleNs = Ms(0.3);
    gvt.SimStart();
    Step(gvt, 1, 0.1);
    Step(gvt, 2, 0.1); // still settling: no start yet
    EXPECT_EQ(model.Conversions, 0);
    Step(gvt, 2, 0.1);
    EXPECT_EQ(model.Conversions, 1);
    EXPECT_EQ(model.Violations, 0);
    gvt.SimStop();
}

TEST_F(KolterAdCardTest, PciAnalogGivesUpASilentConverterAndGoesOn)
{
    TPciAnalogModel model{0xE000};
    model.Silent = true;
    io.Attach(0xE000, 0xE03C, &model);
    TPCIAnalogkarte card;
    card.TypeChoice = 0;
    Configure(card, "E000");
    card.SimStart();
    // One step selects, the second starts. The count then stays at 1 for 50 more steps, and the
    // time-out falls within the 60 after those; channel 1 keeps its 0.
    Step(card, 2);
    EXPECT_EQ(model.Conversions, 1);
    Step(card, 50);
    EXPECT_EQ(model.Conversions, 1); // waits for the converter
    Step(card, 60);
    EXPECT_EQ(model.Conversions, 2); // the next channel after the time-out
    EXPECT_EQ(card.GetInputValue(1), 0.0L);
    card.SimStop();
}

TEST_F(KolterAdCardTest, PciAnalogDaTypeDisablesTheRangeRowAndKeepsTheRange)
{
    auto component = CreateHardwareComponent(QStringLiteral("TPCIAnalogkarte"));
    auto& card = static_cast<TPCIAnalogkarte&>(*component->Interface);
    card.Range = 3;
    TScopedDialogResponder dialogs;
    // Both start with values that fail the checks below, in case the dialog never opens or has
    // other rows.
    bool rangeEnabled = true;
    int shownRange = -1;
    dialogs.Answer([&](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        // An ASSERT would return without a value, which this lambda can't do, so the size is
        // tested again before the rows are used.
        EXPECT_EQ(combos.size(), 2);
        if (combos.size() == 2) {
            shownRange = combos[1]->currentIndex();
            combos[0]->setCurrentIndex(2); // "PCI-DA"
            rangeEnabled = combos[1]->isEnabled();
        }
        return int(mrOk);
    });
    component->EditProperties();
    EXPECT_EQ(shownRange, 3);
    EXPECT_FALSE(rangeEnabled);
    EXPECT_EQ(card.CardType, 2);
    EXPECT_EQ(card.Range, 3);
    // The component counts from the circuit's side: the card's four D/A outputs and DO are its
    // inputs, DI is its one output.
    EXPECT_EQ(component->InputCount, 5);
    EXPECT_EQ(component->OutputCount, 1);
}

TEST_F(KolterAdCardTest, Ad12ReadsTwelveBitsAndWritesItsControlWordWhileRunning)
{
    TAd12Model model{0x300};
    model.Analog[1] = 0xABC;
    model.Analog[2] = 0;
    model.Analog[3] = 4095;
    model.PortA = 0x05;
    io.Attach(0x300, 0x307, &model);
    TAD12LC card;
    Configure(card, "0300");
    card.SimStart();
    // In the 8255 control word bit 4 makes port A an input. 0x98 has it set; 0x88, written below
    // when the port becomes an output, differs in that bit alone.
    EXPECT_EQ(model.ControlWords, std::vector<uint8_t>{0x98});
    Step(card, 3);
    ExpectVolts(card, 1, 2748 / 4095.0L * 5.0L);
    EXPECT_EQ(card.GetInputValue(16), 5.0L); // P1
    EXPECT_EQ(card.GetInputValue(17), 0.0L);
    EXPECT_EQ(card.GetInputLabel(16), QStringLiteral("P1"));
    EXPECT_EQ(model.Violations, 0);

    // Bipolar and the digital port as output, applied while the card runs.
    card.AnalogChoice = 1;
    card.DigitalChoice = 1;
    card.AddressText = QStringLiteral("0300");
    card.ApplySettings();
    EXPECT_EQ(card.ControlByte, 0x88);
    EXPECT_EQ(model.ControlWords, (std::vector<uint8_t>{0x98, 0x88}));
    EXPECT_EQ(card.OutputCount, 8);
    EXPECT_EQ(card.Ports[1]->Name, QStringLiteral("IO-Port"));
    Drive(card, 0, 5.0L);
    Drive(card, 7, 5.0L);
    // Channel 1 was read before the change, so these six steps cover channels 2 and 3, whose
    // values 0 and 4095 are the ends of the bipolar range.
    Step(card, 6);
    ExpectVolts(card, 2, -2.5L);
    ExpectVolts(card, 3, 2.5L);
    // Outputs 0 and 7 are bits 0 and 7, 0x01 + 0x80.
    EXPECT_EQ(model.PortAOut, 0x81);
    EXPECT_EQ(model.Violations, 0);
    card.SimStop();

    TAD12LC loaded;
    LoadRecord(loaded, StoreRecord(card));
    EXPECT_EQ(loaded.ControlByte, 0x88);
    EXPECT_FALSE(loaded.Analog().Unipolar);
    EXPECT_FALSE(loaded.Digital().IsInput);
    EXPECT_EQ(loaded.Analog().Pins[0]->Min, -2.5L);
}

TEST_F(KolterAdCardTest, AdgvtShiftsItsResultOutBitByBit)
{
    TAdgvtModel model{0x300};
    for (size_t i = 0; i < 16; ++i)
        model.Analog[i] = uint16_t(0x1111 * i);
    model.Analog[1] = 0xFFFF;
    model.Analog[2] = 0x0000;
    // All ones and all zeros look the same in either bit order. 0xA5C3 shifted in from the wrong
    // end would become 0xC3A5; read correctly it gives about 0.98 V.
    model.Analog[3] = 0xA5C3;
    io.Attach(0x300, 0x301, &model);
    TADGVT card;
    EXPECT_EQ(card.BaseAddress, 0x300);
    card.RangeChoice = 0;
    Configure(card, "0300");
    card.SimStart();
    Step(card, 48);
    EXPECT_EQ(model.Starts, 16);
    EXPECT_EQ(model.Violations, 0);
    ExpectVolts(card, 1, 10.0L / 3.0L);
    ExpectVolts(card, 2, -10.0L / 3.0L);
    ExpectVolts(card, 3, -10.0L / 3.0L + 0xA5C3 * (20.0L / 3.0L / 65535));
    card.SimStop();

    // The grant: base .. base + 1 from 0100h on.
    TADGVT low;
    Configure(low, "0100");
    low.SimStart();
    // The list holds this range alone although another card ran before, so grants don't add up
    // over runs.
    EXPECT_EQ(PortDriver().GrantedRanges,
              (std::vector<std::pair<uint16_t, uint16_t>>{{0x100, 0x101}}));
    low.SimStop();

    TADGVT loaded;
    LoadRecord(loaded, StoreRecord(card));
    EXPECT_EQ(loaded.Analog().Range, 0);
}
