// The oscilloscope: trigger decisions, the sample buffer against generated signals, the painted
// screen, the element's hotkeys, settings and web requests, and the project stream.

#include "components/recorder/RecorderTestSupport.h"

#include "components/scope/Scope.h"
#include "frontpanel/scope/Oscillograph.h"
#include "frontpanel/scope/ScopeElement.h"
#include "frontpanel/WindowDock.h"
#include "platform/Canvas.h"
#include "platform/Colors.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QFileInfo>
#include <QPrinter>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QTemporaryDir>
#include <QToolButton>

#include <cmath>
#include <optional>

namespace {

// The test clock is advanced in nanoseconds, while time bases and sample intervals are given in
// milliseconds.
constexpr int64_t kNsPerMs = 1000000;

// Joins a scope component to its front panel element for each test. Input values and time go in
// through the component `scope.c`; sweep state, samples and painted pixels are read back from the
// oscillograph window that belongs to `scope.e`.
class ScopeTest : public RecorderTest {
protected:
    TLinked<TBT_Scope, TFP_Scope> scope;
    TOscillograph& w() { return *scope.e->Window; }

    // A run with time base index tb (1 ms/div at 0) and the trigger entry.
    void Start(int timeBase, int trigger)
    {
        // Time base and trigger are set before SimReset, so the run starts with both in place.
        // SimReset also leaves no running sweep, zeroed traces and a write position of 100.
        w().CB_TimeBase->setCurrentIndex(timeBase);
        w().SetTriggerIndex(trigger);
        scope.c->SimReset();
    }
    // One step after `ns` nanoseconds.
    void Step(int64_t ns)
    {
        // The clock moves before Calculate, so that the calculation sees the new time. The other
        // way round, a sample would show up one step late.
        clock.clock.AdvanceNs(ns);
        scope.c->Calculate();
    }
};

// --- Trigger -------------------------------------------------------------------------------------

struct TTriggerCase {
    // One row of the trigger table. The signal holds one input value per simulation step, so
    // firstSweepStep is an index into it.
    const char* name;
    int trigger;          // 0 OFF, 1 MAN, 2 A, 3 B, 4 TRG, others free
    bool rising;
    double level;
    int input;            // the input that carries the signal
    std::vector<double> signal;
    int firstSweepStep;   // the step in which the sweep starts, -1: none
};

// Pins the edge rule. Rising fires when the previous value is below the level and the new one is
// at or above it; falling fires when the previous value is at or above the level and the new one
// at or below it. The signal is compared step by step, so a value resting on the level can satisfy
// the falling rule but not the rising one.
TEST_F(ScopeTest, TriggerDecidesTheStepInWhichASweepStarts)
{
    // Worked examples: B going 5, 4, 3, 2 with level 2.5 fires in step 3, where 3 is still above
    // and 2 is below. Trg going 0, 1, 2 with level 2 fires in step 2, because reaching the level
    // is enough. A resting on 0 with level 0 and a falling edge fires in step 0 already, which a
    // previous value of 0 after the reset accounts for.
    const TTriggerCase cases[] = {
        {"A rises through the default level", 2, true, 0.0001, 0, {0, 0, 5, 5}, 2},
        {"A falls through a negative level, rising edge waits", 2, true, -1, 0, {-0.5, -2, -3}, -1},
        {"A at the level exactly, rising: never", 2, true, 0, 0, {0, 0, 0, 0}, -1},
        {"A at the level exactly, falling: at every opportunity", 2, false, 0, 0, {0, 0, 0}, 0},
        {"a level reached from above fires the falling edge", 2, false, 1, 0, {0, 3, 1}, 2},
        {"B falls through 2.5", 3, false, 2.5, 1, {5, 4, 3, 2, 1}, 3},
        {"A's edge does not trigger on B", 3, true, 2.5, 0, {0, 5, 0, 5}, -1},
        {"Trg input rises", 4, true, 2, 2, {0, 1, 2, 3}, 2},
        {"negative level, rising", 2, true, -1, 0, {-3, -2, -1, 0}, 2},
        {"OFF runs free", 0, true, 0, 0, {0, 0}, 0},
        {"no entry (stored index 5) runs free", 5, true, 0, 0, {0, 0}, 0},
        {"MAN without a request waits", 1, true, 0, 0, {5, 5, 5}, -1},
    };
    // Each case gets its own linked pair. With a shared one, the previous input value or a sweep
    // still running from the case before would decide the result.
    for (const TTriggerCase& t : cases) {
        SCOPED_TRACE(t.name);
        TLinked<TBT_Scope, TFP_Scope> s;
        TDrive drive(*s.c);
        TOscillograph& win = *s.e->Window;
        win.SetTriggerIndex(t.trigger);
        win.SetTriggerPositiv(t.rising);
        win.TriggerVoltage = t.level;
        s.c->SimReset();
        // -1 stands for "no sweep yet" and matches the table's value for cases that must not
        // trigger. The loop ends at the first start, so signal values after that step are not fed
        // in.
        int started = -1;
        for (size_t i = 0; i < t.signal.size() && started < 0; ++i) {
            drive.Set(t.input, t.signal[i]);
            clock.clock.AdvanceNs(10000);
            s.c->Calculate();
            if (win.Aufnahme)
                started = int(i);
        }
        EXPECT_EQ(started, t.firstSweepStep);
    }
}

// Follows one start request through its life: set by the click, consumed by the step that starts
// the sweep, and not renewed when the sweep ends.
TEST_F(ScopeTest, ManualTriggerStartsOneSweepAndConsumesTheRequest)
{
    TOscillograph fresh;
    EXPECT_FALSE(fresh.SB_Start->isVisibleTo(&fresh)) << "the start button belongs to MAN only";
    Start(0, 1);
    EXPECT_TRUE(w().SB_Start->isVisibleTo(&w()));
    // MAN is selected but nothing has been requested, so this step must leave the scope idle.
    Step(1000);
    EXPECT_FALSE(w().Aufnahme);
    w().SB_StartClick();
    Step(1000);
    EXPECT_TRUE(w().Aufnahme);
    EXPECT_FALSE(w().StartRequest);
    // At 1 ms per division a point is due every 0.1 ms. 100 steps of 100000 ns therefore deliver
    // 100 points, which is ten divisions or 10 ms.
    for (int i = 0; i < 100; ++i)
        Step(100000);
    EXPECT_FALSE(w().Aufnahme) << "the sweep ends after 100 points";
    Step(100000);
    EXPECT_FALSE(w().Aufnahme) << "no new request, no new sweep";
    w().SetTriggerIndex(0);
    EXPECT_FALSE(w().SB_Start->isVisibleTo(&w()));
}

// Steps are shorter than the sample interval here, which makes it visible from which moment the
// first interval is counted.
TEST_F(ScopeTest, EdgesDuringASweepAreNotSeenAndTheFirstSampleIsOneIntervalAfterTheTrigger)
{
    TDrive drive(*scope.c);
    Start(0, 2);  // 1 ms/div: a sample every 0.1 ms
    w().TriggerVoltage = 1;
    // This step at 0 V gives the trigger a previous value below the level of 1, so the following 2
    // V is a rising edge.
    drive.Set(0, 0);
    Step(30000);
    drive.Set(0, 2);  // rises: the sweep starts
    Step(30000);
    ASSERT_TRUE(w().Aufnahme);
    // 0.03 ms after the trigger step's predecessor: nothing yet; the point is due at 0.1 ms.
    EXPECT_EQ(scope.c->SampleCounter, 0);
    // Counted from the step before the trigger, 30 + 40 = 70 µs have now passed, which is too
    // little for a point. The next 30 µs complete the 100 µs interval and the first point is
    // taken.
    Step(40000);
    EXPECT_EQ(scope.c->SampleCounter, 0);
    Step(30000);
    EXPECT_EQ(scope.c->SampleCounter, 1);
    EXPECT_FLOAT_EQ(w().Samples[0][0], 2.0f);
    // Falling and rising again inside the sweep: the previous value stays at the trigger's 2.
    drive.Set(0, 0);
    // One point is already stored, so 99 further steps of one interval each complete the 100
    // points and end the sweep.
    for (int i = 0; i < 99; ++i)
        Step(100000);
    ASSERT_FALSE(w().Aufnahme);
    // If the 0 V from inside the sweep had been kept, this step would rise through 1 and trigger.
    // The previous value is still 2, so going from 2 to 2 is no crossing.
    drive.Set(0, 2);
    Step(1000);
    EXPECT_FALSE(w().Aufnahme) << "the crossing during the sweep was not remembered as the previous value";
}

// --- Sampling ------------------------------------------------------------------------------------

TEST_F(ScopeTest, SweepHoldsTheGeneratedSignalAtTheSampleInstants)
{
    TDrive drive(*scope.c);
    Start(2, 0);  // 5 ms/div: a point every 0.5 ms, a sweep of 50 ms
    // Steps of 0.1 ms; the signal is a 40 Hz sine on A and a ramp on B.
    auto sine = [](double t) { return 3.0 * std::sin(2 * M_PI * 40 * t); };
    // The test keeps its own time in seconds beside the simulated clock. Both move by 0.1 ms per
    // loop pass, so the expected values belong to the same instants as the samples.
    double t = 0;
    std::vector<double> expectedA, expectedB;
    drive.Set(0, sine(t)).Set(1, 0);
    // The clock has not moved yet, so the sweep starts with no time used up and the first point
    // falls exactly on the fifth step.
    scope.c->Calculate();  // triggers (OFF): the sweep starts here
    ASSERT_TRUE(w().Aufnahme);
    while (expectedA.size() < 100) {
        t += 0.0001;
        drive.Set(0, sine(t)).Set(1, t * 100);
        // The state before the step is needed to tell whether the step stored a point. Counter and
        // sweep flag are both compared, because the hundredth point sets the counter back and ends
        // the sweep. Requiring a sweep that was already running keeps a step that merely starts
        // one from being counted.
        const int before = scope.c->SampleCounter;
        const bool was = w().Aufnahme;
        Step(100000);
        if (was && (scope.c->SampleCounter != before || !w().Aufnahme)) {
            expectedA.push_back(sine(t));
            expectedB.push_back(t * 100);
        }
    }
    // The ramp grows by 100 V per second, so points 0.5 ms apart differ by 0.05 V: point 0 holds
    // 0.05 and point 99 holds 5. The ramp thus proves the sample times, while the sine proves the
    // values. The tolerances leave room for single precision.
    for (size_t i = 0; i < 100; ++i) {
        EXPECT_NEAR(w().Samples[0][i], expectedA[i], 1e-5) << i;
        EXPECT_NEAR(w().Samples[1][i], expectedB[i], 1e-4) << i;
        // Every fifth step of 0.1 ms is a sample instant.
        EXPECT_NEAR(expectedB[i], double(i + 1) * 0.05, 1e-6) << i;
    }
    // The loop stops right after the hundredth point, before another sweep can move the write
    // position.
    EXPECT_EQ(w().WritePos, 99);
}

// Ten sample intervals pass in each step, yet one point is stored per step. The sweep then takes
// 100 steps, that is 100 ms instead of the nominal 10 ms, and no point is left out or filled in
// twice.
TEST_F(ScopeTest, SlowStepsTakeOneSamplePerStepAndLagInsteadOfSkipping)
{
    TDrive drive(*scope.c);
    Start(0, 0);  // 0.1 ms per point, steps every 1 ms
    drive.Set(0, 0);
    // With the trigger OFF this call starts the sweep, and the loop below can expect a point from
    // its first step on.
    scope.c->Calculate();
    for (int i = 0; i < 100; ++i) {
        drive.Set(0, i);
        Step(kNsPerMs);
        // The counter holds the number of the next point. After the last one, i = 99, it is back
        // at 0.
        EXPECT_EQ(scope.c->SampleCounter, (i + 1) % 100);
    }
    // The hundredth step has ended the sweep. Point i must now hold the value of step i, which
    // shows that late points are taken from the step that stores them and not from a past instant.
    EXPECT_FALSE(w().Aufnahme);
    for (int i = 0; i < 100; ++i)
        EXPECT_FLOAT_EQ(w().Samples[0][size_t(i)], float(i));
}

// An input that was not connected is left out of both the display flags and the sample buffer,
// where its trace stays at 0.
TEST_F(ScopeTest, OnlyWiredChannelsAreSampledAndShown)
{
    TDrive drive(*scope.c);
    Start(0, 0);
    drive.Set(1, 7);  // only B is wired
    scope.c->Calculate();
    EXPECT_EQ(w().ChannelShown, (std::array<bool, 2>{false, true}));
    Step(100000);
    EXPECT_FLOAT_EQ(w().Samples[1][0], 7.0f);
    EXPECT_FLOAT_EQ(w().Samples[0][0], 0.0f);

    // Neither wired: sweeps still run.
    TLinked<TBT_Scope, TFP_Scope> bare;
    // No drive is attached to this pair, so both inputs stay open. The trigger OFF must start a
    // sweep even without a signal to look at.
    bare.e->Window->SetTriggerIndex(0);
    bare.c->SimReset();
    bare.c->Calculate();
    EXPECT_TRUE(bare.e->Window->Aufnahme);
    EXPECT_EQ(bare.e->Window->ChannelShown, (std::array<bool, 2>{false, false}));
}

// A sweep cannot continue with a different point interval, because its first and last points would
// then have different time scales.
TEST_F(ScopeTest, ChangingTheTimeBaseEndsTheSweepAndResetClearsBothTraces)
{
    TDrive drive(*scope.c);
    Start(0, 0);
    drive.Set(0, 4).Set(1, 4);
    scope.c->Calculate();
    Step(100000);
    ASSERT_TRUE(w().Aufnahme);
    w().CB_TimeBase->setCurrentIndex(3);
    // The handler is called directly after the index has been set, so the test does not depend on
    // whether the combo box signals a change made in code.
    w().CB_TimeBaseChange();
    EXPECT_FALSE(w().Aufnahme);
    // Entry 3 of the series 1, 2, 5, 10 is 10 ms per division. The component has picked it up by
    // the time the new sweep starts.
    scope.c->Calculate();  // the next trigger starts at point 0 with the new time base
    EXPECT_EQ(scope.c->SampleCounter, 0);
    EXPECT_EQ(scope.c->MsPerDivision, 10);

    scope.c->SimReset();
    EXPECT_FALSE(w().Aufnahme);
    // Write position 100 means that no sweep front is on the screen, so a trace is painted without
    // a gap after a reset.
    EXPECT_EQ(w().WritePos, 100);
    for (const auto& trace : w().Samples)
        for (float v : trace)
            EXPECT_EQ(v, 0.0f);
}

// AddSample takes the point, the channel, the draw flag and the value. A trace has room for points
// 0 to 100, but a sweep writes 0 to 99; point 100 is the right-hand end of the last segment.
TEST_F(ScopeTest, AddSampleStoresDrawnPointsBelow100Only)
{
    w().Samples[0][100] = 9;
    // With draw set, the write position moves to 100 although the value is dropped. The 9 stored
    // beforehand shows that the old content survives.
    w().AddSample(100, 0, true, 5);
    EXPECT_EQ(w().WritePos, 100);
    EXPECT_EQ(w().Samples[0][100], 9.0f) << "with draw, point 100 is not stored";
    // Without draw, the same call does store the value in point 100.
    w().AddSample(100, 0, false, 5);
    EXPECT_EQ(w().Samples[0][100], 5.0f);
    w().AddSample(3, 1, true, -2);
    EXPECT_EQ(w().Samples[1][3], -2.0f);
    EXPECT_EQ(w().WritePos, 3);
}

// --- Tables of the window ------------------------------------------------------------------------

TEST_F(ScopeTest, TimeBaseRangeAndPixelRowTables)
{
    // The table follows the series 1, 2, 5 per decade: index 4 is 20 ms, index 9 is 1000 ms and
    // index 12 is 10000 ms. An index outside 0 to 12, including the -1 of an empty selection,
    // gives 1 ms.
    const std::pair<int, int> timeBases[] = {{-1, 1}, {0, 1}, {4, 20}, {5, 50}, {9, 1000}, {12, 10000}, {13, 1}};
    for (auto [index, ms] : timeBases)
        EXPECT_EQ(TOscillograph::TimeBaseMsOf(index), ms) << index;
    // Three entries make a decade, starting at 1 µV. Index 18 is six decades up, so 1 V; index 21
    // is 10 V and index 33 is 100 kV. An index of -1 gives 5 V. The tolerance is relative because
    // the values span eleven decades.
    const std::pair<int, double> ranges[] = {{-1, 5.0}, {0, 1e-6}, {1, 2e-6}, {2, 5e-6}, {18, 1}, {21, 10}, {33, 1e5}};
    for (auto [index, volts] : ranges)
        EXPECT_NEAR(TOscillograph::VoltsPerDivision(index), volts, volts * 1e-12) << index;
    // The labels must stay in step with the numeric table, since the same index selects both.
    // Index 17 is five decades up with factor 5, so 0.5 V, shown as 500 mV.
    const QStringList names = TOscillograph::RangeNames();
    ASSERT_EQ(names.size(), 34);
    EXPECT_EQ(names[0], QStringLiteral("1 µV"));
    EXPECT_EQ(names[17], QStringLiteral("500 mV"));
    EXPECT_EQ(names[21], QStringLiteral("10 V"));
    EXPECT_EQ(names[33], QStringLiteral("100 kV"));
    EXPECT_EQ(w().CB_TimeBase->itemText(12), QStringLiteral("10 s"));

    // Values outside 0 to height go to -1 or height + 1, one row beyond the picture, and this is
    // decided before rounding: 100.2 becomes 101, not 100. NaN also goes to -1. Inside the range,
    // halves round to the even row, so 49.5 and 50.5 both give 50.
    const std::pair<double, int> rows[] = {{0, 0}, {-0.01, -1}, {std::nan(""), -1}, {100, 100}, {100.2, 101},
                                           {49.5, 50}, {50.5, 50}, {10.6, 11}};
    for (auto [y, row] : rows)
        EXPECT_EQ(TOscillograph::ClampY(y, 100), row) << y;
}

// --- Painting ------------------------------------------------------------------------------------

class ScopePaint : public ScopeTest {
protected:
    // The screen painted into a 200 x 100 picture.
    QImage Screen(bool grid = true)
    {
        // This size gives round numbers: a division is 20 pixels wide and 10 high, neighbouring
        // points are 2 pixels apart and 0 V lies on row 50. Point i is therefore found in column 2
        // * i.
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        w().DrawScreen(p, image.rect(), grid);
        return image;
    }
    // Converts the pixel to the colour format of the scope's colour table, so that both can be
    // compared as plain integers.
    int32_t At(const QImage& image, int x, int y) { return QColorToTColor(image.pixelColor(x, y)); }
    // The trace's rows in column x.
    std::vector<int> TraceRows(const QImage& image, int x)
    {
        std::vector<int> rows;
        for (int y = 0; y < image.height(); ++y)
            if (At(image, x, y) == ScopeColors(w().FarbStil).Trace)
                rows.push_back(y);
        return rows;
    }
};

TEST_F(ScopePaint, FreshTracesLieOnTheCentreLineOverTheGrid)
{
    scope.c->SimReset();
    // No calculation has run after the reset, so the channels to show are chosen by hand here.
    w().ChannelShown = {true, true};
    const QImage image = Screen();
    const TScopeColors c = ScopeColors(fsBlue);
    // Both traces hold 0 and cover the same pixels, so a single row is found. It also replaces the
    // middle grid line, which lies on row 50 too.
    EXPECT_EQ(TraceRows(image, 37), std::vector<int>{50});
    EXPECT_EQ(TraceRows(image, 199), std::vector<int>{50}) << "the screen draws up to point 100";
    EXPECT_EQ(At(image, 37, 10), 0x808080) << "grid line 1";
    EXPECT_EQ(At(image, 40, 30), 0x808080) << "vertical grid line 2";
    // Column 37 and row 33 lie between the grid lines, which are at multiples of 20 across and of
    // 10 down.
    EXPECT_EQ(At(image, 37, 33), c.Background);
    const QImage bare = Screen(false);
    EXPECT_EQ(At(bare, 37, 10), c.Background);
}

TEST_F(ScopePaint, ValuesMapByRangeAndClampOneBeyondTheEdge)
{
    // 10 V/div: +5 divisions is 50 V at the top row, more is drawn above the picture.
    w().ChannelShown = {true, false};
    // With the write position at 100, no gap can hide the columns examined below.
    w().WritePos = 100;
    w().Samples[0].fill(50.0f);
    EXPECT_EQ(TraceRows(Screen(false), 100), std::vector<int>{0});
    // 50.5 V is 50.5 rows above row 50, so at -0.5. The clamp turns this into row -1, and nothing
    // of the trace remains in the picture.
    w().Samples[0].fill(50.5f);
    EXPECT_TRUE(TraceRows(Screen(false), 100).empty());
    // 2 V/div on B: -4 V is two divisions below the centre.
    w().ChannelShown = {false, true};
    // Range index 19 is 2 V per division. -4 V is then two divisions of 10 rows below row 50,
    // which is row 70.
    w().SetRangeB(TOscillograph::VoltsPerDivision(19));
    w().Samples[1].fill(-4.0f);
    EXPECT_EQ(TraceRows(Screen(false), 100), std::vector<int>{70});
    // No range entry: 5 V/div.
    w().RangeBCombo->setCurrentIndex(-1);
    // The range is applied by the handler, which finds the empty selection and falls back to 5 V.
    // 10 V is then two divisions up, at row 30.
    w().RangeBComboChange();
    w().Samples[1].fill(10.0f);
    EXPECT_EQ(TraceRows(Screen(false), 100), std::vector<int>{30});
}

// While a sweep overwrites the old trace, the segment that would join its newest point to the
// oldest remaining one is left out. Otherwise a false, steep edge would travel across the screen.
TEST_F(ScopePaint, RunningSweepLeavesAGapAfterTheWritePosition)
{
    w().ChannelShown = {true, false};
    w().SetRangeA(1.0);
    // New sweep up to point 49 at +2 div, old one from point 50 at -2 div.
    for (int i = 0; i <= 100; ++i)
        w().Samples[0][size_t(i)] = i <= 49 ? 2.0f : -2.0f;
    // Column 60 belongs to point 30 of the new sweep, column 140 to point 70 of the old one.
    // Column 99 lies between point 49 at 98 and point 50 at 100, exactly in the gap.
    w().WritePos = 49;
    QImage image = Screen(false);
    EXPECT_EQ(TraceRows(image, 60), std::vector<int>{30});
    EXPECT_EQ(TraceRows(image, 140), std::vector<int>{70});
    EXPECT_TRUE(TraceRows(image, 99).empty()) << "no segment from point 49 to point 50";
    // Without the gap the two would be joined.
    w().WritePos = 100;
    image = Screen(false);
    EXPECT_FALSE(TraceRows(image, 99).empty());
    // A full sweep (write position 99): point 99 to 100 is not drawn.
    w().Samples[0].fill(0.0f);
    // Point 100 gets a different value, so that a line drawn to it would show. Column 197 is still
    // in the segment from point 98 to 99, column 199 is in the omitted one.
    w().Samples[0][100] = 4.0f;
    w().WritePos = 99;
    image = Screen(false);
    EXPECT_EQ(TraceRows(image, 197), std::vector<int>{50});
    EXPECT_TRUE(TraceRows(image, 199).empty());
}

TEST_F(ScopePaint, ColourStylesPaintBackgroundAndTrace)
{
    scope.c->SimReset();
    for (TScopeFarbStil style : {fsBlue, fsGreen, fsYellow}) {
        w().SetFarbStil(style);
        const QImage image = Screen(false);
        EXPECT_EQ(At(image, 5, 5), ScopeColors(style).Background);
        EXPECT_EQ(At(image, 5, 50), ScopeColors(style).Trace);
    }
    EXPECT_EQ(ScopeColors(fsGreen).PaperTrace, 0x008000);
}

TEST_F(ScopePaint, BoardSymbolShowsTheScreenWithoutGridWhileRunning)
{
    scope.c->X = 200;
    scope.c->Y = 200;
    // The pins are laid out again after the position has changed, before the symbol is painted.
    scope.c->LayoutPins();
    scope.c->SimReset();
    w().ChannelShown = {true, false};
    QImage image(600, 600, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    TCanvas canvas(&p);
    canvas.SetIdentityMapping();
    scope.c->PaintPinStates(canvas);
    // The painter is ended before the pixels of its image are read.
    p.end();
    // The symbol's screen is centred 14 pixels above the middle of the component, so a trace at 0
    // V lies on row cy.
    const int cx = scope.c->CenterX(), cy = scope.c->CenterY() - 14;
    EXPECT_EQ(At(image, cx + 10, cy), ScopeColors(fsBlue).Trace);
    EXPECT_EQ(At(image, cx + 10, cy - 20), ScopeColors(fsBlue).Background);
    // Counted from a left edge at cx - 36, seven pixels are about one of ten divisions of a 72
    // pixel wide screen. A grid line would be expected in this column.
    EXPECT_EQ(At(image, cx - 36 + 7, cy - 30), ScopeColors(fsBlue).Background) << "no grid";
    EXPECT_EQ(At(image, cx + 37, cy - 20), 0xFFFFFF) << "nothing beyond the symbol's screen";
}

// The printout uses paper colours unless a background is requested, and the black and white option
// overrides both. It also ends one point earlier than the screen does.
TEST_F(ScopePaint, PrintoutDrawsPointsUpTo99InThePaperColours)
{
    // The element is shown before it is resized, so that the window's layout is carried out and
    // the display has its real size.
    scope.e->show();
    scope.e->resize(302, 202);  // window 300 x 200, display 188 x 200
    ASSERT_EQ(w().PB_Display->size(), QSize(188, 200));
    w().ChannelShown = {true, false};
    w().Samples[0].fill(0.0f);
    // The display is 200 rows high, so four divisions of 20 rows lead from row 100 up to row 20. A
    // segment from point 99 to 100 would cross the rows checked at column 187 below.
    w().Samples[0][100] = 40.0f;  // +4 divisions at 10 V/div
    w().WritePos = 100;
    const QString headline;
    const QStringList comments;
    // Paints one page into a white picture larger than the window. White therefore means that
    // nothing was painted there.
    auto page = [&](bool blackWhite, bool background) {
        QImage image(300, 260, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter p(&image);
        const TPageOptions o{TPaintTarget::Bitmap, image.size(), blackWhite, background, nullptr, false, 1.0,
                             headline, comments};
        w().PaintPrintPage(p, o);
        return image;
    };
    QImage image = page(false, false);
    EXPECT_EQ(At(image, 50, 100), ScopeColors(fsBlue).PaperTrace);
    EXPECT_EQ(At(image, 50, 75), 0xFFFFFF) << "no background on paper";
    EXPECT_EQ(At(image, 50, 0), 0x000000) << "the frame";
    // The screen joins point 99 to point 100; the printout stops at 99.
    for (int y = 21; y < 99; ++y)
        EXPECT_NE(At(image, 187, y), ScopeColors(fsBlue).PaperTrace) << y;
    image = page(false, true);
    EXPECT_EQ(At(image, 50, 75), ScopeColors(fsBlue).Background);
    EXPECT_EQ(At(image, 50, 100), ScopeColors(fsBlue).Trace);
    // With both options set, black and white wins: the background turns grey and the trace black,
    // whatever the colour style.
    image = page(true, true);
    EXPECT_EQ(At(image, 50, 75), 0xC0C0C0);
    EXPECT_EQ(At(image, 50, 100), 0x000000);
    // The defaults show here, because this test sets neither time base nor ranges.
    EXPECT_EQ(w().InfoLine(), QStringLiteral("T: 50 ms/div    A: 10 V/div    B: 10 V/div    "));
}

// The display takes 188 of the window's 300 pixels and the tools stand to its right. Centring the
// whole window would put the display's middle 56 pixels left of the page's middle at window scale,
// far outside the tolerance of 2.
TEST_F(ScopePaint, CentredPrintoutCentresTheDisplayNotTheWindow)
{
    scope.e->show();
    scope.e->resize(302, 202);  // window 300 x 200, display 188 x 200 beside the tools
    const QString headline;
    const QStringList comments;
    QImage image(600, 400, QImage::Format_RGB32);
    QPainter p(&image);
    QPoint offset;
    const TPageOptions o{TPaintTarget::Preview, image.size(), false, false, &offset, true, 1.0,
                         headline, comments};
    w().PaintPrintPage(p, o);
    p.end();
    // The display's black frame on the middle row: its two sides lie evenly about the centre.
    int left = -1, right = -1;
    // The first and last black pixels on this row are the left and right sides of the frame, and
    // their mean is the middle of the display. Without any black pixel, left stays at -1 and the
    // assertion below stops the test.
    for (int x = 0; x < image.width(); ++x)
        if (At(image, x, 200) == 0x000000) {
            if (left < 0)
                left = x;
            right = x;
        }
    ASSERT_GE(left, 0);
    EXPECT_NEAR((left + right) / 2.0, 300.0, 2.0);
}

// --- Window layout -------------------------------------------------------------------------------

TEST_F(ScopeTest, HidingTheToolsNarrowsThePanelAndKeepsTheButtonsAtItsRightEdge)
{
    scope.e->show();
    scope.e->resize(400, 240);
    const QRect panel = w().Panel2->geometry();
    // The button's distance from the panel's right edge is noted before the change. Its x position
    // within the panel has to change with the panel's width, this distance must not.
    const int distance = panel.width() - w().ToolBtn->geometry().right();
    EXPECT_EQ(panel.width(), TOscillograph::kToolWidth);
    w().ToolBtnClick();
    EXPECT_EQ(w().Panel2->width(), TOscillograph::kToolWidthHidden);
    // The right edge stays where it was, so the panel shrinks from the left and the display gains
    // the width that becomes free.
    EXPECT_EQ(w().Panel2->geometry().right(), panel.right());
    EXPECT_EQ(w().Panel2->width() - w().ToolBtn->geometry().right(), distance);
    for (QWidget* g : {static_cast<QWidget*>(w().TriggerGroup), static_cast<QWidget*>(w().TimebaseGroup),
                       static_cast<QWidget*>(w().RangeGroup)})
        EXPECT_FALSE(g->isVisibleTo(&w()));
    EXPECT_TRUE(w().PrintBtn->isVisibleTo(&w()));
    EXPECT_EQ(w().PB_Display->width(), w().width() - TOscillograph::kToolWidthHidden);
}

// --- Element -------------------------------------------------------------------------------------

TEST_F(ScopeTest, HotkeysStepTheCombosAndReapplyTheRange)
{
    // The member pointer lets one table cover the combo boxes of different controls.
    struct TCase {
        int action;
        QComboBox* TOscillograph::*combo;
        int from, to;
    };
    // Actions 1 to 6 step down or up by one entry and stop at the ends: 0 stays 0, 33 stays 33 and
    // 12 stays 12. Action 7 goes round in a circle instead, so entry 4 leads to 0, and an empty
    // selection also leads to 0.
    const TCase cases[] = {
        {1, &TOscillograph::RangeACombo, 0, 0},    {1, &TOscillograph::RangeACombo, 21, 20},
        {2, &TOscillograph::RangeACombo, 33, 33},  {2, &TOscillograph::RangeACombo, 21, 22},
        {3, &TOscillograph::RangeBCombo, 5, 4},    {4, &TOscillograph::RangeBCombo, 5, 6},
        {5, &TOscillograph::CB_TimeBase, 0, 0},    {6, &TOscillograph::CB_TimeBase, 12, 12},
        {6, &TOscillograph::CB_TimeBase, 3, 4},    {7, &TOscillograph::TriggerCombo, 4, 0},
        {7, &TOscillograph::TriggerCombo, -1, 0},  {7, &TOscillograph::TriggerCombo, 1, 2},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << "action " << t.action << " from " << t.from);
        QComboBox* combo = w().*t.combo;
        combo->setCurrentIndex(t.from);
        // -1 is not a value of the range table. If it is still there afterwards, the hotkey has
        // not applied the range. This matters at the ends, where the index stays the same but the
        // range must be set again.
        w().RangeA = w().RangeB = -1;  // shows whether the range was applied again
        scope.e->HotkeyPressed(t.action);
        EXPECT_EQ(combo->currentIndex(), t.to);
        if (t.action <= 2) {
            EXPECT_DOUBLE_EQ(w().RangeA, TOscillograph::VoltsPerDivision(t.to));
        } else if (t.action <= 4) {
            EXPECT_DOUBLE_EQ(w().RangeB, TOscillograph::VoltsPerDivision(t.to));
        }
    }
    const bool edge = w().TriggerPositiv;
    scope.e->HotkeyPressed(8);
    EXPECT_NE(w().TriggerPositiv, edge);
    scope.e->HotkeyPressed(9);
    EXPECT_TRUE(w().StartRequest);
    // A time-base hotkey ends a running sweep even when the index stays.
    w().CB_TimeBase->setCurrentIndex(0);
    // The sweep is switched on by hand. Action 5 at index 0 cannot step any lower, yet it must
    // still end the sweep.
    w().SetAufnahme(true);
    scope.e->HotkeyPressed(5);
    EXPECT_FALSE(w().Aufnahme);
    EXPECT_EQ(scope.e->Hotkeys.size(), size_t(TFP_Scope::kHotkeyCount));
    EXPECT_EQ(TFP_Scope::HotkeyActions().size(), 11);
}

TEST_F(ScopeTest, PrintHotkeyPrintsOnReleaseNotOnPress)
{
    QTemporaryDir dir;
    // The printout goes into a temporary directory that disappears with the test.
    const QString pdf = dir.filePath(QStringLiteral("scope.pdf"));
    QString job;
    // The hook directs the job into a PDF file, so no real printer is involved. It must be
    // installed before the key is released, since that is when printing happens.
    w().OnSetupPrinter = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        job = printer.docName();
    };
    scope.e->HotkeyPressed(10);
    EXPECT_FALSE(QFileInfo::exists(pdf));
    scope.e->HotkeyReleased(10);
    EXPECT_TRUE(QFileInfo::exists(pdf));
    EXPECT_EQ(job, QStringLiteral("OSC"));
}

TEST_F(ScopeTest, TriggerVoltageDialogTakesTheTypedValueOnlyOnOk)
{
    w().TriggerVoltage = 0.25;
    // Cancel comes first, so 0.25 is still the stored value when the second pass begins, and the
    // OK pass can then replace it.
    for (int result : {int(mrCancel), int(mrOk)}) {
        TScopedDialogResponder responder;
        QString caption, shown;
        int help = 0;
        // The responder stands in for the user: it is given the open dialog, and what it returns
        // becomes the dialog's result.
        responder.Answer([&](QDialog& d) {
            caption = d.windowTitle();
            help = static_cast<TDefault_Dlg&>(d).HelpContext;
            auto* edit = d.findChild<QLineEdit*>(QStringLiteral("Edit"));
            if (!edit) {
                // An ASSERT macro returns without a value and cannot be used in a function that
                // returns one. The failure is recorded instead and the dialog cancelled.
                ADD_FAILURE() << "no edit row";
                return int(mrCancel);
            }
            shown = edit->text();
            // The new text is entered in both passes. Only in this way does the cancelled one
            // prove that typed input is discarded.
            edit->setText(QStringLiteral("-1.5"));
            return result;
        });
        w().SchwelleBtnClick();
        EXPECT_EQ(caption, QStringLiteral("Trigger"));
        EXPECT_EQ(help, 18075);
        if (result == mrCancel) {
            EXPECT_EQ(shown, QStringLiteral("0.25"));
            EXPECT_DOUBLE_EQ(w().TriggerVoltage, 0.25);
        } else {
            EXPECT_DOUBLE_EQ(w().TriggerVoltage, -1.5);
        }
    }
}

TEST_F(ScopeTest, PropertyDialogSetsTheColourStyleOnlyOnOk)
{
    for (int result : {int(mrCancel), int(mrOk)}) {
        TScopedDialogResponder responder;
        int rows = 0;
        responder.Answer([&](QDialog& d) {
            rows = int(static_cast<TDefault_Dlg&>(d).PropScrollbox->Rows().size());
            auto* combo = d.findChild<QComboBox*>(QStringLiteral("Combo"));
            if (!combo) {
                ADD_FAILURE() << "no style row";
                return int(mrCancel);
            }
            // Entry 2 is the yellow style. It is chosen in both passes, so after Cancel the style
            // must still be the blue default.
            combo->setCurrentIndex(2);
            return result;
        });
        scope.e->userEdit = true;
        scope.e->EditProperties();
        EXPECT_EQ(w().FarbStil, result == mrOk ? fsYellow : fsBlue);
        // Colour caption and style, hotkey caption and ten hotkeys, options caption, hint, run-time flag.
        EXPECT_EQ(rows, 16);
    }
}

TEST_F(ScopeTest, SettingsRoundTripAndAMissingKeyChangesNothing)
{
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("s.est")));
    w().CB_TimeBase->setCurrentIndex(7);
    w().SetTriggerIndex(3);
    w().SetTriggerPositiv(false);
    // Range index 18 is 1 V and index 10 is 2 mV per division. The loaded window is checked for
    // these voltages, so the ranges must be applied and not just selected.
    w().RangeACombo->setCurrentIndex(18);
    w().RangeBCombo->setCurrentIndex(10);
    w().SetToolsVisible(false);
    w().TriggerVoltage = -1.25;
    scope.e->SaveSettings(ini, QStringLiteral("MainModul"));

    TLinked<TBT_Scope, TFP_Scope> other;
    TOscillograph& o = *other.e->Window;
    // Both calls, first with true and then with false, have to succeed. The values are compared
    // after the second one.
    ASSERT_TRUE(other.e->LoadSettings(ini, QStringLiteral("MainModul"), true));
    ASSERT_TRUE(other.e->LoadSettings(ini, QStringLiteral("MainModul"), false));
    EXPECT_EQ(o.CB_TimeBase->currentIndex(), 7);
    EXPECT_EQ(o.GetTriggerIndex(), 3);
    EXPECT_FALSE(o.TriggerPositiv);
    EXPECT_DOUBLE_EQ(o.RangeA, 1.0);
    EXPECT_DOUBLE_EQ(o.RangeB, 0.002);
    EXPECT_FALSE(o.ToolsVisible);
    EXPECT_DOUBLE_EQ(o.TriggerVoltage, -1.25);

    // One missing key makes the whole load return false. The stored time base 7, which is still in
    // the file, must not reach the controls either, so a window is not left with half of its
    // settings.
    ini.DeleteKey(QStringLiteral("MainModul.") + scope.e->ElementName, QStringLiteral("RangeBIndex"));
    TLinked<TBT_Scope, TFP_Scope> third;
    const int timeBase = third.e->Window->CB_TimeBase->currentIndex();
    EXPECT_FALSE(third.e->LoadSettings(ini, QStringLiteral("MainModul"), true));
    EXPECT_EQ(third.e->Window->CB_TimeBase->currentIndex(), timeBase);
    // Makes the check before it meaningful: if 7 were the default, an unwanted load would go
    // unnoticed.
    EXPECT_NE(timeBase, 7);
}

