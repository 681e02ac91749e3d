// Components with pins: layout, bounds, hint, pin rebuilding and the component record.
#include "core/TestGate.h"
#include "core/model/Iobt.h"
#include "core/model/ViewHooks.h"
#include "platform/Canvas.h"
#include "platform/Context.h"
#include "platform/Filer.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <functional>
#include <vector>

namespace {


// A component declared by a description: a prefix per language, two to four inputs.
class TDescribedPart : public TIOBauteil {
public:
    TV_CLASS_NAME(TDescribedPart)
    static const TComponentDescription Description;
    // Description is defined after the class. Parts are created only inside tests, so the constant
    // is initialised before any constructor reads it.
    TDescribedPart() { Describe(Description); }
};
// A new part has two inputs and three outputs. Stored records with two or four inputs are
// accepted, those with one or five are refused. InputNames expands to CK, D0, D1, D2, one name for
// each of the up to four inputs. OutputNames expands to Q2, Q1, Q0 and an empty name, of which
// three outputs use the first three. TypeName has no third entry, so language 2 shows the German
// text.
const TComponentDescription TDescribedPart::Description{
    .Name = "TDescribedPart", .Prefix = {"TL", "PT", "PE"}, .HelpContext = 4711,
    .TypeName = {"Teil\rneu", "Part\rnew"}, .Inputs = {2, 2, 4}, .Outputs = {3},
    .InputNames = "CK D0..2", .OutputNames = "Q2..0 -", .Category = TPaletteCategory::Diverses};

class IobtTest : public ::testing::Test {
protected:
    // Tests below change CurrentLanguage and LoadingFromLibrary in the shared context, so it is
    // reset on both sides of a test; otherwise a test that ends early would pass its settings on.
    void SetUp() override { ResetContext(); }
    void TearDown() override { ResetContext(); }

    // Serialises through a writer callback and returns the bytes.
    static QByteArray Bytes(const std::function<void(TWriter&)>& write)
    {
        // The buffer writes straight into data, so data is declared first and outlives it.
        QByteArray data;
        QBuffer buffer(&data);
        buffer.open(QIODevice::WriteOnly);
        TWriter writer(buffer);
        write(writer);
        buffer.close();
        return data;
    }

