// The controllers: real-time PI, PD and PID on a fake clock (time base, sample grid, limits,
// reset input, filter), records, state file, dialogs; the two-point controller, the play
// element and the dead zone.
#include "components/ComponentTestSupport.h"
#include "components/analog/Controllers.h"
#include "components/analog/RegisterAnalog.h"
#include "core/model/ClassRegistry.h"
#include "core/model/Translator.h"
#include "platform/Canvas.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <cmath>
#include <memory>
#include <vector>

namespace {

// Runs the controllers as a simulation would: input pins are set through TInputs, a run is
// started, the fake clock moves on, and the output pin is compared with a value worked out by
// hand. As time passes only when a test advances it, the elapsed time of a step is exact and
// results do not depend on machine speed. Settings travel through records and dialogs, while run
// state such as an integral or a switch position travels through the state file into a second
// object. The input numbers given to Set are positions in the pin lists that the first test
// checks.
class ControllersTest : public TTimedComponentTest<RegisterControlComponents, true> {};

TEST_F(ControllersTest, ClassesHaveTheirPinsTextsAndDesignators)
{
    // The pin order matters beyond this test, because the tests below address inputs by position.
    // KP is input 2 in the P, PI, PD and PID types. Input 3 is KI in PI and PID but KD in PD, and
    // /RST is input 4 in PI but 5 in PID, since KD comes before it there.
    struct TCase {
        const char* cls;
        const char* prefix;
        int help;
        bool editable;
        QStringList inputs;
        const char* output;
        const char* names[3];
    } const cases[] = {
        {"TBT_P_Regler", "P-", 18844, false, {"X+", "X-", "KP"}, "Y",
         {"P-Regler", "P controller", "Contrôleur-P"}},
        {"TBT_PI_Regler", "PI-", 18847, true, {"X+", "X-", "KP", "KI", "/RST"}, "Y",
         {"PI-Regler", "PI controller", "Contrôleur-PI"}},
        {"TBT_PD_Regler", "PD-", 18850, true, {"X+", "X-", "KP", "KD"}, "Y",
         {"PD-Regler", "PD controller", "Contrôleur-PD"}},
        {"TBT_PID_Regler", "PID-", 18853, true, {"X+", "X-", "KP", "KI", "KD", "/RST"}, "Y",
         {"PID-Regler", "PID controller", "Contrôleur-PID"}},
        {"TBT_2_Punkt_Regler", "2HYS-", 18856, false, {"X+", "X-", "HYS"}, "ON",
         {"2-Punkt-Regler", "Two-position\rcontroller", "Contrôleur\rdeux-positions"}},
        {"TBT_Spiel", "HYS-", 18428, false, {"X", "HYS"}, "Y", {"Spiel", "Play", "Lecture"}},
        {"TBT_Totzone", "DZN-", 18429, false, {"X", "XL", "XH"}, "Y",
         {"Totzone", "Dead zone", "Zone morte"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.cls);
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(c.cls));
        // The registry hands out the base type, so the cast also proves that the class name leads
        // to a component with pins. A failed cast ends the test here, before the pointer is used.
        auto* comp = dynamic_cast<TIOBauteil*>(item.get());
        ASSERT_NE(comp, nullptr);
        EXPECT_EQ(QString::fromLatin1(comp->ClassName()), QString::fromLatin1(c.cls));
        EXPECT_EQ(comp->Prefix(), QString::fromLatin1(c.prefix));
        EXPECT_EQ(comp->HelpContext, c.help);
        EXPECT_EQ(comp->Editable, c.editable);
        EXPECT_EQ(PinNames(comp->Inputs), c.inputs);
        ASSERT_EQ(comp->Outputs.size(), 1u);
        EXPECT_EQ(comp->Outputs[0]->Name(), QString::fromLatin1(c.output));
        // The type name is looked up at the time of the call, so one object must follow each
        // change of the language. The names are UTF-8 because of the French accents, and "\r"
        // inside them is part of the expected text.
        for (uint8_t lang = 0; lang < 3; ++lang) {
            Ctx().CurrentLanguage = lang;
            EXPECT_EQ(comp->GetTypeName(), QString::fromUtf8(c.names[lang]));
        }
        // A record with other pin counts is refused.
        EXPECT_THROW(Read(*comp, ComponentPart(comp->InputCount + 1, 1, 44)), EFilerError);
    }
}

TEST_F(ControllersTest, EveryControlClassPaintsItsSymbol)
{
    // Besides the controllers the list holds the integrating, differentiating, delay and PT/DT
    // elements, so that each of them gets the same paint check.
    const char* classes[] = {"TBTIntegrierer", "TBTDifferenzierer", "TBT_Inkretment",
                             "TBT_AnalogDelay", "TBTPT1", "TBTPT2", "TBTDT1", "TBT_P_Regler",
                             "TBT_PI_Regler", "TBT_PD_Regler", "TBT_PID_Regler",
                             "TBT_2_Punkt_Regler", "TBT_Spiel", "TBT_Totzone"};
    for (const char* cls : classes) {
        SCOPED_TRACE(cls);
        std::unique_ptr<TBauteil> item = registry.CreateBoardItem(QString::fromLatin1(cls));
        auto* comp = dynamic_cast<TIOBauteil*>(item.get());
        ASSERT_NE(comp, nullptr);
        for (const bool selected : {false, true}) {
            QImage image(400, 400, QImage::Format_RGB32);
            image.fill(Qt::white);
            QPainter painter(&image);
            // Each selection state gets its own white image, because marks left over from the
            // first pass would make the second one succeed without drawing anything.
            TCanvas canvas(&painter);
            canvas.SetMapping(1.0);
            comp->Selected = selected;
            comp->Paint(canvas);
            // Painting must have ended before the pixels are read from the image.
            painter.end();
            // The class's own mark (curve, text or caption) lies inside the body.
            const QRect body = canvas.LPtoDP(QRect(comp->Body.Left, comp->Body.Top,
                                                   comp->Body.Width(), comp->Body.Height()));
            // One pixel that is not white is enough, and the flag ends both loops at the first
            // hit. The bounds are inclusive because QRect::bottom() and right() name the last row
            // and column that still belong to the rectangle.
            bool drawn = false;
            for (int y = body.top(); y <= body.bottom() && !drawn; ++y) {
                for (int x = body.left(); x <= body.right() && !drawn; ++x)
                    drawn = image.pixelColor(x, y) != QColor(Qt::white);
            }
            EXPECT_TRUE(drawn);
        }
    }
}

// --- PID -----------------------------------------------------------------------------------

TEST_F(ControllersTest, PIDTakesAFreshTimeBaseAtRunStart)
{
    // The same object serves both runs, so a clock reading left from the first would show up in
    // the second. If the pause of 1000000 ms were counted, the output would be about 1000 instead
    // of 1 * 1 * 0.01 s = 0.01.
    auto c = NewObject<TBT_PID_Regler>();
    TInputs in(*c);
    in.Set(0, 1.0L).Set(2, 0.0L).Set(3, 1.0L).Set(4, 0.0L); // e = 1, KI = 1
    // A new component, and later a second run after a long pause: the first step of each
    // run integrates over its own 10 ms only.
    for (const int64_t pauseMs : {1000000, 86400000}) {
        SCOPED_TRACE(pauseMs);
        clock.clock.AdvanceMs(pauseMs);
        // The pause comes before SimPrepare and SimReset, as these two have to take the new time
        // base. Advancing the clock after them would make the pause part of the first step.
        c->SimPrepare();
        c->SimReset();
        StepAfter(*c, 10 * kMs);
        EXPECT_NEAR(Out(*c), 0.01, 1e-12);
        c->SimEnd();
    }
}

TEST_F(ControllersTest, PIDResetInputSetsTheIntegralButKeepsTheTimeBase)
{
    auto c = NewObject<TBT_PID_Regler>();
    // Init is the value the integral starts from: 2.0 plus 100 ms at e * KI = 1 gives 2.1 after
    // the first step.
    c->Init = 2.0L;
    TInputs in(*c);
    in.Set(0, 1.0L).Set(2, 0.0L).Set(3, 1.0L).Set(4, 0.0L);
    c->SimPrepare();
    c->SimReset();
    StepAfter(*c, 100 * kMs);
    EXPECT_NEAR(Out(*c), 2.1, 1e-12);
    // Input 5 is /RST, which acts when low. The expected 2.05 rules out two other results: 2.15 if
    // the old integral had been kept, and 2.0 if the reset had also restarted the time
    // measurement.
    in.Set(5, 0.0L);
    StepAfter(*c, 50 * kMs);
    // The integral starts again from Init and adds the 50 ms since the last computed step.
    EXPECT_NEAR(Out(*c), 2.05, 1e-12);
    // The step under reset still moves the time base up to the current clock reading, so a later
    // step does not count these 50 ms again.
    EXPECT_EQ(c->LastCount, clock.clock.PerformanceCounter());
}

TEST_F(ControllersTest, PIDTermsUseTheErrorAndOnlyTheDerivativeTheFilteredError)
{
    auto c = NewObject<TBT_PID_Regler>();
    c->Filter.Active = true;
    c->Filter.Omega = 100.0L;
    TInputs in(*c);
    // With e = 3 - 2 = 1 the terms can be told apart in the sum: proportional 2 * 1 = 2, integral
    // 3 * 0.001 = 0.003, derivative 0.5 * 1e-4 / 0.001 = 0.05, together 2.053. An unfiltered
    // derivative would give 500, and a filtered proportional term would nearly vanish.
    in.Set(0, 3.0L).Set(1, 2.0L).Set(2, 2.0L).Set(3, 3.0L).Set(4, 0.5L);
    c->SimPrepare();
    c->SimReset();
    c->Filter.Reset();
    StepAfter(*c, 1 * kMs);
    // e = 1, filtered 1e-4 after one 1-ms step at omega 100.
    EXPECT_NEAR(Out(*c), 2.0 + 3.0 * 0.001 + 1e-4 * 0.5 / 0.001, 1e-9);

    // Without the filter the derivative is the plain difference quotient.
    auto p = NewObject<TBT_PD_Regler>();
    TInputs pin(*p);
    pin.Set(0, 1.0L).Set(2, 0.0L).Set(3, 2.0L);
    p->SimReset();
    // The first step only stores e = 1 as the previous error. The second sees a change of 0.5 in
    // 20 ms, so with KD = 2 the output is 0.5 * 2 / 0.02 = 50; KP is 0 and adds nothing.
    StepAfter(*p, 20 * kMs);
    pin.Set(0, 1.5L);
    StepAfter(*p, 20 * kMs);
    EXPECT_NEAR(Out(*p), 0.5 * 2.0 / 0.02, 1e-9);
}

TEST_F(ControllersTest, WithoutElapsedTimeTheDerivativeControllersKeepTheirOutput)
{
    auto pid = NewObject<TBT_PID_Regler>();
    auto pd = NewObject<TBT_PD_Regler>();
    TInputs a(*pid);
    TInputs b(*pd);
    a.Set(0, 1.0L).Set(2, 1.0L).Set(3, 1.0L).Set(4, 1.0L);
    b.Set(0, 1.0L).Set(2, 1.0L).Set(3, 1.0L);
    pid->SimPrepare();
    pid->SimReset();
    pd->SimReset();
    // The clock is moved by hand and Calculate called directly, because this test needs two
    // computations at one clock reading.
    clock.clock.AdvanceMs(10);
    pid->Calculate();
    pd->Calculate();
    const double pidOut = Out(*pid);
    const double pdOut = Out(*pd);
    // The error jumps while no time passes. A difference quotient would divide by zero here, so
    // the controllers have to leave the output pin as it is, including the proportional part.
    a.Set(0, 4.0L);
    b.Set(0, 4.0L);
    pid->Calculate(); // same clock reading
    pd->Calculate();
    EXPECT_EQ(Out(*pid), pidOut);
    EXPECT_EQ(Out(*pd), pdOut);
    clock.clock.AdvanceMs(10);
    pid->Calculate();
    pd->Calculate();
    EXPECT_TRUE(std::isfinite(Out(*pid)));
    // The skipped call must not have stored the new error either. The previous error is still 1,
    // so the step gives KP * 4 = 4 plus (4 - 1) / 0.01 = 300, together 304. Had the error 4 been
    // stored, the derivative would be 0 and the output just 4.
    EXPECT_NEAR(Out(*pd), 4.0 + 3.0 / 0.01, 1e-9);
}

TEST_F(ControllersTest, LimitsHoldIntegralAndOutputAndAnInvertedPairGivesTheMinimum)
{
    for (const bool pid : {false, true}) {
        SCOPED_TRACE(pid ? "PID" : "PI");
        // Both types can share the code through the base pointer, since X+, KP and KI have the
        // same positions in them. Input 4, which is KD in one and /RST in the other, is left
        // unset.
        std::unique_ptr<TBTTimedController> c;
        if (pid)
            c = NewObject<TBT_PID_Regler>();
        else
            c = NewObject<TBT_PI_Regler>();
        c->OutMin = -1.0L;
        c->OutMax = 2.0L;
        TInputs in(*c);
        in.Set(0, 1.0L).Set(2, 0.5L).Set(3, 10.0L);
        c->SimPrepare();
        c->SimReset();
        // One second at e * KI = 10 would take the integral to 10, but it is held at the upper
        // limit 2. The sum with the proportional 0.5 is 2.5 and is limited once more, to 2.
        StepAfter(*c, 1000 * kMs);
        EXPECT_EQ(Out(*c), 2.0);
        in.Set(0, -1.0L); // the integral was held at 2: it falls from there
        StepAfter(*c, 100 * kMs);
        // The integral drops from 2 by 10 * 0.1 s = 1 and the proportional part is -0.5, which
        // leaves 0.5. An integral that had run on to 10 would still keep the output at 2.
        EXPECT_NEAR(Out(*c), 2.0 - 1.0 - 0.5, 1e-12);

        // With the minimum above the maximum no value can satisfy both limits, and the minimum
        // decides: the output is 5, not 1.
        c->OutMin = 5.0L;
        c->OutMax = 1.0L;
        StepAfter(*c, 100 * kMs);
        EXPECT_EQ(Out(*c), 5.0);
    }
}

TEST_F(ControllersTest, PIDKeepsItsIntegralInTheStateFile)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("state.set")));
    auto c = NewObject<TBT_PID_Regler>();
    c->SetNumber(2);
    c->Integral = 0.75L;
    c->SaveSettings(ini, QStringLiteral("MAIN"));
    // The section is made of the given path, the prefix and the number, so the loading object
    // needs the same number 2 to find its value.
    EXPECT_EQ(ini.ReadFloat(QStringLiteral("MAIN.PID-2"), QStringLiteral("Value"), 0), 0.75);

    auto d = NewObject<TBT_PID_Regler>();
    d->SetNumber(2);
    d->Init = 3.0L;
    // The reset comes before loading: it sets the integral to Init = 3, and the saved 0.75 then
    // replaces that. In the reverse order the loaded value would be lost.
    d->SimReset();
    d->LoadSettings(ini, QStringLiteral("MAIN"), false);
    EXPECT_EQ(d->Integral, 0.75L);
    // Without a saved integral the reset value stays.
    d->SimReset();
    d->LoadSettings(ini, QStringLiteral("MAIN_MCR1"), false);
    EXPECT_EQ(d->Integral, 3.0L);
}