TEST_F(ScopeTest, WebRequestsReachTheControls)
{
    TDrive drive(*scope.c);
    Start(0, 0);
    scope.c->Calculate();
    ASSERT_TRUE(w().Aufnahme);
    scope.e->WebSubmit(QStringLiteral("I12"));
    EXPECT_EQ(w().CB_TimeBase->currentText(), QStringLiteral("10 s"));
    EXPECT_FALSE(w().Aufnahme) << "a time-base change ends the sweep";
    scope.e->WebSubmit(QStringLiteral("Ixy"));
    EXPECT_EQ(w().CB_TimeBase->currentIndex(), 12) << "a value that names no entry is ignored";
    // 99 is beyond the last range index of 33, so the default entry 21, 10 V, stays selected.
    scope.e->WebSubmit(QStringLiteral("A99"));
    EXPECT_EQ(w().RangeACombo->currentIndex(), 21);
    scope.e->WebSubmit(QStringLiteral("B18"));
    EXPECT_DOUBLE_EQ(w().RangeB, 1.0);
    scope.e->WebSubmit(QStringLiteral("T1"));
    EXPECT_EQ(w().GetTriggerIndex(), 1);
    EXPECT_TRUE(w().SB_Start->isVisibleTo(&w()));
    scope.e->WebSubmit(QStringLiteral("0.5"));
    EXPECT_DOUBLE_EQ(w().TriggerVoltage, 0.5);
    // The buttons arrive as action numbers: 6 requests a manual sweep, 4 switches the trigger edge
    // and 16 hides the tools.
    scope.e->WebAction(6);
    EXPECT_TRUE(w().StartRequest);
    scope.e->WebAction(4);
    EXPECT_FALSE(w().TriggerPositiv);
    scope.e->WebAction(16);
    EXPECT_FALSE(w().ToolsVisible);

    QStringList lines;
    // The flag is set before the element writes its part of the page, so that the controls are
    // included in it.
    scope.e->LaufzeitEinstellbar = true;
    scope.e->WriteWebElement(lines);
    const QString page = lines.join(u'\n');
    // The match ends after the 0 of 0.5, so the decimal separator is left open. The option value
    // in the last check is the same I12 that WebSubmit accepts.
    EXPECT_TRUE(page.contains(QStringLiteral("type=\"text\" size=\"30\" maxlength=\"30\" Value=\"0")));
    EXPECT_TRUE(page.contains(QStringLiteral("Trigger Volt</BR>")));
    EXPECT_TRUE(page.contains(QStringLiteral("VALUE=\"I12\"selected>10 s")));
}