    // Reads a component record into c; returns whether the record was consumed exactly.
    static bool Read(TIOBauteil& c, QByteArray data, uint8_t version)
    {
        // The buffer needs a non-const array to point at, which is why data is taken by value. An
        // exception from ReadData passes through to the caller; the tests for refused records rely
        // on that. A record with bytes left over gives false, which shows up a field that the
        // reader skipped for the given version.
        QBuffer buffer(&data);
        buffer.open(QIODevice::ReadOnly);
        TReader reader(buffer);
        c.ReadData(reader, version);
        return reader.AtEnd();
    }
};

// Gives the pin heights relative to top in pin order, so the expected tables hold wherever the
// component stands.
std::vector<int32_t> PinYs(const std::vector<std::unique_ptr<TBauteilPin>>& pins, int32_t top)
{
    std::vector<int32_t> ys;
    for (const auto& p : pins)
        ys.push_back(p->Y - top);
    return ys;
}

TEST_F(IobtTest, LayoutPlacesBodyAndPins)
{
    struct Case {
        int inputs, outputs;
        bool mirrored;
        int32_t width, height;
        std::vector<int32_t> inputYs, outputYs; // offsets from the top, by pin number
    };
    // The heights are 40 * (larger pin count + 1), with at least one pin assumed: 9 inputs give
    // 400, no pins give 80. The first pin of a side with n pins lies at 20 * round(height / 20 /
    // (n + 1)), and the others follow 40 apart. With 8 inputs and 1 output, 360 / 20 / 2 = 9 puts
    // the output at 180. Halves go to the even number, so three inputs start at 40 beside four
    // outputs, but at 80 beside six.
    const Case cases[] = {
        {9, 0, false, 160, 400, {40, 80, 120, 160, 200, 240, 280, 320, 360}, {}},
        {3, 1, false, 100, 160, {40, 80, 120}, {80}},
        {3, 1, true, 100, 160, {120, 80, 40}, {80}},         // mirrored: input order reversed
        {1, 2, false, 100, 120, {60}, {80, 40}},               // the last output is the top one
        {1, 2, true, 100, 120, {60}, {40, 80}},
        {3, 4, false, 100, 200, {40, 80, 120}, {160, 120, 80, 40}}, // 10/4 = 2.5 rounds to 2
        {3, 6, false, 140, 280, {80, 120, 160}, {240, 200, 160, 120, 80, 40}}, // 14/4 = 3.5 rounds to 4
        {0, 0, false, 100, 80, {}, {}},
        {8, 1, false, 140, 360, {40, 80, 120, 160, 200, 240, 280, 320}, {180}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " in, " << c.outputs << " out"
                                        << (c.mirrored ? ", mirrored" : ""));
        TIOBauteil comp;
        // X and Y are plain fields, so they are assigned before the setters, which have to bring
        // Body and pins to this place.
        comp.X = 1000;
        comp.Y = 2000;
        comp.SetInputCount(c.inputs);
        comp.SetOutputCount(c.outputs);
        comp.SetMirrored(c.mirrored);

        EXPECT_EQ((TRect{1000, 2000, 1000 + c.width, 2000 + c.height}), comp.Body);
        EXPECT_EQ(c.inputYs, PinYs(comp.Inputs, 2000));
        EXPECT_EQ(c.outputYs, PinYs(comp.Outputs, 2000));
        // A pin's X is its outer end, 40 units away from the body edge. Mirroring swaps the sides:
        // with the body from 1000 to 1100, inputs lie at 960 normally and at 1140 when mirrored.
        const int32_t inX = c.mirrored ? comp.Body.Right + 40 : comp.Body.Left - 40;
        const int32_t outX = c.mirrored ? comp.Body.Left - 40 : comp.Body.Right + 40;
        for (const auto& p : comp.Inputs) {
            EXPECT_EQ(inX, p->X);
            EXPECT_EQ(40, p->Length);
        }
        for (const auto& p : comp.Outputs) {
            EXPECT_EQ(outX, p->X);
            EXPECT_EQ(40, p->Length);
        }
    }
}

TEST_F(IobtTest, MoveByShiftsBodyAndPins)
{
    auto gate = NewObject<TTestGate>();
    EXPECT_EQ((TRect{300, 300, 400, 420}), gate->Body);
    gate->MoveBy(-20, 40);
    EXPECT_EQ((TRect{280, 340, 380, 460}), gate->Body);
    // The pins keep their offsets to the moved body: the input is at 280 - 40 = 240 and 340 + 40 =
    // 380, the single output at 380 + 40 = 420 and, at half of the height of 120, at 340 + 60 =
    // 400.
    EXPECT_EQ(240, gate->Inputs[0]->X);
    EXPECT_EQ(380, gate->Inputs[0]->Y);
    EXPECT_EQ(420, gate->Outputs[0]->X);
    EXPECT_EQ(400, gate->Outputs[0]->Y);
}

TEST_F(IobtTest, BoundsGrowTowardsThePins)
{
    struct Case {
        int inputs, outputs;
        bool mirrored;
        TRect bounds; // body at (0, 0)
    };
    // The bounds reach 8 units beyond the body on a plain side and 68 on a side with pins. Two
    // inputs and one output have a body of 100 x 120, hence -68 to 168 and -8 to 128. Without any
    // pins the left side is still widened, and mirroring does not change that.
    const Case cases[] = {
        {2, 1, false, {-68, -8, 168, 128}},
        {2, 1, true, {-68, -8, 168, 128}},
        {2, 0, false, {-68, -8, 108, 128}},
        {2, 0, true, {-8, -8, 168, 128}},
        {0, 1, false, {-8, -8, 168, 88}},
        {0, 1, true, {-68, -8, 108, 88}},
        {0, 0, false, {-68, -8, 108, 88}},
        {0, 0, true, {-68, -8, 108, 88}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " in, " << c.outputs << " out"
                                        << (c.mirrored ? ", mirrored" : ""));
        TIOBauteil comp;
        comp.X = 0;
        comp.Y = 0;
        comp.SetInputCount(c.inputs);
        comp.SetOutputCount(c.outputs);
        comp.SetMirrored(c.mirrored);
        EXPECT_EQ(c.bounds, comp.GetBounds());
    }
}

TEST_F(IobtTest, HitTestUsesTheCanvasMapping)
{
    auto gate = NewObject<TTestGate>(); // bounds (232, 292) - (468, 428) in board units
    TCanvas canvas;
    canvas.SetMapping(5.0); // 254 units = 80 px
    // The bounds are in board units, while HitTest takes device pixels, so the corners are
    // converted with the same canvas that HitTest gets.
    const TRect b = gate->GetBounds();
    const QPoint topLeft = canvas.LPtoDP(QPoint(b.Left, b.Top));
    const QPoint bottomRight = canvas.LPtoDP(QPoint(b.Right, b.Bottom));

    EXPECT_TRUE(gate->HitTest(topLeft, canvas));
    // The area is half open: the top left corner belongs to it, the right and bottom edges do not.
    EXPECT_TRUE(gate->HitTest(bottomRight - QPoint(1, 1), canvas));
    EXPECT_FALSE(gate->HitTest(bottomRight, canvas));
    EXPECT_FALSE(gate->HitTest(topLeft - QPoint(1, 0), canvas));
    // The board point itself, taken as a device point, lies far outside at this zoom.
    EXPECT_FALSE(gate->HitTest(QPoint(400, 400), canvas));

    // With one pixel per unit the same point (400, 400) now falls within 232 to 468 and 292 to
    // 428.
    canvas.SetIdentityMapping();
    EXPECT_TRUE(gate->HitTest(QPoint(400, 400), canvas));
}

TEST_F(IobtTest, HintListsDesignatorLabelAndTypeName)
{
    auto gate = NewObject<TTestGate>();
    EXPECT_EQ(QStringLiteral("Test"), gate->GetLabel());
    // Without a label of its own the gate uses its type name as label. The hint then lists that
    // text once, and it has no designator line before a prefix and number are set.
    EXPECT_EQ(QStringLiteral("Test"), gate->GetHint());

    gate->SetPrefix(QStringLiteral("AND"));
    gate->SetNumber(3);
    EXPECT_EQ(QStringLiteral("AND 3\rTest"), gate->GetHint());

    // The carriage return separates the lines of the hint, so one inside a label is turned into a
    // space; otherwise the label would take up two lines.
    gate->SetLabel(QStringLiteral("Pump\ron"));
    EXPECT_EQ(QStringLiteral("Pump on"), gate->GetLabel());
    EXPECT_EQ(QStringLiteral("AND 3\rPump on\rTest"), gate->GetHint());

    // A label is left out only if it equals the type name, and "test" differs from "Test" in case,
    // so both lines appear.
    gate->SetLabel(QStringLiteral("test")); // the comparison is exact
    EXPECT_EQ(QStringLiteral("AND 3\rtest\rTest"), gate->GetHint());
}

TEST_F(IobtTest, ShortTextsAreCut)
{
    TIOBauteil comp;
    // Overlong texts are shortened without an error: prefixes and pin names to 10 characters, the
    // element class to 20.
    comp.SetPrefix(QStringLiteral("ABCDEFGHIJKL"));
    comp.SetElementClass(QStringLiteral("TAVeryLongElementClassName"));
    EXPECT_EQ(QStringLiteral("ABCDEFGHIJ"), comp.Prefix());
    EXPECT_EQ(QStringLiteral("TAVeryLongElementCla"), comp.ElementClass());

    TBauteilPin pin;
    // The leading $ marks a string pin and counts towards the 10 characters, so nine digits
    // remain. A $ elsewhere in the name has no such meaning.
    pin.SetName(QStringLiteral("$0123456789"));
    EXPECT_EQ(QStringLiteral("$012345678"), pin.Name());
    EXPECT_TRUE(pin.IsStringPin());
    pin.SetName(QStringLiteral("A$"));
    EXPECT_FALSE(pin.IsStringPin());
}

TEST_F(IobtTest, PinCountChangesFireEventsAndRebuild)
{
    auto gate = NewObject<TTestGate>();
    std::vector<QString> events;
    // The event texts carry the count at the time of the call: the first handler must still see
    // the old count, the second the new one.
    gate->OnBeforePinsChange = [&](TIOBauteil* c) {
        EXPECT_EQ(gate.get(), c);
        events.push_back(QStringLiteral("before %1").arg(c->InputCount));
    };
    gate->OnPinsChanged = [&](TIOBauteil* c) {
        events.push_back(QStringLiteral("after %1").arg(c->InputCount));
    };
    // The inversions serve as markers: a rebuilt pin comes back not inverted, so a flag that
    // survives shows that the pin was left alone.
    gate->Inputs[1]->SetInverted(true);
    gate->Outputs[0]->SetInverted(true);

    gate->SetInputCount(2); // unchanged: only the first event, the pins stay
    EXPECT_EQ((std::vector<QString>{"before 2"}), events);
    EXPECT_TRUE(gate->Inputs[1]->Inverted());

    events.clear();
    gate->SetInputCount(3);
    EXPECT_EQ((std::vector<QString>{"before 2", "after 3"}), events);
    ASSERT_EQ(3u, gate->Inputs.size());
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(QStringLiteral("E%1").arg(k), gate->Inputs[k]->Name());
        EXPECT_FALSE(gate->Inputs[k]->Inverted());
        EXPECT_FALSE(gate->Inputs[k]->Connected);
    }
    // Three inputs make the body 160 high, with pins at 40, 80 and 120.
    EXPECT_EQ(120, gate->Inputs[2]->Y - gate->Y); // laid out again
    EXPECT_TRUE(gate->Outputs[0]->Inverted());      // the other side is untouched