// --- PI and PD -----------------------------------------------------------------------------

TEST_F(ControllersTest, PIWithSlowStepsMeasuresFromTheGridPoint)
{
    auto c = NewObject<TBT_PI_Regler>();
    c->Sampling.SetIndex(7); // 100 ms
    TInputs in(*c);
    in.Set(0, 1.0L).Set(2, 0.0L).Set(3, 1.0L);
    c->SimReset();
    // After a computed step the time base moves on by one 100 ms interval, not to the current
    // time. The steps at 250, 500 and 750 ms therefore measure from 0, 100 and 200 ms, which gives
    // 250, 400 and 550 ms and the sums 0.25, 0.65 and 1.2.
    const double expected[] = {0.25, 0.25 + 0.4, 0.25 + 0.4 + 0.55};
    for (double e : expected) {
        StepAfter(*c, 250 * kMs);
        EXPECT_NEAR(Out(*c), e, 1e-9);
    }
}

TEST_F(ControllersTest, PIResetHeldLowWithASampleTimeComputesNothing)
{
    auto c = NewObject<TBT_PI_Regler>();
    c->Sampling.SetIndex(4);
    c->Init = 1.25L;
    TInputs in(*c);
    in.Set(0, 1.0L).Set(2, 1.0L).Set(3, 1.0L);
    c->SimReset();
    StepAfter(*c, 10 * kMs);
    const double before = Out(*c);
    // While /RST is low with a sample time chosen, the integral stays at Init and the output pin
    // is not written, however much time passes. The PID controller differs: under reset it still
    // adds the elapsed time to Init.
    in.Set(4, 0.0L);
    for (int i = 0; i < 5; ++i) {
        StepAfter(*c, 50 * kMs);
        EXPECT_EQ(Out(*c), before);
        EXPECT_EQ(c->Integral, 1.25L);
    }
    // With "Max" a held reset still computes: e KP + Init.
    c->Sampling.SetIndex(0);
    StepAfter(*c, 50 * kMs);
    EXPECT_NEAR(Out(*c), 1.0 + 1.25, 1e-12);
}

