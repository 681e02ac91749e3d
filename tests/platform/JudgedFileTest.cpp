// What judging a file costs in reads of the account database, and a file or folder whose access
// control list cannot be read.
#include "common/ForkAlone.h"
#include "common/RefusedCalls.h"
#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/JudgedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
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

// body's exit code, run in a child process that sees in place of the system's account database
// passwd and the group database group (a folder where the file is empty: it cannot be read);
// -1 where the child could not see them (no mount namespace to be had), -2 where it failed.
int WithAccounts(const QByteArray& passwd, const QByteArray& group, const std::function<int()>& body)
{
    QTemporaryDir etc;
    if (!etc.isValid())
        return -2;
    const auto put = [&](const char* name, const QByteArray& bytes) {
        QFile file(etc.filePath(QLatin1String(name)));
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    };
    if (!put("nsswitch.conf", "passwd: files\ngroup: files\n") || !put("passwd", passwd)
        || !(group.isEmpty() ? QDir(etc.path()).mkdir(QStringLiteral("group")) : put("group", group)))
        return -2;
    const QByteArray folder = QFile::encodeName(etc.path());
    const pid_t child = ForkAlone();
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0
            || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(folder.constData(), "/etc", nullptr, MS_BIND, nullptr) != 0)
            ::_exit(100);
        ::_exit(body());
    }
    int status = -1;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    return WEXITSTATUS(status) == 100 ? -1 : WEXITSTATUS(status);
}

// Whether someone else writes through a group-writable folder of root's own group is told by the
// account and group databases, which a judgement reads whole once, however many folders of
// groups on the way it asks about (here three). Where another account's primary group it is,
// or the groups cannot be read, the folder is refused.
TEST(JudgedFileTest, AJudgementReadsTheAccountsOnceAndRefusesWhatItCannotTell)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "folders of root's group and a database of one's own need root";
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
    const QByteArray root = "root:x:0:0:root:/root:/bin/sh\n";
    const QByteArray groups = "root:x:0:\nstaff:x:50:\n";
    struct TCase {
        QByteArray passwd;
        QByteArray group; // empty: cannot be read
        const char* named; // in the reason where refused; nullptr: opened, one walk
    };
    for (const TCase& c :
         {TCase{root + "eve:x:1000:50::/:/bin/sh\n", groups, nullptr},
          TCase{root + "eve:x:1000:0::/:/bin/sh\n", groups, "which \"eve\" belongs to as well"},
          TCase{root + "eve:x:1000:50::/:/bin/sh\n", "", "which is not yours alone"}}) {
        SCOPED_TRACE(c.passwd.toStdString() + c.group.toStdString());
        const int outcome = WithAccounts(c.passwd, c.group, [&] {
            Ctx().CurrentLanguage = 1;
            const qint64 before = AccountWalksDone();
            const TJudgedFile judged = TJudgedFile::Open(file, TJudgeRule::Named);
            if (!c.named)
                return judged.IsOpen() ? (AccountWalksDone() - before == 1 ? 0 : 2) : 1;
            return judged.IsOpen() ? 1 : judged.Reason().contains(QLatin1String(c.named)) ? 0 : 3;
        });
        if (outcome == -1)
            GTEST_SKIP() << "no mount namespace here to give the test its own accounts";
        EXPECT_EQ(outcome, 0) << "1: judged otherwise, 2: not one walk, 3: reason not named";
    }
}

// A user whom a folder's access control list lets write it but not search it can make nothing
// there: a file in it is opened; one who may also search it is named in the refusal.
TEST(JudgedFileTest, AFoldersListedUserWhoMayNotSearchItMakesNothingThere)
{
    Ctx().CurrentLanguage = 1;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.path());
    ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
    const QString file = MakeFile(dir.filePath(QStringLiteral("lib.so")), 0644);
    for (const quint16 granted : {quint16(2), quint16(3)}) {
        SCOPED_TRACE(granted);
        const QByteArray list = TAccess::Stored({{TAccess::kOwner, 7, quint32(-1)},
                                                 {TAccess::kUser, granted, 64010},
                                                 {TAccess::kOwningGroup, 0, quint32(-1)},
                                                 {TAccess::kMask, 7, quint32(-1)},
                                                 {TAccess::kOthers, 0, quint32(-1)}});
        if (::setxattr(folder.constData(), "system.posix_acl_access", list.constData(),
                       size_t(list.size()), 0)
            != 0)
            GTEST_SKIP() << "no access control lists here";
        const TJudgedFile judged = TJudgedFile::Open(file, TJudgeRule::Named);
        EXPECT_EQ(judged.IsOpen(), granted == 2) << judged.Reason().toStdString();
        if (granted == 3) {
            EXPECT_TRUE(judged.Reason().contains(QStringLiteral("64010")))
                << judged.Reason().toStdString();
        }
    }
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
        const pid_t child = ForkAlone();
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
    // Nor is a file that cannot even be looked at judged by an empty mode.
    EXPECT_EQ(TAccess::OfOpen(-1).UnreadCause(), EBADF);
}

} // namespace
