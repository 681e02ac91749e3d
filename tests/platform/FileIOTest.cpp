#include "common/ForkAlone.h"
#include "common/FullDisk.h"
#include "common/HeldCall.h"
#include "common/KillAtCall.h"
#include "common/RefusedCalls.h"
#include "common/StrangersLink.h"
#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/JudgedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

// A file that cannot be opened is told by the system's cause in the program's language (the
// system's locale may speak another), also where Qt opens it.
TEST(FileIOTest, AFileThatCannotBeOpenedIsToldInTheProgramsLanguage)
{
    ResetContext();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString missing = dir.filePath(QStringLiteral("none/file.txt"));
    for (const auto& [language, said] :
         {std::pair{0, QStringLiteral("Datei oder Ordner nicht vorhanden")},
          std::pair{2, QStringLiteral("Fichier ou dossier inexistant")}}) {
        SCOPED_TRACE(language);
        Ctx().CurrentLanguage = uint8_t(language);
        QString error;
        EXPECT_FALSE(AppendToFile(missing, "line\n", &error));
        EXPECT_EQ(error.toStdString(), said.toStdString());
        EXPECT_FALSE(CopyWholeFile(missing, dir.filePath(QStringLiteral("copy")), &error));
        EXPECT_EQ(error.toStdString(), (missing + QStringLiteral(": ") + said).toStdString());
    }
    Ctx().CurrentLanguage = 0;
}

// Records are appended to the file a name stands for only where nobody but this user could have
// put a link there: another user's link in a folder all may write leads nothing into a file of
// this user's.
TEST(FileIOTest, AnAppendGoesThroughNoOtherUsersLink)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString secret = link.Mine() + QStringLiteral("/secret");
    ASSERT_TRUE(WriteWholeFile(secret, "key"));
    const QByteArray named = QFile::encodeName(link.Path(QStringLiteral("tmp/log.txt")));
    ASSERT_EQ(::symlink(QFile::encodeName(secret).constData(), named.constData()), 0);
    ASSERT_EQ(::lchown(named.constData(), 65534, 65534), 0);
    QString error;
    EXPECT_FALSE(AppendToFile(link.Path(QStringLiteral("tmp/log.txt")), "line\n", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("log.txt"))) << error.toStdString();
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("key"));
    // Nor does a FIFO under the name hold the append or get a record.
    const QString fifo = link.Mine() + QStringLiteral("/fifo");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_FALSE(AppendToFile(fifo, "line\n", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fifo"))) << error.toStdString();
    // Nor into a file another user put under the name, there for this one to fill, however the
    // kernel judges such files; a new file there is made and filled.
    const QString planted = link.Path(QStringLiteral("tmp/planted.txt"));
    ASSERT_TRUE(WriteWholeFile(planted, ""));
    ASSERT_EQ(::chown(QFile::encodeName(planted).constData(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0666), 0);
    Ctx().CurrentLanguage = 1;
    EXPECT_FALSE(AppendToFile(planted, "line\n", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("belongs to"))) << error.toStdString();
    EXPECT_EQ(QFileInfo(planted).size(), 0);
    Ctx().CurrentLanguage = 0;
    EXPECT_TRUE(AppendToFile(link.Path(QStringLiteral("tmp/new.txt")), "line\n", &error)) << error.toStdString();
    // Nor into a second name of the user's own file put there (where fs.protected_hardlinks is
    // 0 anybody may link it): the records would go into that file.
    const QString second = link.Path(QStringLiteral("tmp/second.txt"));
    ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(second).constData()), 0);
    Ctx().CurrentLanguage = 1;
    EXPECT_FALSE(AppendToFile(second, "line\n", &error));
    EXPECT_TRUE(error.contains(QStringLiteral("hard link"))) << error.toStdString();
    Ctx().CurrentLanguage = 0;
    ASSERT_EQ(::unlink(QFile::encodeName(second).constData()), 0);
    // Into a file of one's own, in one's own folder, records go as ever.
    EXPECT_TRUE(AppendToFile(secret, "line\n", &error)) << error.toStdString();
    file.seek(0);
    EXPECT_EQ(file.readAll(), QByteArray("keyline\n"));
}

// body run in a process of its own: its exit code, -1 where it did not exit.
int ExitOf(const std::function<int()>& body)
{
    const pid_t child = ForkAlone();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// body run as user uid, of his own group and of groups, with umask 002 (as people set up a shared
// folder): 0 where it returned true, 1 false, 2 where the user could not be taken on.
constexpr gid_t kFolderGroup = 64000;
int SaveAsUser(uid_t uid, const std::function<bool()>& body, std::initializer_list<gid_t> groups = {kFolderGroup})
{
    return ExitOf([&] {
        ::umask(002);
        return ::setgroups(groups.size(), groups.begin()) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0
                   ? (body() ? 0 : 1)
                   : 2;
    });
}

// Whether user uid's save into file is refused, told (in English) with each of said; the file is
// left to be looked at.
bool RefusedAs(uid_t uid, const QString& file, const QStringList& said)
{
    return SaveAsUser(uid, [&] {
               Ctx().CurrentLanguage = 1;
               QString error;
               const auto told = [&](const QString& part) { return error.contains(part); };
               return !WriteWholeFile(file, "lost\n", &error) && std::all_of(said.begin(), said.end(), told);
           }) == 0;
}

// A group's folder in dir, which is opened to other users, as people share one: 2775, of
// kFolderGroup.
QString GroupFolder(const QTemporaryDir& dir)
{
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("Gruppe")));
    EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    EXPECT_EQ(::mkdir(folder.constData(), 0), 0);
    EXPECT_EQ(::chown(folder.constData(), 0, kFolderGroup), 0);
    EXPECT_EQ(::chmod(folder.constData(), 02775), 0);
    return QFile::decodeName(folder);
}

// body run in a process whose calls refused fail: 0 where it returned true, 1 false, 2 where the
// calls could not be refused.
int Refused(const std::vector<TRefusedCall>& refused, const std::function<bool()>& body)
{
    return ExitOf([&] { return !RefuseCalls(refused) ? 2 : body() ? 0 : 1; });
}

QByteArray Content(const QString& file)
{
    QFile read(file);
    return read.open(QIODevice::ReadOnly) ? read.readAll() : QByteArray("(unread)");
}

ino_t InodeOf(const QString& file)
{
    struct stat st {};
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 ? st.st_ino : 0;
}

