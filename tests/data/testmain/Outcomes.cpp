// Tests whose outcomes the test main turns into an entry's exit code (tests/common/TestMain.cpp),
// and faults that the sanitizers of the test build stop.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

volatile int g_past = 4;
volatile int g_largest = INT_MAX;
char* volatile g_lost = nullptr;

} // namespace

TEST(Outcome, Passes) {}

TEST(Outcome, Fails)
{
    ADD_FAILURE() << "made to fail";
}

TEST(Outcome, Skips)
{
    GTEST_SKIP() << "made to skip";
}

TEST(Fault, ReadsPastABlock)
{
    const auto block = std::make_unique<char[]>(4);
    EXPECT_EQ(block[g_past], 0);
}

TEST(Fault, OverflowsASignedInt)
{
    EXPECT_GT(g_largest + 1, 0);
}

TEST(Fault, LeaksABlock)
{
    g_lost = new char[64];
    g_lost = nullptr;
}
