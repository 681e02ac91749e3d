// Analog multiplexer and demultiplexer: sizes and pins, channel selection, the demultiplexer's
// writes on channel changes, refused stored counts and the size dialog.
#include "components/ComponentTestSupport.h"
#include "components/signal/AnalogMux.h"
#include "components/signal/RegisterSignalBlocks.h"
#include "platform/ModalDialogs.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

namespace {

class AnalogMuxTest : public TComponentTest<RegisterSignalBlocks, true> {};

TEST_F(AnalogMuxTest, SizesGiveThePins)
{
    auto mux = Create<TBTAnalogMux>();
    auto demux = Create<TBTAnalogDemux>();
    // A new component starts at size code 2, which is eight channels, before SetSize is called.
    EXPECT_EQ(mux->SizeCode(), 2);
    EXPECT_EQ(demux->SizeCode(), 2);
    EXPECT_EQ(PinNames(mux->Inputs), QStringList{"EN"} + Numbered("S", 0, 2) + Numbered("I", 0, 7));
    EXPECT_EQ(PinNames(demux->Inputs), (QStringList{"EN", "IN", "S0", "S1", "S2"}));
    EXPECT_EQ(PinNames(demux->Outputs), Numbered("A", 7, 0));
    // One enable, s + 1 selects and 2 << s channels: 1 + 1 + 2 = 4 for the smallest size, 1 + 4 +
    // 16 = 21 for the largest. The demultiplexer has enable, signal and selects, so 3 to 6.
    const int muxInputs[] = {4, 7, 12, 21};
    const int demuxInputs[] = {3, 4, 5, 6};
    for (int s = 0; s < 4; ++s) {
        SCOPED_TRACE(s);
        // The same two components go through the sizes, first down from code 2 to 0 and then up,
        // so pins must be both removed and added.
        mux->SetSize(s);
        demux->SetSize(s);
        const int channels = 2 << s;
        EXPECT_EQ(mux->InputCount, muxInputs[s]);
        EXPECT_EQ(mux->OutputCount, 1);
        EXPECT_EQ(PinNames(mux->Inputs),
                  QStringList{"EN"} + Numbered("S", 0, s) + Numbered("I", 0, channels - 1));
        EXPECT_EQ(demux->InputCount, demuxInputs[s]);
        EXPECT_EQ(PinNames(demux->Outputs), Numbered("A", channels - 1, 0));
        EXPECT_EQ(mux->SizeCode(), s);
        EXPECT_EQ(demux->SizeCode(), s);
    }
}

TEST_F(AnalogMuxTest, MultiplexerPassesTheSelectedInput)
{
    auto mux = Create<TBTAnalogMux>();
    TInputs in(*mux);
    // Pin 0 is "EN", 1 to 3 are the selects and 4 to 11 the channels. Channel i carries 10 + i, so
    // the output tells which one was passed.
    for (int i = 0; i < 8; ++i)
        in.Set(4 + i, 10.0L + i);
    mux->Calculate();
    EXPECT_EQ(mux->Outputs[0]->Value, 17.0L); // open "EN" and selects read high
    in.Set(0, 5);
    for (int k = 0; k < 8; ++k) {
        // "S0" is the lowest bit: k = 5 sets "S0" and "S2" high and expects 15.
        for (int bit = 0; bit < 3; ++bit)
            in.Set(1 + bit, (k >> bit & 1) ? 5.0L : 0.0L);
        mux->Calculate();
        EXPECT_EQ(mux->Outputs[0]->Value, 10.0L + k) << k;
    }
    // The selects still name channel 7, so the 0 comes from "EN" alone.
    in.Set(0, 0);
    mux->Calculate();
    EXPECT_EQ(mux->Outputs[0]->Value, 0.0L);
}

TEST_F(AnalogMuxTest, DemultiplexerFollowsChannelAndValue)
{
    auto d = Create<TBTAnalogDemux>();
    d->SimReset();
    TInputs in(*d);
    in.Set(1, 3.0L);
    d->Calculate(); // open "EN" and selects: channel 7, the first pin
    EXPECT_EQ(OutputValues(*d), (std::vector<Extended>{3, 0, 0, 0, 0, 0, 0, 0}));

    in.Set(0, 5).Set(2, 0).Set(3, 5).Set(4, 0); // channel 2
    in.Set(1, 5.0L);
    d->Calculate();
    // Outputs run from A7 down to A0, so channel 2 is at index 7 - 2 = 5. Channel 7, left by the
    // change, goes back to 0.
    EXPECT_EQ(OutputValues(*d), (std::vector<Extended>{0, 0, 0, 0, 0, 5, 0, 0}));
    // The value that was last written before the change no longer counts as written.
    in.Set(1, 3.0L);
    // 3 was written to channel 7 earlier. A comparison with that old value would find nothing to
    // do and leave the 5 standing here.
    d->Calculate();
    EXPECT_EQ(d->Outputs[5]->Value, 3.0L);
    in.Set(1, 4.0L);
    d->Calculate();
    EXPECT_EQ(d->Outputs[5]->Value, 4.0L);

    // Outputs are written only on a change: an output set from outside keeps its value.
    d->Outputs[5]->Value = 99.0L;
    d->Calculate();
    EXPECT_EQ(d->Outputs[5]->Value, 99.0L);

    // Switching off is a change as well: it clears all eight outputs, the 99 set from outside
    // included.
    in.Set(0, 0);
    d->Calculate();
    EXPECT_EQ(OutputValues(*d), std::vector<Extended>(8, 0.0L));

    auto two = Create<TBTAnalogDemux>();
    two->SetSize(0);
    two->SimReset();
    TInputs in2(*two);
    // With two channels pin 2 is the single select; low, it picks channel 0, the second output.
    in2.Set(0, 5).Set(1, 2.0L).Set(2, 0);
    two->Calculate();
    EXPECT_EQ(PinNames(two->Outputs), (QStringList{"A1", "A0"}));
    EXPECT_EQ(OutputValues(*two), (std::vector<Extended>{0, 2}));
}

TEST_F(AnalogMuxTest, StoredCountsOutsideTheTableAreRefused)
{
    struct Case {
        const char* cls;
        int inputs, outputs;
        bool ok;
    };
    // The two counts must belong to the same size. 4 inputs and 8 outputs each occur in the
    // demultiplexer's table, but in different rows, so the pair is refused; 7 and 32 would
    // continue the pattern past the largest size.
    const Case cases[] = {
        {"TBTAnalogMux", 21, 1, true},  {"TBTAnalogMux", 4, 1, true},
        {"TBTAnalogMux", 5, 1, false},  {"TBTAnalogMux", 12, 2, false},
        {"TBTAnalogMux", 0, 1, false},  {"TBTAnalogMux", 100000, 1, false},
        {"TBTAnalogDemux", 6, 16, true}, {"TBTAnalogDemux", 3, 2, true},
        {"TBTAnalogDemux", 7, 32, false}, {"TBTAnalogDemux", 4, 8, false},
        {"TBTAnalogDemux", -1, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.inputs << "/" << c.outputs);
        auto comp = Create(c.cls);
        const QByteArray part = ComponentPart(c.inputs, c.outputs, 44);
        if (c.ok) {
            EXPECT_TRUE(Read(*comp, part));
            EXPECT_EQ(comp->InputCount, c.inputs);
        } else {
            // A refused count is an exception, not a false result, so a caller of Read has to be
            // ready for it.
            EXPECT_THROW(Read(*comp, part), EFilerError);
        }
    }
}

TEST_F(AnalogMuxTest, DialogChoosesTheSize)
{
    Ctx().CurrentLanguage = 1;
    auto d = Create<TBTAnalogDemux>();
    TScopedDialogResponder responder;
    responder.Answer([&](QDialog& dlg) {
        EXPECT_EQ(dlg.windowTitle(), "ADMX");
        EXPECT_EQ(Host(dlg).HelpContext, 18460);
        auto* combo = Row<TComboPropEditor>(dlg, 0);
        if (!combo)
            return int(mrCancel);
        EXPECT_EQ(combo->NameLabel->text(), "Channels");
        // The index in the box is the size code: 2 stands for the eight channels at the start, and
        // 3 gives 2 << 3 = 16 outputs with 6 inputs.
        EXPECT_EQ(combo->Combo->currentIndex(), 2);
        combo->Combo->setCurrentIndex(3);
        return int(mrOk);
    });
    EXPECT_EQ(d->EditProperties(), mrOk);
    EXPECT_EQ(d->OutputCount, 16);
    EXPECT_EQ(d->InputCount, 6);
}

} // namespace
