// Ground, step delay and power-on reset: levels and sequences on real pins, the delay's ring
// across delay changes and stored delays out of range, dialog, records, timing on a fake clock.
#include "components/ComponentTestSupport.h"
#include "components/digital/GroundDelay.h"
#include "components/digital/RegisterDigital.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "platform/Clock.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QSpinBox>
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

namespace {

constexpr Extended Open = std::numeric_limits<Extended>::quiet_NaN(); // input unconnected

class GroundDelayTest : public TComponentTest<RegisterCombinationalComponents, true> {
protected:
    // A one-input component record in the layout of a file version, then `extra`.
    static QByteArray OldRecord(uint8_t version, int inputs, int outputs,
                                const std::function<void(TWriter&)>& extra)
    {
        // The five leading Integers and the Boolean stand in a record of any version. What follows
        // depends on the version, so the reader has to be given the same version that the record
        // was built for.
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        for (int v : {0, 100, 200, inputs, outputs})
            w.WriteInteger(v); // DataVersion, X, Y, inputs, outputs
        w.WriteBoolean(false);
        // From version 3 there is one inversion flag per pin, inputs before outputs. The first
        // flag alone is true, so a 1/1 record loads with its input inverted, while in a record
        // without inputs the mark falls on the first output.
        if (version >= 3) {
            for (int i = 0; i < inputs + outputs; ++i)
                w.WriteBoolean(i == 0);
        }
        // From version 40 a Boolean and the label text follow. Older records end their common part
        // without them, and the label then falls back to the type name.
        if (version >= 40) {
            w.WriteBoolean(true);
            w.WriteString(QStringLiteral("Alt"));
        }
        // The class's own values go behind the common part; for the delay this is one Integer.
        extra(w);
        return data;
    }
};

// Pixels of the component's own marks (Paint less the plain block symbol) in red and in lime.
struct TMarkPixels {
    int red = 0;
    int lime = 0;
};
TMarkPixels MarkPixels(TIOBauteil& c)
{
    TMarkPixels n;
    for (const TOwnPixel& px : OwnPaintPixels(c, QSize(500, 500), 16.0, 200)) {
        const QColor& q = px.colour;
        // The limits accept nearly pure colours and drop blended edge pixels: half red on black,
        // about (128, 0, 0), stays below 160 and is not counted. Pure red and pure lime each meet
        // just one of the two tests.
        if (q.red() > 160 && q.green() < 100 && q.blue() < 100)
            ++n.red;
        if (q.green() > 160 && q.red() < 100 && q.blue() < 100)
            ++n.lime;
    }
    return n;
}

// --- Ground ----------------------------------------------------------------------------------

TEST_F(GroundDelayTest, GroundHoldsItsOutputLow)
{
    auto g = Create<TBTMasse>();
    ASSERT_TRUE(g);
    EXPECT_TRUE(g->Prefix().isEmpty());
    EXPECT_EQ(g->InputCount, 0);
    ASSERT_EQ(g->OutputCount, 1);
    EXPECT_TRUE(g->Outputs[0]->Name().isEmpty());
    EXPECT_FALSE(g->Editable);
    EXPECT_EQ(g->HelpContext, 18525);
    // Indexed by CurrentLanguage: 0 German, 1 English, 2 French.
    const char* names[] = {"Masse", "Ground", "Masse"};
    for (uint8_t lang = 0; lang < 3; ++lang) {
        Ctx().CurrentLanguage = lang;
        EXPECT_EQ(g->GetTypeName(), QString::fromUtf8(names[lang]));
    }

    // A high level is put on the pin first, so that the 0 afterwards can come from nothing but the
    // reset.
    g->Outputs[0]->Value = 5.0L;
    g->SimReset();
    EXPECT_EQ(g->Outputs[0]->Value, 0.0L);
    // 3.0 is neither of the two logic levels, so it survives only if the step leaves the pin
    // alone.
    g->Outputs[0]->Value = 3.0L;
    g->Calculate(); // writes nothing
    EXPECT_EQ(g->Outputs[0]->Value, 3.0L);

    // The inversion sits in the pin: ground still puts out low, and the pin turns that into 5.
    g->Outputs[0]->SetInverted(true);
    g->SimReset();
    EXPECT_EQ(g->Outputs[0]->Value, 5.0L);

    // On a shared net ground contributes low: the other driver decides.
    g->Outputs[0]->SetInverted(false);
    // A second ground with an inverted output serves as the high driver of the net.
    auto other = Create<TBTMasse>();
    other->Outputs[0]->SetInverted(true);
    // Both pins get the same list, and each pin is itself a member of it. The net level is worked
    // out over this list, so both sides have to know it.
    g->Outputs[0]->SetSameNet({g->Outputs[0].get(), other->Outputs[0].get()});
    other->Outputs[0]->SetSameNet(g->Outputs[0]->SameNet());
    other->SimReset();
    // Ground writes last and its pin still reads 5: a low contribution does not pull down a net
    // that another pin holds high.
    g->SimReset();
    EXPECT_EQ(g->Outputs[0]->Value, 5.0L);
    other->Outputs[0]->SetInverted(false);
    // Just the other driver is reset here, yet ground's pin is read next. A write on one pin of
    // the net therefore has to update the value of the other one too.
    other->SimReset();
    EXPECT_EQ(g->Outputs[0]->Value, 0.0L);
}

// --- Step delay ------------------------------------------------------------------------------

TEST_F(GroundDelayTest, DelayPutsOutTheInputOfDelayStepsAgo)
{
    struct Case {
        const char* name;
        int32_t delay;
        bool invertIn, invertOut;
        std::vector<Extended> in;  // Open: unconnected in that step
        std::vector<Extended> out;
    };
    // Until the delay has passed the output shows the cleared ring: delay 3 gives three zeros,
    // then the first input. An open input counts as 5. An inverted input is reduced to levels,
    // with 2.5 still low (giving 5) and 2.6 already high (giving 0). An inverted output swaps 0
    // and 5 but turns 2 into -2, so it is not simply 5 minus the value.
    const Case cases[] = {
        {"three steps", 3, false, false, {1, 2, 3, 4, 5}, {0, 0, 0, 1, 2}},
        {"one step is a register", 1, false, false, {7, -2, 0.5, 9}, {0, 7, -2, 0.5}},
        {"open input", 2, false, false, {Open, Open, Open, Open}, {0, 0, 5, 5}},
        {"inverted input reads levels", 1, true, false, {5, 2.5, 2.6, Open}, {0, 0, 5, 0}},
        {"inverted output", 1, false, true, {5, 0, 2, 9}, {5, 0, 5, -2}},
        {"hundred steps", 100, false, false, {}, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = Create<TBTVerzoegerung>();
        c->Delay = k.delay;
        c->Inputs[0]->SetInverted(k.invertIn);
        c->Outputs[0]->SetInverted(k.invertOut);
        TBauteilPin source;
        c->SimReset();
        std::vector<Extended> in = k.in;
        std::vector<Extended> out = k.out;
        // The empty row is filled in here: the input in step t is t + 1, and the output stays 0
        // for 100 steps, then runs 1, 2 and so on up to 150. The 250 steps take the longest delay
        // round its ring more than twice.
        if (in.empty()) {
            for (int t = 0; t < 250; ++t) {
                in.push_back(t + 1);
                out.push_back(t < 100 ? 0 : t + 1 - 100);
            }
        }
        for (size_t t = 0; t < in.size(); ++t) {
            // NaN is the one value that differs from itself, so this comparison finds Open;
            // comparing with == Open would be false for every input.
            const bool open = in[t] != in[t];
            // A null source disconnects the input for this step. The pin is connected again as
            // soon as a number follows.
            c->Inputs[0]->SetSource(open ? nullptr : &source);
            source.Value = open ? 0.0L : in[t];
            c->Calculate();
            ASSERT_EQ(c->Outputs[0]->Value, out[t]) << "step " << t + 1;
        }
    }
}

// A run that changes the delay goes on from the ring it has, without leaving it.
TEST_F(GroundDelayTest, DelayChangedDuringARunContinues)
{
    struct Case {
        int32_t from, to;
        int stepsBefore;
    };
    // The pairs shorten and lengthen the delay, with the change falling at different places in the
    // ring. In 10 -> 2 after 7 steps, for example, the write position may lie well beyond the new
    // delay at the moment of the change.
    const Case cases[] = {{10, 2, 7}, {10, 2, 10}, {2, 10, 1}, {100, 1, 57}, {1, 100, 3}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.from << " -> " << k.to << " after " << k.stepsBefore);
        auto c = Create<TBTVerzoegerung>();
        TBauteilPin source;
        c->Inputs[0]->SetSource(&source);
        c->Delay = k.from;
        c->SimReset();
        int t = 0;
        for (; t < k.stepsBefore; ++t) {
            // The input equals the number of the step, so an output value tells directly which
            // step it was stored in. t runs on through all three loops to keep these numbers
            // unique.
            source.Value = t;
            c->Calculate();
        }
        c->Delay = k.to;
        // The transition gets three rounds of the new delay and three steps more: 9 steps for 10
        // -> 2, 303 for 1 -> 100. The output is left open during this time; what has to hold is
        // that the write position stays inside the ring.
        for (int n = 0; n < 3 * k.to + 3; ++n, ++t) {
            source.Value = t;
            c->Calculate();
            // Positions count from 1. The upper bound uses the larger of both delays, because
            // after a shortening the position may still stand in the old, longer range; for 10 ->
            // 2 it may reach 11.
            EXPECT_GE(c->WritePosition, 1);
            EXPECT_LE(c->WritePosition, std::max(k.from, k.to) + 1);
        }
        // Settled: the input of `to` steps ago.
        for (int n = 0; n < 5; ++n, ++t) {
            source.Value = t;
            c->Calculate();
            // For 10 -> 2 after 7 steps the check begins at t = 16 and expects 14.
            EXPECT_EQ(c->Outputs[0]->Value, Extended(t - k.to));
        }
    }
}

TEST_F(GroundDelayTest, DelayRegistryTextsAndHint)
{
    auto c = Create<TBTVerzoegerung>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Prefix(), QStringLiteral("DLY"));
    EXPECT_TRUE(c->Editable);
    EXPECT_EQ(c->HelpContext, 18535);
    EXPECT_EQ(c->Delay, 1);
    EXPECT_EQ(c->Inputs[0]->Name(), QStringLiteral("E"));
    EXPECT_EQ(c->Outputs[0]->Name(), QStringLiteral("A"));
    const char* names[] = {"Verzögerung", "Delay", "Délais"};
    for (uint8_t lang = 0; lang < 3; ++lang) {
        Ctx().CurrentLanguage = lang;
        EXPECT_EQ(c->GetTypeName(), QString::fromUtf8(names[lang]));
    }
    // The loop ends on French, but the hint below is expected with the German name.
    Ctx().CurrentLanguage = 0;
    c->SetNumber(4);
    c->Delay = 37;
    // The hint has three parts divided by carriage returns: prefix with number, name, and the
    // delay.
    EXPECT_EQ(c->GetHint(), QString::fromUtf8("DLY 4\rVerzögerung\r= 37"));
}

