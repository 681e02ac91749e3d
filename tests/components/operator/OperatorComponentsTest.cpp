// The operator components: their descriptions, the element each prepares, and the step
// against the element (output tables over runs, change caches, the thumbwheel's pulses),
// down to a value typed or turned on the element reaching the circuit in the next step.

#include "components/ComponentTestSupport.h"
#include "components/LinkedElement.h"
#include "frontpanel/ElementTestSupport.h"

#include "components/operator/Operators.h"
#include "components/operator/RegisterOperator.h"
#include "frontpanel/elements/controls/FPJoystick.h"
#include "frontpanel/elements/controls/HexInput.h"
#include "frontpanel/elements/controls/Poti.h"
#include "frontpanel/elements/controls/Slider.h"
#include "frontpanel/elements/controls/Thumbwheel.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QWheelEvent>

#include <memory>

namespace {

using OperatorComponentsTest = TComponentTest<RegisterOperatorComponents, true>;

// The component's outputs 0..n-1 as a number, output 0 its highest bit.
int Bits(const TIOBauteil& c, int n)
{
    // Doubling before each addition is what puts output 0 highest: levels 5, 0, 5, 5 run through
    // 1, 2, 5 and end at 11. A level counts as high from 2.5 up, and n must not exceed the
    // component's number of outputs.
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 2 + (c.Outputs[size_t(i)]->Value >= 2.5L ? 1 : 0);
    return v;
}

} // namespace

TEST_F(OperatorComponentsTest, DescriptionsInEveryLanguage)
{
    // In each row the outputs count must equal the length of outNames, since both are compared
    // with the same component. The type texts stand in the order of the language numbers 0, 1, 2.
    const struct {
        const char* cls;
        const char* prefix;
        const char* type[3];
        int outputs, help;
        QStringList outNames;
        const char* element;
        TPaletteCategory category;
    } cases[] = {
        {"TBTPoti", "PT", {"Einsteller analog\r(Potentiometer)", "Adjustor analogue\r(Potentiometer)", "Ajusteur analog.\r(Potentiomètre)"}, 1, 18150, {""}, "TPoti", TPaletteCategory::BedienungAnalog},
        {"TBTSlider", "SR", {"Einsteller analog\r(Schieber)", "Adjustor analogue\r(Slider)", "Ajusteur analog.\r(Curseur)"}, 1, 18155, {""}, "TSlider", TPaletteCategory::BedienungAnalog},
        {"TBTDPoti", "DPT", {"Einsteller digital\r(Potentiometer)", "Adjustor digital\r(Potentiometer)", "Ajusteur digital\r(Potentiomètre)"}, 8, 18110, Numbered("D", 7, 0), "TDPoti", TPaletteCategory::BedienungDigital},
        {"TBTDSlider", "DSR", {"Einsteller digital\r(Schieber)", "Slider (digital)", "Curseur (digital)"}, 8, 18115, Numbered("D", 7, 0), "TDSlider", TPaletteCategory::BedienungDigital},
        {"TBTHexInput", "HI", {"Einsteller\rhexadezimal", "HEX selector", "Sélecteur HEX"}, 5, 18120, {"D3", "D2", "D1", "D0", "$"}, "THexInput", TPaletteCategory::BedienungDigital},
        {"TBTJoyst", "JST", {"Joystick\r(virt.)", "Joystick\r(virt.)", "Joystick\r(virt.)"}, 3, 18175, {"MOV", "Y", "X"}, "TFPJoystick", TPaletteCategory::BedienungAnalog},
        {"TBTRaendel", "RDL", {"Einstellrad", "Thumbwheel", "Molette"}, 2, 18135, {"|CLK", "U/D"}, "TFPRaendel", TPaletteCategory::BedienungDigital},
    };
    for (const auto& c : cases) {
        for (int lang = 0; lang < 3; ++lang) {
            // All 21 combinations of class and language pass through the same checks, so the trace
            // is what tells which one failed.
            SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(lang));
            // Set before Create, so the texts match the language whether they are fetched on
            // construction or on request.
            Ctx().CurrentLanguage = uint8_t(lang);
            auto comp = Create(c.cls);
            // A null component ends the whole test here, remaining rows included, because every
            // check below dereferences it.
            ASSERT_TRUE(comp);
            EXPECT_EQ(comp->Prefix(), QString::fromLatin1(c.prefix));
            // The type names hold accented letters in UTF-8; read as Latin-1, each of them would
            // turn into two characters and the comparison would fail.
            EXPECT_EQ(comp->GetTypeName(), QString::fromUtf8(c.type[lang]));
            EXPECT_EQ(comp->InputCount, 0);
            EXPECT_EQ(comp->OutputCount, c.outputs);
            EXPECT_EQ(comp->HelpContext, c.help);
            EXPECT_EQ(PinNames(comp->Outputs), c.outNames);
            EXPECT_EQ(comp->ElementClass(), QString::fromLatin1(c.element));
            EXPECT_EQ(comp->GetDescription()->Category, c.category);
            EXPECT_FALSE(comp->Editable);
        }
    }
}