// A file as a save leaves it but for its bytes: owner, group, mode (set-ID and sticky bits too),
// access control list and a user attribute of its own.
struct TKept {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    QByteArray list;
    QByteArray note;
    bool operator==(const TKept&) const = default;
};

void PrintTo(const TKept& kept, std::ostream* out)
{
    *out << kept.uid << ':' << kept.gid << ' ' << std::oct << kept.mode << std::dec << " list "
         << kept.list.toHex().toStdString() << " note " << kept.note.toStdString();
}

TKept KeptOf(const QString& file)
{
    const QByteArray name = QFile::encodeName(file);
    struct stat st {};
    EXPECT_EQ(::stat(name.constData(), &st), 0);
    QByteArray note(64, '\0');
    const ssize_t n = ::getxattr(name.constData(), "user.note", note.data(), size_t(note.size()));
    return {st.st_uid, st.st_gid, st.st_mode & 07777, TAccess::ListOf(name).value_or("unread"),
            note.left(std::max<ssize_t>(n, 0))};
}

bool SetList(const QString& file, const std::vector<TAccess::TEntry>& entries, bool defaults = false)
{
    const QByteArray list = TAccess::Stored(entries);
    return ::setxattr(QFile::encodeName(file).constData(),
                      defaults ? "system.posix_acl_default" : "system.posix_acl_access", list.constData(),
                      size_t(list.size()), 0)
           == 0;
}

