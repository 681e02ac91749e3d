// The ME-4600 against the fake library: range and mode codes per input, limited analog outputs,
// the digital ports' configuration and writes, the channel count, the stored record and a
// missing library.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/framework/device/BtHardware.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/meilhaus/Me4600.h"
#include "platform/ModalDialogs.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>

namespace {

using Me4600Test = MeilhausFixture;

} // namespace

TEST_F(Me4600Test, RangeAndModeCodesFollowEachPinsSettings)
{
    // One input setting with the codes and the label it must give. The range code depends on range
    // and polarity, the mode code on the mode alone.
    struct Case {
        int32_t range;
        uint8_t polarity, mode;
        int32_t rangeCode, modeCode;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 0, 131588, 131841, "2.5 Volt, unipolar, single-ended"},
        {1, 0, 0, 131587, 131841, "10 Volt, unipolar, single-ended"},
        {0, 1, 1, 131586, 131842, "2.5 Volt, bipolar, differential"},
        {1, 1, 1, 131585, 131842, "10 Volt, bipolar, differential"},
    };
    for (const Case& c : cases) {
        TPin pin;
        pin.Params[0] = c.range;
        pin.Option2 = c.polarity;
        pin.Option1 = c.mode;
        EXPECT_EQ(Me4600RangeCode(pin, -1), c.rangeCode);
        EXPECT_EQ(Me4600ModeCode(pin, -1), c.modeCode);
        EXPECT_EQ(Me4600RangeText(pin), QString::fromLatin1(c.text));
    }
    // Settings outside the table give back the caller's second argument. 7 and 8 differ so that a
    // mixed-up fallback would be noticed.
    TPin odd;
    odd.Params[0] = 2;
    odd.Option1 = 3;
    EXPECT_EQ(Me4600RangeCode(odd, 7), 7);
    EXPECT_EQ(Me4600ModeCode(odd, 8), 8);
}

TEST_F(Me4600Test, ARunReadsInputsAndWritesChangedOutputsOnce)
{
    // The fake holds 1234 for an input that must read 1.234. The byte 0x81 sets bits 0 and 7 of
    // port A, the two ends of the port.
    lib->Set("ai.1", 1234);
    lib->Set("in.0", 0x81);
    TME4600 card;
    ASSERT_EQ(card.OutputCount, 4);
    TPin& ad1 = *card.AnalogInputs().Pins[1];
    ad1.Params[0] = 1;
    ad1.Option2 = 1;
    ad1.Option1 = 1;
    card.DigitalPort(1).SetDirection(1);
    card.DigitalPort(3).SetDirection(1);
    // Changing a port's direction moves its eight pins between inputs and outputs, and the pin
    // list is rebuilt after that: 4 analog outputs plus ports B and D make 20.
    card.BuildPinList();
    EXPECT_EQ(card.OutputCount, 20);
    card.BaseAddress = 3;
    card.SetValue(0, 12.0);
    card.SimStart();
    // 262657 configures a port as input and 262658 as output. Calls() also empties the log, so
    // each later check sees just what came after the one before.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"me4000DIOConfig 3 0 262657",
                                                 "me4000DIOConfig 3 1 262658",
                                                 "me4000DIOConfig 3 2 262657",
                                                 "me4000DIOConfig 3 3 262658"}));
    card.MachEsJetzt();
    const auto calls = Calls();
    // The four analog inputs fill places 0 to 7 of the log, with channel 1 starting at 2. Its
    // codes are those of 10 Volt, bipolar, differential.
    EXPECT_EQ(calls[2], "me4000AISingle 3 1 131585 131842 132097 0 0");
    EXPECT_EQ(card.GetInputValue(1), Extended(1.234));
    // 12 V goes out as 10 V, and the pin holds 10; the other outputs go out once at 0 V.
    EXPECT_EQ(calls[8], "me4000AOVoltToDigit 20000");
    EXPECT_EQ(calls[9], "me4000AOSingle 3 0 196865 0 0 20000");
    EXPECT_EQ(card.GetValue(0), 10.0L);
    // Outputs all low are written in the first step all the same; input port A is read.
    const std::vector<std::string> digital(calls.end() - 4, calls.end());
    // The digital ports come last in a step, one call each, which is why the last four entries are
    // compared.
    EXPECT_EQ(digital, (std::vector<std::string>{"me4000DIOGetByte 3 0", "me4000DIOSetByte 3 1 0",
                                                 "me4000DIOGetByte 3 2", "me4000DIOSetByte 3 3 0"}));
    EXPECT_EQ(card.GetInputValue(4), 5.0L);  // A0
    EXPECT_EQ(card.GetInputValue(11), 5.0L); // A7

    // Unchanged outputs stay quiet; a changed bit is written.
    card.SetValue(0, 12.0);
    // Output pins follow the four analog ones, so index 4 + 2 is bit 2 of port B, the first output
    // port.
    card.SetValue(4 + 2, 5.0); // B2
    card.MachEsJetzt();
    // The pin holds 10 and is given 12 again, which is limited to the same 10, so no analog output
    // call may appear.
    for (const std::string& call : Calls())
        EXPECT_TRUE(call.rfind("me4000AO", 0) != 0) << call;
    card.SimStop();
    EXPECT_TRUE(messages.Requests().empty());
}

