#include "common/RefusedCalls.h"
#include "common/StrangersLink.h"
#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/FileIO.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <linux/fs.h>
#include <optional>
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
    // Into a file of one's own, in one's own folder, records go as ever.
    EXPECT_TRUE(AppendToFile(secret, "line\n", &error)) << error.toStdString();
    file.seek(0);
    EXPECT_EQ(file.readAll(), QByteArray("keyline\n"));
}

// A copy with its source's permissions makes its temporary file and its name in the folder the
// walk reached: another user's link on the way leads neither into a folder of the user's.
TEST(FileIOTest, ACopyGoesThroughNoOtherUsersLink)
{
    TStrangersLink link;
    if (!link.Made())
        GTEST_SKIP() << "giving a link to another user needs root";
    const QString source = link.Path(QStringLiteral("source.bin"));
    ASSERT_TRUE(WriteWholeFile(source, "bytes"));
    QString error;
    EXPECT_FALSE(CopyWholeFile(source, link.Through(QStringLiteral("copy.bin")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("theirs"))) << error.toStdString();
    EXPECT_EQ(QDir(link.Mine()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList());
    // Into one's own folder a copy goes as ever.
    EXPECT_TRUE(CopyWholeFile(source, link.Mine() + QStringLiteral("/copy.bin"), &error)) << error.toStdString();
}

// A file whose access control list lets a named user write it and its owning group only read
// it (the group bits hold the list's mask, rw-) keeps both through a save, or the save fails and
// the file stays as it was: where the list cannot be read or given, the new file would give the
// owning group the mask's write access and the named user none.
TEST(FileIOTest, ASaveKeepsTheAccessListOrFails)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("settings.ini"));
    const QByteArray name = QFile::encodeName(file);
    const QByteArray list = TAccess::Stored({{TAccess::kOwner, 6, quint32(-1)},
                                             {TAccess::kUser, 6, 64011},
                                             {TAccess::kOwningGroup, 4, quint32(-1)},
                                             {TAccess::kMask, 6, quint32(-1)},
                                             {TAccess::kOthers, 0, quint32(-1)}});
    struct TCase {
        TLinkPolicy links;
        TRefusedCall refused;
        bool written;
        const char* named; // in the reason where it fails
    };
    for (const TCase& c : {TCase{TLinkPolicy::Refuse, {SYS_getxattr, EIO}, false, "access control list"},
                           TCase{TLinkPolicy::Follow, {SYS_getxattr, ENOMEM}, false, "access control list"},
                           TCase{TLinkPolicy::Refuse, {SYS_fsetxattr, ENOSPC}, false, ""},
                           TCase{TLinkPolicy::Follow, {SYS_fsetxattr, ENOSPC}, false, ""},
                           TCase{TLinkPolicy::Refuse, {SYS_fchmod, EIO}, false, ""},
                           TCase{TLinkPolicy::Refuse, {SYS_getpid, EIO}, true, ""}}) {
        SCOPED_TRACE(std::to_string(c.refused.call) + " " + std::strerror(c.refused.error)
                     + (c.links == TLinkPolicy::Refuse ? " refusing links" : " following links"));
        ASSERT_TRUE(WriteWholeFile(file, "old\n"));
        // The list gives the file the mode 0660, which a new file is given as well.
        if (::setxattr(name.constData(), "system.posix_acl_access", list.constData(),
                       size_t(list.size()), 0) != 0) {
            ASSERT_EQ(errno, EOPNOTSUPP);
            GTEST_SKIP() << "the file system keeps no access control lists";
        }
        const pid_t child = ::fork();
        if (child == 0) {
            Ctx().CurrentLanguage = 1;
            if (!RefuseCalls({c.refused}))
                ::_exit(2);
            QString error;
            const bool written = WriteWholeFile(file, "new\n", &error, c.links);
            if (written != c.written)
                ::_exit(1);
            ::_exit(written || (error.contains(QLatin1String(c.named))
                                && error.contains(SystemErrorText(c.refused.error)))
                        ? 0
                        : 3);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_EQ(status, 0) << "256: written otherwise, 512: no filter, 768: the cause not named";
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), c.written ? "new\n" : "old\n");
        EXPECT_EQ(TAccess::ListOf(name).value_or("unread"), list);
    }
}

