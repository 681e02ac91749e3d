// Shared main of every test binary: headless Qt, only the fonts of the project's own packages,
// and a private configuration and data folder so that no test writes into the user's home.
// The tests' files lie in the shared temporary folder and the build folder, wherever the
// build is: the folders above those count as written by no other user when a library or a
// program is judged (platform/JudgedFile.h); what lies below is judged as ever.
//
// Every widget, shown or not, is watched for a text that Qt would read as HTML
// (common/ShownTextGuard.h).
//
// The exit code tells ctest what happened: 1 when a test failed or when no test ran at all (a
// filter or shard that matches nothing must not pass), kSkippedExit (the entries' skip code,
// cmake/TestShards.cmake) when a test skipped and none failed, 0 when every test passed.
#include "common/ShownTextGuard.h"
#include "platform/Fonts.h"
#include "platform/JudgedFile.h"
#include "platform/NotShownNotice.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <cstdio>

namespace {

constexpr int kSkippedExit = 77;

int Outcome(int failed)
{
    if (failed != 0 || GTEST_FLAG_GET(list_tests))
        return failed;
    const ::testing::UnitTest& unit = *::testing::UnitTest::GetInstance();
    if (unit.test_to_run_count() == 0) {
        std::printf("No test ran: the filter (%s) and the shard match none of the %d tests.\n",
                    GTEST_FLAG_GET(filter).c_str(), unit.total_test_count());
        return 1;
    }
    if (unit.skipped_test_count() > 0) {
        if (unit.skipped_test_count() == unit.test_to_run_count())
            std::printf("Every test skipped (listed above).\n");
        else
            std::printf("%d of %d tests skipped (listed above), the others passed.\n",
                        unit.skipped_test_count(), unit.test_to_run_count());
        return kSkippedExit;
    }
    return 0;
}

// Puts every test back in the folder the binary started in: opening a project makes its folder
// the current one, and a project in a test's temporary folder would leave the next test (and
// the processes it starts) in a folder that no longer exists.
class TStartFolder : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { QDir::setCurrent(m_folder); }

private:
    const QString m_folder = QDir::currentPath();
};

// What a test's elements did not show is told in no later test's boxes: each test stands for a
// project of its own.
class TNotShownForgotten : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { ForgetNotShownTold(); }
};

} // namespace

int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    if (home.isValid()) {
        qputenv("XDG_CONFIG_HOME", (home.path() + QStringLiteral("/config")).toUtf8());
        qputenv("XDG_DATA_HOME", (home.path() + QStringLiteral("/data")).toUtf8());
        qputenv("XDG_CACHE_HOME", (home.path() + QStringLiteral("/cache")).toUtf8());
    }
    SetUpFonts(TFontScope::StandInsOnly);
    QApplication app(argc, argv);
    SetJudgeStopFolders({QDir::tempPath(), QCoreApplication::applicationDirPath()});
    ::testing::InitGoogleTest(&argc, argv);
    InstallShownTextGuard();
    ::testing::UnitTest::GetInstance()->listeners().Append(new TStartFolder);
    ::testing::UnitTest::GetInstance()->listeners().Append(new TNotShownForgotten);
    return Outcome(RUN_ALL_TESTS());
}