TEST_F(Me4600Test, ChannelCountIsLimitedAndTheRecordKeepsTheSettings)
{
    TME4600 card;
    // The count is held between 1 and 32. The last entry, 7, grows the port again from one pin and
    // leaves the seven pins used below.
    for (auto [asked, got] : {std::pair{40, 32}, {0, 1}, {7, 7}}) {
        card.SetChannelCount(asked);
        EXPECT_EQ(card.AnalogInputs().Pins.size(), size_t(got));
    }
    EXPECT_EQ(card.AnalogInputs().Pins[6]->PinName, QStringLiteral("AD6"));
    card.AnalogInputs().Pins[6]->Params[0] = 1;
    card.DigitalPort(2).SetDirection(1);
    card.BuildPinList();
    card.BaseAddress = 5;
    const QByteArray record = StoreRecord(card);
    TME4600 copy;
    LoadRecord(copy, record);
    EXPECT_EQ(copy.AnalogInputs().Pins.size(), 7u);
    EXPECT_EQ(copy.AnalogInputs().Pins[6]->Params[0], 1);
    EXPECT_EQ(copy.DigitalPort(2).Direction, 1);
    // The direction is part of the port's name, so the label must follow the loaded direction too.
    EXPECT_EQ(copy.DigitalPort(2).Name, QStringLiteral("Port C (Ausgang)"));
    EXPECT_EQ(copy.OutputCount, 4 + 8);
    // Storing the copy again must give the same bytes, which also covers fields not compared one
    // by one above.
    EXPECT_EQ(StoreRecord(copy), record);
}

TEST_F(Me4600Test, PinEditorConfiguresAnInputsRangeAndShowsIt)
{
    TME4600 card;
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.SetPortliste(&card.Ports);
    editor.ShowPin(2);
    ASSERT_EQ(editor.SelectedPin(), card.AnalogInputs().Pins[2].get());
    TScopedDialogResponder dialogs;
    dialogs.Answer([](QDialog& d) {
        const auto combos = d.findChildren<QComboBox*>();
        EXPECT_EQ(combos.size(), 3);
        // Range, polarity and mode all go to index 1, so the test does not depend on the order of
        // the boxes.
        for (QComboBox* combo : combos)
            combo->setCurrentIndex(1);
        return int(mrOk);
    });
    TME4600::PinRangeDialog(&editor);
    const TPin& pin = *card.AnalogInputs().Pins[2];
    EXPECT_EQ(pin.Params[0], 1);
    EXPECT_EQ(pin.Option2, 1);
    EXPECT_EQ(pin.Option1, 1);
    EXPECT_EQ(editor.RangeLabel->text(), QStringLiteral("10 Volt, bipolar, differential"));
    // A cancelled dialog must leave the pin as the first one set it.
    dialogs.AnswerResult(mrCancel);
    TME4600::PinRangeDialog(&editor);
    EXPECT_EQ(pin.Params[0], 1);
    // The editor belongs to PinPortDlg() and the card is local, so the editor must let go of the
    // card's ports before the card is destroyed.
    editor.SetPortliste(nullptr);
}

TEST_F(Me4600Test, MissingLibraryIsToldAtTheDialogAndOnceAtRunStart)
{
    NoLibraries();
    auto component = CreateHardwareComponent(QStringLiteral("TME4600"));
    TScopedDialogResponder dialogs;
    dialogs.AnswerResult(mrCancel);
    component->EditProperties();
    EXPECT_EQ(dialogs.Count(), 1); // the dialog opens all the same
    ASSERT_EQ(messages.Requests().size(), 1u);
    auto& card = static_cast<TME4600&>(*component->Interface);
    card.SimStart();
    card.MachEsJetzt();
    card.SimStart();
    // One message came from the dialog and one from the first start. Neither the step nor the
    // second start, made without a stop between, adds another.
    EXPECT_EQ(messages.Requests().size(), 2u);
    EXPECT_FALSE(card.Running);
    card.SimStop();
}
