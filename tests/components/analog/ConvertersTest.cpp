// A/D and D/A converters: codes over the range, rounding, a range without width, the step
// taken at reset, settings dialog, record, hint, texts, pins and symbol.
#include "components/ComponentTestSupport.h"
#include "components/analog/Converters.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "platform/Colors.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Formats.h"
#include "ui/SettingsDialog.h"
#include "widgets/SpinEdit.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Checks the converters through single calculations: a range and a bit count are set, SimReset
// derives the code step from them, pins are driven and Calculate is compared with a worked table.
// The order matters, since a range changed later does not count until the step is taken again.
// Codes are written as strings of pin levels, highest bit first for the A/D outputs but lowest bit
// first for the D/A inputs, following the pin order of each class. The remaining tests take the
// same settings through the dialog, the record, the hint and the painted symbol.
class ConvertersTest : public TComponentTest<RegisterFormulaComponents, true> {
protected:
    // The output levels from the first output on, "1" for high.
    static std::string Levels(const TIOBauteil& c)
    {
        std::string s;
        // 2.5 lies halfway between the low level 0 and the high level 5.
        for (const auto& pin : c.Outputs)
            s += pin->Value >= 2.5L ? '1' : '0';
        return s;
    }
};

TEST_F(ConvertersTest, AdcCodes)
{
    struct Case {
        int bits;
        Extended min, max, in;
        const char* levels;  // first output (most significant bit) first
    };
    // The code is the distance from the minimum divided by the step, rounded to the nearest
    // integer. In the first case 1.0 / (5 / 255) = 51, binary 00110011. Exact halves go to the
    // even neighbour: 2.5 becomes 2, while 3.5 becomes 4 and 254.5 becomes 254. 4660 is 1234 in
    // hexadecimal, which makes swapped or shifted bits easy to see.
    const Case cases[] = {
        {8, 0, 5, 1.0L, "00110011"},            // code 51 of step 5/255
        {8, 0, 5, 5.5L, "11111111"},            // above the range
        {8, 0, 5, 5.0L, "11111111"},
        {8, 0, 5, -1.0L, "00000000"},           // below the range
        {8, 0, 5, 0.0L, "00000000"},
        {8, 0, 255, 2.5L, "00000010"},          // halves to the even code
        {8, 0, 255, 3.5L, "00000100"},
        {8, 0, 255, 254.5L, "11111110"},
        {8, 0, 255, 200.4L, "11001000"},
        {2, 0, 3, 1.6L, "10"},
        {16, 0, 65535, 65535, "1111111111111111"},
        {16, 0, 65535, 4660, "0001001000110100"},
        {16, -10, 10, -10, "0000000000000000"},
        {16, -10, 10, 10, "1111111111111111"},
        // A range without width has no code step: code 0 for every input.
        {8, 2, 2, 1, "00000000"},
        {8, 2, 2, 2, "00000000"},
        {8, 2, 2, 3, "00000000"},
        // Minimum above maximum: every value clamps to the maximum, the top code.
        {8, 5, 0, -1, "11111111"},
        {8, 5, 0, 7, "11111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits " << double(c.min) << ".."
                                        << double(c.max) << " in " << double(c.in));
        auto adc = Create<TBTADC>();
        adc->SetBits(c.bits);
        adc->Minimum = c.min;
        adc->Maximum = c.max;
        // The reset has to follow the bit count and both limits, because it computes the step from
        // all three.
        adc->SimReset();
        TBauteilPin driver;
        driver.Value = c.in;
        adc->Inputs[0]->SetSource(&driver);
        adc->Calculate();
        EXPECT_EQ(Levels(*adc), c.levels);
        // A range without width must not leave an infinite or undefined step behind, even though
        // the code itself comes out as 0.
        EXPECT_TRUE(std::isfinite(adc->Step));
    }
}