// A save whose file's attributes cannot be read or given to a new file (an I/O error, a file
// system that refuses lists or their removal) writes the file in place: it keeps its list, its
// inode and all else, and holds the new bytes. Where they can, the file is replaced.
TEST(FileIOTest, ASaveThatCannotCarryTheFilesAttributesWritesItInPlace)
{
    constexpr quint32 kNone = quint32(-1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::vector<TAccess::TEntry> named = {{TAccess::kOwner, 6, kNone}, {TAccess::kUser, 6, 64011},
                                                {TAccess::kOwningGroup, 4, kNone}, {TAccess::kMask, 6, kNone},
                                                {TAccess::kOthers, 0, kNone}};
    // A folder whose default list names a user gives a new file a list the old one has not.
    const QString given = dir.filePath(QStringLiteral("given"));
    ASSERT_TRUE(QDir().mkpath(given));
    if (!SetList(given, {{TAccess::kOwner, 7, kNone}, {TAccess::kUser, 6, 64005}, {TAccess::kOwningGroup, 5, kNone},
                         {TAccess::kMask, 7, kNone}, {TAccess::kOthers, 5, kNone}}, true))
        GTEST_SKIP() << "the file system keeps no access control lists";
    struct TCase {
        bool listed; // the file has a list, else it lies in the folder with a default list
        TLinkPolicy links;
        TRefusedCall refused;
        bool inPlace;
    };
    for (const TCase& c : {TCase{true, TLinkPolicy::Refuse, {SYS_flistxattr, EIO}, true},
                           TCase{true, TLinkPolicy::Follow, {SYS_fgetxattr, ENOMEM}, true},
                           TCase{true, TLinkPolicy::Refuse, {SYS_fsetxattr, ENOSPC}, true},
                           TCase{true, TLinkPolicy::Follow, {SYS_fsetxattr, EOPNOTSUPP}, true},
                           TCase{true, TLinkPolicy::Refuse, {SYS_fchmod, EIO}, true},
                           TCase{true, TLinkPolicy::Follow, {SYS_getpid, EIO}, false},
                           TCase{false, TLinkPolicy::Follow, {SYS_fremovexattr, EPERM}, true},
                           TCase{false, TLinkPolicy::Refuse, {SYS_getpid, EIO}, false}}) {
        SCOPED_TRACE(std::to_string(c.refused.call) + " " + std::strerror(c.refused.error)
                     + (c.listed ? " with a list" : " in a folder with a default list"));
        const QString file = c.listed ? dir.filePath(QStringLiteral("settings.ini")) : given + QStringLiteral("/plain.ini");
        ASSERT_TRUE(WriteWholeFile(file, "old\n"));
        // The one in the folder has none (it took one from the folder when it was made).
        ASSERT_TRUE(c.listed ? SetList(file, named)
                             : ::removexattr(QFile::encodeName(file).constData(), "system.posix_acl_access") == 0);
        const TKept before = KeptOf(file);
        const ino_t inode = InodeOf(file);
        QString error;
        EXPECT_EQ(Refused({c.refused}, [&] { return WriteWholeFile(file, "new\n", &error, c.links); }), 0);
        EXPECT_EQ(Content(file), "new\n");
        EXPECT_EQ(KeptOf(file), before);
        EXPECT_EQ(InodeOf(file) == inode, c.inPlace);
        EXPECT_EQ(QDir(QFileInfo(file).path()).entryList(QDir::Files | QDir::Hidden).size(), 1) << "a copy left";
    }
}

// A member of a group folder whom the file's group bits or a named entry of its list let write
// another member's file saves its bytes and nothing else, also on a file system that refuses
// list changes or keeps no lists: the file stays its owner's, with its group, mode, list and
// inode. One who wrote it through the group may write it no more once he left the group.
TEST(FileIOTest, AnotherWhoMayWriteTheFileSavesOnlyItsBytes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr quint32 kNone = quint32(-1);
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(GroupFolder(dir));
    using E = TAccess::TEntry;
    const std::vector<TRefusedCall> noLists = {
        {SYS_flistxattr, EOPNOTSUPP}, {SYS_fsetxattr, EOPNOTSUPP}, {SYS_fremovexattr, EOPNOTSUPP}};
    struct TCase {
        const char* what;
        std::vector<E> list; // empty: the mode 0664 alone
        std::vector<TRefusedCall> refused;
    };
    for (const TCase& c :
         {TCase{"the group bits", {}, {}},
          TCase{"a named entry", {E{TAccess::kOwner, 6, kNone}, E{TAccess::kUser, 6, kOther},
                                  E{TAccess::kOwningGroup, 4, kNone}, E{TAccess::kMask, 6, kNone},
                                  E{TAccess::kOthers, 4, kNone}}, {}},
          TCase{"the owner's execute bit", {E{TAccess::kOwner, 7, kNone}, E{TAccess::kOwningGroup, 6, kNone},
                                            E{TAccess::kOthers, 4, kNone}}, {}},
          TCase{"a file system that refuses list changes", {}, {{SYS_fsetxattr, EPERM}, {SYS_fremovexattr, EPERM}}},
          TCase{"a file system without lists", {}, noLists}}) {
        SCOPED_TRACE(c.what);
        const QString file = QFile::decodeName(folder) + u'/' + QLatin1String(c.what) + QStringLiteral(".prj");
        ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "owner's\n"); }), 0);
        if (!c.list.empty() && !SetList(file, c.list))
            GTEST_SKIP() << "the file system keeps no access control lists";
        const TKept before = KeptOf(file);
        const ino_t inode = InodeOf(file);
        EXPECT_EQ(SaveAsUser(kOther, [&] {
                      return RefuseCalls(c.refused) && WriteWholeFile(file, "saved by another\n");
                  }), 0);
        EXPECT_EQ(KeptOf(file), before);
        EXPECT_EQ(InodeOf(file), inode);
        EXPECT_EQ(Content(file), "saved by another\n");
        EXPECT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "owner's again\n"); }), 0);
        EXPECT_EQ(KeptOf(file), before);
        if (c.list.empty()) {
            EXPECT_EQ(SaveAsUser(kOther, [&] { return ::open(QFile::encodeName(file).constData(), O_WRONLY) < 0; },
                                 {gid_t(kOther)}),
                      0)
                << "he may write it after he left the group";
        }
    }
    // In a sticky folder others may write, another's file is not written into, whatever the
    // kernel says: the save tells whose it is.
    const QByteArray sticky = QFile::encodeName(dir.filePath(QStringLiteral("tmp")));
    ASSERT_EQ(::mkdir(sticky.constData(), 0), 0);
    ASSERT_EQ(::chmod(sticky.constData(), 01777), 0);
    const QString his = QFile::decodeName(sticky) + QStringLiteral("/his.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(his, "owner's\n") && ::chmod(QFile::encodeName(his).constData(), 0666) == 0; }), 0);
    EXPECT_TRUE(RefusedAs(kOther, his, {QStringLiteral("belongs to"),
                                        QStringLiteral("nothing is written into another user's file")}))
        << "written, or not told why";
    EXPECT_EQ(Content(his), "owner's\n");
    // Elsewhere a file nobody may write (made immutable) is told by the system's cause.
    const QString file = QFile::decodeName(folder) + QStringLiteral("/the group bits.prj");
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && ::ioctl(fd, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0) {
        EXPECT_TRUE(RefusedAs(kOther, file, {QStringLiteral("Operation not permitted")}))
            << "written, or not told the system's cause";
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        ::close(fd);
    // One who may write the file but not add names to its folder, where its new content would be
    // kept while it is written in place, is told so.
    const QString own = dir.filePath(QStringLiteral("own"));
    const QString open = own + QStringLiteral("/open.prj");
    ASSERT_EQ(::mkdir(QFile::encodeName(own).constData(), 0755), 0);
    ASSERT_EQ(::chown(QFile::encodeName(own).constData(), kOwner, kOwner), 0);
    ASSERT_EQ(SaveAsUser(kOwner, [&] {
                  return WriteWholeFile(open, "owner's\n") && ::chmod(QFile::encodeName(open).constData(), 0666) == 0;
              }), 0);
    EXPECT_TRUE(RefusedAs(kOther, open, {QStringLiteral("may not put anything into its folder \"") + own}))
        << "written, or not told why";
    EXPECT_EQ(Content(open), "owner's\n");
}

// What another user put under the name in a group folder is not saved into: his own file moved
// over the owner's (a rename he may make there) is refused naming him and telling what to do, or,
// where the owner may write it, a save of the file the owner opened asks (as it does where the file
// went); and a second name of the file (a hard link, which would carry a write in place to another
// file) is refused.
TEST(FileIOTest, WhatAnotherPutUnderTheNameIsNotSavedInto)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = GroupFolder(dir);
    const QString project = folder + QStringLiteral("/Messung.prj");
    const QString his = folder + QStringLiteral("/his.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(project, "owner's\n"); }), 0);
    ASSERT_EQ(SaveAsUser(kOther, [&] {
                  return WriteWholeFile(his, "his\n") && ::chmod(QFile::encodeName(his).constData(), 0600) == 0
                         && ::rename(QFile::encodeName(his).constData(), QFile::encodeName(project).constData()) == 0;
              }), 0);
    EXPECT_TRUE(RefusedAs(kOwner, project, {QStringLiteral("belongs to ") + UserName(kOther),
                                            QStringLiteral("save under another name")}))
        << "saved into the other's file, or not told whose it is";
    EXPECT_EQ(Content(project), "his\n");
    EXPECT_EQ(KeptOf(project).uid, kOther);

    for (const bool removed : {false, true}) {
        SCOPED_TRACE(removed ? "the file removed" : "his file open to all moved over it");
        const QString opened = folder + QStringLiteral("/Opened.prj");
        ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(opened, "owner's\n"); }), 0);
        TSeenFile seen;
        QByteArray read;
        ASSERT_TRUE(ReadWholeFile(opened, 1 << 20, &read, nullptr, TLinkPolicy::Follow, &seen));
        ASSERT_EQ(SaveAsUser(kOther, [&] {
                      const QByteArray name = QFile::encodeName(opened);
                      return removed ? ::unlink(name.constData()) == 0
                                     : WriteWholeFile(his, "his\n") && ::chmod(QFile::encodeName(his).constData(), 0666) == 0
                                           && ::rename(QFile::encodeName(his).constData(), name.constData()) == 0;
                  }), 0);
        EXPECT_EQ(SaveAsUser(kOwner, [&] {
                      Ctx().CurrentLanguage = 1;
                      QString error;
                      TSeenFile saved = seen;
                      if (WriteWholeFile(opened, "secret\n", &error, TLinkPolicy::Follow, &saved) || !saved.differs
                          || !error.contains(removed ? QStringLiteral("moved or removed") : UserName(kOther))
                          || QFileInfo::exists(opened) == removed)
                          return false;
                      // The person chose to save into what stands there now.
                      saved.Accept();
                      return WriteWholeFile(opened, "chosen\n", &error, TLinkPolicy::Follow, &saved) && saved.seen;
                  }), 0);
        EXPECT_EQ(Content(opened), "chosen\n");
        EXPECT_EQ(KeptOf(opened).uid, removed ? kOwner : kOther);
        ::unlink(QFile::encodeName(opened).constData());
    }

    const QString shared = folder + QStringLiteral("/shared.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(shared, "owner's\n"); }), 0);
    ASSERT_EQ(::link(QFile::encodeName(shared).constData(), QFile::encodeName(folder + QStringLiteral("/second.prj")).constData()), 0);
    EXPECT_TRUE(RefusedAs(kOther, shared, {QStringLiteral("hard link")}))
        << "written through a second name, or not told why";
    EXPECT_EQ(Content(shared), "owner's\n");
    EXPECT_EQ(KeptOf(shared).uid, kOwner);
}

