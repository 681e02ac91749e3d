// The 8254 counter against the fake library: the start value's limits, the mode word of each
// card type, loading on a falling "|LD" edge, the count read with its pause, and the clock
// source of the ME-1400.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/meilhaus/Me8254.h"

namespace {

using Me8254Test = MeilhausFixture;

constexpr int32_t kStart = 0, kLoad = 1;

} // namespace

TEST_F(Me8254Test, StartValueIsLimitedAndRoundedHalvesToEven)
{
    const std::pair<Extended, uint16_t> cases[] = {
        {70000.0L, 65535}, {-5.0L, 0}, {2.5L, 2}, {3.5L, 4}, {1234.4L, 1234}, {65535.4L, 65535}};
    for (auto [value, start] : cases)
        EXPECT_EQ(Me8254StartValue(value), start) << double(value);
    EXPECT_EQ(Me8254StartValue(std::numeric_limits<Extended>::quiet_NaN()), 0);
    EXPECT_EQ(Me8254ModeWord(TMe8254Card::Me4600, 3), 327940);
    EXPECT_EQ(Me8254ModeWord(TMe8254Card::Me1400, 3), 3);
    EXPECT_EQ(Me8254ModeWord(TMe8254Card::Me8100, 5), 5);
}

TEST_F(Me8254Test, LoadsOnAFallingEdgeOnlyAndReadsTheCountEveryStep)
{
    lib->Set("count.7", -3);
    TME8254 counter;
    counter.CounterCard = TMe8254Card::Me4600;
    counter.CounterNo = 7;
    counter.CounterMode = 3;
    counter.BaseAddress = 1;
    counter.PropagateAddress();
    LetWaitsPass(counter);
    counter.SetValue(kStart, 2.5);
    counter.SimStart();
    // "|LD" low from the start loads nothing.
    EXPECT_EQ(TimedStep(counter), 10u);
    EXPECT_EQ(Calls(), std::vector<std::string>{"me4000CntRead 1 7"});
    EXPECT_EQ(counter.GetInputValue(0), -3.0L);
    counter.SetValue(kLoad, 5.0);
    counter.MachEsJetzt();
    EXPECT_EQ(Calls().size(), 1u);
    counter.SetValue(kLoad, 0.0);
    counter.MachEsJetzt();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"me4000CntWrite 1 7 327940 2", "me4000CntRead 1 7"}));
    counter.MachEsJetzt();
    EXPECT_EQ(Calls().size(), 1u);
    counter.SimStop();
}

TEST_F(Me8254Test, ClockSourceIsSetOnlyOnTheMe1400)
{
    TME8254 counter;
    counter.CounterNo = 4;
    counter.ClockSource = 2;
    counter.BaseAddress = 3;
    counter.SimStart();
    counter.SimStop();
    EXPECT_EQ(Calls(), std::vector<std::string>{"me1400CntInitSrc 3 4 2"});
    counter.CounterCard = TMe8254Card::Me8100;
    counter.SimStart();
    counter.SimStop();
    EXPECT_TRUE(Calls().empty());

    // The stored record keeps the counter's choice.
    TME8254 copy;
    LoadRecord(copy, StoreRecord(counter));
    EXPECT_EQ(copy.CounterCard, TMe8254Card::Me8100);
    EXPECT_EQ(copy.CounterNo, 4);
    EXPECT_EQ(copy.ClockSource, 2);
    EXPECT_EQ(copy.OutputCount, 2);
}

TEST_F(Me8254Test, MissingLibraryIsToldOncePerRunAndBothPortsRest)
{
    NoLibraries();
    TME8254 counter;
    LetWaitsPass(counter);
    counter.SimStart();
    EXPECT_EQ(TimedStep(counter), 0u);
    counter.SimStart();
    EXPECT_EQ(messages.Requests().size(), 1u);
    counter.SimStop();
}
