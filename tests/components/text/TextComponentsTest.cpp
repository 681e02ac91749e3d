// Text operations, buffer, multiplexer, hold, split and the processor-load items of the
// system information: their steps on text and number sources, and what survives a record.
#include "TextTestSupport.h"
#include "components/ComponentTestSupport.h"
#include "components/text/RegisterText.h"
#include "components/text/SystemInfo.h"
#include "components/text/TextBuffers.h"
#include "components/text/TextFormat.h"
#include "components/text/TextOperations.h"
#include "platform/CpuLoad.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/ValueText.h"

#include <QScopeGuard>
#include <QTemporaryDir>

namespace {

class TextComponentsTest : public TComponentTest<RegisterTextComponents, true> {};

// Each row creates a component by class name, sets its inputs, runs one step and compares the
// outputs. Character positions count from 1.
TEST_F(TextComponentsTest, OperationsOnTextAndNumberSources)
{
    // In the inputs, "t:" gives a text source, "n:" a number source and "-" leaves the pin
    // unconnected.
    struct Case {
        const char* cls;
        QStringList in;
        QStringList out;  // from the top
    };
    // Formatted by the same function family as the program's values, so the expected text follows
    // the decimal separator in use.
    const QString dotted = ValueToText(2.5L);
    // Edge rules worth knowing: TBTStrCopy treats start 0 like 1, while TBTStrDelete with start 0
    // changes nothing. TBTStrChr limits the number before keeping the low byte: 321 is 256 + 65
    // and gives "A", but 70000 gives 0xFF rather than its own low byte 0x70. In TBTStrReplace the
    // fourth input high replaces all matches and the fifth high demands exact case. TBTStrUpper
    // leaves umlauts alone in both directions.
    const Case cases[] = {
        {"TBTStrPlus", {"-", "-"}, {""}},
        {"TBTStrPlus", {"t:ab", "n:2.5"}, {"ab" + dotted}},  // a number gives its text
        {"TBTStrLength", {"-"}, {"0"}},
        {"TBTStrLength", {"t:Signal"}, {"6"}},
        {"TBT_Str_Value", {"t:12"}, {"12"}},
        {"TBTStrASCII", {"-"}, {"0"}},
        {"TBTStrASCII", {"t:Ab"}, {"65"}},
        {"TBTStrCopy", {"t:Signal", "n:3", "n:2"}, {"gn"}},
        {"TBTStrCopy", {"t:Signal", "n:0", "n:2"}, {"Si"}},
        {"TBTStrCopy", {"t:Signal", "n:7", "n:2"}, {""}},
        {"TBTStrCopy", {"t:Signal", "n:6", "n:5"}, {"l"}},
        {"TBTStrCopy", {"t:Signal", "n:1", "n:0"}, {""}},
        {"TBTStrReplace", {"t:aAaA", "t:a", "t:x", "-", "-"}, {"xAxA"}},  // all, exact case
        {"TBTStrReplace", {"t:aAaA", "t:A", "t:x", "n:0", "n:0"}, {"xAaA"}},
        {"TBTStrReplace", {"t:aAaA", "t:A", "t:x", "n:5", "n:0"}, {"xxxx"}},
        {"TBTStrReplace", {"t:aAaA", "t:", "t:x", "-", "-"}, {"aAaA"}},
        {"TBTStrCompare", {"t:a", "t:B"}, {"0", "0", "5"}},  // "A<B", "A=B", "A>B"
        {"TBTStrCompare", {"t:B", "t:a"}, {"5", "0", "0"}},
        {"TBTStrCompare", {"-", "t:"}, {"0", "5", "0"}},
        {"TBTStrChr", {"n:321"}, {"A"}},
        {"TBTStrChr", {"n:-5"}, {QString(QChar(0))}},
        {"TBTStrChr", {"n:70000"}, {QString(QChar(0xFF))}},
        {"TBTStrInsert", {"t:abc", "t:XY", "n:2"}, {"aXYbc"}},
        {"TBTStrInsert", {"t:abc", "t:XY", "n:10"}, {"abcXY"}},
        {"TBTStrInsert", {"t:abc", "t:XY", "n:0"}, {"XYabc"}},
        {"TBTStrPos", {"t:banana", "t:"}, {"0"}},
        {"TBTStrPos", {"t:banana", "t:a"}, {"2"}},
        {"TBTStrPos", {"t:banana", "t:x"}, {"0"}},
        {"TBTStrTrim", {"t: \tab \n", "n:5", "n:0"}, {"ab \n"}},
        {"TBTStrTrim", {"t: \tab \n", "-", "-"}, {"ab"}},
        {"TBTStrUpper", {"t:äbZ", "-"}, {"äBZ"}},
        {"TBTStrUpper", {"t:ÄbZ", "n:0"}, {"Äbz"}},
        {"TBTStrIndex", {"t:abc", "n:2"}, {"b"}},
        {"TBTStrIndex", {"t:abc", "n:3"}, {"c"}},
        {"TBTStrIndex", {"t:abc", "n:1"}, {"a"}},
        {"TBTStrIndex", {"t:abc", "n:0"}, {""}},
        {"TBTStrIndex", {"t:abc", "n:4"}, {""}},
        {"TBTStrDelete", {"t:Signal", "n:2", "n:10"}, {"S"}},
        {"TBTStrDelete", {"t:Signal", "n:0", "n:3"}, {"Signal"}},
        {"TBTStrDelete", {"t:Signal", "n:7", "n:3"}, {"Signal"}},
    };
    for (const Case& c : cases) {
        // The row number comes from the address of c, so the loop must take its cases by
        // reference.
        SCOPED_TRACE(testing::Message() << c.cls << " case " << (&c - cases));
        auto comp = Create(c.cls);
        // Stops at a class name that cannot be created, before the pointer is used.
        ASSERT_TRUE(comp);
        TTextInputs in(*comp);
        in.SetAll(c.in);
        comp->Calculate();
        EXPECT_EQ(OutputsFromTop(*comp), c.out);
    }
}

// A step whose inputs read as at the last one is left out, and must still write what a full
// step would: an output fed back to an input, an equal text in a new buffer, an output that
// someone else overwrote, and settings changed between steps.
TEST_F(TextComponentsTest, StepsOnUnchangedInputsGiveWhatAFullStepGives)
{
    auto plus = Create<TBTStrPlus>();
    TTextInputs in(*plus);
    in.Set(1, QStringLiteral("t:x"));
    // Each step changes its own input, so none may be left out: "" + "x" gives "x", then "x" + "x"
    // gives "xx", then "xxx".
    plus->Inputs[0]->SetSource(plus->Outputs[0].get()); // its own output comes back
    for (const char* expected : {"x", "xx", "xxx"}) {
        plus->Calculate();
        EXPECT_EQ(OutFromTop(*plus, 0), QString::fromLatin1(expected));
    }

    auto upper = Create<TBTStrUpper>();
    TTextInputs u(*upper);
    u.SetAll({"t:abc", "n:5"});
    upper->Calculate();
    // Nothing has changed since the first step, so this is the one that may be left out.
    upper->Calculate();
    EXPECT_EQ(OutFromTop(*upper, 0), QStringLiteral("ABC"));
    TBauteilPin* source = upper->Inputs[0]->Source();
    // The concatenation builds a separate string, so a check by buffer address alone would see a
    // change although the text is equal.
    source->SetPinText(QStringLiteral("ab") + QStringLiteral("c")); // equal text, new buffer
    upper->Calculate();
    EXPECT_EQ(OutFromTop(*upper, 0), QStringLiteral("ABC"));
    // The inputs stay the same here, so comparing inputs alone would leave the foreign "7"
    // standing.
    upper->Outputs[0]->SetPinText(QStringLiteral("7")); // written by someone else
    upper->Calculate();
    EXPECT_EQ(OutFromTop(*upper, 0), QStringLiteral("ABC"));
    // The number behind the pin must be put right along with the text; "ABC" reads as 0.
    EXPECT_EQ(upper->Outputs[0]->Value.Get(), 0.0L);
    source->SetPinText(QStringLiteral("12a"));
    upper->Calculate();
    EXPECT_EQ(OutFromTop(*upper, 0), QStringLiteral("12A"));
    u.Set(1, QStringLiteral("n:0")); // a number input changes
    upper->Calculate();
    EXPECT_EQ(OutFromTop(*upper, 0), QStringLiteral("12a"));

    auto format = Create<TBTStrFormat>();
    TTextInputs f(*format);
    f.Set(0, QStringLiteral("n:2.5"));
    format->Calculate();
    const QString before = OutFromTop(*format, 0);
    // Only a setting changes, not an input, and the next step must still show it.
    format->Format.Suffix = QStringLiteral(" V");
    format->Calculate();
    EXPECT_EQ(OutFromTop(*format, 0), before + QStringLiteral(" V"));

    auto parts = Create<TBTStrParts>();
    parts->SetOutputCount(2);
    TTextInputs p(*parts);
    p.Set(0, QStringLiteral("t:a;b,c"));
    parts->Calculate();
    EXPECT_EQ(OutputsFromTop(*parts), QStringList({"a", "b,c"}));
    // The same text "a;b,c" now splits at the comma, giving "a;b" and "c".
    parts->Separator = ',';
    parts->Calculate();
    EXPECT_EQ(OutputsFromTop(*parts), QStringList({"a;b", "c"}));
}

TEST_F(TextComponentsTest, ConstantAndConcatenationKeepTheirSettings)
{
    auto constant = Create<TBT_Str_Fest>();
    constant->Text = QStringLiteral("Grüße; \"x\"");
    auto copy = Create<TBT_Str_Fest>();
    ASSERT_TRUE(Read(*copy, Write(*constant)));
    EXPECT_EQ(copy->Text, constant->Text);
    // The constant reaches the output on reset alone, with no Calculate.
    copy->SimReset();
    EXPECT_EQ(OutFromTop(*copy, 0), constant->Text);
    EXPECT_TRUE(copy->GetHint().endsWith(QStringLiteral("\r= \"Grüße; \"x\"\"")));

    auto plus = Create<TBTStrPlus>();
    plus->SetInputCount(5);
    EXPECT_EQ(PinNames(plus->Inputs), Numbered("$", 1, 5));
    TTextInputs in(*plus);
    in.SetAll({"t:a", "-", "t:c", "t:d", "t:e"});
    plus->Calculate();
    // The unconnected second input adds nothing, so the others join without a gap.
    EXPECT_EQ(OutFromTop(*plus, 0), QStringLiteral("acde"));
    auto plusCopy = Create<TBTStrPlus>();
    ASSERT_TRUE(Read(*plusCopy, Write(*plus)));
    EXPECT_EQ(plusCopy->InputCount, 5);
}

TEST_F(TextComponentsTest, BufferTakesCharactersOnFallingClocks)
{
    auto b = Create<TBTStrBuffer>();
    TTextInputs in(*b);
    b->SimReset();
    // "$", "|W", "|R", "/CLR", "N"
    auto step = [&](const char* text, int w, int r, const char* clear, int n) {
        // The clock arguments 0 and 1 become 0 and 5, while clear is passed on as written: "-"
        // leaves "/CLR" open, which does not clear.
        in.SetAll({QString::fromUtf8(text), QStringLiteral("n:%1").arg(w * 5),
                   QStringLiteral("n:%1").arg(r * 5), QString::fromLatin1(clear),
                   QStringLiteral("n:%1").arg(n)});
        b->Calculate();
        return OutputsFromTop(*b);  // "$Data", "$Buf"
    };
    const QStringList none{"", ""};
    EXPECT_EQ(step("t:AB", 1, 0, "-", 3), none);         // rising "|W" does nothing
    // "|W" falls from 5 to 0 and appends the text to the buffer; nothing is read out yet.
    EXPECT_EQ(step("t:AB", 0, 0, "-", 3), QStringList({"", "AB"}));
    EXPECT_EQ(step("t:CD", 1, 0, "-", 3), QStringList({"", "AB"}));
    EXPECT_EQ(step("t:CD", 0, 1, "-", 3), QStringList({"", "ABCD"}));
    // "|R" falls with N at 3: the first three characters of "ABCD" move to "$Data" and "D" stays
    // behind.
    EXPECT_EQ(step("t:", 0, 0, "-", 3), QStringList({"ABC", "D"}));
    EXPECT_EQ(step("t:", 0, 1, "-", 3), QStringList({"ABC", "D"}));
    // Fewer characters are left than N asks for, so the read takes just the "D".
    EXPECT_EQ(step("t:", 0, 0, "-", 3), QStringList({"D", ""}));
    EXPECT_EQ(step("t:", 0, 1, "-", 3), QStringList({"D", ""}));
    // Reading an empty buffer empties "$Data" instead of keeping the last text.
    EXPECT_EQ(step("t:", 0, 0, "-", 3), none);
    // N 0 takes nothing; a low "/CLR" empties both and ignores the clocks.
    step("t:XY", 1, 1, "-", 0);
    // Both clocks fall in this step: the write stores "XY" and the read with N at 0 moves nothing.
    EXPECT_EQ(step("t:XY", 0, 0, "-", 0), QStringList({"", "XY"}));
    EXPECT_EQ(step("t:XY", 1, 1, "n:0", 0), none);
    // Both clocks fall again, but "/CLR" is still low, so "XY" is not stored.
    EXPECT_EQ(step("t:XY", 0, 0, "n:0", 0), none);

    // Both texts survive a run in the state file.
    step("t:QR", 1, 0, "-", 0);
    step("t:QR", 0, 0, "-", 0);
    step("t:", 0, 1, "-", 1);
    ASSERT_EQ(step("t:", 0, 0, "-", 1), QStringList({"Q", "R"}));
    QTemporaryDir dir;
    TIniFile ini(dir.filePath(QStringLiteral("state.ini")));
    b->SaveSettings(ini, QStringLiteral("MAIN"));
    auto again = Create<TBTStrBuffer>();
    // No reset or step follows, so loading itself must put both texts on the outputs.
    again->LoadSettings(ini, QStringLiteral("MAIN"), false);
    EXPECT_EQ(OutputsFromTop(*again), QStringList({"Q", "R"}));
}

TEST_F(TextComponentsTest, MultiplexerSelectsAndHoldFreezes)
{
    auto mux = Create<TBTStrMux>();
    // Size 1 gives two select inputs, which address four texts; with "EN" that makes seven inputs.
    mux->SetSize(1);
    EXPECT_EQ(PinNames(mux->Inputs),
              QStringList({"EN", "S0", "S1", "$0", "$1", "$2", "$3"}));
    TTextInputs in(*mux);
    in.SetAll({"-", "-", "-", "t:zero", "t:one", "t:two", "t:three"});
    mux->Calculate();
    EXPECT_EQ(OutFromTop(*mux, 0), QStringLiteral("three"));  // open selects read high
    // Only the first three pins are set again and the texts stay connected. "S0" low and "S1" high
    // select 0 + 2, so "S0" is the low bit.
    in.SetAll({"n:5", "n:0", "n:5"});
    mux->Calculate();
    EXPECT_EQ(OutFromTop(*mux, 0), QStringLiteral("two"));
    // Disabling gives an empty text, not the last one selected.
    in.Set(0, QStringLiteral("n:0"));
    mux->Calculate();
    EXPECT_EQ(OutFromTop(*mux, 0), QString());
    // The size comes back from the stored input count; other counts are refused.
    auto copy = Create<TBTStrMux>();
    ASSERT_TRUE(Read(*copy, Write(*mux)));
    EXPECT_EQ(copy->Size(), 1);
    // One enable, n selects and 2^n texts add up to 4, 7, 12 and so on, so 5 inputs fit no size.
    EXPECT_THROW(copy->CheckStoredPins(5, 1), EFilerError);

    auto hold = Create<TBTStrHold>();
    TTextInputs h(*hold);
    // The open second input reads high and lets the text through; at low, the output keeps "live"
    // even though the input moves on.
    h.SetAll({"t:live", "-"});
    hold->Calculate();
    EXPECT_EQ(OutFromTop(*hold, 0), QStringLiteral("live"));
    h.SetAll({"t:later", "n:0"});
    hold->Calculate();
    EXPECT_EQ(OutFromTop(*hold, 0), QStringLiteral("live"));
}

TEST_F(TextComponentsTest, SplitGivesTheRestToTheLastOutput)
{
    struct Case {
        const char* text;
        int outputs;
        int separator;
        QStringList out;
    };
    // With two outputs "a;b;c;d;e" is cut only once, and the last output keeps the remaining
    // separators. In the final row the literal is broken before "c", because "\x01c" would be read
    // as one longer hex escape.
    const Case cases[] = {
        {"a;b;c", 4, ';', {"a", "b", "c", ""}},
        {"a;b;c;d;e", 2, ';', {"a", "b;c;d;e"}},
        {";x", 2, ';', {"", "x"}},
        {"", 3, ';', {"", "", ""}},
        {"a;b\x01" "c", 2, 1, {"a;b", "c"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parts = Create<TBTStrParts>();
        parts->SetOutputCount(c.outputs);
        parts->Separator = c.separator;
        TTextInputs in(*parts);
        in.Set(0, QStringLiteral("t:") + QString::fromLatin1(c.text));
        parts->Calculate();
        EXPECT_EQ(OutputsFromTop(*parts), c.out);
        EXPECT_EQ(parts->Outputs.back()->Name(), QStringLiteral("$1"));  // drawn at the top
    }
    auto parts = Create<TBTStrParts>();
    // Zero has to come back as zero and not be taken for a missing setting.
    parts->Separator = 0;
    auto copy = Create<TBTStrParts>();
    ASSERT_TRUE(Read(*copy, Write(*parts)));
    EXPECT_EQ(copy->Separator, 0);
}

// /proc/stat texts one after the other: two processors and the summary line.
class TScriptedProbe : public TCpuLoadProbe {
public:
    // The base is constructed before m_texts and m_next, so the reader lambda must not be called
    // until this constructor's body. After the last text, that text is repeated; an empty list
    // would make at() throw.
    explicit TScriptedProbe(std::vector<QByteArray> texts)
        : TCpuLoadProbe([this] { return m_texts.at(std::min(m_next++, m_texts.size() - 1)); }),
          m_texts(std::move(texts))
    {
        SetCpuLoadProbe(this);
    }
    // Uninstalls the probe before its texts are destroyed, so each test starts without the
    // previous one's counters.
    ~TScriptedProbe() { SetCpuLoadProbe(nullptr); }

private:
    std::vector<QByteArray> m_texts;
    size_t m_next = 0;
};

TEST_F(TextComponentsTest, ProcessorItemsSampleOncePerSecond)
{
    // Fixes the separator so that " 3.46%" does not depend on the machine's locale; the guard
    // below undoes this even if the test ends early.
    SetDecimalSeparatorForTesting(u'.');
    const auto separator = qScopeGuard([] { SetDecimalSeparatorForTesting(QChar()); });
    TScopedFakeClock clock;
    // Busy share of the second sample: cpu0 3.456 %, cpu1 50 %, total 20 %.
    TScriptedProbe probe({"cpu 0 0 0 0\ncpu0 0 0 0 0\ncpu1 0 0 0 0\n",
                          "cpu 200 0 0 800\ncpu0 3456 0 0 96544\ncpu1 1 0 0 1\n"});
    auto info = Create<TBTStrInfo>();
    info->Item = 73;  // "CPU - CPU0_Usage"
    info->Calculate();
    EXPECT_EQ(OutputsFromTop(*info), QStringList({" 0.00%", "CPU - CPU0_Usage"}));
    // Half a second is too short for a new sample, so the second text has not been used yet.
    clock.clock.AdvanceMs(500);
    info->Calculate();
    EXPECT_EQ(OutFromTop(*info, 0), QStringLiteral(" 0.00%"));  // the same second
    // Now a full second has passed. Processor 0 was busy for 3456 of 100000 ticks, which is 3.456
    // % and is shown rounded to two places.
    clock.clock.AdvanceMs(500);
    info->Calculate();
    EXPECT_EQ(OutFromTop(*info, 0), QStringLiteral(" 3.46%"));

    info->Item = 79;  // "CPU - Count": processors and the total
    info->Calculate();
    EXPECT_EQ(OutFromTop(*info, 0), QStringLiteral("3"));
    // Item 73 is processor 0, so 76 asks for index 3, while the instances run from 0 to 2. The
    // value becomes -1, but the second output still names the item.
    info->Item = 76;  // "CPU - CPU3_Usage" with 3 instances
    clock.clock.AdvanceMs(1000);
    info->Calculate();
    EXPECT_EQ(OutFromTop(*info, 0), QStringLiteral("-1"));
    EXPECT_EQ(OutFromTop(*info, 1), QStringLiteral("CPU - CPU3_Usage"));
}

TEST_F(TextComponentsTest, UnreadableCountersGiveMinusOneNotAFault)
{
    TScopedFakeClock clock;
    // The single empty text is served at every read, so no sample ever contains a processor line.
    TScriptedProbe probe({QByteArray()});
    auto info = Create<TBTStrInfo>();
    for (int item : {72, 73, 79}) {
        info->Item = item;
        // A full second between items lets each one take a new sample.
        clock.clock.AdvanceMs(1000);
        info->Calculate();
        // The count is a valid 0 without any processors, while the usage items have no value to
        // give and return -1.
        EXPECT_EQ(OutFromTop(*info, 0), item == 79 ? QStringLiteral("0") : QStringLiteral("-1"));
    }
    auto copy = Create<TBTStrInfo>();
    ASSERT_TRUE(Read(*copy, Write(*info)));
    EXPECT_EQ(copy->Item, 79);
}

TEST(CpuLoadProbe, TotalUsageAveragesEveryInstance)
{
    // The lambda counts its own calls: zeros at the first read, the later counters from then on.
    // This probe is used directly and is never installed with SetCpuLoadProbe.
    TCpuLoadProbe probe([n = 0]() mutable -> QByteArray {
        return n++ == 0 ? QByteArray("cpu 0 0 0 0 0\ncpu0 0 0 0 0 0\n")
                        : QByteArray("cpu 100 0 0 50 50\ncpu0 100 0 0 50 50\n");
    });
    // The count covers cpu0 and the summary line.
    EXPECT_EQ(probe.ProcessorCount(), 2);
    EXPECT_EQ(probe.ProcessorLoad(0), 0.0);  // the first sample has nothing before it
    probe.Sample();
    // Between the samples 100 + 50 + 50 = 200 ticks pass, 100 of them busy, which gives 0.5.
    EXPECT_DOUBLE_EQ(probe.ProcessorLoad(0), 0.5);  // idle and iowait are not busy
    // Index 1, after the only processor, is the total.
    EXPECT_DOUBLE_EQ(probe.ProcessorLoad(1), 0.5);
    // An index past the last instance gives -1 and does not fail.
    EXPECT_EQ(probe.ProcessorLoad(2), -1.0);
}

} // namespace
