// The leak check sees leaks made under Qt's frames (an event-loop callback, a slot): the
// suppressions name system libraries' own frames, never a whole Qt module.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <cstdint>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define TV_LEAK_CHECK 1
#endif

#ifdef TV_LEAK_CHECK
namespace {

// The planted block, kept only in a disguised form that the leak check cannot recognise as a
// pointer, so that it counts as lost until the test frees it again.
constexpr std::uintptr_t kDisguise = 0x5A5A5A5A5A5A5A5Au;
std::uintptr_t g_planted = 0;

} // namespace
#endif

TEST(LeakCheckTest, ALeakMadeInAQtCallbackIsReported)
{
#ifndef TV_LEAK_CHECK
    GTEST_SKIP() << "built without the leak check";
#else
    ASSERT_EQ(__lsan_do_recoverable_leak_check(), 0) << "leaks before the planted one";
    bool ran = false;
    QTimer::singleShot(0, QCoreApplication::instance(), [&ran] {
        g_planted = reinterpret_cast<std::uintptr_t>(new char[48]) ^ kDisguise;
        ran = true;
    });
    while (!ran)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_NE(__lsan_do_recoverable_leak_check(), 0)
        << "a leak made under QTimer's frames was not reported: the suppressions hide it";
    delete[] reinterpret_cast<char*>(g_planted ^ kDisguise);
    g_planted = 0;
#endif
}
