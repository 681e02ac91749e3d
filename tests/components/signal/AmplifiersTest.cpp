// Amplifier, gain, offset, supply and the random value: results, records, symbols' texts,
// dialogs, and the random value on a fixed seed.
#include "components/ComponentTestSupport.h"
#include "components/signal/Amplifiers.h"
#include "components/signal/RegisterSignalBlocks.h"
#include "platform/ModalDialogs.h"
#include "platform/ValueText.h"

#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <limits>
#include <set>

namespace {

// Stands for a pin that is left unconnected. NaN is the one value that is unequal to itself, which
// the comparison in the amplifier test uses to skip the pin.
constexpr Extended Open = std::numeric_limits<Extended>::quiet_NaN();

class AmplifiersTest : public TComponentTest<RegisterSignalBlocks, true> {};

TEST_F(AmplifiersTest, AmplifierGainAndOffset)
{
    struct Case {
        Extended in, a, off, out;
    };
    // The first row is 2 * 3 + 1 = 7. In the fifth, 1e19 * 1e12 is 1e31, far beyond the limit of
    // 1e20, so the offset of 5 no longer shows. The last row sets no pin and expects 0.
    const Case cases[] = {
        {2, 3, 1, 7},
        {2, 1e15L, 0, 2e12L},     // the gain counts as 1e12
        {2, -1e15L, 0, -2e12L},
        {1e30L, 1, 0, 1e20L},     // input limited first
        {1e19L, 1e12L, 5, 1e20L}, // then the result
        {Open, Open, Open, 0},
    };
    for (const Case& c : cases) {
        // A new amplifier for each row, so that a pin left open in one row does not still hold the
        // value of the row before.
        auto amp = Create<TBTVerstaerker>();
        TInputs in(*amp);
        const Extended v[] = {c.in, c.a, c.off};
        for (int i = 0; i < 3; ++i) {
            // False for NaN alone: an Open entry leaves pin i untouched. The pins are 0 the
            // signal, 1 the gain and 2 the offset.
            if (v[i] == v[i])
                in.Set(i, v[i]);
        }
        amp->Calculate();
        EXPECT_EQ(amp->Outputs[0]->Value, c.out) << double(c.in) << " " << double(c.a);
    }

    auto g = Create<TBTGain>();
    g->Gain = -2.5L;
    TInputs gin(*g);
    gin.Set(0, 4);
    g->Calculate();
    EXPECT_EQ(g->Outputs[0]->Value, -10.0L);
    // The input still holds 4, so the 0 comes from the reset; calculating again would give -10.
    g->SimReset();
    EXPECT_EQ(g->Outputs[0]->Value, 0.0L);

    auto o = Create<TBTOffset>();
    o->Offset = 0.5L;
    TInputs oin(*o);
    oin.Set(0, 4);
    o->Calculate();
    EXPECT_EQ(o->Outputs[0]->Value, 4.5L);
}

TEST_F(AmplifiersTest, RecordsAndHints)
{
    auto g = Create<TBTGain>();
    g->Gain = 12.5L;
    auto gb = Create<TBTGain>();
    ASSERT_TRUE(Read(*gb, Write(*g)));
    EXPECT_EQ(gb->Gain, 12.5L);
    // Compared through ValueToText, so the test does not depend on how the number is written out,
    // and endsWith leaves the beginning of the hint open.
    EXPECT_TRUE(gb->GetHint().endsWith(QStringLiteral("\r= ") + ValueToText(12.5L)));

    auto o = Create<TBTOffset>();
    o->Offset = -3.0L;
    auto ob = Create<TBTOffset>();
    ASSERT_TRUE(Read(*ob, Write(*o)));
    EXPECT_EQ(ob->Offset, -3.0L);

    auto r = Create<TBTRandom>();
    r->Digital = true;
    r->RangeMin = -7;
    r->RangeMax = 200;
    // The pins follow the mode and range here, after the three fields are set.
    r->ApplyMode();
    auto rb = Create<TBTRandom>();
    ASSERT_TRUE(Read(*rb, Write(*r)));
    EXPECT_TRUE(rb->Digital);
    EXPECT_EQ(rb->RangeMin, -7);
    EXPECT_EQ(rb->RangeMax, 200);
    // ApplyMode is not called on rb, so reading the record has to build the pins itself: 200 lies
    // between 128 and 255 and needs eight, B7 down to B0.
    EXPECT_EQ(PinNames(rb->Outputs), Numbered("B", 7, 0));
    EXPECT_TRUE(rb->GetHint().endsWith(QStringLiteral("\rdigital")));
    // Without ApplyMode the pins stay as they were; the hint goes by the field and changes at
    // once.
    r->Digital = false;
    EXPECT_TRUE(r->GetHint().endsWith(QStringLiteral("\r-7...200")));
}

TEST_F(AmplifiersTest, SupplyIsHighFromTheStart)
{
    auto vcc = Create<TBTVcc>();
    EXPECT_TRUE(vcc->Prefix().isEmpty());
    EXPECT_TRUE(vcc->Outputs[0]->Name().isEmpty());
    EXPECT_EQ(vcc->InputCount, 0);
    // High right after the reset, before any Calculate, so the first step of a run already finds 5
    // at the supply.
    vcc->SimReset();
    EXPECT_EQ(vcc->Outputs[0]->Value, 5.0L);
    vcc->SimEnd();
    vcc->Calculate();
    EXPECT_EQ(vcc->Outputs[0]->Value, 5.0L);
}

TEST_F(AmplifiersTest, RandomOutputBits)
{
    struct Case {
        int32_t max;
        int bits;
    };
    // The result is the smallest number of bits, at least one, that can hold max. 3 fits in two
    // bits and 4 needs three; 99999 lies between 65536 and 131071 and takes 17. Zero and negative
    // limits still give one pin.
    for (const Case& c : {Case{-5, 1}, {0, 1}, {1, 1}, {2, 2}, {3, 2}, {4, 3}, {7, 3},
                          {128, 8}, {255, 8}, {256, 9}, {99999, 17}}) {
        EXPECT_EQ(TBTRandom::BitsFor(c.max), c.bits) << c.max;
    }
}

// The generator is seeded from the clock at the start of a run: on the test's clock every run
// gives the same values.
TEST_F(AmplifiersTest, RandomValuesOnAFixedSeed)
{
    TScopedFakeClock clock;
    auto r = Create<TBTRandom>();
    r->Digital = true;
    r->RangeMin = 0;
    r->RangeMax = 255;
    r->ApplyMode();
    // An ASSERT, because value() below indexes eight outputs without a check of its own.
    ASSERT_EQ(r->OutputCount, 8);

    // Puts the number together from the pins. The highest bit comes first in Outputs, so bit k is
    // at index 7 - k: the last output alone high reads as 1, the first alone as 128.
    auto value = [&] {
        int v = 0;
        for (int k = 0; k < 8; ++k)
            v |= (r->Outputs[size_t(7 - k)]->Value >= 2.5L ? 1 : 0) << k;
        return v;
    };
    // Starts the generator again and returns the 1000 values that 5000 steps bring. In a fifth
    // step the value is recorded without being compared, as a draw may repeat the one before.
    auto run = [&] {
        std::vector<int> values;
        r->SimReset();
        for (int step = 1; step <= 5000; ++step) {
            const int before = value();
            r->Calculate();
            if (step % 5 != 0)
                EXPECT_EQ(value(), before) << "step " << step; // new values in every fifth step
            else
                values.push_back(value());
        }
        return values;
    };
    const std::vector<int> first = run();
    EXPECT_EQ(run(), first);
    std::set<int> seen(first.begin(), first.end());
    // Both ends of the range must turn up. An even draw of 1000 from 256 values meets about 251
    // different ones, so 200 leaves room, and the fixed seed keeps the outcome the same each time.
    EXPECT_EQ(*seen.begin(), 0);
    EXPECT_EQ(*seen.rbegin(), 255);
    EXPECT_GT(seen.size(), 200u);

    // Analog from -5 to 5 stays in [-5, 5); a reversed range counts from RangeMin upwards.
    r->Digital = false;
    r->RangeMin = -5;
    r->RangeMax = 5;
    r->ApplyMode();
    ASSERT_EQ(PinNames(r->Outputs), QStringList{"A"});
    r->SimReset();
    // Both start beyond the opposite end of the range, so the first value read replaces them both.
    Extended lo = 10, hi = -10;
    for (int step = 0; step < 5000; ++step) {
        r->Calculate();
        lo = std::min(lo, Extended(r->Outputs[0]->Value));
        hi = std::max(hi, Extended(r->Outputs[0]->Value));
    }
    // The outer bounds hold the values in the range; the inner ones demand that they come within
    // 0.1 of either end, so a generator stuck in the middle would fail.
    EXPECT_GE(lo, -5.0L);
    EXPECT_LT(lo, -4.9L);
    EXPECT_LT(hi, 5.0L);
    EXPECT_GT(hi, 4.9L);
}

TEST_F(AmplifiersTest, RandomDialogSetsModeAndRange)
{
    Ctx().CurrentLanguage = 1;
    auto r = Create<TBTRandom>();
    TScopedDialogResponder responder;
    QStringList captions;
    responder.Answer([&](QDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Random");
        EXPECT_EQ(Host(d).HelpContext, 18545);
        for (const auto& row : Host(d).PropScrollbox->Rows())
            captions << row->Editor->NameLabel->text();
        auto* mode = Row<TComboPropEditor>(d, 0);
        auto* hi = Row<TSpinPropEditor>(d, 2);
        // Ends the dialog instead of using a null row; the mrOk expected from EditProperties then
        // fails the test.
        if (!mode || !hi)
            return int(mrCancel);
        EXPECT_EQ(mode->Combo->itemText(1), "Digital");
        mode->Combo->setCurrentIndex(1);
        hi->Spin->SetValue(100);
        return int(mrOk);
    });
    EXPECT_EQ(r->EditProperties(), mrOk);
    EXPECT_EQ(captions, (QStringList{"Output", "Range [min]", "Range [max]"}));
    EXPECT_TRUE(r->Digital);
    // The dialog has applied the new mode itself: 100 needs seven bits, so the pins are B6 to B0.
    EXPECT_EQ(PinNames(r->Outputs), Numbered("B", 6, 0));

    // A mode box left without a choice keeps the mode, either one.
    for (const bool digital : {false, true}) {
        responder.Answer([&](QDialog& d) {
            // Index -1 clears the choice of a combo box. Both modes are tried because code that
            // took -1 for one fixed mode would still pass with that one.
            if (auto* mode = Row<TComboPropEditor>(d, 0))
                mode->Combo->setCurrentIndex(-1);
            return int(mrOk);
        });
        r->Digital = digital;
        EXPECT_EQ(r->EditProperties(), mrOk);
        EXPECT_EQ(r->Digital, digital);
    }
}

TEST_F(AmplifiersTest, GainAndOffsetDialogs)
{
    Ctx().CurrentLanguage = 1;
    auto g = Create<TBTGain>();
    auto o = Create<TBTOffset>();
    TScopedDialogResponder responder;
    QStringList captions;
    auto answer = [&](const char* text) {
        // The text is captured by value because the answer runs later, when the parameter of this
        // lambda is gone; captions outlives the dialogs and is taken by reference.
        responder.Answer([&captions, text](QDialog& d) {
            captions << Host(d).PropScrollbox->Rows()[0]->Editor->NameLabel->text();
            if (auto* edit = Row<TEditPropEditor>(d, 0))
                edit->Edit->setText(QString::fromLatin1(text));
            return int(mrOk);
        });
    };
    answer("3.5");
    g->EditProperties();
    answer("-0.25");
    // The second dialog runs in another language, and its number is typed with a decimal point
    // there too.
    Ctx().CurrentLanguage = 0;
    o->EditProperties();
    EXPECT_EQ(captions, (QStringList{"Gain", "Offset"}));
    EXPECT_EQ(g->Gain, 3.5L);
    EXPECT_EQ(o->Offset, -0.25L);
}

} // namespace
