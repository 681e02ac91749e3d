// Arithmetic blocks: results on real pins, zero divisors, registry, pins and texts, records.
#include "components/ComponentTestSupport.h"
#include "components/analog/Arithmetic.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <limits>
#include <memory>
#include <vector>

namespace {

// NaN is the one value that compares unequal to itself, so Attach can recognise this marker; the
// NaN itself is not fed to a block, because such an input gets no source.
constexpr Extended Open = std::numeric_limits<Extended>::quiet_NaN(); // unconnected input

// Fixture for the four arithmetic blocks: the template argument supplies their registration, and
// Attach wires a created block to pins that the fixture owns.
class ArithmeticTest : public TComponentTest<RegisterArithmeticComponents> {
protected:
    // The inputs receive plain pointers to these pins, so the pins must live until the last
    // Calculate that reads them. Holding each through a unique_ptr keeps its address fixed when
    // the vector grows.
    std::vector<std::unique_ptr<TBauteilPin>> drivers;

    // Drives the inputs with the values (Open leaves an input unconnected).
    void Attach(TIOBauteil& c, const std::vector<Extended>& values)
    {
        drivers.clear();
        // The count has to be set before the loop, which indexes Inputs[i] for each value.
        c.SetInputCount(int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i) {
            auto pin = std::make_unique<TBauteilPin>();
            pin->Value = values[i];
            // The self-comparison is true only for NaN. The pointer is taken before the move
            // below, which hands over ownership but leaves the pin at the same address.
            c.Inputs[i]->SetSource(values[i] != values[i] ? nullptr : pin.get());
            drivers.push_back(std::move(pin));
        }
    }
};

TEST_F(ArithmeticTest, Results)
{
    struct Case {
        const char* cls;
        std::vector<Extended> in;
        // Position matters for inputs: "-i" leaves input 0 alone and inverts input 1. An 'o'
        // therefore comes after one character per input, as in "--o" for two inputs.
        const char* inverted; // per input: 'i' inverted; a trailing 'o' inverts the output
        Extended out;
    };
    // Inversion negates a value before it is used: adding 10, 3, 2 with "-i" gives 10 - 3 + 2 = 9,
    // and subtracting 3 from an inverted 10 gives -13. Subtraction and division work from left to
    // right, so 100, 5, 2 divides to 20 and then 10. A zero among the divisors gives 1e12 whatever
    // the dividend, and only an inverted output turns that into -1e12.
    const Case cases[] = {
        {"TBTAdd", {1.5L, 2.25L}, "", 3.75L},
        {"TBTAdd", {10.0L, 3.0L, 2.0L}, "-i", 9.0L},
        {"TBTAdd", {Open, Open}, "", 0.0L},
        {"TBTAdd", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "", 136.0L},
        {"TBTAdd", {1.0L, 2.0L}, "--o", -3.0L},

        {"TBTSub", {10.0L, 3.0L, 2.0L}, "", 5.0L},
        {"TBTSub", {10.0L, 3.0L}, "i", -13.0L},
        {"TBTSub", {Open, 4.0L}, "", -4.0L},

        {"TBTMul", {2.0L, 3.0L, 4.0L}, "", 24.0L},
        {"TBTMul", {5.0L, Open}, "", 0.0L},
        {"TBTMul", {2.0L, 3.0L}, "i", -6.0L},

        {"TBTDiv", {-6.0L, 3.0L}, "", -2.0L},
        {"TBTDiv", {100.0L, 5.0L, 2.0L}, "", 10.0L},
        {"TBTDiv", {1.0L, 3.0L}, "", 1.0L / 3.0L},       // in extended precision
        {"TBTDiv", {6.0L, 0.0L, 2.0L}, "", 1e12L},
        {"TBTDiv", {-6.0L, 0.0L, 2.0L}, "", 1e12L},      // whatever the signs
        {"TBTDiv", {0.0L, 0.0L}, "", 1e12L},
        {"TBTDiv", {6.0L, 3.0L, 0.0L}, "", 1e12L},       // a late zero divisor too
        {"TBTDiv", {6.0L, Open}, "", 1e12L},             // an open input reads 0
        {"TBTDiv", {6.0L, Open}, "-i", 1e12L},           // inverted open input: -0.0
        {"TBTDiv", {6.0L, -3.0L}, "-i", 2.0L},
        {"TBTDiv", {6.0L, 0.0L}, "--o", -1e12L},         // the output's inversion still applies
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cls << " " << c.in.size() << " inputs " << c.inverted);
        auto comp = Create(c.cls);
        ASSERT_TRUE(comp);
        Attach(*comp, c.in);
        // The loop ends at the string's terminator, so an empty string leaves the pins as created
        // and a short one leaves the later inputs untouched.
        for (int i = 0; c.inverted[i] != 0; ++i) {
            if (c.inverted[i] == 'o')
                comp->Outputs[0]->SetInverted(true);
            else
                comp->Inputs[i]->SetInverted(c.inverted[i] == 'i');
        }
        // No row expects 77, so a Calculate that failed to write the output would be noticed.
        comp->Outputs[0]->Value = 77.0L;
        comp->Calculate();
        // The comparison is exact, so 1/3 must match to the last bit of Extended; a quotient
        // rounded to a shorter type would fail where Extended is wider.
        EXPECT_EQ(comp->Outputs[0]->Value, c.out);
    }
}