// A link of the user's own in a folder where others may rename names leads a save only to the file
// he opened: a member who renames another of his links over it (to the lab's data folder) gets no
// save of the file there, and a file newly saved through such a link is refused, naming the folder,
// as others may have turned it elsewhere. In his own folder such a link is followed.
TEST(FileIOTest, ALinkOthersMayRenameLeadsASaveOnlyToTheFileOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString lab = GroupFolder(dir);
    const QString own = dir.filePath(QStringLiteral("own")), data = dir.filePath(QStringLiteral("data"));
    for (const QString& folder : {own, data}) {
        ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0755), 0);
        ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), kOwner, kOwner), 0);
    }
    ASSERT_EQ(SaveAsUser(kOwner, [&] {
                  return ::symlink(QFile::encodeName(own).constData(), QFile::encodeName(lab + QStringLiteral("/priv")).constData()) == 0
                         && ::symlink(QFile::encodeName(data).constData(), QFile::encodeName(lab + QStringLiteral("/data")).constData()) == 0
                         && ::symlink(QFile::encodeName(own).constData(), QFile::encodeName(own + QStringLiteral("/self")).constData()) == 0
                         && WriteWholeFile(lab + QStringLiteral("/priv/notes.prj"), "notes\n");
              }), 0);
    TSeenFile seen;
    QByteArray read;
    ASSERT_TRUE(ReadWholeFile(lab + QStringLiteral("/priv/notes.prj"), 1 << 20, &read, nullptr, TLinkPolicy::Follow, &seen));
    EXPECT_EQ(SaveAsUser(kOwner, [&] {
                  Ctx().CurrentLanguage = 1;
                  QString error;
                  TSeenFile chosen;
                  return !WriteWholeFile(lab + QStringLiteral("/priv/new.prj"), "new\n", &error, TLinkPolicy::Follow, &chosen)
                         && error.contains(QStringLiteral("priv\": Other users can add and rename files in the folder \"") + lab)
                         && WriteWholeFile(own + QStringLiteral("/self/new.prj"), "new\n", &error, TLinkPolicy::Follow, &chosen);
              }), 0);
    EXPECT_EQ(Content(own + QStringLiteral("/new.prj")), "new\n");
    // The member renames the lab's link over the private one.
    ASSERT_EQ(SaveAsUser(kOther, [&] {
                  return ::rename(QFile::encodeName(lab + QStringLiteral("/data")).constData(),
                                  QFile::encodeName(lab + QStringLiteral("/priv")).constData()) == 0;
              }), 0);
    EXPECT_EQ(SaveAsUser(kOwner, [&] {
                  TSeenFile saved = seen;
                  return !WriteWholeFile(lab + QStringLiteral("/priv/notes.prj"), "secret\n", nullptr, TLinkPolicy::Follow, &saved)
                         && saved.differs;
              }), 0);
    EXPECT_FALSE(QFileInfo::exists(data + QStringLiteral("/notes.prj"))) << "saved where the member's rename led";
    EXPECT_EQ(Content(own + QStringLiteral("/notes.prj")), "notes\n");
}

// The owner's save keeps his file's group, set-ID and sticky bits and user attributes: in a
// folder that gives new files another group, of a group of his or one he is not in (where
// chmod would drop the set-group-ID bit, and the file is written in place), the file keeps all
// of them.
TEST(FileIOTest, AnOwnersSaveKeepsTheFilesGroupModeAndAttributes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001;
    constexpr gid_t kHisOther = 64006, kNotHis = 64007;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(GroupFolder(dir));
    for (const auto& [group, mode] : {std::pair{kFolderGroup, mode_t(02664)}, std::pair{gid_t(kOwner), mode_t(01644)},
                                      std::pair{kHisOther, mode_t(02640)}, std::pair{kNotHis, mode_t(01640)},
                                      std::pair{kNotHis, mode_t(0640)}}) {
        SCOPED_TRACE(std::to_string(group) + " " + std::to_string(mode));
        const QString file = QFile::decodeName(folder) + QStringLiteral("/file%1-%2.prj").arg(group).arg(mode, 0, 8);
        const QByteArray name = QFile::encodeName(file);
        ASSERT_TRUE(WriteWholeFile(file, "old\n"));
        ASSERT_EQ(::chown(name.constData(), kOwner, group), 0);
        ASSERT_EQ(::chmod(name.constData(), mode), 0);
        if (::setxattr(name.constData(), "user.note", "mine", 4, 0) != 0)
            GTEST_SKIP() << "the file system keeps no user attributes";
        const TKept before = KeptOf(file);
        EXPECT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "new\n"); }, {kFolderGroup, kHisOther}), 0);
        EXPECT_EQ(Content(file), "new\n");
        EXPECT_EQ(KeptOf(file), before);
    }
}

// A save carries every attribute of the file it replaces, the system's too (a label, a file
// capability), or writes the file in place where they cannot all be carried: root's save of a file
// with a trusted and a security attribute keeps both.
TEST(FileIOTest, ASaveCarriesTheSystemsAttributesOrWritesInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "the system's attributes need root";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("file.prj"));
    const QByteArray name = QFile::encodeName(file);
    const auto attribute = [&](const char* which) {
        QByteArray value(16, '\0');
        return value.left(std::max<ssize_t>(::getxattr(name.constData(), which, value.data(), size_t(value.size())), 0));
    };
    for (const bool carried : {true, false}) {
        SCOPED_TRACE(carried ? "carried" : "not carried");
        ASSERT_TRUE(WriteWholeFile(file, "old\n"));
        if (::setxattr(name.constData(), "trusted.note", "kept", 4, 0) != 0
            || ::setxattr(name.constData(), "security.note", "lab", 3, 0) != 0)
            GTEST_SKIP() << "the file system keeps no such attributes";
        const ino_t inode = InodeOf(file);
        EXPECT_EQ(Refused({{carried ? SYS_getpid : SYS_fsetxattr, EPERM}}, [&] { return WriteWholeFile(file, "new\n"); }), 0);
        EXPECT_EQ(Content(file), "new\n");
        EXPECT_EQ(attribute("trusted.note"), "kept");
        EXPECT_EQ(attribute("security.note"), "lab");
        EXPECT_EQ(InodeOf(file) == inode, !carried);
    }
}