// --- Stream --------------------------------------------------------------------------------------

TEST_F(ScopeTest, ProjectStreamCarriesTheWindowSettings)
{
    // The values differ from the defaults, for example time base 9 instead of 5 and ranges 3 and
    // 30 instead of 21. A setting that was not read would therefore be noticed.
    w().CB_TimeBase->setCurrentIndex(9);
    w().SetTriggerIndex(4);
    w().SetTriggerPositiv(false);
    w().TriggerVoltage = 2.5;
    w().RangeACombo->setCurrentIndex(3);
    w().RangeBCombo->setCurrentIndex(30);
    w().SetFarbStil(fsYellow);
    w().Headline = QStringLiteral("Messung");
    w().CommentLines = {QStringLiteral("eins"), QStringLiteral("zwei")};
    w().Print.ZoomPos = 80;
    w().Print.Zoom = 2.5;
    w().Print.BlackWhite = true;
    w().Print.Origin = QPoint(3, 4);
    const QByteArray bytes = BytesOf([&](TWriter& writer) { scope.c->WriteData(writer); });

    TLinked<TBT_Scope, TFP_Scope> copy;
    EXPECT_TRUE(ReadsWhole(bytes, [&](TReader& reader) { copy.c->ReadData(reader, 44); }));
    const TOscillograph& o = *copy.e->Window;
    EXPECT_EQ(o.CB_TimeBase->currentIndex(), 9);
    EXPECT_EQ(o.GetTriggerIndex(), 4);
    EXPECT_FALSE(o.TriggerPositiv);
    EXPECT_DOUBLE_EQ(o.TriggerVoltage, 2.5);
    // Range index 3 is one decade above 1 µV, so 10 µV, and index 30 is ten decades above it, so
    // 10 kV.
    EXPECT_DOUBLE_EQ(o.RangeA, 1e-5);
    EXPECT_DOUBLE_EQ(o.RangeB, 1e4);
    EXPECT_EQ(o.FarbStil, fsYellow);
    EXPECT_EQ(o.Headline, QStringLiteral("Messung"));
    EXPECT_EQ(o.CommentLines, w().CommentLines);
    EXPECT_EQ(o.Print.ZoomPos, 80);
    EXPECT_DOUBLE_EQ(o.Print.Zoom, 2.5);
    EXPECT_TRUE(o.Print.BlackWhite);
    EXPECT_EQ(o.Print.Origin, QPoint(3, 4));
    // The same bytes again: nothing lost.
    EXPECT_EQ(BytesOf([&](TWriter& writer) { copy.c->WriteData(writer); }), bytes);
}

