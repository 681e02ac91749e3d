// The ME-94, ME-95 and ME-96 against the fake library: the ports of each type, port C's two
// lines, outputs written once per run and on change, and a pause after every port.
#include "hardware/meilhaus/MeilhausTestSupport.h"

#include "hardware/meilhaus/Me9x.h"

namespace {

using Me9xTest = MeilhausFixture;

} // namespace

TEST_F(Me9xTest, EachCardTypeHasItsPorts)
{
    TME94 me94;
    TME95 me95;
    TME96 me96;
    EXPECT_EQ(me94.OutputCount, 0);
    EXPECT_EQ(GetInputCount(me94), 18);
    EXPECT_EQ(me95.OutputCount, 16);
    EXPECT_EQ(GetInputCount(me95), 0);
    EXPECT_EQ(me96.OutputCount, 8);
    EXPECT_EQ(GetInputCount(me96), 10);
    EXPECT_EQ(me96.GetInputLabel(8), QStringLiteral("C2"));
    EXPECT_EQ(me96.GetInputDescription(9), QStringLiteral("Port C, Bit 4"));
}

TEST_F(Me9xTest, Me96ReadsPortCsTwoLines)
{
    TME96 card;
    card.BaseAddress = 5;
    LetWaitsPass(card);
    card.SimStart();
    EXPECT_EQ(Calls(), std::vector<std::string>{"me96DisableInt 5"});
    for (auto [byte, c2, c4] : {std::tuple{0x14, 5.0L, 5.0L}, {0x10, 0.0L, 5.0L}, {0xEB, 0.0L, 0.0L}}) {
        lib->Set("in.2", byte);
        card.MachEsJetzt();
        EXPECT_EQ(card.GetInputValue(8), c2) << byte;
        EXPECT_EQ(card.GetInputValue(9), c4) << byte;
    }
    const auto calls = Calls();
    EXPECT_EQ(calls[1], "me96DIGetByte 5 1");
    EXPECT_EQ(calls[2], "me96DIGetByte 5 2");
    card.SimStop();
}

TEST_F(Me9xTest, Me95WritesUnchangedPortsOncePerRunButPausesInEveryStep)
{
    TME95 card;
    card.SetValue(8 + 3, 5.0); // B3
    for (int run = 0; run < 2; ++run) {
        LetWaitsPass(card);
        card.SimStart();
        EXPECT_EQ(TimedStep(card), 4u);
        EXPECT_EQ(TimedStep(card), 4u);
        card.SimStop();
        EXPECT_EQ(Calls(), (std::vector<std::string>{"me95DOSetByte 0 0 0", "me95DOSetByte 0 1 8"}));
    }
}