// Another user who watches the folder and opens each new name in it at once (as any reader of
// the folder may) gets nothing that a save or a settings write makes beside the owner's private
// file: what they make is the owner's alone from its first moment.
TEST(FileIOTest, NoOtherUserOpensWhatAWriteMakesBesideTheFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(GroupFolder(dir));
    const QString project = QFile::decodeName(folder) + QStringLiteral("/Messung.prj");
    const QString settings = QFile::decodeName(folder) + QStringLiteral("/anlage.ini");
    ASSERT_EQ(SaveAsUser(kOwner, [&] {
                  return WriteWholeFile(project, "password=0\n") && WriteWholeFile(settings, "[S]\r\nk=0\r\n")
                         && ::chmod(QFile::encodeName(project).constData(), 0600) == 0
                         && ::chmod(QFile::encodeName(settings).constData(), 0600) == 0;
              }), 0);
    int report[2] = {-1, -1};
    ASSERT_EQ(::pipe(report), 0);
    // The watcher, a member of the folder's group: how many new names it saw, and opened.
    const pid_t watcher = ForkAlone();
    if (watcher == 0) {
        const gid_t groups[] = {kFolderGroup};
        // It reads without waiting, to open each name as soon as it stands.
        const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        const int watched = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        if (::setgroups(1, groups) != 0 || ::setgid(kOther) != 0 || ::setuid(kOther) != 0 || watch < 0
            || ::inotify_add_watch(watch, folder.constData(), IN_CREATE) < 0 || ::write(report[1], "r", 1) != 1)
            ::_exit(2);
        int counts[2] = {0, 0};
        for (;;) {
            alignas(inotify_event) char events[4096];
            const ssize_t got = ::read(watch, events, sizeof events);
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                at += ssize_t(sizeof(inotify_event) + event->len);
                if (event->len == 0)
                    continue;
                if (std::strcmp(event->name, "end") == 0)
                    ::_exit(::write(report[1], counts, sizeof counts) == sizeof counts ? 0 : 3);
                ++counts[0];
                int fd = ::openat(watched, event->name, O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0)
                    fd = ::openat(watched, event->name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    ++counts[1];
                    ::close(fd);
                }
            }
        }
    }
    ASSERT_GT(watcher, 0);
    ::close(report[1]); // a watcher that ended is read as such
    const auto ended = qScopeGuard([&] {
        ::kill(watcher, SIGKILL);
        ::waitpid(watcher, nullptr, 0);
        ::close(report[0]);
    });
    char ready = 0;
    ASSERT_EQ(::read(report[0], &ready, 1), 1);
    EXPECT_EQ(SaveAsUser(kOwner, [&] {
                  for (int i = 1; i <= 200; ++i) {
                      TIniFile ini(settings);
                      ini.WriteInteger(QStringLiteral("S"), QStringLiteral("k"), i);
                      if (!WriteWholeFile(project, "password=" + QByteArray::number(i) + '\n')
                          || ini.UpdateFile() != TIniFile::TSave::Written)
                          return false;
                  }
                  return true;
              }), 0);
    ::close(::open(folder + "/end", O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    int counts[2] = {0, 0};
    ASSERT_EQ(::read(report[0], counts, sizeof counts), ssize_t(sizeof counts));
    EXPECT_GE(counts[0], 400) << "the watcher saw fewer new names than writes";
    EXPECT_EQ(counts[1], 0) << "new names the other user opened";
}

// No write goes through another user's link in place of a folder on its path: a copy, the
// backup's write (which refuses a link under its own name, and sweeps what a killed write left
// beside it) and a removal make, change and take nothing in the user's folder the link leads to.
TEST(FileIOTest, NoWriteGoesThroughAnotherUsersFolderLink)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString source = link.Path(QStringLiteral("source.bin"));
    const QString mine = link.Mine();
    ASSERT_TRUE(WriteWholeFile(source, "bytes"));
    ASSERT_TRUE(WriteWholeFile(mine + QStringLiteral("/Backup.prj"), "mine"));
    ASSERT_TRUE(WriteWholeFile(mine + QStringLiteral("/.Backup.prj.tavrinol-tmp"), "leftover"));
    const auto entries = [&] {
        return QDir(mine).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    };
    const QStringList before = entries();
    const QString backup = link.Through(QStringLiteral("Backup.prj"));
    QString error;
    for (const auto& [what, write] :
         {std::pair<const char*, std::function<bool()>>{"a copy", [&] { return CopyWholeFile(source, link.Through(QStringLiteral("copy.bin")), &error); }},
          {"the backup", [&] { return WriteWholeFile(backup, "backup", &error, TLinkPolicy::Refuse); }},
          {"a removal", [&] { return RemoveFile(backup, &error); }}}) {
        SCOPED_TRACE(what);
        error.clear();
        EXPECT_FALSE(write());
        EXPECT_TRUE(error.contains(QStringLiteral("theirs"))) << error.toStdString();
        EXPECT_EQ(entries(), before);
    }
    EXPECT_EQ(Content(mine + QStringLiteral("/Backup.prj")), "mine");
    // In one's own folder they go as ever.
    EXPECT_TRUE(WriteWholeFile(mine + QStringLiteral("/Backup.prj"), "backup", &error, TLinkPolicy::Refuse))
        << error.toStdString();
    EXPECT_TRUE(CopyWholeFile(source, mine + QStringLiteral("/copy.bin"), &error)) << error.toStdString();
    EXPECT_TRUE(RemoveFile(mine + QStringLiteral("/copy.bin"), &error)) << error.toStdString();
    EXPECT_EQ(entries(), QStringList{QStringLiteral("Backup.prj")});
}

// The names beside the file and the content each holds ("old", "new" or other).
QStringList ContentsBeside(const QString& file, const QByteArray& old, const QByteArray& now)
{
    const QDir folder = QFileInfo(file).dir();
    QStringList found;
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden, QDir::Name)) {
        const QByteArray bytes = Content(folder.filePath(name));
        found << name + u'=' + (bytes == old ? QStringLiteral("old") : bytes == now ? QStringLiteral("new") : QStringLiteral("other"));
    }
    return found;
}