    // Changing the output count replaces the existing output too: its marker from above is gone,
    // and it starts with no net partners and no contribution.
    gate->SetOutputCount(2);
    ASSERT_EQ(2u, gate->Outputs.size());
    EXPECT_EQ(QStringLiteral("A1"), gate->Outputs[1]->Name());
    EXPECT_FALSE(gate->Outputs[0]->Inverted());
    EXPECT_TRUE(gate->Outputs[0]->SameNet().empty());
    EXPECT_EQ(0.0L, gate->Outputs[0]->Contribution);

    events.clear();
    // The count is stored as 0, not as -5, so the second event already reports 0.
    gate->SetInputCount(-5); // a negative count means no pins
    EXPECT_EQ((std::vector<QString>{"before 3", "after 0"}), events);
    EXPECT_EQ(0, gate->InputCount);
    EXPECT_TRUE(gate->Inputs.empty());
}

TEST_F(IobtTest, SelectionReachesThePinSegments)
{
    auto gate = NewObject<TTestGate>();
    TBauteil seg0, seg2;
    // Inputs[1] gets no segment, so selecting also has to pass over a pin without one.
    gate->Inputs[0]->Segment = &seg0;
    gate->Outputs[0]->Segment = &seg2;
    std::vector<TBauteil*> repainted;
    BoardViewHooks().RepaintSegment = [&](TBauteil& s) { repainted.push_back(&s); };

    gate->SetSelected(true);
    EXPECT_TRUE(gate->GetSelected());
    EXPECT_TRUE(seg0.Selected);
    EXPECT_TRUE(seg2.Selected);
    // Inputs are handled before outputs, and one change of selection repaints a segment once.
    EXPECT_EQ((std::vector<TBauteil*>{&seg0, &seg2}), repainted);

    gate->SetSelected(false);
    EXPECT_FALSE(seg0.Selected);
    EXPECT_FALSE(seg2.Selected);
    // The hook is global and refers to the local vector, so it has to be removed before the test
    // ends. The last step also needs it gone.
    BoardViewHooks().RepaintSegment = nullptr;

    gate->SetSelected(true); // no hook installed: still selects
    EXPECT_TRUE(seg0.Selected);
}

