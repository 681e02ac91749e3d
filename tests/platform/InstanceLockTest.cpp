#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>


namespace {

// Each lock opens the file anew, as another process would: flock(2) sets two opens of one
// file against each other also within one process.
TEST(InstanceLockTest, AnInstanceLearnsOfEveryOtherThatStillRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = dir.path();
    const QString name = QStringLiteral("PROGRAM.lock");
    {
        auto first = std::make_unique<TInstanceLock>(folder, name);
        EXPECT_FALSE(first->HeldElsewhere());
        TInstanceLock second(folder, name);
        EXPECT_TRUE(second.HeldElsewhere());
        first.reset();  // the second still runs
        EXPECT_TRUE(TInstanceLock(folder, name).HeldElsewhere());
    }
    EXPECT_FALSE(TInstanceLock(folder, name).HeldElsewhere());
    EXPECT_FALSE(TInstanceLock(QString(), name).HeldElsewhere());

    // Only a regular file is taken: a link is not followed into its target, and a FIFO with
    // nobody at its other end does not keep the open waiting (it would hang here).
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("LINKED.lock"))));
    EXPECT_FALSE(TInstanceLock(folder, QStringLiteral("LINKED.lock")).HeldElsewhere());
    EXPECT_FALSE(QFile::exists(target));
    const QByteArray fifo = QFile::encodeName(dir.filePath(QStringLiteral("FIFO.lock")));
    ASSERT_EQ(::mkfifo(fifo.constData(), 0666), 0);
    EXPECT_FALSE(TInstanceLock(folder, QStringLiteral("FIFO.lock")).HeldElsewhere());
}

// Another user's file under the name is not taken, even while a lock is held on it.
TEST(InstanceLockTest, AnotherUsersFileTellsNothing)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("PROGRAM.lock")));
    const int held = ::open(path.constData(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::fchown(held, 65534, 65534), 0);
    ASSERT_EQ(::flock(held, LOCK_SH), 0);
    EXPECT_FALSE(TInstanceLock(dir.path(), QStringLiteral("PROGRAM.lock")).HeldElsewhere());
    ::close(held);
}

} // namespace