TEST_F(OperatorComponentsTest, AnalogKnobAndSliderOutputChangesFromTheSentinelOn)
{
    auto knob = Create<TBTPoti>();
    auto element = LinkNew<TPoti>(*knob);
    element->MinWert = 0;
    element->MaxWert = 2e-6;
    // 200 positions over 0..2e-6 make one position worth 1e-8, so position 1 gives 1e-8 and
    // position 2 gives 2e-8.
    element->SetAufloesung(200);
    element->SetStellung(1);  // exactly 1e-8
    knob->SimReset();
    // -1 lies outside the knob's range, so finding it again after the step proves that nothing was
    // written.
    knob->Outputs[0]->Value = -1;
    knob->Calculate();
    EXPECT_EQ(knob->Outputs[0]->Value, -1);  // the sentinel's value is not output
    element->SetStellung(2);
    knob->Calculate();
    // The cast rounds the output to double, so that extra digits of a wider type cannot spoil the
    // exact comparison with the double literal.
    EXPECT_EQ(double(knob->Outputs[0]->Value), 2e-8);

    auto slider = Create<TBTSlider>();
    auto s = LinkNew<TSlider>(*slider);
    s->SetWert(100);
    slider->SimReset();
    slider->Calculate();
    EXPECT_EQ(slider->Outputs[0]->Value, 100);
    // With the slider still at 100, the overwritten output stays as it is: the step writes on a
    // change of value, not on a difference between output and element.
    slider->Outputs[0]->Value = -1;
    slider->Calculate();
    EXPECT_EQ(slider->Outputs[0]->Value, -1);
    // A turn of the wheel on the element reaches the circuit in the next step.
    QWheelEvent wheel(QPointF(2, 2), QPointF(2, 2), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // sendEvent delivers the event before it returns, so the slider has already moved when the
    // output is checked. The output still holds -1 because only Calculate carries the value over.
    QCoreApplication::sendEvent(s.get(), &wheel);
    EXPECT_EQ(slider->Outputs[0]->Value, -1);
    slider->Calculate();
    // The expected value is read from the element, so the check does not depend on how far one
    // notch moves it; the next line makes sure it moved at all.
    EXPECT_EQ(slider->Outputs[0]->Value, s->GetWert());
    EXPECT_NE(slider->Outputs[0]->Value, 100);
}

TEST_F(OperatorComponentsTest, DigitalAdjustorsOutputEightBits)
{
    auto dpoti = Create<TBTDPoti>();
    // The digital components are linked to the same TPoti and TSlider classes as the analog ones,
    // so the flag and range checked below are not those of a separate element type.
    auto knob = LinkNew<TPoti>(*dpoti);
    auto dslider = Create<TBTDSlider>();
    auto slider = LinkNew<TSlider>(*dslider);
    // The linked elements become digital: 0..255, the value is the position.
    EXPECT_TRUE(knob->BisteDigital);
    EXPECT_EQ(knob->MaxWert, 255);
    EXPECT_TRUE(slider->BisteDigital);
    EXPECT_EQ(slider->MaxWert, 255);

    // The knob has every value; the slider's 138 pixels give the value of the nearest pixel.
    const struct {
        int value;
        int knobBits, sliderBits;
    } steps[] = {{0, 0, 0}, {0xA5, 0xA5, 0xA4}, {255, 255, 255}, {1, 1, 2}};
    // One pixel is worth 255/138, about 1.85: 165 falls at pixel 89.3, settles on 89 and gives
    // 164, while 1 falls at 0.54, settles on 1 and gives 2. The last row matters further down,
    // where the knob must stand at 1 and the slider at 2.
    for (const auto& st : steps) {
        knob->SetWert(st.value);
        slider->SetWert(st.value);
        dpoti->Calculate();
        dslider->Calculate();
        EXPECT_EQ(Bits(*dpoti, 8), st.knobBits) << st.value;
        EXPECT_EQ(Bits(*dslider, 8), st.sliderBits) << st.value;
    }
    // A new run at the same value: the slider writes its bits again in the first step, the
    // knob does not.
    for (auto& o : dpoti->Outputs)
        o->Value = 5;
    // With all outputs at 5 the bits read 255, which differs from both elements' values. A result
    // of 255 therefore means not written, and 2 means written again.
    for (auto& o : dslider->Outputs)
        o->Value = 5;
    dpoti->SimReset();
    dslider->SimReset();
    dpoti->Calculate();
    dslider->Calculate();
    EXPECT_EQ(Bits(*dpoti, 8), 255);
    EXPECT_EQ(Bits(*dslider, 8), 2);
}

TEST_F(OperatorComponentsTest, TypedValuesReachTheCircuitWithinTheRange)
{
    // A start value typed far beyond the range comes out at the range's end.
    auto dslider = Create<TBTDSlider>();
    auto slider = LinkNew<TSlider>(*dslider);
    auto knob = Create<TBTPoti>();
    auto poti = LinkNew<TPoti>(*knob);
    TScopedDialogResponder responder;
    // The answers are used in the order they are added, so this one must belong to the slider,
    // whose dialog opens first, and the next one to the knob.
    responder.Answer([&](QDialog& d) {
        Row<TEditPropEditor>(d, 1)->Edit->setText(QStringLiteral("30000"));
        return mrOk;
    });
    responder.Answer([&](QDialog& d) {
        Row<TEditPropEditor>(d, 1)->Edit->setText(QStringLiteral("-1e300"));
        return mrOk;
    });
    slider->userEdit = true;
    poti->userEdit = true;
    EXPECT_EQ(slider->EditProperties(), mrOk);
    EXPECT_EQ(poti->EditProperties(), mrOk);
    dslider->SimReset();
    dslider->Calculate();
    knob->SimReset();
    knob->Calculate();
    // 30000 is 0x7530, so merely cutting it to eight bits would show 48; 255 proves that the value
    // was limited to the range.
    EXPECT_EQ(Bits(*dslider, 8), 255);
    EXPECT_EQ(knob->Outputs[0]->Value, 0);
}

TEST_F(OperatorComponentsTest, HexSelectorOutputsBitsAndTextWithOrWithoutTheTextPin)
{
    // Create gives five outputs, the fifth being the text pin; the form with four arises by
    // reading a stored component part into the new object.
    for (int outputs : {5, 4}) {
        SCOPED_TRACE(outputs);
        auto hex = Create<TBTHexInput>();
        if (outputs == 4) {
            ASSERT_TRUE(Read(*hex, ComponentPart(0, 4, 44)));
        }
        // Must hold before the loop, which indexes output 4 when five are expected.
        ASSERT_EQ(hex->OutputCount, outputs);
        auto element = LinkNew<THexInput>(*hex);
        hex->SimReset();
        const struct {
            int stand;
            const char* text;
        } steps[] = {{0, "0"}, {12, "C"}, {15, "F"}, {9, "9"}};
        for (const auto& st : steps) {
            element->SetStand(st.stand);
            hex->Calculate();
            // Only the first four outputs are counted, so the text pin does not disturb the
            // number: 12 reads as 1100.
            EXPECT_EQ(Bits(*hex, 4), st.stand);
            if (outputs == 5) {
                EXPECT_EQ(hex->Outputs[4]->GetPinText(), QString::fromLatin1(st.text));
            }
        }
        // Unchanged: nothing is written.
        hex->Outputs[0]->Value = 2;
        hex->Calculate();
        EXPECT_EQ(hex->Outputs[0]->Value, 2);
    }
}

TEST_F(OperatorComponentsTest, JoystickOutputsPositionAndHoldEveryStep)
{
    auto joy = Create<TBTJoyst>();
    auto stick = LinkNew<TFPJoystick>(*joy);
    stick->SetPositionValue(-100, 50);
    joy->Calculate();
    EXPECT_EQ(joy->Outputs[2]->Value, -100);
    EXPECT_EQ(joy->Outputs[1]->Value, 50);
    EXPECT_EQ(joy->Outputs[0]->Value, 0);
    stick->KnobHeld = true;
    // The position has not changed, yet the overwritten output returns to -100: the joystick
    // writes in each step and keeps no change cache, unlike the slider and the hex selector.
    joy->Outputs[2]->Value = 7;
    joy->Calculate();
    EXPECT_EQ(joy->Outputs[2]->Value, -100);
    EXPECT_EQ(joy->Outputs[0]->Value, 5);
}

TEST_F(OperatorComponentsTest, ThumbwheelTurnsNotchesIntoPulsesInOrder)
{
    auto rdl = Create<TBTRaendel>();
    auto wheel = LinkNew<TFPRaendel>(*rdl);
    wheel->TurnUp();  // queued before the run: dropped at its start
    rdl->SimReset();
    // A notch left over here would add a fourth pulse and shift the whole pattern expected below.
    EXPECT_TRUE(wheel->Events.empty());
    wheel->TurnUp();
    wheel->TurnDown();
    wheel->TurnUp();
    std::string clk, dir;
    // Each notch takes 12 steps, six high and six low, so three notches fill 36 and the last four
    // steps show the clock resting low.
    for (int step = 0; step < 40; ++step) {
        rdl->Calculate();
        clk += rdl->Outputs[0]->Value > 2.5L ? '1' : '0';
        dir += rdl->Outputs[1]->Value > 2.5L ? 'U' : 'D';
    }
    EXPECT_EQ(clk, "1111110000001111110000001111110000000000");
    // The direction is compared only while the clock is high, at steps 0, 12 and 24 for six steps
    // each; its level between pulses is left open.
    EXPECT_EQ(dir.substr(0, 6), "UUUUUU");
    EXPECT_EQ(dir.substr(12, 6), "DDDDDD");
    EXPECT_EQ(dir.substr(24, 6), "UUUUUU");
    EXPECT_TRUE(wheel->Events.empty());
    // Stopping the run drops notches not yet output.
    wheel->TurnDown();
    wheel->TurnDown();
    // One step starts the first notch's pulse, so the run ends in the middle of it. SimEnd has to
    // clear the running pulse as well as the queue.
    rdl->Calculate();
    rdl->SimEnd();
    EXPECT_TRUE(wheel->Events.empty());
    EXPECT_FALSE(rdl->PulseActive);
}