TEST_F(IobtTest, RecordRoundTripAtCurrentVersion)
{
    auto original = NewObject<TTestGate>();
    // A negative X and a Y beyond 16 bits show that coordinates are stored with sign and at full
    // width.
    original->X = -40;
    original->Y = 70000;
    original->SetInputCount(3);
    original->Inputs[2]->SetInverted(true);
    original->Outputs[0]->SetInverted(true);
    original->SetMirrored(true);
    original->RunTimeAdjustable = true;
    original->SetLabel(QString::fromUtf8("Förderband"));
    const QByteArray data = Bytes([&](TWriter& w) { original->WriteData(w); });

    // The record in order: DataVersion, X, Y, counts, mirrored, inversions, option, label.
    const QByteArray expected = Bytes([](TWriter& w) {
        w.WriteInteger(0);
        w.WriteInteger(-40);
        w.WriteInteger(70000);
        w.WriteInteger(3);
        w.WriteInteger(1);
        w.WriteBoolean(true);
        // One flag per pin, first the three inputs, then the output. Mirroring changes the layout
        // but not this order.
        for (bool inv : {false, false, true, true})
            w.WriteBoolean(inv);
        w.WriteBoolean(true);
        w.WriteString(QString::fromUtf8("Förderband"));
    });
    // Compared as hex text, so that a failure shows the differing bytes.
    EXPECT_EQ(expected.toHex(' '), data.toHex(' '));

    // The copy starts with two inputs and the record holds three, so the pins must be rebuilt
    // before the inversion flags are read into them.
    auto copy = NewObject<TTestGate>();
    copy->Inputs[0]->SetInverted(true); // overwritten by the record
    ASSERT_TRUE(Read(*copy, data, 44));
    EXPECT_EQ(-40, copy->X);
    EXPECT_EQ(70000, copy->Y);
    ASSERT_EQ(3, copy->InputCount);
    ASSERT_EQ(1, copy->OutputCount);
    EXPECT_TRUE(copy->Mirrored);
    EXPECT_FALSE(copy->Inputs[0]->Inverted());
    EXPECT_FALSE(copy->Inputs[1]->Inverted());
    EXPECT_TRUE(copy->Inputs[2]->Inverted());
    EXPECT_TRUE(copy->Outputs[0]->Inverted());
    EXPECT_TRUE(copy->RunTimeAdjustable);
    EXPECT_EQ(QString::fromUtf8("Förderband"), copy->GetLabel());
    // Body and pin positions are not part of the record. They match only if reading lays the
    // component out again from position, counts and mirroring.
    EXPECT_EQ(original->Body, copy->Body);
    EXPECT_EQ(original->Inputs[0]->X, copy->Inputs[0]->X);
    EXPECT_EQ(original->Inputs[0]->Y, copy->Inputs[0]->Y);
}