TEST_F(ScopeTest, OldProjectsLoadTheWindowSettingsWithoutPrintSettings)
{
    // Version 39: no run-time flag and label in the base data, no print settings.
    const auto bare = NewObject<TBT_Scope>();
    // Builds the old format by hand. The qualified call writes just the TBauteil part, and the
    // remaining fields follow in the order in which the loader reads them, so neither order nor
    // types may be changed here.
    const QByteArray old = BytesOf([&](TWriter& writer) {
        bare->TBauteil::WriteData(writer);
        for (int32_t v : {bare->X, bare->Y, bare->InputCount, bare->OutputCount})
            writer.WriteInteger(v);
        writer.WriteBoolean(false);
        for (int i = 0; i < bare->InputCount; ++i)
            writer.WriteBoolean(false);
        // The last two numbers are the time base index 9 and the trigger index 3. The edge and the
        // trigger voltage follow them.
        for (int32_t v : {10, 10, 100, 100, 9, 3})
            writer.WriteInteger(v);
        writer.WriteBoolean(false);
        writer.WriteFloat(2.5);
        // Range indexes 18 and 19 stand for 1 V and 2 V per division, and 2 is the yellow style.
        // The stream ends here.
        for (int32_t v : {18, 19, 2})
            writer.WriteInteger(v);
    });
    TLinked<TBT_Scope, TFP_Scope> loaded;
    EXPECT_TRUE(ReadsWhole(old, [&](TReader& reader) { loaded.c->ReadData(reader, 39); }));
    const TOscillograph& o = *loaded.e->Window;
    EXPECT_EQ(o.CB_TimeBase->currentIndex(), 9);
    EXPECT_EQ(o.GetTriggerIndex(), 3);
    EXPECT_FALSE(o.TriggerPositiv);
    EXPECT_DOUBLE_EQ(o.TriggerVoltage, 2.5);
    EXPECT_DOUBLE_EQ(o.RangeA, 1.0);
    EXPECT_DOUBLE_EQ(o.RangeB, 2.0);
    EXPECT_EQ(o.FarbStil, fsYellow);
    // The old stream has no values for these fields, so the window's own defaults must still be in
    // place after loading.
    EXPECT_EQ(o.Print.ZoomPos, 120);
    EXPECT_DOUBLE_EQ(o.Print.Zoom, 0.5);
    EXPECT_TRUE(o.Print.Centred);
    EXPECT_TRUE(o.CommentLines.isEmpty());
}