TEST_F(GroundDelayTest, DelayDialog)
{
    struct Case {
        bool running;
        int answer;
        int32_t expect;
        size_t rows;
    };
    // During a simulation the dialog is reduced from four rows to one, but that row is the delay,
    // which can still be changed. Cancel has to keep 5 although the field already shows 42.
    const Case cases[] = {{false, mrOk, 42, 4u}, {false, mrCancel, 5, 4u}, {true, mrOk, 42, 1u}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.running << " " << k.answer);
        Ctx().SimRunning = k.running;
        auto c = Create<TBTVerzoegerung>();
        c->Delay = 5;
        c->SetLabel(QStringLiteral("Takt"));
        TScopedDialogResponder responder;
        // The answer is called while EditProperties has the dialog open, so its checks see the
        // dialog as the user would. The value it returns becomes the modal result.
        responder.Answer([&](QDialog& d) {
            EXPECT_EQ(Host(d).PropScrollbox->Rows().size(), k.rows);
            EXPECT_EQ(Host(d).HelpContext, 18535);
            auto* spin = d.findChild<TWLXSpinEdit*>(QStringLiteral("Spin"));
            EXPECT_EQ(spin->Value(), 5);
            EXPECT_EQ(spin->MinValue(), 1);
            EXPECT_EQ(spin->MaxValue(), 100);
            // The field is changed before the result is returned, in the cancelled case too. This
            // separates editing the field from taking its value over into Delay.
            spin->SetValue(42);
            return k.answer;
        });
        EXPECT_EQ(c->EditProperties(), k.answer);
        EXPECT_EQ(responder.Titles().value(0), QStringLiteral("Takt"));
        EXPECT_EQ(c->Delay, k.expect);
    }
}

