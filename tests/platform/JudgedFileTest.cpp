// What judging a file costs in reads of the account database, and a file or folder whose access
// control list cannot be read.
#include "common/RefusedCalls.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QString MakeFile(const QString& path, mode_t mode)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("x");
    file.close();
    EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
    return path;
}

// A judgement walks the whole account database once, however many folders of groups on the way
// it asks about (here three folders of root's own group, writable by it).
TEST(JudgedFileTest, AJudgementWalksTheAccountsOnce)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of a group that holds nobody else need root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QString folder = dir.path();
    for (const char* name : {"a", "b", "c"}) {
        folder += u'/' + QLatin1String(name);
        ASSERT_TRUE(QDir().mkdir(folder));
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0775), 0);
    }
    const QString file = MakeFile(folder + QStringLiteral("/lib.so"), 0644);
    const qint64 before = AccountWalksDone();
    const TJudgedFile judged = TJudgedFile::Open(file, TJudgeRule::Named);
    EXPECT_TRUE(judged.IsOpen()) << judged.Reason().toStdString();
    EXPECT_EQ(AccountWalksDone() - before, 1);
}

// A file whose access control list, or that of a folder on its way, cannot be read may be open
// to anybody: it is refused, naming the cause. A file system that keeps no lists judges by the
// mode bits, as before.
TEST(JudgedFileTest, AnAccessListThatCannotBeReadIsRefused)
{
    Ctx().CurrentLanguage = 1;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0700), 0);
    const QString file = MakeFile(dir.filePath(QStringLiteral("lib.so")), 0644);
    for (const int error : {EOPNOTSUPP, ENODATA, EIO, ENOMEM}) {
        SCOPED_TRACE(std::strerror(error));
        const bool none = error == EOPNOTSUPP || error == ENODATA;
        const pid_t child = ::fork();
        if (child == 0) {
            if (!RefuseCalls({{SYS_getxattr, error}, {SYS_lgetxattr, error}, {SYS_fgetxattr, error}}))
                ::_exit(2);
            const TJudgedFile judged = TJudgedFile::Open(file, TJudgeRule::Named);
            if (none)
                ::_exit(judged.IsOpen() ? 0 : 1);
            ::_exit(judged.IsOpen() ? 1
                    : judged.Reason().contains(SystemErrorText(error))
                            && judged.Reason().contains(QStringLiteral("access control list"))
                        ? 0
                        : 3);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0) << "256: judged otherwise, 512: no filter, 768: the cause not named";
    }
}

} // namespace