TEST_F(ControllersTest, ASampleTimeLongerThanTheStepHoldsTheOutput)
{
    auto c = NewObject<TBT_PD_Regler>();
    // Index 7 is the 100 ms entry. Steps of 11 ms make step 10, at 110 ms, the first one that is
    // due; until then the output stays 0.
    c->Sampling.SetIndex(7);
    TInputs in(*c);
    in.Set(2, 1.0L).Set(3, 0.0L);
    c->SimReset();
    for (int step = 1; step <= 30; ++step) {
        in.Set(0, step);
        StepAfter(*c, 11 * kMs);
        // The integer division gives the last computed step: 0 up to step 9, 10 for steps 10 to
        // 19, then 20. The next interval counts from the computed step at 110 ms. Counted from the
        // grid point at 100 ms, as in the PI controller, step 19 at 209 ms would already be due.
        EXPECT_EQ(Out(*c), 10.0 * (step / 10)) << step;
    }
}

TEST_F(ControllersTest, RecordsRoundTripTheirSettings)
{
    auto pid = NewObject<TBT_PID_Regler>();
    pid->Sampling.SetIndex(6);
    pid->OutMin = -3.5L;
    pid->OutMax = 9.0L;
    pid->Init = 0.25L;
    pid->Filter.Active = true;
    pid->Filter.Omega = 7.0L;
    const QByteArray data = Write(*pid);
    // The tail is built by hand to fix the order in the record: sampling, minimum, maximum, Init,
    // filter. A changed order could still pass a pure round trip, as reading and writing would
    // change together.
    QByteArray tail = SamplingPart(6, 0.05);
    {
        QBuffer buffer(&tail);
        // Append keeps the sampling bytes already in the array; WriteOnly alone would cut them
        // off.
        buffer.open(QIODevice::Append);
        TWriter w(buffer);
        w.WriteFloat(-3.5L);
        w.WriteFloat(9.0L);
        w.WriteFloat(0.25L);
        pid->Filter.WriteRecord(w);
    }
    EXPECT_TRUE(data.endsWith(tail));
    auto back = NewObject<TBT_PID_Regler>();
    EXPECT_TRUE(Read(*back, data));
    EXPECT_EQ(back->Sampling.SampleIndex, 6);
    EXPECT_EQ(back->OutMin, -3.5L);
    EXPECT_EQ(back->OutMax, 9.0L);
    EXPECT_EQ(back->Init, 0.25L);
    EXPECT_TRUE(back->Filter.Active);
    EXPECT_EQ(back->Filter.Omega, 7.0L);

    auto pi = NewObject<TBT_PI_Regler>();
    pi->Init = -1.0L;
    pi->OutMax = 4.0L;
    auto piBack = NewObject<TBT_PI_Regler>();
    EXPECT_TRUE(Read(*piBack, Write(*pi)));
    EXPECT_EQ(piBack->Init, -1.0L);
    EXPECT_EQ(piBack->OutMax, 4.0L);

    auto pd = NewObject<TBT_PD_Regler>();
    pd->OutMin = -2.0L;
    pd->Filter.Active = true;
    auto pdBack = NewObject<TBT_PD_Regler>();
    EXPECT_TRUE(Read(*pdBack, Write(*pd)));
    EXPECT_EQ(pdBack->OutMin, -2.0L);
    EXPECT_TRUE(pdBack->Filter.Active);

    // A stored index outside the list is replaced by the entry of the stored time.
    QByteArray bad = ComponentPart(5, 1, 44) + SamplingPart(30, 2.0);
    {
        QBuffer buffer(&bad);
        buffer.open(QIODevice::Append);
        TWriter w(buffer);
        // Minimum, maximum and Init complete the record. The PI controller has no filter part, so
        // nothing follows.
        w.WriteFloat(0.0L);
        w.WriteFloat(1.0L);
        w.WriteFloat(0.0L);
    }
    auto fixed = NewObject<TBT_PI_Regler>();
    EXPECT_TRUE(Read(*fixed, bad));
    EXPECT_EQ(fixed->Sampling.SampleIndex, 11);
}