TEST_F(ConvertersTest, DacValues)
{
    struct Case {
        int bits;
        Extended min, max;
        const char* inputs;  // from "D0" on: 1 high, 0 low, o open, i open and inverted
        Extended out;
    };
    // The value is the minimum plus code times step. "10000000" sets only D0 and so means code 1,
    // or 5 / 255. The string for 4660 is the A/D pattern of the same number read backwards. With
    // the limits swapped the step is negative: code 0 gives 5 and code 255 gives 0.
    const Case cases[] = {
        {8, 0, 5, "oooooooo", 5},                 // open inputs read high
        {8, 0, 5, "10000000", 5.0L / 255},
        {8, 0, 5, "00000000", 0},
        {8, 0, 5, "iiiiiiii", 0},                 // inverted open inputs read low
        {16, -10, 10, "1111111111111111", 10},
        {16, 0, 65535, "0010110001001000", 4660},
        {4, 2, 2, "1111", 2},                     // no width: always the minimum
        {8, 5, 0, "11111111", 0},
        {8, 5, 0, "00000000", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inputs);
        auto dac = Create<TBTDAC>();
        dac->SetBits(c.bits);
        dac->Minimum = c.min;
        dac->Maximum = c.max;
        dac->SimReset();
        // The input pins refer to the drivers by address. Holding each driver in its own
        // allocation keeps these addresses valid when the vector grows.
        std::vector<std::unique_ptr<TBauteilPin>> drivers;
        for (int i = 0; i < c.bits; ++i) {
            const char k = c.inputs[i];
            drivers.push_back(std::make_unique<TBauteilPin>());
            drivers.back()->Value = k == '1' ? 5.0L : 0.0L;
            // For "o" and "i" the pin gets no source at all, so the driver made above stays
            // unused. Only "i" is inverted as well, which turns the high level of an open input
            // into a low one.
            dac->Inputs[size_t(i)]->SetSource((k == '1' || k == '0') ? drivers.back().get() : nullptr);
            dac->Inputs[size_t(i)]->SetInverted(k == 'i');
        }
        dac->Calculate();
        // The tolerance grows with the expected value but never falls below 1e-15, so that it
        // stays usable for an expected 0 and allows for the rounding to double.
        EXPECT_NEAR(double(dac->Outputs[0]->Value), double(c.out), 1e-15 * std::fmax(1.0, std::fabs(double(c.out))));
    }
}

TEST_F(ConvertersTest, StepIsTakenAtResetOnly)
{
    auto adc = Create<TBTADC>();
    TBauteilPin driver;
    driver.Value = 100;
    adc->Inputs[0]->SetSource(&driver);
    adc->Minimum = 0;
    adc->Maximum = 255;
    // The range is already set here, yet the code stays 0: setting the limits alone does not
    // compute the step.
    adc->Calculate();  // before any reset the step is 0
    EXPECT_EQ(Levels(*adc), "00000000");
    adc->SimReset();
    adc->Calculate();
    EXPECT_EQ(Levels(*adc), "01100100");  // 100
    // Doubling the maximum would halve the code, but the step from the reset stays in force and
    // the input 100 still gives code 100.
    adc->Maximum = 510;
    adc->Calculate();
    EXPECT_EQ(Levels(*adc), "01100100");
    // The end of a run takes the changed range over as well, without a further SimReset. The step
    // is now 510 / 255 = 2, so the input 100 gives code 50.
    adc->SimEnd();
    adc->Calculate();
    EXPECT_EQ(Levels(*adc), "00110010");  // 50

    auto dac = Create<TBTDAC>();
    dac->Maximum = 255;
    // The inputs are open and read high, so the code is 255 from the start. With the step still 0
    // the output is nevertheless the minimum 0; after the reset the step is 1 and the output 255.
    dac->Calculate();
    EXPECT_EQ(dac->Outputs[0]->Value, 0);
    dac->SimReset();
    dac->Calculate();
    EXPECT_EQ(dac->Outputs[0]->Value, 255);
}