TEST_F(IobtTest, OlderRecordsAndLibraryReading)
{
    struct Case {
        const char* what;
        uint8_t version;
        bool fromLibrary;
        bool hasFlags, hasOption; // what the stored record carries
        bool expectInverted, expectOption;
        const char* expectLabel;
    };
    // The cases sit on both sides of the format changes: inversion flags are present from version
    // 3, the option and the label together from version 40. What a record lacks must end up at its
    // default, not at the value the gate had before.
    const Case cases[] = {
        {"version 2: no inversion flags", 2, false, false, false, false, false, "Test"},
        {"version 3: inversion flags", 3, false, true, false, true, false, "Test"},
        {"version 39: no label", 39, false, true, false, true, false, "Test"},
        {"version 40: label", 40, false, true, true, true, true, "Motor"},
        {"library: label dropped", 44, true, true, true, true, true, "Test"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray data = Bytes([&](TWriter& w) {
            w.WriteInteger(0);
            w.WriteInteger(100);
            w.WriteInteger(200);
            w.WriteInteger(2);
            w.WriteInteger(1);
            w.WriteBoolean(false);
            if (c.hasFlags)
                for (bool inv : {true, false, true})
                    w.WriteBoolean(inv);
            if (c.hasOption) {
                w.WriteBoolean(true);
                w.WriteString(QStringLiteral("Motor"));
            }
        });
        auto gate = NewObject<TTestGate>();
        // These values are deliberately different from the defaults. Reading version 2 has to
        // clear the inversions, and reading version 39 has to clear the option and turn "Old" back
        // into the type name.
        gate->SetLabel(QStringLiteral("Old"));
        gate->RunTimeAdjustable = true;
        gate->Inputs[0]->SetInverted(true);
        gate->Outputs[0]->SetInverted(true);
        // When reading from the library the gate keeps the label it already has. The stored
        // "Motor" must still be read past, or the record would not be consumed exactly.
        if (c.fromLibrary)
            gate->SetLabel(gate->GetTypeName());
        Ctx().LoadingFromLibrary = c.fromLibrary;

        EXPECT_TRUE(Read(*gate, data, c.version)) << "record not consumed exactly";
        EXPECT_EQ(100, gate->X);
        EXPECT_EQ(200, gate->Y);
        EXPECT_EQ(c.expectInverted, gate->Inputs[0]->Inverted());
        EXPECT_FALSE(gate->Inputs[1]->Inverted());
        EXPECT_EQ(c.expectInverted, gate->Outputs[0]->Inverted());
        EXPECT_EQ(c.expectOption, gate->RunTimeAdjustable);
        EXPECT_EQ(QString::fromUtf8(c.expectLabel), gate->GetLabel());
        // Two inputs and one output give a body of 100 x 120, placed at the stored position.
        EXPECT_EQ((TRect{100, 200, 200, 320}), gate->Body);
        Ctx().LoadingFromLibrary = false;
    }
}

TEST_F(IobtTest, AbsurdStoredPinCountsAreRefused)
{
    struct Case {
        int32_t inputs, outputs;
    };
    // A count must lie between 0 and 256 for either side. Unlike SetInputCount, which takes a
    // negative number as no pins, reading refuses it.
    const Case cases[] = {{-1, 1}, {100000, 1}, {2, 257}, {2, INT32_MIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " / " << c.outputs);
        // The record ends after the mirrored flag although version 44 has more fields, because the
        // counts have to be refused before those are reached.
        const QByteArray data = Bytes([&](TWriter& w) {
            for (int32_t v : {0, 0, 0, c.inputs, c.outputs})
                w.WriteInteger(v);
            w.WriteBoolean(false);
        });
        auto gate = NewObject<TTestGate>();
        try {
            Read(*gate, data, 44);
            ADD_FAILURE() << "no error";
        } catch (const EFilerError& e) {
            EXPECT_EQ(EFilerError::InvalidData, e.kind());
        }
        // A refused count must not have been used to build pins first; 100000 would show here.
        EXPECT_LE(gate->Inputs.size(), 256u);
        EXPECT_LE(gate->Outputs.size(), 256u);
    }

    // The largest accepted count still reads.
    const QByteArray data = Bytes([](TWriter& w) {
        for (int32_t v : {0, 0, 0, 256, 0})
            w.WriteInteger(v);
        w.WriteBoolean(false);
    });
    TIOBauteil comp;
    // Version 2 has no inversion flags, so this short record is complete. From version 3 on, 256
    // flags would have to follow.
    EXPECT_TRUE(Read(comp, data, 2));
    EXPECT_EQ(256u, comp.Inputs.size());
}

TEST_F(IobtTest, PinNameListsExpand)
{
    struct Case {
        const char* list;
        QStringList names;
    };
    // Names are separated by one or more blanks, and a single "-" stands for an empty name. A
    // range counts up or down between its two numbers and repeats the text before the first:
    // "S3..0" gives S3, S2, S1, S0. Equal ends give one name. Digits without a range, as in "C4",
    // stay part of the name.
    const Case cases[] = {
        {nullptr, {}},
        {"", {}},
        {"/RST |CK  A<B", {"/RST", "|CK", "A<B"}},
        {"EN S0..1 D0..3", {"EN", "S0", "S1", "D0", "D1", "D2", "D3"}},
        {"C4 S3..0", {"C4", "S3", "S2", "S1", "S0"}},
        {"- X D9..9", {"", "X", "D9"}},
        {"1/T1 A..B", {"1/T1", "A..B"}}, // no numbers: a name as it stands
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list ? c.list : "nullptr");
        EXPECT_EQ(c.names, ExpandPinNames(c.list));
    }
}