// The delay follows the component record as an Integer, in every file version.
TEST_F(GroundDelayTest, DelayRecordRoundTripAndOlderVersions)
{
    auto c = Create<TBTVerzoegerung>();
    c->Delay = 37;
    c->Inputs[0]->SetInverted(true);
    c->SetLabel(QStringLiteral("Puffer"));
    const QByteArray data = Write(*c);
    auto copy = Create<TBTVerzoegerung>();
    ASSERT_TRUE(Read(*copy, data, 44));
    EXPECT_EQ(copy->Delay, 37);
    EXPECT_TRUE(copy->Inputs[0]->Inverted());
    EXPECT_EQ(copy->GetLabel(), QStringLiteral("Puffer"));
    // Writing the copy again has to give the same bytes, which also covers values that are not
    // compared one by one above.
    EXPECT_EQ(Write(*copy), data);
    // The Integer is the record's last value: tag 2, one byte.
    EXPECT_EQ(data.right(2), QByteArray::fromHex("0225"));

    // The versions lie on both sides of the two layout changes: 2 and 3 around the inversion
    // flags, 39 and 40 around the label. The delay of 12 has to be found behind each of these
    // layouts.
    for (uint8_t version : {2, 3, 39, 40}) {
        SCOPED_TRACE(int(version));
        const QByteArray old = OldRecord(version, 1, 1, [](TWriter& w) { w.WriteInteger(12); });
        auto r = Create<TBTVerzoegerung>();
        ASSERT_TRUE(Read(*r, old, version));
        EXPECT_EQ(r->Delay, 12);
        EXPECT_EQ(r->Inputs[0]->Inverted(), version >= 3);
        EXPECT_EQ(r->GetLabel(),
                  version >= 40 ? QStringLiteral("Alt") : QString::fromUtf8("Verzögerung"));
    }
}

