#include "platform/InstanceLock.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <memory>


namespace {

// Each lock opens the file anew, as another process would: flock(2) sets two opens of one
// file against each other also within one process.
TEST(InstanceLockTest, AnInstanceLearnsOfEveryOtherThatStillRuns)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("TMPDIR", QFile::encodeName(dir.path()));
    const QString name = QStringLiteral("PROGRAM.lock");
    {
        auto first = std::make_unique<TInstanceLock>(name);
        EXPECT_FALSE(first->HeldElsewhere());
        TInstanceLock second(name);
        EXPECT_TRUE(second.HeldElsewhere());
        first.reset();  // the second still runs
        EXPECT_TRUE(TInstanceLock(name).HeldElsewhere());
    }
    EXPECT_FALSE(TInstanceLock(name).HeldElsewhere());

    // A file that cannot be opened tells nothing, and a link is not followed into its target.
    const QString target = dir.filePath(QStringLiteral("target"));
    ASSERT_TRUE(QFile::link(target, dir.filePath(QStringLiteral("LINKED.lock"))));
    EXPECT_FALSE(TInstanceLock(QStringLiteral("LINKED.lock")).HeldElsewhere());
    EXPECT_FALSE(QFile::exists(target));
    qunsetenv("TMPDIR");
}

} // namespace