TEST_F(ArithmeticTest, SimResetClearsTheOutput)
{
    for (const char* cls : {"TBTAdd", "TBTSub", "TBTMul", "TBTDiv"}) {
        auto comp = Create(cls);
        // Starting from a nonzero value shows that the zero comes from SimReset and not from
        // creation.
        comp->Outputs[0]->Value = 42.0L;
        comp->SimReset();
        EXPECT_EQ(comp->Outputs[0]->Value, 0.0L) << cls;
    }
}

TEST_F(ArithmeticTest, RegistryCreatesEveryBlockWithItsSettingsAndNames)
{
    struct Case {
        const char* cls;
        const char* prefix;
        int32_t help;
        const char* de;
        const char* en;
        const char* fr;
    };
    const Case cases[] = {
        {"TBTAdd", "ADD", 18465, "Addierer", "Addition", "Addition"},
        {"TBTSub", "SUB", 18470, "Subtrahierer", "Subtraction", "Soustraction"},
        {"TBTMul", "MUL", 18475, "Multiplizierer", "Multiplication", "Multiplication"},
        {"TBTDiv", "DIV", 18480, "Dividierer", "Division", "Division"},
    };
    // The registry must hold exactly as many classes as the table has rows, so registering another
    // block here also needs a new row.
    EXPECT_EQ(registry.Count(), int(std::size(cases)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        // The language is chosen before creation because the new block's label is expected to be
        // the French type name.
        Ctx().CurrentLanguage = 2;
        auto comp = Create(c.cls);
        ASSERT_TRUE(comp);
        EXPECT_STREQ(comp->ClassName(), c.cls);
        EXPECT_NE(dynamic_cast<TGrundBT*>(comp.get()), nullptr);
        EXPECT_EQ(comp->Prefix(), QString::fromLatin1(c.prefix));
        EXPECT_EQ(comp->HelpContext, c.help);
        EXPECT_TRUE(comp->Editable);
        EXPECT_TRUE(comp->ElementClass().isEmpty());
        EXPECT_EQ(comp->GetLabel(), QString::fromUtf8(c.fr));
        // These two checks stop the test on a wrong count, since the lines below index the pins
        // directly.
        ASSERT_EQ(comp->InputCount, 2);
        ASSERT_EQ(comp->OutputCount, 1);
        EXPECT_EQ(comp->Inputs[0]->Name(), QStringLiteral("E0"));
        EXPECT_EQ(comp->Inputs[1]->Name(), QStringLiteral("E1"));
        EXPECT_EQ(comp->Outputs[0]->Name(), QStringLiteral("A"));

        // The array index is the language number. Language 3 has no name, and an empty text is
        // expected for it.
        const char* names[] = {c.de, c.en, c.fr, ""};
        for (uint8_t lang = 0; lang < 4; ++lang) {
            Ctx().CurrentLanguage = lang;
            EXPECT_EQ(comp->GetTypeName(), QString::fromUtf8(names[lang])) << "language " << int(lang);
        }
    }
}

TEST_F(ArithmeticTest, ChangedInputCountNamesInputsAgain)
{
    auto comp = Create("TBTMul");
    // Growing from 2 to 16 and then shrinking to 3 checks the names in both directions; the output
    // must keep its name throughout.
    comp->SetInputCount(16);
    ASSERT_EQ(comp->Inputs.size(), 16u);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(comp->Inputs[i]->Name(), QStringLiteral("E%1").arg(i));
    comp->SetInputCount(3);
    ASSERT_EQ(comp->Inputs.size(), 3u);
    EXPECT_EQ(comp->Inputs[2]->Name(), QStringLiteral("E2"));
    EXPECT_EQ(comp->Outputs[0]->Name(), QStringLiteral("A"));
}

TEST_F(ArithmeticTest, StreamRoundTripAndOldLayouts)
{
    auto comp = Create("TBTSub");
    comp->SetInputCount(5);
    // Only input 3 is inverted, so checking its neighbour, input 2, as well would reveal flags
    // read back one place off.
    comp->Inputs[3]->SetInverted(true);
    comp->RunTimeAdjustable = true;
    comp->SetLabel(QStringLiteral("Differenz"));
    const QByteArray data = Write(*comp);

    auto copy = Create("TBTSub");
    ASSERT_TRUE(Read(*copy, data, 44));
    EXPECT_EQ(copy->InputCount, 5);
    EXPECT_TRUE(copy->Inputs[3]->Inverted());
    EXPECT_FALSE(copy->Inputs[2]->Inverted());
    EXPECT_TRUE(copy->RunTimeAdjustable);
    EXPECT_EQ(copy->GetLabel(), QStringLiteral("Differenz"));
    EXPECT_EQ(copy->Inputs[4]->Name(), QStringLiteral("E4"));
    // Writing the copy again must give identical bytes, which also covers stored values that are
    // not compared one by one above.
    EXPECT_EQ(Write(*copy), data);

    // Version 39 carries the inversions but no label; version 2 neither.
    struct Case {
        uint8_t version;
        bool inversions;
    };
    for (const Case& c : {Case{2, false}, Case{39, true}}) {
        SCOPED_TRACE(int(c.version));
        // The old record is built by hand, since Write is used here for the current layout only.
        // The flags number four for three inputs and one output, and the first belongs to input 0.
        QByteArray old;
        QBuffer buffer(&old);
        buffer.open(QIODevice::WriteOnly);
        TWriter w(buffer);
        w.WriteInteger(0);
        w.WriteInteger(300);
        w.WriteInteger(300);
        w.WriteInteger(3);
        w.WriteInteger(1);
        w.WriteBoolean(false);
        if (c.inversions) {
            for (bool inv : {true, false, false, false})
                w.WriteBoolean(inv);
        }
        buffer.close();
        auto div = Create("TBTDiv");
        ASSERT_TRUE(Read(*div, old, c.version));
        EXPECT_EQ(div->InputCount, 3);
        EXPECT_EQ(div->Inputs[0]->Inverted(), c.inversions);
        // Neither old layout holds a label, so the block must show its type name instead.
        EXPECT_EQ(div->GetLabel(), QStringLiteral("Dividierer"));
    }
}

TEST_F(ArithmeticTest, RecordWithUnusablePinCountsIsRefused)
{
    // The pairs are no inputs, no outputs, and one output too many for a divider.
    for (auto [inputs, outputs] : {std::pair{0, 1}, std::pair{2, 0}, std::pair{2, 2}}) {
        SCOPED_TRACE(testing::Message() << inputs << "/" << outputs);
        // A plain TIOBauteil takes these counts, so it can produce a well-formed record that the
        // divider must reject for its counts alone.
        TIOBauteil source;
        source.SetInputCount(inputs);
        source.SetOutputCount(outputs);
        auto comp = Create("TBTDiv");
        try {
            Read(*comp, Write(source), 44);
            // Reached only when Read returns without throwing, whatever its result; an exception
            // of another type is not caught here and fails the test as well.
            ADD_FAILURE() << "record accepted";
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.kind(), EFilerError::InvalidData);
        }
    }
}

TEST_F(ArithmeticTest, SymbolInTheSymbolColourOrRedWhenSelected)
{
    for (bool selected : {false, true}) {
        auto comp = Create("TBTAdd");
        comp->SymbolColor = clLime;
        comp->Selected = selected;
        const TMarkPixels n = MarkPixelsInBody(*comp);
        // Each colour is checked for presence and absence, so a symbol drawn partly in the wrong
        // colour fails too.
        EXPECT_EQ(n.lime > 0, !selected);
        EXPECT_EQ(n.red > 0, selected);
    }
}

} // namespace