TEST_F(ScopeTest, ElementStreamKeepsItsSize)
{
    scope.e->resize(411, 233);
    const QByteArray bytes = BytesOf([&](TWriter& writer) { scope.e->WriteElementData(writer); });
    TFP_Scope copy;
    EXPECT_TRUE(ReadsWhole(bytes, [&](TReader& reader) { copy.ReadElementData(reader, 44); }));
    EXPECT_EQ(copy.size(), QSize(411, 233));
    EXPECT_EQ(copy.Window->geometry(), copy.rect().adjusted(1, 1, -1, -1)) << "the window fills the frame";
}

} // namespace

// --- Docking -------------------------------------------------------------------------------------

namespace {

// Sends one left-button event to the grip. The local position is computed anew from the global one
// each time, because the grip moves along with the dragged window. On release the button no longer
// counts as held, as Qt reports it.
void GripMouse(QWidget& grip, QEvent::Type type, QPoint global)
{
    const QPointF local = grip.mapFromGlobal(QPointF(global));
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, local, local, QPointF(global), Qt::LeftButton, held, Qt::NoModifier);
    QCoreApplication::sendEvent(&grip, &event);
}

// Drags the window by its tool panel from a point of the panel by `by` and lets go.
void DragBy(QWidget& grip, QPoint by)
{
    // The starting point is fixed once in screen coordinates, so later moves do not depend on
    // where the panel has gone in the meantime.
    const QPoint from = grip.mapToGlobal(QPoint(grip.width() / 2, grip.height() - 5));
    GripMouse(grip, QEvent::MouseButtonPress, from);
    // Two moves are sent: the first goes half the way, the second continues to the end. The
    // release comes at the same place as the last move.
    GripMouse(grip, QEvent::MouseMove, from + by / 2);
    GripMouse(grip, QEvent::MouseMove, from + by);
    GripMouse(grip, QEvent::MouseButtonRelease, from + by);
}

} // namespace