TEST_F(ControllersTest, DialogsShowTheirRowsAndTakeTheValuesBack)
{
    Ctx().CurrentLanguage = 1;
    // The captions include the heading rows, so a position in this list is also the index passed
    // to Row. Sample rate is 0 and the limits are 2 in all three dialogs, which lets one responder
    // serve them all.
    struct TCase {
        const char* name;
        std::function<std::unique_ptr<TBTTimedController>()> make;
        QStringList captions;
    } const cases[] = {
        {"PID", [] { return std::unique_ptr<TBTTimedController>(NewObject<TBT_PID_Regler>()); },
         {"Sample rate", "Output", "Limit [min/max]", "Integration", "Init", "Filter", "Enable",
          "Filter fo [Hz]", "Options", "Name", "Adjustable at runtime"}},
        {"PI", [] { return std::unique_ptr<TBTTimedController>(NewObject<TBT_PI_Regler>()); },
         {"Sample rate", "Output", "Limit [min/max]", "Integration", "Init", "Options", "Name",
          "Adjustable at runtime"}},
        {"PD", [] { return std::unique_ptr<TBTTimedController>(NewObject<TBT_PD_Regler>()); },
         {"Sample rate", "Output", "Limit [min/max]", "Filter", "Enable", "Filter fo [Hz]",
          "Options", "Name", "Adjustable at runtime"}},
    };
    const QString runtime = Translate(QStringLiteral("Zur Laufzeit einstellbar"));
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList expected = c.captions;
        // The last caption is replaced by the translated text, so the literal in the table only
        // keeps the place.
        expected.last() = runtime;
        std::unique_ptr<TBTTimedController> comp = c.make();
        // One third has no short decimal form, so reading the displayed text back would change it.
        // Only the minimum is edited below, though both values share one row.
        comp->OutMax = 1.0L / 3.0L;
        QStringList captions;
        TScopedDialogResponder responder;
        responder.Answer([&](QDialog& d) {
            for (const auto& row : static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows())
                captions << row->Editor->NameLabel->text();
            auto* range = Row<TRangePropEditor>(d, 2);
            // An ASSERT macro cannot be used in this lambda, as it returns without a value while
            // the lambda returns the dialog result. The pointer is therefore tested again before
            // use.
            EXPECT_NE(range, nullptr);
            if (range)
                range->MinEdit->setText(QStringLiteral("-5"));
            Row<TComboPropEditor>(d, 0)->Combo->setCurrentIndex(3);
            return mrOk;
        });
        EXPECT_EQ(comp->EditProperties(), mrOk);
        EXPECT_EQ(captions, expected);
        EXPECT_EQ(comp->OutMin, -5.0L);
        EXPECT_EQ(comp->Sampling.SampleIndex, 3);
        // An untouched value keeps the exact value behind its 8-digit text.
        EXPECT_EQ(comp->OutMax, 1.0L / 3.0L);
    }

    auto pid = NewObject<TBT_PID_Regler>();
    pid->Init = 0.5L;
    TScopedDialogResponder responder;
    // The same three edits are made twice, first cancelled and then accepted. The cancelled pass
    // shows that the editors write to the component only on OK.
    responder.Answer([&](QDialog& d) {
        Row<TEditPropEditor>(d, 4)->Edit->setText(QStringLiteral("1.5"));
        Row<TCheckPropEditor>(d, 6)->Check->setChecked(true);
        Row<TEditPropEditor>(d, 7)->Edit->setText(QStringLiteral("4"));
        return mrCancel;
    });
    EXPECT_EQ(pid->EditProperties(), mrCancel);
    EXPECT_EQ(pid->Init, 0.5L);
    EXPECT_FALSE(pid->Filter.Active);
    responder.Answer([&](QDialog& d) {
        Row<TEditPropEditor>(d, 4)->Edit->setText(QStringLiteral("1.5"));
        Row<TCheckPropEditor>(d, 6)->Check->setChecked(true);
        Row<TEditPropEditor>(d, 7)->Edit->setText(QStringLiteral("4"));
        return mrOk;
    });
    EXPECT_EQ(pid->EditProperties(), mrOk);
    EXPECT_EQ(pid->Init, 1.5L);
    EXPECT_TRUE(pid->Filter.Active);
    // The row shows a frequency in Hz, the filter keeps an angular frequency: 4 Hz becomes 2 * pi
    // * 4 = 8 * pi.
    EXPECT_NEAR(static_cast<double>(pid->Filter.Omega), 8.0 * M_PI, 1e-12);
}

