// The folder of the user's local sockets and the check of the user at the other end of one.
#include "platform/DdeConversation.h"
#include "platform/RuntimeFolder.h"
#include "platform/WindowMessage.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// A folder of this user with the given mode.
QString MakeFolder(const QTemporaryDir& base, const char* name, mode_t mode)
{
    const QString path = QDir(base.path()).filePath(QLatin1String(name));
    EXPECT_EQ(mkdir(Native(path).constData(), 0700), 0);
    EXPECT_EQ(chmod(Native(path).constData(), mode), 0);
    return path;
}

} // namespace

TEST(RuntimeFolderTest, OnlyARealFolderOfTheUserClosedToOthersIsTrusted)
{
    QTemporaryDir base;
    const uid_t me = geteuid();
    const QString own = MakeFolder(base, "own", 0700);
    const QString groupReadable = MakeFolder(base, "group", 0750);
    const QString everybody = MakeFolder(base, "open", 0777);
    const QString link = QDir(base.path()).filePath(QStringLiteral("link"));
    ASSERT_EQ(symlink(Native(own).constData(), Native(link).constData()), 0);
    const QString file = QDir(base.path()).filePath(QStringLiteral("file"));
    QFile(file).open(QIODevice::WriteOnly);
    struct Case {
        QString path;
        uid_t uid;
        bool trusted;
    } cases[] = {
        {own, me, true},
        {own, me + 1, false},          // another user's folder (the owner is compared, not guessed)
        {groupReadable, me, false},
        {everybody, me, false},
        {link, me, false},             // a link, even to a good folder
        {file, me, false},
        {QDir(base.path()).filePath(QStringLiteral("missing")), me, false},
        {QString(), me, false},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsOwnerOnlyFolder(k.path, k.uid), k.trusted) << k.path.toStdString() << " " << k.uid;
}

TEST(RuntimeFolderTest, TheRuntimeFolderElseAPerUserFolderThatIsCheckedBeforeUse)
{
    QTemporaryDir base;
    const uid_t me = geteuid();
    const QString runtime = MakeFolder(base, "run", 0700);
    const QString badRuntime = MakeFolder(base, "badrun", 0755);
    const QString temp = MakeFolder(base, "tmp", 0777);
    const QString home = MakeFolder(base, "home", 0755);
    const QString perUser = QDir(temp).filePath(QStringLiteral("tavrinol-%1").arg(me));
    const QString inHome = QDir(home).filePath(QStringLiteral(".tavrinol-run"));
    const auto ownerOnly = [](const QString& path) {
        const QFileInfo made(path);
        return made.isDir()
               && (made.permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                         | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther))
                      == QFile::Permissions();
    };

    EXPECT_EQ(ChooseRuntimeFolder(runtime, temp, home, me), runtime);
    // No runtime folder, or one open to others: the per-user folder, made owner-only.
    for (const QString& xdg : {QString(), badRuntime}) {
        EXPECT_EQ(ChooseRuntimeFolder(xdg, temp, home, me), perUser);
        EXPECT_TRUE(ownerOnly(perUser));
    }
    EXPECT_FALSE(QFileInfo::exists(inHome));

    // A per-user folder that is not as it must be (open to others, a link, another user's) is
    // never mended or followed: the owner-only folder in the home takes its place.
    EXPECT_EQ(chmod(Native(perUser).constData(), 0777), 0);
    EXPECT_EQ(ChooseRuntimeFolder(QString(), temp, home, me), inHome);
    EXPECT_TRUE(ownerOnly(inHome));
    EXPECT_EQ(QFileInfo(perUser).permissions() & QFile::WriteOther, QFile::WriteOther);
    EXPECT_EQ(rmdir(Native(perUser).constData()), 0);
    ASSERT_EQ(symlink(Native(runtime).constData(), Native(perUser).constData()), 0);
    EXPECT_EQ(ChooseRuntimeFolder(QString(), temp, home, me), inHome);
    EXPECT_EQ(unlink(Native(perUser).constData()), 0);
    // Made by someone else first: its owner is not the user asked for, nor is the home's.
    EXPECT_EQ(ChooseRuntimeFolder(QString(), temp, home, me + 1), QString());
    EXPECT_EQ(ChooseRuntimeFolder(QString(), temp, QString(), me + 1), QString());
    EXPECT_EQ(ChooseRuntimeFolder(QString(), temp, home, me), perUser);
}

TEST(RuntimeFolderTest, DdeAndWindowMessageSocketsLieInTheOwnerOnlyFolder)
{
    for (const QString& path : {DdeSocketName(QStringLiteral("SERVICE"), QStringLiteral("DDE")),
                                WindowMessageSocketPath(QStringLiteral("TSondrix"))}) {
        ASSERT_FALSE(path.isEmpty());
        EXPECT_EQ(QFileInfo(path).path(), UserRuntimeFolder());
        EXPECT_TRUE(IsOwnerOnlyFolder(QFileInfo(path).path(), geteuid())) << path.toStdString();
    }
}

TEST(RuntimeFolderTest, APeerOfAnotherUserIsNoLocalUser)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_TRUE(PeerIsLocalUser(pair[0]));
    SetLocalPeerUid(geteuid() + 1);
    EXPECT_FALSE(PeerIsLocalUser(pair[0]));
    SetLocalPeerUid(std::nullopt);
    EXPECT_TRUE(PeerIsLocalUser(pair[1]));
    EXPECT_FALSE(PeerIsLocalUser(pipeEnds[0])); // no socket: no peer to trust
    EXPECT_FALSE(PeerIsLocalUser(-1));
    for (int fd : {pair[0], pair[1], pipeEnds[0], pipeEnds[1]})
        close(fd);
}