TEST_F(ScopeTest, WindowIsDraggedOutToFloatAndBackIntoItsElement)
{
    QWidget page;
    page.resize(900, 700);
    // The page is the parent, but the element is deleted explicitly at the end to watch what
    // happens to its window.
    auto* e = new TFP_Scope(&page);
    e->setGeometry(40, 40, 320, 192);
    page.show();
    // A QPointer becomes null when its object is destroyed. This makes the final check possible
    // without touching a dead window.
    QPointer<TOscillograph> window = e->Window;
    QWidget& grip = *window->Panel2;
    const QRect docked = e->rect().adjusted(1, 1, -1, -1);
    ASSERT_EQ(window->geometry(), docked);

    // A click without moving leaves it docked.
    const QPoint at = grip.mapToGlobal(QPoint(10, grip.height() - 5));
    // A shift of one pixel between press and release still counts as a click.
    GripMouse(grip, QEvent::MouseButtonPress, at);
    GripMouse(grip, QEvent::MouseMove, at + QPoint(1, 0));
    GripMouse(grip, QEvent::MouseButtonRelease, at + QPoint(1, 0));
    EXPECT_TRUE(e->Dock->Docked());

    // Out: a window of its own at the place it was dropped, no smaller than its minimum.
    const QPoint before = window->mapToGlobal(QPoint(0, 0));
    DragBy(grip, QPoint(400, 300));
    EXPECT_FALSE(e->Dock->Docked());
    EXPECT_TRUE(window->isWindow());
    // The floating window remains a child of the element. For this reason it is hidden and deleted
    // together with it, as the steps below check.
    EXPECT_EQ(window->parentWidget(), e);
    EXPECT_EQ(window->pos(), before + QPoint(400, 300));
    EXPECT_GE(window->width(), 300);
    EXPECT_GE(window->height(), 165);
    EXPECT_EQ(window->minimumSize(), QSize(300, 165));
    e->resize(400, 300);  // the floating window keeps its size
    EXPECT_GE(window->height(), 165);
    EXPECT_NE(window->size(), e->rect().adjusted(1, 1, -1, -1).size());

    // Dropped over its element: docked again, filling it.
    const QPoint target = e->mapToGlobal(e->rect().center());
    // DragBy presses at this same point of the grip. The difference to the target is therefore
    // exactly the distance that makes the release land on the element's centre.
    DragBy(grip, target - grip.mapToGlobal(QPoint(grip.width() / 2, grip.height() - 5)));
    EXPECT_TRUE(e->Dock->Docked());
    EXPECT_FALSE(window->isWindow());
    EXPECT_EQ(window->geometry(), e->rect().adjusted(1, 1, -1, -1));
    // The minimum size applies while floating. Docked, it has to be gone, or the window could not
    // follow an element smaller than 300 x 165.
    EXPECT_EQ(window->minimumSize(), QSize(0, 0));

    // Floating, it hides with its element and cannot be closed: closing docks it.
    DragBy(grip, QPoint(500, 0));
    ASSERT_FALSE(e->Dock->Docked());
    page.hide();
    EXPECT_FALSE(window->isVisible());
    page.show();
    EXPECT_TRUE(window->isVisible());
    // close() returns false because the window refuses the request. It goes back into its element
    // and stays visible.
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(e->Dock->Docked());
    EXPECT_TRUE(window->isVisible());

    // It ends with its element, floating or not.
    DragBy(grip, QPoint(500, 0));
    ASSERT_FALSE(e->Dock->Docked());
    delete e;
    EXPECT_TRUE(window.isNull());
}

TEST_F(ScopeTest, OnlyTheGripShowsTheMoveCursorNotItsControls)
{
    QWidget page;
    auto* e = new TFP_Scope(&page);
    QWidget& grip = *e->Window->Panel2;
    EXPECT_EQ(grip.cursor().shape(), Qt::SizeAllCursor);
    int controls = 0;
    // A Qt widget without a cursor of its own shows its parent's. The buttons and combo boxes on
    // the grip therefore need an arrow cursor set for themselves, or they would show the move
    // cursor too.
    for (QWidget* child : grip.findChildren<QWidget*>()) {
        if (qobject_cast<QAbstractButton*>(child) || qobject_cast<QComboBox*>(child)) {
            ++controls;
            EXPECT_EQ(child->cursor().shape(), Qt::ArrowCursor) << child->metaObject()->className();
        }
        // A frame passes a press on to the grip and so keeps the grip's cursor.
        if (qobject_cast<QGroupBox*>(child)) {
            EXPECT_EQ(child->cursor().shape(), Qt::SizeAllCursor);
        }
    }
    // Guards against an empty pass: without controls in the panel, the loop would check nothing
    // and the test would still succeed.
    EXPECT_GT(controls, 5);
}