TEST_F(ConvertersTest, RegistryTextsPinsAndHint)
{
    struct Case {
        const char* cls;
        const char* prefix;
        int32_t help;
        const char* names[4];
    };
    const Case cases[] = {
        {"TBTADC", "ADC", 18395, {"A/D-Wandler", "ADC", "Convertisseur\rA/N", ""}},
        {"TBTDAC", "DAC", 18400, {"D/A-Wandler", "DAC", "Convertisseur\rN/A", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(c.cls));
        auto* conv = dynamic_cast<TBTConverter*>(item.get());
        ASSERT_NE(conv, nullptr);
        EXPECT_STREQ(conv->ClassName(), c.cls);
        EXPECT_EQ(conv->Prefix(), QString::fromLatin1(c.prefix));
        EXPECT_EQ(conv->HelpContext, c.help);
        EXPECT_TRUE(conv->Editable);
        EXPECT_TRUE(conv->ElementClass().isEmpty());
        // Eight bits and a range from 0 to 5 are the defaults of a new converter. Other tests here
        // rely on them where they set only some of the values.
        EXPECT_EQ(conv->Bits(), 8);
        EXPECT_EQ(conv->Minimum, 0.0L);
        EXPECT_EQ(conv->Maximum, 5.0L);
        for (uint8_t lang = 0; lang < 4; ++lang) {
            Ctx().CurrentLanguage = lang;
            EXPECT_EQ(conv->GetTypeName(), QString::fromUtf8(c.names[lang])) << int(lang);
        }
        Ctx().CurrentLanguage = 1;
        // The label supplies the second line of the hint. It is set to the type name after the
        // language has been chosen, so the English name is expected there.
        conv->SetLabel(conv->GetTypeName());
        conv->SetNumber(2);
        const QString range = QStringLiteral("\r") + ValueToText(0) + QStringLiteral(" ... ")
                              + ValueToText(5) + QStringLiteral("\r");
        // The hint has four parts separated by "\r": prefix with number, label, value range and
        // code range. The highest code is 2 to the power of the bit count, minus 1, as four
        // hexadecimal digits: 00FFh for 8 bits, FFFFh for 16 and 0003h for 2.
        EXPECT_EQ(conv->GetHint(), QString::fromLatin1(c.prefix) + QStringLiteral(" 2\r")
                                       + QString::fromLatin1(c.names[1]) + range
                                       + QStringLiteral("0000h ... 00FFh"));
        conv->SetBits(16);
        EXPECT_TRUE(conv->GetHint().endsWith(QStringLiteral("\r0000h ... FFFFh")));
        conv->SetBits(2);
        EXPECT_TRUE(conv->GetHint().endsWith(QStringLiteral("\r0000h ... 0003h")));
        Ctx().CurrentLanguage = 0;
    }

    auto adc = Create<TBTADC>();
    // Three bits are enough to show the direction of the numbering. The A/D outputs run from D2
    // down to D0, the D/A inputs from D0 up to D2, and the level strings in the tables above
    // depend on this.
    adc->SetBits(3);
    ASSERT_EQ(adc->InputCount, 1);
    EXPECT_EQ(adc->Inputs[0]->Name(), QStringLiteral("E"));
    QStringList names;
    for (const auto& p : adc->Outputs)
        names << p->Name();
    EXPECT_EQ(names, QStringList({"D2", "D1", "D0"}));

    auto dac = Create<TBTDAC>();
    dac->SetBits(3);
    names.clear();
    for (const auto& p : dac->Inputs)
        names << p->Name();
    EXPECT_EQ(names, QStringList({"D0", "D1", "D2"}));
    ASSERT_EQ(dac->OutputCount, 1);
    EXPECT_EQ(dac->Outputs[0]->Name(), QStringLiteral("A"));
}

TEST_F(ConvertersTest, SettingsDialog)
{
    struct Case {
        const char* name;
        bool running;
        int answer;
        int bits;         // -1: spin untouched
        const char* min;  // nullptr: untouched
        const char* max;
        int expectedBits;
        Extended expectedMin, expectedMax;
    };
    const Extended exactMin = 0.1234567890123L;  // more digits than the row shows
    // Each case starts from a new converter with the exact minimum. "10,5" with a comma must be
    // read as 10.5. The untouched cases show that a value is not replaced by its shortened text
    // when the dialog is accepted.
    const Case cases[] = {
        {"OK with new values", false, mrOk, 12, "-10", "10,5", 12, -10, 10.5L},
        {"OK untouched keeps exact values", false, mrOk, -1, nullptr, nullptr, 8, exactMin, 5},
        {"cancel", false, mrCancel, 4, "7", "9", 8, exactMin, 5},
        {"during a run only the range", true, mrOk, -1, nullptr, "20", 8, exactMin, 20},
    };
    for (bool dac : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << (dac ? "DAC " : "ADC ") << c.name);
            std::unique_ptr<TBTConverter> conv;
            if (dac)
                conv = Create<TBTDAC>();
            else
                conv = Create<TBTADC>();
            conv->Minimum = exactMin;
            conv->SetLabel(QStringLiteral("Wandler"));
            // The flag belongs to the shared context and not to the converter. It must be set
            // before the dialog opens, as it decides which rows appear, and it is cleared after
            // each case so that the next one starts without a run.
            Ctx().SimRunning = c.running;
            TScopedDialogResponder responder;
            responder.Answer([&](QDialog& d) {
                const QList<TWLXSpinEdit*> spins = d.findChildren<TWLXSpinEdit*>(QStringLiteral("Spin"));
                // During a run the bit count cannot be changed, so its spin box is missing, and so
                // is the name row. The range row stays, which is why the last case can still set
                // the maximum to 20.
                EXPECT_EQ(spins.size(), c.running ? 0 : 1);
                // The search matches the whole object name, so "MinEdit" and "MaxEdit" are not
                // counted here.
                EXPECT_EQ(d.findChildren<QLineEdit*>(QStringLiteral("Edit")).size(),
                          c.running ? 0 : 1);  // "Name"
                EXPECT_EQ(static_cast<TDefault_Dlg&>(d).HelpContext, dac ? 18400 : 18395);
                auto* minEdit = d.findChild<QLineEdit*>(QStringLiteral("MinEdit"));
                auto* maxEdit = d.findChild<QLineEdit*>(QStringLiteral("MaxEdit"));
                // Without the range row the remaining checks would use null pointers. The case is
                // recorded as failed, and the answer is still returned so that the dialog closes.
                if (!minEdit || !maxEdit) {
                    ADD_FAILURE() << "no range row";
                    return c.answer;
                }
                EXPECT_EQ(minEdit->text(), ValueToText(exactMin));
                EXPECT_EQ(maxEdit->text(), ValueToText(5));
                if (!spins.isEmpty()) {
                    // The spin box allows the same 2 to 16 bits that the record check further down
                    // accepts.
                    EXPECT_EQ(spins[0]->MinValue(), 2);
                    EXPECT_EQ(spins[0]->MaxValue(), 16);
                    if (c.bits >= 0)
                        spins[0]->SetValue(c.bits);
                }
                if (c.min)
                    minEdit->setText(QString::fromLatin1(c.min));
                if (c.max)
                    maxEdit->setText(QString::fromLatin1(c.max));
                return c.answer;
            });
            EXPECT_EQ(conv->EditProperties(), c.answer);
            EXPECT_EQ(responder.Titles().value(0), QStringLiteral("Wandler"));
            EXPECT_EQ(conv->Bits(), c.expectedBits);
            EXPECT_EQ(conv->Minimum, c.expectedMin);
            EXPECT_EQ(conv->Maximum, c.expectedMax);
            Ctx().SimRunning = false;
        }
    }
}