TEST_F(IobtTest, ADescribedComponentTakesItsDescription)
{
    const char* const prefixes[] = {"TL", "PT", "PE"};
    const char* const typeNames[] = {"Teil\rneu", "Part\rnew", "Teil\rneu"}; // French: German
    for (uint8_t language = 0; language < 3; ++language) {
        SCOPED_TRACE(int(language));
        // The language must be set before the part is created, because the prefix is chosen in the
        // constructor.
        Ctx().CurrentLanguage = language;
        auto part = NewObject<TDescribedPart>();
        EXPECT_EQ(QString::fromUtf8(prefixes[language]), part->Prefix());
        EXPECT_EQ(4711, part->HelpContext);
        EXPECT_EQ(QString::fromUtf8(typeNames[language]), part->GetTypeName());
        // The label defaults to the type name, with its line break replaced by a space.
        EXPECT_EQ(QString::fromUtf8(typeNames[language]).replace(QLatin1Char('\r'), u' '),
                  part->GetLabel());
        // Only as many names are used as there are pins: two of the four input names, three of the
        // four output names.
        ASSERT_EQ(2u, part->Inputs.size());
        EXPECT_EQ(QStringLiteral("CK"), part->Inputs[0]->Name());
        EXPECT_EQ(QStringLiteral("D0"), part->Inputs[1]->Name());
        ASSERT_EQ(3u, part->Outputs.size());
        EXPECT_EQ(QStringLiteral("Q2"), part->Outputs[0]->Name());
        EXPECT_EQ(QStringLiteral("Q0"), part->Outputs[2]->Name());
    }
    // The prefix stays as chosen at creation; the type name follows the language.
    Ctx().CurrentLanguage = 1;
    // Created under language 1 and examined under language 0, so the prefix and the type name have
    // to differ in language.
    auto part = NewObject<TDescribedPart>();
    Ctx().CurrentLanguage = 0;
    EXPECT_EQ(QStringLiteral("PT"), part->Prefix());
    EXPECT_EQ(QStringLiteral("Teil\rneu"), part->GetTypeName());

    // A count change names the new pins from the description as well.
    part->SetInputCount(4);
    // The fourth input takes the fourth name of "CK D0..2".
    EXPECT_EQ(QStringLiteral("D2"), part->Inputs[3]->Name());
}