// Runs body as user uid, of his own group, kFolderGroup and also, with umask 002 (as people set up
// a shared folder): its exit code, -1 where it did not exit.
constexpr gid_t kFolderGroup = 64000;
int SaveAsUser(uid_t uid, const std::function<bool()>& body, gid_t also = kFolderGroup)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const gid_t groups[] = {kFolderGroup, also};
        ::umask(002);
        ::_exit(::setgroups(2, groups) == 0 && ::setgid(gid_t(uid)) == 0 && ::setuid(uid) == 0
                    ? (body() ? 0 : 1)
                    : 2);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

// The file name as the system judges it now: its status and access control list.
TAccess AccessOf(const QByteArray& name)
{
    struct stat st {};
    EXPECT_EQ(::stat(name.constData(), &st), 0);
    return TAccess(st, TAccess::ListOf(name));
}

// What the file lets each of users do, members of its owning group all (its owner's entry, a
// named one's, else the owning group's), then the owning group and others: the mask applied, as
// the system judges.
std::vector<quint16> RightsOf(const QByteArray& name, std::initializer_list<uid_t> users)
{
    const TAccess access = AccessOf(name);
    std::vector<quint16> rights;
    for (const uid_t uid : users) {
        quint16 got = access.OwningGroup();
        for (const TAccess::TEntry& entry : access.Entries()) {
            if ((entry.tag == TAccess::kOwner && access.Status().st_uid == uid)
                || (entry.tag == TAccess::kUser && entry.id == uid)) {
                got = access.Effective(entry);
                break;
            }
        }
        rights.push_back(got);
    }
    rights.push_back(access.OwningGroup());
    rights.push_back(access.Others());
    return rights;
}

// What the file lets a member of each of groups alone do who is named nowhere: his group's
// entries together, else what the others may.
std::vector<quint16> GroupRightsOf(const QByteArray& name, std::initializer_list<gid_t> groups)
{
    const TAccess access = AccessOf(name);
    std::vector<quint16> rights;
    for (const gid_t gid : groups) {
        std::optional<quint16> got;
        for (const TAccess::TEntry& entry : access.Entries()) {
            if ((entry.tag == TAccess::kOwningGroup && access.Status().st_gid == gid)
                || (entry.tag == TAccess::kGroup && entry.id == gid))
                got = got.value_or(0) | access.Effective(entry);
        }
        rights.push_back(got.value_or(access.Others()));
    }
    return rights;
}

