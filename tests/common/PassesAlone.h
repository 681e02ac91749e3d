#pragma once
// A test that must run in a process of its own (one that may hold its process, or needs a
// process whose state no other test has touched): the test binary run again for it alone.

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

// Runs test (a suite's and a test's name) of this binary again in a process of its own, with
// environment added. The process is ended after withinMs; true when it ended by itself before,
// as it passed.
inline bool PassesAlone(const QString& test, const QProcessEnvironment& added, int withinMs = 30000)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(added);
    // The test alone, whichever shard of the tests this one runs in.
    environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
    const bool ended = child.waitForFinished(withinMs);
    if (!ended) {
        child.kill();
        child.waitForFinished();
    }
    EXPECT_TRUE(ended) << "the test held its process";
    return ended && child.exitCode() == 0;
}

// Whether this is the process of its own that `variable` marks, where the test goes on; else runs
// `test` in one, `variable` set, expects it to pass, and the caller returns.
inline bool InProcessOfItsOwn(const char* variable, const QString& test, int withinMs = 30000)
{
    if (qEnvironmentVariableIsSet(variable))
        return true;
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(variable), QStringLiteral("1"));
    EXPECT_TRUE(PassesAlone(test, environment, withinMs));
    return false;
}
