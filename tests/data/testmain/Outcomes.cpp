// Tests whose outcomes the test main turns into an entry's exit code (tests/common/TestMain.cpp),
// and faults that the sanitizers of the test build stop.
#include <gtest/gtest.h>

#include <climits>
#include <memory>

namespace {

// Each fault's test passes where nothing stops it.
volatile int g_past = 4;
volatile char g_read = 0;
volatile int g_largest = INT_MAX;
volatile int g_sum = 0;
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
    g_read = block[g_past];
}

TEST(Fault, OverflowsASignedInt)
{
    g_sum = g_largest + 1;
}

TEST(Fault, LeaksABlock)
{
    g_lost = new char[64];
    g_lost = nullptr;
}