// A save written in place (here: the new file could not be given the file's mode) killed before
// any one of its calls leaves the old content or the new one to be found, and the file's next open
// tells of it: where the file may hold parts of two, what stands beside it holds the whole new
// content. What the kill left beside the file goes at the file's next save, or, where the file
// holds that content whole already, at its next open.
TEST(FileIOTest, ASaveKilledAtAnyOfItsCallsIsToldAtTheNextOpenAndSweptByTheNextSave)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Messung.prj"));
    const auto beside = [&] { return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name); };
    for (const bool grows : {true, false}) {
        const QByteArray old(grows ? 3000 : 9000, 'o'), now(grows ? 9000 : 3000, 'n');
        int told = 0;
        for (int call = 1;; ++call) {
            SCOPED_TRACE(QStringLiteral("killed at call %1, %2").arg(call).arg(grows ? "growing" : "shrinking").toStdString());
            ASSERT_LT(call, 200) << "the save never ended";
            ASSERT_TRUE(WriteWholeFile(file, old));
            const pid_t child = ForkAlone();
            if (child == 0)
                ::_exit(RefuseCalls({{SYS_fchmod, EPERM}}) && KillAtCall(call) && WriteWholeFile(file, now) ? 0 : 1);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);
            if (WIFEXITED(status)) {
                ASSERT_EQ(WEXITSTATUS(status), 0);
                EXPECT_EQ(Content(file), now);
                EXPECT_EQ(beside(), QStringList{QStringLiteral("Messung.prj")});
                break;
            }
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            const QByteArray left = Content(file);
            const std::optional<TUnendedSave> unended = UnendedSaveOf(file, left, 1 << 20);
            EXPECT_TRUE(unended || left == old || left == now) << "a file of parts of two left untold";
            if (unended) {
                ++told;
                EXPECT_EQ(unended->bytes, now);
                EXPECT_TRUE(unended->text.contains(unended->kept)) << unended->text.toStdString();
                EXPECT_TRUE(unended->kept.endsWith(QStringLiteral(".Messung.prj.tavrinol-new")));
            }
            if (left == now) {
                EXPECT_FALSE(unended);
                EXPECT_FALSE(beside().contains(QStringLiteral(".Messung.prj.tavrinol-new"))) << "kept once whole";
            }
            ASSERT_TRUE(WriteWholeFile(file, "next"));
            EXPECT_EQ(beside(), QStringList{QStringLiteral("Messung.prj")}) << "left by the kill after the next save";
        }
        EXPECT_GT(told, 0);
    }
}

// A save of the group's file killed at any of its calls, by its owner or by a member who writes it
// in place, keeps none of the file's other writers from saving it next.
TEST(FileIOTest, ASaveKilledAtAnyOfItsCallsKeepsNoOtherWriterFromSaving)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kMember = 64003;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = GroupFolder(dir) + QStringLiteral("/Messung.prj");
    for (const auto& [killed, next] : {std::pair{kMember, kOwner}, std::pair{kOwner, kMember}}) {
        for (int call = 1;; ++call) {
            SCOPED_TRACE(testing::Message() << "user " << killed << " killed at call " << call);
            ASSERT_LT(call, 200) << "the save never ended";
            ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "old\n") && ::chmod(QFile::encodeName(file).constData(), 0664) == 0; }), 0);
            const int ended = SaveAsUser(killed, [&] { return KillAtCall(call) && WriteWholeFile(file, "killed\n"); });
            EXPECT_EQ(SaveAsUser(next, [&] { return WriteWholeFile(file, "next\n"); }), 0) << "the kill's leftover stopped the next save";
            EXPECT_EQ(Content(file), "next\n");
            ASSERT_NE(ended, 1);
            if (ended == 0)
                break;
        }
    }
}