// The ring has 100 places: a stored delay outside 1 .. 100 is clamped into that range, and the
// component steps safely with it.
TEST_F(GroundDelayTest, StoredDelayOutsideTheRingIsClamped)
{
    struct Case {
        int32_t stored, expect;
    };
    // Both ends of the int32_t range are included next to the nearest misses 0 and 101; 50 shows
    // that a valid value is left as it is.
    const Case cases[] = {{0, 1},
                          {-5, 1},
                          {std::numeric_limits<int32_t>::min(), 1},
                          {101, 100},
                          {1000000, 100},
                          {std::numeric_limits<int32_t>::max(), 100},
                          {50, 50}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.stored);
        const QByteArray data =
            OldRecord(44, 1, 1, [&](TWriter& w) { w.WriteInteger(k.stored); });
        auto c = Create<TBTVerzoegerung>();
        ASSERT_TRUE(Read(*c, data, 44));
        EXPECT_EQ(c->Delay, k.expect);
        c->Inputs[0]->SetInverted(false); // the record marks it; values pass plain here
        TBauteilPin source;
        c->Inputs[0]->SetSource(&source);
        c->SimReset();
        // Two full delays and one step more, 201 steps for a delay of 100: zeros up to step 100,
        // then 1 in step 101, and the reading goes on after the ring has been refilled.
        for (int t = 1; t <= 2 * k.expect + 1; ++t) {
            source.Value = t;
            c->Calculate();
            EXPECT_EQ(c->Outputs[0]->Value, t > k.expect ? Extended(t - k.expect) : 0.0L);
        }
    }
}

TEST_F(GroundDelayTest, RecordsWithOtherPinCountsAreRefused)
{
    struct Case {
        int which; // 0 ground, 1 delay, 2 power-on reset
        int inputs, outputs;
    };
    // Ground and reset need 0 inputs and 1 output, the delay 1 and 1. Each row departs from this
    // with too few or too many pins.
    const Case cases[] = {{0, 1, 1}, {0, 0, 2}, {1, 0, 1}, {1, 1, 0},
                          {1, 2, 1}, {2, 0, 0}, {2, 1, 1}};
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << k.which << " " << k.inputs << "/" << k.outputs);
        // The trailing 1 is a valid delay, so in the delay rows the pin counts are the sole reason
        // for a refusal.
        const QByteArray data =
            OldRecord(44, k.inputs, k.outputs, [](TWriter& w) { w.WriteInteger(1); });
        std::unique_ptr<TIOBauteil> c;
        if (k.which == 0)
            c = Create<TBTMasse>();
        else if (k.which == 1)
            c = Create<TBTVerzoegerung>();
        else
            c = Create<TBTPowerOnReset>();
        try {
            Read(*c, data, 44);
            // This is reached only when Read returns without throwing. The handler then also
            // checks the kind, so a different filer error does not pass as a refusal.
            ADD_FAILURE() << "record accepted";
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.kind(), EFilerError::InvalidData);
        }
    }
}

// --- Power-on reset --------------------------------------------------------------------------

