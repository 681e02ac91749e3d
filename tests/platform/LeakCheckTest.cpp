// The leak check sees leaks made under Qt's frames (an event-loop callback, a slot): the
// suppressions name system libraries' own frames, never a whole Qt module.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TV_LEAK_CHECK 1
#endif

#ifdef TV_LEAK_CHECK
namespace {

// The planted block, kept only in a disguised form that the leak check cannot recognise as a
// pointer, so that it counts as lost until the test frees it again. Its size is one that
// nothing else leaks, so that the report can be told to be about it.
constexpr std::uintptr_t kDisguise = 0x5A5A5A5A5A5A5A5Au;
constexpr size_t kPlantedSize = 4711;
std::uintptr_t g_planted = 0;

// A leak check with its report caught: the checker writes to the standard error.
struct TLeakReport {
    bool leaked = false;
    std::string text;
};

TLeakReport CheckForLeaks()
{
    std::fflush(stderr);
    char name[] = "/tmp/leakcheck-XXXXXX";
    const int file = ::mkstemp(name);
    const int saved = ::dup(2);
    ::dup2(file, 2);
    TLeakReport report;
    report.leaked = __lsan_do_recoverable_leak_check() != 0;
    std::fflush(stderr);
    ::dup2(saved, 2);
    ::close(saved);
    std::ifstream in(name);
    report.text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ::close(file);
    ::unlink(name);
    return report;
}

} // namespace
#endif

TEST(LeakCheckTest, ALeakMadeInAQtCallbackIsReported)
{
#ifndef TV_LEAK_CHECK
    GTEST_SKIP() << "built without the leak check";
#else
    const TLeakReport before = CheckForLeaks();
    ASSERT_FALSE(before.leaked) << "leaks before the planted one:\n" << before.text;
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] {
        g_planted = reinterpret_cast<std::uintptr_t>(new char[kPlantedSize]) ^ kDisguise;
        ran = true;
    });
    while (!ran)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const TLeakReport planted = CheckForLeaks();
    delete[] reinterpret_cast<char*>(g_planted ^ kDisguise);
    g_planted = 0;
    // The planted block and nothing else: a leak elsewhere would pass for it.
    EXPECT_TRUE(planted.leaked)
        << "a leak made under QTimer's frames was not reported: the suppressions hide it";
    EXPECT_NE(planted.text.find("Direct leak of " + std::to_string(kPlantedSize) + " byte(s) in 1 object(s)"),
              std::string::npos)
        << planted.text;
    EXPECT_NE(planted.text.find(std::to_string(kPlantedSize) + " byte(s) leaked in 1 allocation(s)"),
              std::string::npos)
        << planted.text;
#endif
}