// While a save fills the file's new content, the file's group may read it where it may read the
// file, that each of its writers may sweep what a kill left, and nobody else: not another group the
// new file was given, nor a user the folder's default list names.
TEST(FileIOTest, WhileItIsFilledTheNewContentOpensToNobodyTheFileDoesNot)
{
    constexpr quint32 kNone = quint32(-1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString listed = dir.filePath(QStringLiteral("listed"));
    ASSERT_TRUE(QDir().mkpath(listed));
    if (!SetList(listed, {{TAccess::kOwner, 7, kNone}, {TAccess::kUser, 4, 64005}, {TAccess::kOwningGroup, 5, kNone},
                          {TAccess::kMask, 7, kNone}, {TAccess::kOthers, 5, kNone}}, true))
        GTEST_SKIP() << "the file system keeps no access control lists";
    struct TCase {
        QString file;
        gid_t group;
        bool named; // its list lets a named user read it, not its group
        int whileFilled; // its group's bits
    };
    for (const TCase& c : {TCase{dir.filePath(QStringLiteral("same.prj")), ::getegid(), false, 040},
                           TCase{dir.filePath(QStringLiteral("other.prj")), kFolderGroup, false, 0},
                           TCase{dir.filePath(QStringLiteral("named.prj")), ::getegid(), true, 0},
                           TCase{listed + QStringLiteral("/plain.prj"), ::getegid(), false, 0}}) {
        SCOPED_TRACE(c.file.toStdString());
        if (c.group == kFolderGroup && ::geteuid() != 0)
            continue; // giving the file a group of another needs root
        const QByteArray name = QFile::encodeName(c.file);
        ASSERT_TRUE(WriteWholeFile(c.file, "old\n"));
        (void)::removexattr(name.constData(), "system.posix_acl_access");
        ASSERT_EQ(::chown(name.constData(), uid_t(-1), c.group), 0);
        ASSERT_EQ(::chmod(name.constData(), 0640), 0);
        ASSERT_TRUE(!c.named || SetList(c.file, {{TAccess::kOwner, 6, kNone}, {TAccess::kUser, 4, 64005}, {TAccess::kOwningGroup, 0, kNone},
                                                 {TAccess::kMask, 4, kNone}, {TAccess::kOthers, 0, kNone}}));
        EXPECT_EQ(ExitOf([&] {
                      struct stat filled {};
                      const auto seen = [&](const seccomp_data& call) { return ::fstat(int(call.args[0]), &filled) == 0; };
                      return HoldCall(SYS_write, seen) && WriteWholeFile(c.file, "new\n") ? int(filled.st_mode & 070) : -1;
                  }),
                  c.whileFilled);
        EXPECT_EQ(Content(c.file), "new\n");
    }
}

// What a save killed midway kept beside the owner's file is told at his next open where it is the
// save of one who may write the file (a member, the file open to its group), also where the owner
// may not read it, and goes once the owner's save has made the file whole. What a member who may
// not write the file put under that name is no save of it: it is not told, and that save takes it
// away too.
TEST(FileIOTest, AnotherWritersKeptContentIsToldAndGoesOnceTheFileIsWhole)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString folder = GroupFolder(dir);
    const QString file = folder + QStringLiteral("/Messung.prj"), kept = folder + QStringLiteral("/.Messung.prj.tavrinol-new");
    for (const mode_t mode : {mode_t(0664), mode_t(0644)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(SaveAsUser(kOwner, [&] {
                      return WriteWholeFile(file, "owner's\n") && ::chmod(QFile::encodeName(file).constData(), mode) == 0;
                  }), 0);
        ASSERT_EQ(SaveAsUser(kOther, [&] {
                      return WriteWholeFile(kept, "member's\n") && ::chmod(QFile::encodeName(kept).constData(), 0600) == 0;
                  }), 0);
        const bool writer = mode & S_IWGRP;
        EXPECT_EQ(SaveAsUser(kOwner, [&] {
                      const std::optional<TUnendedSave> unended = UnendedSaveOf(file, "owner's\n", 1 << 20);
                      return unended.has_value() == writer
                             && (!unended || (unended->bytes.isEmpty() && unended->text.contains(UserName(kOther))))
                             && WriteWholeFile(file, "whole\n") && !UnendedSaveOf(file, "whole\n", 1 << 20);
                  }), 0);
        EXPECT_FALSE(QFileInfo::exists(kept));
    }
}

// A settings write killed while it wrote a teammate's file in place keeps the file's whole new
// content beside it with the file's group and mode, as far as its maker can give them: the owner's
// next read and write take that content (the file may hold parts of two), his key going in beside
// the member's, and it goes. Where the owner may still not read it (he is not in the file's
// group), his write waits, naming it and its maker, and nothing goes into the file.
TEST(FileIOTest, AKeptContentOpensToTheFilesWritersOrTheirWriteWaits)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    for (const bool ownerInGroup : {true, false}) {
        SCOPED_TRACE(ownerInGroup ? "the owner in the file's group" : "the owner outside it");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString folder = GroupFolder(dir);
        const QString file = folder + QStringLiteral("/QUORIN.INI"), kept = folder + QStringLiteral("/.QUORIN.INI.tavrinol-new");
        ASSERT_TRUE(WriteWholeFile(file, "[S]\r\nk=0\r\n"));
        for (const QString& name : {folder, file})
            ASSERT_EQ(::chown(QFile::encodeName(name).constData(), kOwner, kFolderGroup), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0660), 0);
        EXPECT_EQ(SaveAsUser(kOther, [&] {
                      TIniFile ini(file);
                      ini.WriteInteger("S", "m", 1);
                      // Killed at the first byte copied into the file.
                      return RefuseCalls({{SYS_copy_file_range, 0}}) && ini.UpdateFile() == TIniFile::TSave::Written;
                  }), -1) << "the member's write was not killed";
        struct stat made {};
        ASSERT_EQ(::stat(QFile::encodeName(kept).constData(), &made), 0);
        EXPECT_EQ(made.st_gid, kFolderGroup);
        EXPECT_EQ(made.st_mode & 07777, 0660u);
        const auto owners = [&] {
            Ctx().CurrentLanguage = 1;
            TIniFile ini(file);
            if ((ini.ReadInteger("S", "m", 0) == 1) != ownerInGroup)
                return false;
            ini.WriteInteger("S", "o", 1);
            const TIniFile::TSave saved = ini.UpdateFile();
            return ownerInGroup ? saved == TIniFile::TSave::Written
                                : saved == TIniFile::TSave::Waiting && ini.LastError().contains(kept)
                                      && ini.LastError().contains(UserName(kOther));
        };
        EXPECT_EQ(ownerInGroup ? SaveAsUser(kOwner, owners) : SaveAsUser(kOwner, owners, {gid_t(kOwner)}), 0);
        EXPECT_EQ(Content(file), ownerInGroup ? "[S]\r\nk=0\r\nm=1\r\no=1\r\n" : "[S]\r\nk=0\r\n");
        EXPECT_EQ(QFileInfo::exists(kept), !ownerInGroup);
    }
}

// A write in place leaves the file as long as its new content, also where the file grew between
// the look and the write (another writer's longer save meanwhile): no tail of that stays to mix
// with it.
TEST(FileIOTest, AWriteInPlaceLeavesNoTailOfWhatTheFileGrewTo)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("Messung.prj"));
    for (const qsizetype newSize : {3000, 5000}) {
        SCOPED_TRACE(newSize);
        ASSERT_TRUE(WriteWholeFile(file, QByteArray(3000, 'o')));
        const QByteArray now(newSize, 'n');
        // The file's mode cannot be given to a new file: it is written in place.
        EXPECT_EQ(Refused({{SYS_fchmod, EPERM}},
                          [&] {
                              return HoldCall(SYS_copy_file_range,
                                              [&](const seccomp_data&) {
                                                  QFile other(file);
                                                  return other.open(QIODevice::WriteOnly | QIODevice::Append)
                                                         && other.write(QByteArray(9000, 'l')) == 9000;
                                              })
                                     && WriteWholeFile(file, now);
                          }),
                  0);
        const QByteArray left = Content(file);
        EXPECT_TRUE(left == now) << left.size() << " bytes, " << left.count('l') << " of the longer save's";
    }
}