// A member of a group folder whom the file's group bits or a named entry of its list let write
// another member's file saves it whole: the new file is his, with the old owner named in its
// list with what he could do, so he still may save it and takes it back; nobody else may do more
// or less than before. Where the file system keeps no list, the save is refused naming the owner.
TEST(FileIOTest, ASaveByAnotherWhoMayWriteTheFileLeavesItsOwnerHisRights)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QByteArray folder = QFile::encodeName(dir.filePath(QStringLiteral("Gruppe")));
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    ASSERT_EQ(::mkdir(folder.constData(), 0), 0);
    ASSERT_EQ(::chown(folder.constData(), 0, kFolderGroup), 0);
    ASSERT_EQ(::chmod(folder.constData(), 02775), 0);
    using E = TAccess::TEntry;
    constexpr quint32 kNone = quint32(-1);
    struct TCase {
        const char* what;
        std::vector<E> list; // empty: the mode 0664 alone
    };
    for (const TCase& c :
         {TCase{"the group bits", {}},
          TCase{"a named entry", {E{TAccess::kOwner, 6, kNone}, E{TAccess::kUser, 6, kOther},
                                  E{TAccess::kOwningGroup, 4, kNone}, E{TAccess::kMask, 6, kNone},
                                  E{TAccess::kOthers, 4, kNone}}},
          // The saver, who wrote through the group, gets no execute right as the new owner.
          TCase{"the owner's execute bit", {E{TAccess::kOwner, 7, kNone}, E{TAccess::kOwningGroup, 6, kNone},
                                            E{TAccess::kOthers, 4, kNone}}},
          // The owner's rwx widens the mask: the owning group's rwx entry is cut to what it let.
          TCase{"a narrow mask", {E{TAccess::kOwner, 7, kNone}, E{TAccess::kUser, 6, kOther},
                                  E{TAccess::kOwningGroup, 7, kNone}, E{TAccess::kMask, 6, kNone},
                                  E{TAccess::kOthers, 0, kNone}}}}) {
        SCOPED_TRACE(c.what);
        const QString file = QFile::decodeName(folder) + u'/' + QLatin1String(c.what) + QStringLiteral(".prj");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "owner's\n"); }), 0);
        if (!c.list.empty()) {
            const QByteArray list = TAccess::Stored(c.list);
            if (::setxattr(name.constData(), "system.posix_acl_access", list.constData(), size_t(list.size()), 0) != 0) {
                ASSERT_EQ(errno, EOPNOTSUPP);
                GTEST_SKIP() << "the file system keeps no access control lists";
            }
        }
        const std::vector<quint16> before = RightsOf(name, {kOwner, kOther});
        ASSERT_EQ(SaveAsUser(kOther, [&] { return WriteWholeFile(file, "saved by another\n"); }), 0);
        struct stat st {};
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOther);
        EXPECT_EQ(st.st_gid, kFolderGroup);
        EXPECT_EQ(RightsOf(name, {kOwner, kOther}), before);
        QFile read(file);
        ASSERT_TRUE(read.open(QIODevice::ReadOnly));
        EXPECT_EQ(read.readAll(), "saved by another\n");
        EXPECT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "owner's again\n"); }), 0);
        ASSERT_EQ(::stat(name.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOwner);
        EXPECT_EQ(RightsOf(name, {kOwner, kOther}), before);
    }
    const QString file = QFile::decodeName(folder) + QStringLiteral("/no list.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(file, "owner's\n"); }), 0);
    EXPECT_EQ(SaveAsUser(kOther,
                         [&] {
                             Ctx().CurrentLanguage = 1;
                             QString error;
                             return RefuseCalls({{SYS_fsetxattr, EOPNOTSUPP}}) && !WriteWholeFile(file, "lost\n", &error)
                                 && error.contains(QStringLiteral("belongs to")) && error.contains(QStringLiteral("no access control list"));
                         }),
              0)
        << "written, or not told why";
    QFile read(file);
    ASSERT_TRUE(read.open(QIODevice::ReadOnly));
    EXPECT_EQ(read.readAll(), "owner's\n");
    // In a sticky folder only the owner may replace his file: the save says so.
    const QByteArray sticky = QFile::encodeName(dir.filePath(QStringLiteral("tmp")));
    ASSERT_EQ(::mkdir(sticky.constData(), 0), 0);
    ASSERT_EQ(::chmod(sticky.constData(), 01777), 0);
    const QString his = QFile::decodeName(sticky) + QStringLiteral("/his.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(his, "owner's\n") && ::chmod(QFile::encodeName(his).constData(), 0666) == 0; }), 0);
    EXPECT_EQ(SaveAsUser(kOther,
                         [&] {
                             Ctx().CurrentLanguage = 1;
                             QString error;
                             return !WriteWholeFile(his, "lost\n", &error) && error.contains(QStringLiteral("only he may replace"));
                         }),
              0)
        << "written, or not told why";
    // Elsewhere a file nobody may replace (made immutable) is told by the system's cause.
    const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    if (fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0
        && ::ioctl(fd, FS_IOC_SETFLAGS, &(flags |= FS_IMMUTABLE_FL)) == 0) {
        EXPECT_EQ(SaveAsUser(kOther,
                             [&] {
                                 Ctx().CurrentLanguage = 1;
                                 QString error;
                                 return !WriteWholeFile(file, "lost\n", &error) && !error.contains(QStringLiteral("only he"));
                             }),
                  0)
            << "written, or told as another's in a folder that is not sticky";
        flags &= ~FS_IMMUTABLE_FL;
        ::ioctl(fd, FS_IOC_SETFLAGS, &flags);
    }
    if (fd >= 0)
        ::close(fd);
}

// A save lets no group do more or less than the file let it: the owner's own file of another
// group of his keeps it in a folder that gives new files its own; a file another saves who is
// not in its group names its old group; and a file without a list gets none from the folder's
// default list.
TEST(FileIOTest, ASaveGivesNoGroupWhatTheFileDidNot)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    constexpr uid_t kOwner = 64001, kOther = 64002;
    constexpr gid_t kHisOther = 64006;
    constexpr quint32 kNone = quint32(-1);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const auto folder = [&](const char* leaf, uid_t uid, gid_t gid, mode_t mode) {
        const QByteArray made = QFile::encodeName(dir.filePath(QLatin1String(leaf)));
        EXPECT_EQ(::mkdir(made.constData(), 0), 0);
        EXPECT_EQ(::chown(made.constData(), uid, gid), 0);
        EXPECT_EQ(::chmod(made.constData(), mode), 0);
        return QFile::decodeName(made);
    };
    const auto setList = [](const QByteArray& name, const std::vector<TAccess::TEntry>& entries, bool defaults = false) {
        const QByteArray list = TAccess::Stored(entries);
        return ::setxattr(name.constData(), defaults ? "system.posix_acl_default" : "system.posix_acl_access",
                          list.constData(), size_t(list.size()), 0) == 0;
    };
    const std::initializer_list<gid_t> groups = {kFolderGroup, gid_t(kOwner), gid_t(kOther), kHisOther};

    const QString group = folder("Gruppe", 0, kFolderGroup, 02775);
    const QString his = group + QStringLiteral("/his.prj");
    const QByteArray hisName = QFile::encodeName(his);
    ASSERT_EQ(SaveAsUser(kOwner, [&] {
        return WriteWholeFile(his, "owner's\n") && ::chown(hisName.constData(), uid_t(-1), kHisOther) == 0
            && ::chmod(hisName.constData(), 0640) == 0;
    }, kHisOther), 0);
    const std::vector<quint16> before = GroupRightsOf(hisName, groups);
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(his, "owner's again\n"); }, kHisOther), 0);
    struct stat st {};
    ASSERT_EQ(::stat(hisName.constData(), &st), 0);
    EXPECT_EQ(st.st_gid, kHisOther);
    EXPECT_EQ(GroupRightsOf(hisName, groups), before);

    // The owner's folder, which names the other user; the file is of the owner's own group.
    const QString mine = folder("Meins", kOwner, gid_t(kOwner), 0755);
    if (!setList(QFile::encodeName(mine), {{TAccess::kOwner, 7, kNone}, {TAccess::kUser, 7, kOther},
                                           {TAccess::kOwningGroup, 5, kNone}, {TAccess::kMask, 7, kNone},
                                           {TAccess::kOthers, 5, kNone}}))
        GTEST_SKIP() << "the file system keeps no access control lists";
    // Its list names no group, or the saver's group (which the new file's owning group takes) and
    // the file's own (whose entry joins the owning group's).
    for (const auto& [leaf, named] :
         {std::pair{"shared.prj", std::vector<TAccess::TEntry>{}},
          std::pair{"named groups.prj", std::vector<TAccess::TEntry>{{TAccess::kGroup, 6, kFolderGroup},
                                                                     {TAccess::kGroup, 6, quint32(kOwner)},
                                                                     {TAccess::kGroup, 4, quint32(kOther)}}}}) {
        SCOPED_TRACE(leaf);
        const QString shared = mine + u'/' + QLatin1String(leaf);
        const QByteArray sharedName = QFile::encodeName(shared);
        ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(shared, "owner's\n"); }), 0);
        std::vector<TAccess::TEntry> list{{TAccess::kOwner, 6, kNone}, {TAccess::kUser, 6, kOther},
                                          {TAccess::kOwningGroup, 4, kNone}, {TAccess::kMask, 6, kNone},
                                          {TAccess::kOthers, 0, kNone}};
        list.insert(list.end(), named.begin(), named.end());
        ASSERT_TRUE(setList(sharedName, list));
        const std::vector<quint16> sharedBefore = GroupRightsOf(sharedName, groups);
        ASSERT_EQ(SaveAsUser(kOther, [&] { return WriteWholeFile(shared, "saved by another\n"); }), 0);
        ASSERT_EQ(::stat(sharedName.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, kOther);
        EXPECT_EQ(GroupRightsOf(sharedName, groups), sharedBefore) << "given to the saver's group";
        ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(shared, "owner's again\n"); }), 0);
        EXPECT_EQ(GroupRightsOf(sharedName, groups), sharedBefore) << "taken back";
    }

    // A folder whose default list names a user, and a file made before it had one.
    const QString given = folder("Vorgabe", kOwner, gid_t(kOwner), 0755);
    const QString plain = given + QStringLiteral("/plain.prj");
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(plain, "owner's\n"); }), 0);
    ASSERT_TRUE(setList(QFile::encodeName(given), {{TAccess::kOwner, 7, kNone}, {TAccess::kUser, 6, 64005},
                                                   {TAccess::kOwningGroup, 5, kNone}, {TAccess::kMask, 7, kNone},
                                                   {TAccess::kOthers, 5, kNone}}, true));
    ASSERT_EQ(SaveAsUser(kOwner, [&] { return WriteWholeFile(plain, "owner's again\n"); }), 0);
    EXPECT_EQ(TAccess::ListOf(QFile::encodeName(plain)), QByteArray());
}

} // namespace