// --- Two-point, play, dead zone, P -----------------------------------------------------------

TEST_F(ControllersTest, TwoPointSwitchesBeyondTheBandAndWritesOnlyOnChange)
{
    struct TStep {
        Extended xm;
        double out; // expected pin value; 3.3 = not written since it was marked
    };
    // X+ = 10, HYS = 2: on below 9, off above 11, bounds keep the state.
    const TStep steps[] = {{10, 3.3}, {9, 3.3}, {8.9L, 5.0}, {10, 3.3}, {11, 3.3},
                           {11.1L, 0.0}, {9.5L, 3.3}};
    auto c = NewObject<TBT_2_Punkt_Regler>();
    TInputs in(*c);
    in.Set(0, 10.0L).Set(2, 2.0L);
    for (const TStep& s : steps) {
        // 3.3 is neither of the two levels the controller writes, 0 and 5, so finding it
        // afterwards proves that the pin was left alone.
        c->Outputs[0]->Value = 3.3L;
        in.Set(1, s.xm);
        c->Calculate();
        EXPECT_NEAR(Out(*c), s.out, 1e-12) << static_cast<double>(s.xm);
    }
    // HYS = 0: equality keeps the state.
    in.Set(2, 0.0L).Set(1, 10.0L);
    // The last step above left the state off, and X- = X+ must not change it. After 9.999 has
    // switched it on, the same equality keeps it on, so both directions are covered.
    c->Calculate();
    EXPECT_FALSE(c->Status);
    in.Set(1, 9.999L);
    c->Calculate();
    EXPECT_TRUE(c->Status);
    in.Set(1, 10.0L);
    c->Calculate();
    EXPECT_TRUE(c->Status);

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("state.set")));
    c->SetNumber(1);
    c->SaveSettings(ini, QStringLiteral("MAIN"));
    auto d = NewObject<TBT_2_Punkt_Regler>();
    d->SetNumber(1);
    d->LoadSettings(ini, QStringLiteral("MAIN"), false);
    EXPECT_TRUE(d->Status);
    // Loading also writes the output pin, as Calculate has not been called on this object.
    EXPECT_EQ(Out(*d), 5.0);
}