TEST_F(IobtTest, StoredPinCountsOutsideTheDescriptionAreRefusedBeforeThePinsAreBuilt)
{
    struct Case {
        int32_t inputs, outputs;
        bool accepted;
    };
    // Each refused case has just one bad count. The last two pair a valid new input count with a
    // wrong output count, so applying the inputs before checking the outputs would be noticed.
    const Case cases[] = {{2, 3, true}, {4, 3, true}, {1, 3, false}, {5, 3, false},
                          {3, 2, false}, {3, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inputs << " / " << c.outputs);
        // Read as version 2, where the record is complete after the mirrored flag.
        const QByteArray data = Bytes([&](TWriter& w) {
            for (int32_t v : {0, 0, 0, c.inputs, c.outputs})
                w.WriteInteger(v);
            w.WriteBoolean(false);
        });
        auto part = NewObject<TDescribedPart>();
        int rebuilds = 0;
        // Installed after construction, so that only rebuilds caused by reading are counted.
        part->OnPinsChanged = [&](TIOBauteil*) { ++rebuilds; };
        if (c.accepted) {
            EXPECT_TRUE(Read(*part, data, 2));
            EXPECT_EQ(c.inputs, part->InputCount);
            continue;
        }
        try {
            Read(*part, data, 2);
            ADD_FAILURE() << "no error";
        } catch (const EFilerError& e) {
            EXPECT_EQ(EFilerError::InvalidData, e.kind());
        }
        // A refused record leaves the part as it was created: no rebuild, still two inputs and
        // three outputs.
        EXPECT_EQ(0, rebuilds);
        EXPECT_EQ(2, part->InputCount);
        EXPECT_EQ(3, part->OutputCount);
    }
}

} // namespace