// What stood under the file's name when it was looked at gets a write in place only where it is
// the file opened and stands there all along: a file put under the name between the look and the
// open, or moved away from it once it is open, gets nothing. Where others may add names to the
// folder, it must stand there alone as well: a second name of another file put under the name and
// taken away again once the file is open (its other name then its only one), or the other name
// taken away instead, gets nothing either. The save is refused.
TEST(FileIOTest, AWriteInPlaceGoesOnlyIntoTheFileLookedAt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Others may add names here, as in a group's folder.
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
    const QByteArray file = QFile::encodeName(dir.filePath(QStringLiteral("Messung.prj")));
    const QByteArray other = QFile::encodeName(dir.filePath(QStringLiteral("other")));
    const QByteArray aside = QFile::encodeName(dir.filePath(QStringLiteral("aside")));
    enum TMeanwhile { kPutBeforeTheOpen, kNameTakenAway, kOtherNameTakenAway, kMovedAway };
    for (const TMeanwhile meanwhile : {kPutBeforeTheOpen, kNameTakenAway, kOtherNameTakenAway, kMovedAway}) {
        SCOPED_TRACE(meanwhile);
        ASSERT_TRUE(WriteWholeFile(QFile::decodeName(file), "project\n"));
        ASSERT_TRUE(WriteWholeFile(QFile::decodeName(other), "other\n"));
        if (meanwhile != kPutBeforeTheOpen) {
            ASSERT_EQ(::rename(file, aside), 0);
            ASSERT_EQ(meanwhile == kMovedAway ? ::rename(other, file) : ::link(other, file), 0);
        }
        // The file's mode cannot be given to a new file: it is written in place.
        EXPECT_EQ(Refused({{SYS_fchmod, EPERM}},
                          [&] {
                              if (meanwhile == kPutBeforeTheOpen)
                                  return HoldCall(SYS_openat,
                                                  [&](const seccomp_data& call) {
                                                      // The open to write the file in place.
                                                      return (call.args[2] & (O_ACCMODE | O_CREAT)) == O_WRONLY
                                                             && ::rename(file, aside) == 0
                                                             && ::rename(other, file) == 0;
                                                  })
                                         && !WriteWholeFile(QFile::decodeName(file), "saved\n");
                              return HoldCall(SYS_newfstatat,
                                              [&](const seccomp_data& call) {
                                                  // The look at the file opened for writing.
                                                  if ((::fcntl(int(call.args[0]), F_GETFL) & O_ACCMODE) != O_WRONLY)
                                                      return false;
                                                  if (meanwhile == kOtherNameTakenAway)
                                                      return ::unlink(other) == 0;
                                                  return (meanwhile == kNameTakenAway || ::rename(file, other) == 0)
                                                         && ::rename(aside, file) == 0;
                                              })
                                     && !WriteWholeFile(QFile::decodeName(file), "saved\n");
                          }),
                  0);
        EXPECT_EQ(Content(QFile::decodeName(meanwhile == kOtherNameTakenAway || meanwhile == kPutBeforeTheOpen ? file : other)),
                  "other\n");
        EXPECT_EQ(Content(QFile::decodeName(meanwhile == kPutBeforeTheOpen ? aside : file)),
                  meanwhile == kOtherNameTakenAway ? "other\n" : "project\n");
        ::unlink(aside);
        ::unlink(other);
    }
}

// A file of two names is saved into and appended to where nobody else may add names to its folder:
// the second name is this user's own (a log he links elsewhere). Where others may add one (/tmp, a
// group's folder), it is refused: it may have been put there to carry the write into another file.
TEST(FileIOTest, AFileOfTwoNamesIsWrittenWhereNobodyElseCouldHavePutOne)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    for (const mode_t mode : {mode_t(0700), mode_t(01777)}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), mode), 0);
        const QString log = dir.filePath(QStringLiteral("log.txt")), second = dir.filePath(QStringLiteral("second.txt"));
        QFile::remove(second);
        ASSERT_TRUE(WriteWholeFile(log, "old\n"));
        ASSERT_EQ(::link(QFile::encodeName(log).constData(), QFile::encodeName(second).constData()), 0);
        const bool own = mode == 0700;
        EXPECT_EQ(AppendToFile(log, "line\n"), own);
        // The file's mode cannot be given to a new file: it is written in place, as another's save.
        EXPECT_EQ(Refused({{SYS_fchmod, EPERM}}, [&] { return WriteWholeFile(second, "saved\n"); }), own ? 0 : 1);
        EXPECT_EQ(Content(log), own ? "saved\n" : "old\n");
    }
}

// A write in place that fails changes no byte of the file where it has no room (reserved, or the
// part beyond the old end written first and cut back): a full disk loses nothing. Where it fails
// once old bytes are overwritten, its reason names where the whole new content stands.
TEST(FileIOTest, AWriteInPlaceThatFailsChangesNoByteOrNamesTheNewContent)
{
    TFullDisk disk;
    if (!disk.Mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString file = disk.Path(QStringLiteral("Messung.prj"));
    const QByteArray old(4000, 'o');
    struct TCase {
        const char* what;
        int freePages; // free after the disk is filled
        QByteArray now;
        TRefusedCall refused;
        bool damaged;
    };
    for (const TCase& c : {TCase{"room for the new content, not for the file to grow", 4, QByteArray(12000, 'n'), {SYS_getpid, EIO}, false},
                           TCase{"the same where no room can be reserved", 4, QByteArray(12000, 'n'), {SYS_fallocate, EOPNOTSUPP}, false},
                           TCase{"no room at all for a shorter file", 0, QByteArray(1000, 'n'), {SYS_getpid, EIO}, false},
                           // After the part beyond the old end: 4000 bytes from the start.
                           TCase{"a write that fails halfway", 16, QByteArray(12000, 'n'), {SYS_copy_file_range, EIO, 4000, 4}, true}}) {
        SCOPED_TRACE(c.what);
        QFile::remove(disk.Path(QStringLiteral(".filler")));
        ASSERT_TRUE(WriteWholeFile(file, old));
        disk.Fill();
        QFile filler(disk.Path(QStringLiteral(".filler")));
        ASSERT_TRUE(filler.resize(std::max<qint64>(filler.size() - c.freePages * 4096, 0)));
        Ctx().CurrentLanguage = 1;
        EXPECT_EQ(Refused({{SYS_fchmod, EPERM}, c.refused},
                          [&] {
                              QString error;
                              return !WriteWholeFile(file, c.now, &error)
                                     && error.contains(QStringLiteral("new content stands whole in")) == c.damaged;
                          }),
                  0);
        Ctx().CurrentLanguage = 0;
        const QStringList found = ContentsBeside(file, old, c.now);
        EXPECT_EQ(found.contains(QStringLiteral("Messung.prj=old")), !c.damaged) << found.join(u' ').toStdString();
        EXPECT_EQ(std::count_if(found.begin(), found.end(), [](const QString& name) { return name.endsWith(u"=new"); }),
                  c.damaged ? 1 : 0)
            << found.join(u' ').toStdString();
    }
}

} // namespace