TEST_F(ControllersTest, PlayFollowsWithoutBandAndMovesOnlyWhenAnEdgeIsPushed)
{
    auto c = NewObject<TBT_Spiel>();
    TInputs in(*c);
    in.Set(1, 0.0L);
    // With a band of 0 both edges lie on the input, so each new value moves the output all the
    // way.
    for (const Extended x : {1.0L, -2.0L, 3.5L}) {
        in.Set(0, x);
        c->Calculate();
        EXPECT_EQ(Out(*c), static_cast<double>(x));
    }
    // Widening the band around the current centre does not move the output.
    in.Set(1, 2.0L);
    c->Calculate();
    EXPECT_EQ(Out(*c), 3.5);
    EXPECT_EQ(c->LLimit, 2.5L);
    EXPECT_EQ(c->HLimit, 4.5L);
    struct TStep {
        Extended x;
        double out;
    } const steps[] = {{4.0L, 3.5}, {3.0L, 3.5}, {5.0L, 4.0}, {4.5L, 4.0}, {2.0L, 3.0}};
    // The band reaches 1 to each side of the output. At 5.0 the input pushes the upper edge from
    // 4.5 to 5, so the centre moves to 4. Back at 4.5 nothing moves, and 2.0 pushes the lower edge
    // from 3 to 2, which brings the centre to 3.
    for (const TStep& s : steps) {
        in.Set(0, s.x);
        c->Calculate();
        EXPECT_EQ(Out(*c), s.out) << static_cast<double>(s.x);
    }

    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("state.set")));
    c->SetNumber(4);
    c->SaveSettings(ini, QStringLiteral("MAIN"));
    auto d = NewObject<TBT_Spiel>();
    d->SetNumber(4);
    d->LoadSettings(ini, QStringLiteral("MAIN"), false);
    // Output and both edges are restored together; the edges decide at which input the output
    // moves next.
    EXPECT_EQ(d->Output, 3.0L);
    EXPECT_EQ(d->LLimit, 2.0L);
    EXPECT_EQ(d->HLimit, 4.0L);
    EXPECT_EQ(Out(*d), 3.0);
}