TEST_F(GroundDelayTest, PowerOnResetTimesFromTheFirstStep)
{
    struct Case {
        const char* name;
        uint32_t startMs; // tick count at the reset
        std::vector<std::pair<uint32_t, Extended>> steps; // ms after the reset, output after it
    };
    // Time counts from the first step, not from the reset. With that step at 3 ms the output is
    // high up to 13 (10 ms elapsed), low from 14 (11 ms) to 103 (100 ms), and high again at 104. A
    // second step after 200 ms finds the low phase already over. The last row starts 16 ms before
    // the 32-bit counter overflows, so the low phase spans the overflow and the difference has to
    // be taken unsigned.
    const Case cases[] = {
        {"ordinary",
         1000,
         {{3, 5}, {8, 5}, {13, 5}, {14, 0}, {60, 0}, {103, 0}, {104, 5}, {500, 5}}},
        {"late second step skips the low phase", 0, {{0, 5}, {200, 5}, {210, 5}}},
        {"counter wraps", 0xFFFFFFF0u, {{0, 5}, {11, 0}, {100, 0}, {101, 5}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TScopedFakeClock fake;
        fake.clock.AdvanceMs(k.startMs);
        auto c = Create<TBTPowerOnReset>();
        // The output starts low, so that the 5 checked next has to come from the reset.
        c->Outputs[0]->Value = 0.0L;
        c->SimReset();
        EXPECT_EQ(c->Outputs[0]->Value, 5.0L);
        EXPECT_TRUE(c->Active);
        uint32_t now = 0;
        for (const auto& [ms, out] : k.steps) {
            // The table holds times since the reset, whereas the clock takes increments: from 3 to
            // 8 it moves by 5.
            fake.clock.AdvanceMs(ms - now);
            now = ms;
            c->Calculate();
            EXPECT_EQ(c->Outputs[0]->Value, out) << "at " << ms << " ms";
        }
        EXPECT_FALSE(c->Active);
        // Done: later steps write nothing.
        c->Outputs[0]->Value = 1.0L;
        c->Calculate();
        EXPECT_EQ(c->Outputs[0]->Value, 1.0L);
        // A new run times afresh.
        c->SimReset();
        // The first step after the second reset sets the new starting time. 11 ms later the output
        // is low again, as 14 - 3 in the first table; a starting time kept from the old run would
        // be past the low phase.
        fake.clock.AdvanceMs(1);
        c->Calculate();
        fake.clock.AdvanceMs(11);
        c->Calculate();
        EXPECT_EQ(c->Outputs[0]->Value, 0.0L);
    }
}

TEST_F(GroundDelayTest, PowerOnResetPinsAndTexts)
{
    auto c = Create<TBTPowerOnReset>();
    ASSERT_TRUE(c);
    EXPECT_EQ(c->Prefix(), QStringLiteral("PON"));
    EXPECT_EQ(c->InputCount, 0);
    ASSERT_EQ(c->OutputCount, 1);
    EXPECT_TRUE(c->Outputs[0]->Name().isEmpty());
    EXPECT_FALSE(c->Editable);
    EXPECT_EQ(c->HelpContext, 18540);
    const char* names[] = {"Power-On-Reset", "Power-On-Reset", "Reset à la mise\rsous tension"};
    for (uint8_t lang = 0; lang < 3; ++lang) {
        Ctx().CurrentLanguage = lang;
        EXPECT_EQ(c->GetTypeName(), QString::fromUtf8(names[lang]));
    }
    const QByteArray data = Write(*c);
    auto copy = Create<TBTPowerOnReset>();
    ASSERT_TRUE(Read(*copy, data, 44));
    EXPECT_EQ(Write(*copy), data);
}

// Ground's plate, the delay's dots and the reset's "R" in the symbol colour, red while selected.
TEST_F(GroundDelayTest, SymbolMarks)
{
    std::vector<std::unique_ptr<TIOBauteil>> items;
    items.push_back(Create<TBTMasse>());
    items.push_back(Create<TBTVerzoegerung>());
    items.push_back(Create<TBTPowerOnReset>());
    for (auto& c : items) {
        SCOPED_TRACE(c->ClassName());
        // Lime stands apart from the red used for selection, so the two counts show which colour
        // the marks were painted in.
        c->SymbolColor = clLime;
        TMarkPixels plain = MarkPixels(*c);
        EXPECT_GT(plain.lime, 0);
        EXPECT_EQ(plain.red, 0);
        // Selection overrides the symbol colour completely: no lime pixel may be left.
        c->Selected = true;
        TMarkPixels selected = MarkPixels(*c);
        EXPECT_GT(selected.red, 0);
        EXPECT_EQ(selected.lime, 0);
    }
}

} // namespace