TEST_F(ConvertersTest, RecordRoundTripAndCheck)
{
    for (bool dac : {false, true}) {
        SCOPED_TRACE(dac ? "DAC" : "ADC");
        std::unique_ptr<TBTConverter> conv;
        std::unique_ptr<TBTConverter> copy;
        if (dac) {
            conv = Create<TBTDAC>();
            copy = Create<TBTDAC>();
        } else {
            conv = Create<TBTADC>();
            copy = Create<TBTADC>();
        }
        conv->SetBits(12);
        conv->Minimum = -2.5L;
        // One third needs the full precision of the type. It comes back equal only because the
        // record holds all 10 bytes and not a shorter number.
        conv->Maximum = 1.0L / 3.0L;
        const QByteArray data = Write(*conv);

        // Minimum and maximum end the record as 10 raw bytes each.
        uint8_t raw[10];
        EncodeExtended80(-2.5L, raw);
        EXPECT_EQ(data.right(20).left(10), QByteArray(reinterpret_cast<const char*>(raw), 10));
        EncodeExtended80(1.0L / 3.0L, raw);
        EXPECT_EQ(data.right(10), QByteArray(reinterpret_cast<const char*>(raw), 10));

        ASSERT_TRUE(Read(*copy, data, 44));
        EXPECT_EQ(copy->Bits(), 12);
        EXPECT_EQ(copy->Minimum, -2.5L);
        EXPECT_EQ(copy->Maximum, 1.0L / 3.0L);
        // Writing the copy again must give the same bytes, which also covers the fields that are
        // not compared one by one.
        EXPECT_EQ(Write(*copy), data);

        // An old record without inversions and label.
        QByteArray old;
        {
            QBuffer buffer(&old);
            buffer.open(QIODevice::WriteOnly);
            TWriter w(buffer);
            // The fields are written one by one, as the current Write would add the later parts.
            // The counts depend on the class: the A/D converter has 1 input and 4 outputs, the D/A
            // converter the reverse.
            w.WriteInteger(0);
            w.WriteInteger(100);
            w.WriteInteger(100);
            w.WriteInteger(dac ? 4 : 1);
            w.WriteInteger(dac ? 1 : 4);
            w.WriteBoolean(false);
            w.WriteRawExtended(1);
            w.WriteRawExtended(2);
        }
        // The copy still has 12 bits from the record before, so this also shows that reading
        // reduces the pins to 4 and replaces both limits.
        ASSERT_TRUE(Read(*copy, old, 2));
        EXPECT_EQ(copy->Bits(), 4);
        EXPECT_EQ(copy->Minimum, 1);
        EXPECT_EQ(copy->Maximum, 2);
    }

    struct Bad {
        const char* cls;
        int inputs, outputs;
    };
    // The side with the bits must have 2 to 16 pins and the other side exactly 1. The entries try
    // 1 and 17 on the bit side, and 0 and 2 on the single side.
    const Bad bad[] = {
        {"TBTADC", 1, 1}, {"TBTADC", 1, 17}, {"TBTADC", 2, 8}, {"TBTADC", 0, 8},
        {"TBTDAC", 1, 1}, {"TBTDAC", 17, 1}, {"TBTDAC", 8, 2}, {"TBTDAC", 8, 0},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(testing::Message() << b.cls << " " << b.inputs << "/" << b.outputs);
        TIOBauteil source;
        source.SetInputCount(b.inputs);
        source.SetOutputCount(b.outputs);
        // The plain component writes only the common part, so 20 bytes are added in the place of
        // the two 10-byte limits. The record is then long enough, and a refusal comes from the pin
        // counts and not from an early end of the data.
        QByteArray record = Write(source) + QByteArray(20, '\0');
        std::unique_ptr<TBauteil> conv = registry.CreateBoardItem(QString::fromLatin1(b.cls));
        // The exception is caught by hand because its kind matters too: other filer errors must
        // not pass for the refusal of wrong counts.
        try {
            Read(*static_cast<TIOBauteil*>(conv.get()), record, 44);
            ADD_FAILURE() << "record accepted";
        } catch (const EFilerError& e) {
            EXPECT_EQ(e.kind(), EFilerError::InvalidData);
        }
    }
}

TEST_F(ConvertersTest, SymbolByLanguageInTheSymbolColourOrRedWhenSelected)
{
    for (const char* cls : {"TBTADC", "TBTDAC"}) {
        for (uint8_t lang : {0, 2, 3}) {
            for (bool selected : {false, true}) {
                SCOPED_TRACE(testing::Message() << cls << " language " << int(lang)
                                                << " selected " << selected);
                Ctx().CurrentLanguage = lang;
                std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(cls));
                auto* conv = static_cast<TIOBauteil*>(item.get());
                // Lime and red are told apart by counting pixels, so the symbol colour has to
                // differ from the red used for a selected symbol.
                conv->SymbolColor = clLime;
                conv->Selected = selected;
                const TMarkPixels n = MarkPixelsInBody(*conv);
                // Each check works in both directions: the expected colour must be present and the
                // other one absent. In language 3 neither may appear, selected or not.
                EXPECT_EQ(n.lime > 0, !selected && lang <= 2);
                EXPECT_EQ(n.red > 0, selected && lang <= 2);
            }
        }
    }
}

} // namespace