TEST_F(ControllersTest, DeadZoneAndProportional)
{
    struct TCase {
        Extended x, xl, xh;
        double y;
    } const cases[] = {
        {0.5L, -1, 1, 0.0}, {-1, -1, 1, 0.0},   {1, -1, 1, 0.0},    {3, -1, 1, 2.0},
        {-4, -1, 1, -3.0},  {5, 2, 2, 3.0},     {-5, 2, 2, -7.0},   {0, 3, 1, -3.0},
    };
    auto c = NewObject<TBT_Totzone>();
    TInputs in(*c);
    // Inside the band the output is 0, outside it is the distance to the nearer edge, so it leaves
    // 0 without a jump: 3 with an upper edge of 1 gives 2, and -4 with a lower edge of -1 gives
    // -3. In the last case the edges are swapped, and 0 below the lower edge 3 gives -3.
    for (const TCase& k : cases) {
        in.Set(0, k.x).Set(1, k.xl).Set(2, k.xh);
        c->Calculate();
        EXPECT_EQ(Out(*c), k.y) << static_cast<double>(k.x) << " " << static_cast<double>(k.xl)
                                << " " << static_cast<double>(k.xh);
    }
    auto p = NewObject<TBT_P_Regler>();
    TInputs pin(*p);
    pin.Set(0, 3.0L).Set(1, 1.0L).Set(2, -2.5L);
    p->Calculate();
    // The product is (3 - 1) * -2.5 = -5, so a negative KP simply reverses the direction.
    EXPECT_EQ(Out(*p), -5.0);
}

} // namespace
