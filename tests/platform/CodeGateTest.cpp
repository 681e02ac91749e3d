// Files judged as they are opened, and code loaded and programs started through the open file:
// a name that another file takes after the judging loads or starts the judged one.
#include "common/ForkAlone.h"
#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/DynamicLibrary.h"
#include "platform/JudgedFile.h"
#include "platform/OpenedFile.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <memory>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

class CodeGateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Ctx().CurrentLanguage = 1;
    }
    void TearDown() override { Ctx().CurrentLanguage = 0; }

    QString Path(const QString& name) const { return dir.filePath(name); }
    QString Write(const QString& name, const QByteArray& bytes, mode_t mode = 0644)
    {
        const QString path = Path(name);
        const QString folder = QFileInfo(path).absolutePath();
        if (!QFileInfo(folder).isDir()) {
            QDir().mkpath(folder);
            ::chmod(QFile::encodeName(folder).constData(), 0700);
        }
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        file.close();
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    QString Folder(const QString& name, mode_t mode)
    {
        const QString path = Path(name);
        QDir().mkpath(path);
        ::chmod(QFile::encodeName(path).constData(), mode);
        return path;
    }
    static QString Reason(const QString& name, TJudgeRule rule = TJudgeRule::Named,
                          TNameLinks links = TNameLinks::Follow)
    {
        const TJudgedFile file = TJudgedFile::Open(name, rule, links);
        return file.IsOpen() ? QStringLiteral("fit") : file.Reason();
    }

    QTemporaryDir dir;
};

// What may be loaded or started: a regular file of the user's that no one else may write, in
// folders no one else may write, or sticky ones that keep the user's entry for him; a file of
// the program's own is judged by itself. A link is judged by the file it leads to, unless
// links are refused.
TEST_F(CodeGateTest, AFileIsJudgedWhereItReallyLies)
{
    const QString fit = Write(QStringLiteral("own/lib.so"), "code");
    Folder(QStringLiteral("open"), 0777);
    Folder(QStringLiteral("sticky"), 01777);
    Write(QStringLiteral("open/lib.so"), "code");
    Write(QStringLiteral("sticky/lib.so"), "code");
    Write(QStringLiteral("own/anyone.so"), "code", 0646);
    ASSERT_TRUE(QFile::link(fit, Path(QStringLiteral("open/link.so"))));
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path(QStringLiteral("own/fifo"))).constData(), 0600), 0);
    struct Case {
        const char* name;
        TJudgeRule rule;
        TNameLinks links;
        const char* verdict;  // a part of the reason, or "fit"
    } cases[] = {
        {"own/lib.so", TJudgeRule::Named, TNameLinks::Follow, "fit"},
        {"own/anyone.so", TJudgeRule::Installed, TNameLinks::Follow, "Other users can change"},
        {"open/lib.so", TJudgeRule::Named, TNameLinks::Follow, "Other users can add and rename files in the folder"},
        {"sticky/lib.so", TJudgeRule::Named, TNameLinks::Follow, "fit"},
        {"open/lib.so", TJudgeRule::Installed, TNameLinks::Follow, "fit"},
        {"open/link.so", TJudgeRule::Named, TNameLinks::Follow, "fit"},
        {"open/link.so", TJudgeRule::Named, TNameLinks::Refuse, "\""},
        {"own", TJudgeRule::Named, TNameLinks::Follow, "\""},
        {"own/fifo", TJudgeRule::Named, TNameLinks::Follow, "\""},
        {"own/missing.so", TJudgeRule::Named, TNameLinks::Follow, "\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString reason = Reason(Path(QString::fromLatin1(c.name)), c.rule, c.links);
        EXPECT_TRUE(reason.contains(QString::fromLatin1(c.verdict))) << reason.toStdString();
    }
    const TJudgedFile linked = TJudgedFile::Open(Path(QStringLiteral("open/link.so")), TJudgeRule::Named);
    EXPECT_EQ(linked.RealPath(), QFileInfo(fit).canonicalFilePath());
    EXPECT_TRUE(Reason(Path(QStringLiteral("open/link.so")), TJudgeRule::Named, TNameLinks::Refuse)
                    .contains(QStringLiteral("symbolic link")));
    EXPECT_TRUE(Reason(Path(QStringLiteral("own/fifo"))).endsWith(QStringLiteral("is not a regular file.")));
    EXPECT_TRUE(TJudgedFile::Open(Path(QStringLiteral("own/missing.so")), TJudgeRule::Named).Missing());
    // The folder a program goes to is made for the user alone, whatever the umask.
    const mode_t mask = ::umask(0);
    EXPECT_TRUE(MakeOwnFolder(Path(QStringLiteral("made/for/program"))));
    ::umask(mask);
    EXPECT_EQ(QFileInfo(Path(QStringLiteral("made/for"))).permissions() & QFileDevice::WriteOther, 0);
    QString why;
    EXPECT_FALSE(MakeOwnFolder(Path(QStringLiteral("open/program")), &why));
    EXPECT_TRUE(why.contains(QStringLiteral("open"))) << why.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Path(QStringLiteral("open/program")))) << "made in a folder of others";
    // A sticky folder keeps what the user makes in it for him, but is no folder to put files in.
    EXPECT_TRUE(MakeOwnFolder(Path(QStringLiteral("sticky/program")), &why)) << why.toStdString();
    EXPECT_FALSE(FolderWrittenByNoOther(Path(QStringLiteral("sticky"))));
}

// A folder is reached entry by entry: a link on the way is followed where no one else can have
// put it (one in the user's own folder, the user's own in a sticky folder), another user's link
// in a sticky folder is refused, naming him, and so is any link at the folder's own name.
TEST_F(CodeGateTest, AFolderIsReachedOnlyThroughLinksNoOneElseCanHavePut)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    const QString real = Folder(QStringLiteral("real/dist"), 0755);
    Folder(QStringLiteral("own"), 0755);
    Folder(QStringLiteral("shared"), 01777);
    const QByteArray to = QFile::encodeName(Path(QStringLiteral("real")));
    for (const char* link : {"own/to", "shared/mine"})
        ASSERT_EQ(::symlink(to.constData(), QFile::encodeName(Path(QString::fromLatin1(link))).constData()), 0);
    const QByteArray theirs = QFile::encodeName(Path(QStringLiteral("shared/theirs")));
    const pid_t child = ForkAlone();
    if (child == 0)
        ::_exit(::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0
                        && ::symlink(to.constData(), theirs.constData()) == 0
                    ? 0
                    : 1);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const struct {
        const char* path;
        const char* verdict;  // part of the reason, or "fit"
    } cases[] = {
        {"own/to/dist", "fit"},
        {"shared/mine/dist", "fit"},
        {"shared/theirs/dist", "The symbolic link \"%1/shared/theirs\" belongs to another user (nobody)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const TJudgedFolder folder = TJudgedFolder::Open(Path(QString::fromLatin1(c.path)), TMissingFolders::Refuse);
        const QString verdict = folder.IsOpen() ? QStringLiteral("fit") : folder.Reason();
        EXPECT_TRUE(verdict.contains(QString::fromLatin1(c.verdict).replace(QStringLiteral("%1"), dir.path())))
            << verdict.toStdString();
        if (folder.IsOpen()) {
            EXPECT_EQ(folder.RealPath(), real);
        }
    }
    const TJudgedFolder own = TJudgedFolder::Open(Path(QStringLiteral("own")), TMissingFolders::Refuse);
    ASSERT_TRUE(own.IsOpen()) << own.Reason().toStdString();
    EXPECT_FALSE(own.OpenFolder(QStringLiteral("to")).IsOpen());
    EXPECT_TRUE(own.OpenFolder(QStringLiteral("to")).Reason().contains(QStringLiteral("symbolic link")));
}

// What is no regular file (a pipe here; a serial line, whose control lines an open alone
// changes) is judged without being opened; a regular file is opened to be read.
TEST_F(CodeGateTest, WhatIsNoRegularFileIsNotOpened)
{
    const QString fifo = Path(QStringLiteral("fifo"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    const QString file = Write(QStringLiteral("lib.so"), "code");
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto opens = [watch](const QString& name) {
        const int w = ::inotify_add_watch(watch, QFile::encodeName(name).constData(), IN_OPEN);
        EXPECT_GE(w, 0);
        EXPECT_FALSE(TJudgedFile::Open(name, TJudgeRule::Named).IsOpen() && name.endsWith(u"fifo"));
        alignas(inotify_event) char events[4096];
        const ssize_t n = ::read(watch, events, sizeof events);
        ::inotify_rm_watch(watch, w);
        return n > 0;
    };
    EXPECT_FALSE(opens(fifo));
    EXPECT_TRUE(opens(file));
    ::close(watch);
}

// A name with NUL or another control character is refused unopened, in every language, and
// the message shows the character.
TEST_F(CodeGateTest, ANameWithAControlCharacterIsRefused)
{
    Write(QStringLiteral("evil.so"), "code");
    const QString cut = Path(QStringLiteral("evil.so")) + QChar(0);
    const QStringList expected = {QStringLiteral("enthält ein Steuerzeichen"),
                                  QStringLiteral("holds a control character"),
                                  QStringLiteral("contient un caractère de contrôle")};
    for (int language : {0, 1, 2}) {
        Ctx().CurrentLanguage = uint8_t(language);
        for (const QString& name : {cut, Path(QStringLiteral("evil\n.so")), Path(QStringLiteral("e\x7fvil.so"))}) {
            const TJudgedFile file = TJudgedFile::Open(name, TJudgeRule::Named);
            EXPECT_FALSE(file.IsOpen());
            EXPECT_TRUE(file.Reason().contains(expected[language])) << file.Reason().toStdString();
        }
    }
    Ctx().CurrentLanguage = 1;
    EXPECT_TRUE(TJudgedFile::Open(cut, TJudgeRule::Named).Reason().contains(QStringLiteral("evil.so\\x00")));
    QString error;
    EXPECT_EQ(LoadInstalledLibrary(QStringLiteral("libc.so.6") + QChar(0), &error), nullptr);
    EXPECT_EQ(LoadDynamicLibrary(cut, &error), nullptr);
    EXPECT_TRUE(error.contains(QStringLiteral("control character"))) << error.toStdString();
}

// Another user's file, or one in another user's folder, is refused.
TEST_F(CodeGateTest, AnotherUsersFileOrFolderIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    const QString file = Write(QStringLiteral("own/lib.so"), "code");
    ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 65534, 65534), 0);
    EXPECT_TRUE(Reason(file).contains(QStringLiteral("belongs to another user"))) << Reason(file).toStdString();
    const QString mine = Write(QStringLiteral("theirs/lib.so"), "code");
    ASSERT_EQ(::chown(QFile::encodeName(Path(QStringLiteral("theirs"))).constData(), 65534, 65534), 0);
    EXPECT_TRUE(Reason(mine).contains(QStringLiteral("The folder \"%1\" belongs to another user")
                                          .arg(Path(QStringLiteral("theirs")))))
        << Reason(mine).toStdString();
    EXPECT_EQ(Reason(mine, TJudgeRule::Installed), QStringLiteral("fit"));
}

// The accounts and groups the child processes below see: alice and bob with a group of their
// own each, a group "team" that both are listed in, and a group "nobody-in" that holds no one.
constexpr uid_t kAlice = 4101;
constexpr uid_t kBob = 4102;
constexpr gid_t kTeam = 4200;
constexpr gid_t kNoOneIn = 4201;

// Runs body in a child process that sees the accounts above (its own /etc/passwd and /etc/group
// bound over the system's, in a mount namespace of its own, so nothing is left behind), as
// alice with her groups and umask 002, as systems with a private group per user set users up.
// What body returns, result by result; empty when the child could not be set up (needs root).
QStringList AsAlice(const QString& folder, const std::function<QStringList()>& body)
{
    const QString passwd = folder + QStringLiteral("/passwd");
    const QString groups = folder + QStringLiteral("/group");
    QFile p(passwd);
    QFile g(groups);
    if (!p.open(QIODevice::WriteOnly) || !g.open(QIODevice::WriteOnly))
        return {};
    p.write("root:x:0:0:root:/root:/bin/sh\n"
            "alice:x:4101:4101::/nonexistent:/bin/false\n"
            "bob:x:4102:4102::/nonexistent:/bin/false\n");
    g.write("root:x:0:\nalice:x:4101:\nbob:x:4102:\nteam:x:4200:alice,bob\nnobody-in:x:4201:\n");
    p.close();
    g.close();
    int results[2];
    if (::pipe(results) != 0)
        return {};
    const pid_t child = ForkAlone();
    if (child == 0) {
        ::close(results[0]);
        const gid_t alicesGroups[] = {kTeam};
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
            || ::mount(QFile::encodeName(passwd).constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) != 0
            || ::mount(QFile::encodeName(groups).constData(), "/etc/group", nullptr, MS_BIND, nullptr) != 0
            || ::setgroups(1, alicesGroups) != 0 || ::setgid(kAlice) != 0 || ::setuid(kAlice) != 0)
            ::_exit(2);
        ::umask(002);
        // One result a record: a reason may hold lines of its own.
        const QByteArray lines = body().join(QChar(0x1e)).toUtf8();
        [[maybe_unused]] const ssize_t written = ::write(results[1], lines.constData(), size_t(lines.size()));
        ::_exit(0);
    }
    ::close(results[1]);
    QByteArray lines;
    char buffer[4096];
    for (ssize_t got; (got = ::read(results[0], buffer, sizeof buffer)) > 0;)
        lines.append(buffer, got);
    ::close(results[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return {};
    return QString::fromUtf8(lines).split(QChar(0x1e));
}

// Where each user has a group of his own and umask 002, every folder and file the user makes
// is writable by that group: it holds no one else, so they are the user's alone, and so is his
// own folder in the temporary folder, whose sticky bit keeps it for him. A group that holds
// another user, or no one, still counts as others, and the refusal names the file, the folder,
// the bit and what to do. Judged by alice, in a child process, with the whole way up to the
// root judged (no folder of the tests' own taken as safe).
TEST_F(CodeGateTest, AGroupOfTheUsersOwnAndHisFolderInTmpAreNoOthers)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "accounts of the test's own and another user need root";
    // Alice's own folder, right in the temporary folder, as umask 002 makes it.
    ASSERT_EQ(::chown(QFile::encodeName(dir.path()).constData(), kAlice, kAlice), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0775), 0);
    // Folders of hers that other users' groups may write, a file "team" may change, a sticky
    // folder for everyone and a folder of bob's in it.
    const auto make = [&](const QString& name, uid_t owner, gid_t group, mode_t mode) {
        const QString path = Path(name);
        EXPECT_TRUE(QDir().mkpath(path));
        EXPECT_EQ(::chown(QFile::encodeName(path).constData(), owner, group), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(path).constData(), mode), 0);
        return path;
    };
    make(QStringLiteral("team"), kAlice, kTeam, 0775);
    make(QStringLiteral("nobody-in"), kAlice, kNoOneIn, 0775);
    make(QStringLiteral("shared"), 0, 0, 01777);
    make(QStringLiteral("shared/bobs"), kBob, kBob, 0775);
    const QString inBobs = Write(QStringLiteral("shared/bobs/lib.so"), "code");
    ASSERT_EQ(::chown(QFile::encodeName(inBobs).constData(), kAlice, kAlice), 0);
    const QString teamFile = make(QStringLiteral("mixed"), kAlice, kAlice, 0755) + QStringLiteral("/lib.so");
    const struct {
        const char* name;
        TJudgeRule rule;
        std::vector<const char*> verdict;  // parts of the reason, or "fit"
    } cases[] = {
        {"own/lib.so", TJudgeRule::Named, {"fit"}},
        {"own/tvwebserver", TJudgeRule::Installed, {"fit"}},
        {"shared/lib.so", TJudgeRule::Named, {"fit"}},
        {"shared/mine/lib.so", TJudgeRule::Named, {"fit"}},
        {"team/lib.so", TJudgeRule::Named,
         {"File \"%1/team/lib.so\"", "in the folder \"%1/team\"", "group \"team\", which \"bob\" belongs to",
          "chmod g-w \\\n\"%1/team\""}},
        {"nobody-in/lib.so", TJudgeRule::Named, {"group \"nobody-in\", which is not yours alone"}},
        {"mixed/lib.so", TJudgeRule::Installed,
         {"Other users can change \"%1/mixed/lib.so\"", "\"team\"", "chmod g-w \\\n\"%1/mixed/lib.so\""}},
        {"shared/bobs/lib.so", TJudgeRule::Named, {"The folder \"%1/shared/bobs\" belongs to another user (bob)"}},
    };
    const QString base = dir.path();
    const QStringList lines = AsAlice(base, [&] {
        SetJudgeStopFolders({});
        QStringList results;
        const auto write = [](const QString& path, mode_t mode) {
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly))
                file.write("code");
            file.close();
            ::chmod(QFile::encodeName(path).constData(), mode & ~::umask(002));
        };
        write(base + QStringLiteral("/own/lib.so"), 0666);
        write(base + QStringLiteral("/own/tvwebserver"), 0777);
        write(base + QStringLiteral("/shared/lib.so"), 0666);
        write(base + QStringLiteral("/shared/mine/lib.so"), 0666);
        write(base + QStringLiteral("/team/lib.so"), 0666);
        write(base + QStringLiteral("/nobody-in/lib.so"), 0666);
        write(teamFile, 0666);
        ::chown(QFile::encodeName(teamFile).constData(), kAlice, kTeam);
        for (const auto& c : cases) {
            const TJudgedFile file = TJudgedFile::Open(base + u'/' + QString::fromLatin1(c.name), c.rule);
            results << (file.IsOpen() ? QStringLiteral("fit") : file.Reason());
        }
        // The folders "Compilieren + Starten" makes for a program: in a folder of her own, and
        // in the sticky folder.
        QString why;
        results << (MakeOwnFolder(base + QStringLiteral("/own/dist"), &why) ? QStringLiteral("fit") : why);
        results << (MakeOwnFolder(base + QStringLiteral("/shared/dist"), &why) ? QStringLiteral("fit") : why);
        return results;
    });
    ASSERT_EQ(lines.size(), std::size(cases) + 2) << "the child as alice could not be set up";
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        for (const char* part : cases[i].verdict)
            EXPECT_TRUE(lines[qsizetype(i)].contains(QString::fromUtf8(part).replace(QStringLiteral("%1"), base)))
                << lines[qsizetype(i)].toStdString();
    }
    EXPECT_EQ(lines[qsizetype(std::size(cases))], QStringLiteral("fit"));
    EXPECT_EQ(lines[qsizetype(std::size(cases)) + 1], QStringLiteral("fit"));
}

// The library that was judged is the one loaded, whatever took its name after the judging,
// also when the descriptor number it is loaded by served another library before (which the
// loader still holds, as a test or a second component holds it).
TEST_F(CodeGateTest, TheJudgedLibraryIsTheOneLoaded)
{
    const QString name = Path(QStringLiteral("lib.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), name));
    const QString other = Path(QStringLiteral("other.so"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_K8055_LIBRARY), other));
    void* held = dlopen(QFile::encodeName(other).constData(), RTLD_NOW);
    ASSERT_NE(held, nullptr);
    QString error;
    {
        const auto before = LoadLibraryFile(TJudgedFile::Open(other, TJudgeRule::Named), &error);
        ASSERT_NE(before, nullptr) << error.toStdString();
        EXPECT_NE(before->Symbol("FakeLibrary_Reset"), nullptr);
    }
    TJudgedFile judged = TJudgedFile::Open(name, TJudgeRule::Named);
    ASSERT_TRUE(judged.IsOpen()) << judged.Reason().toStdString();
    ASSERT_EQ(::rename(QFile::encodeName(other).constData(), QFile::encodeName(name).constData()), 0);
    const auto library = LoadLibraryFile(judged, &error);
    ASSERT_NE(library, nullptr) << error.toStdString();
    EXPECT_NE(library->Symbol("NumInputs"), nullptr);
    EXPECT_EQ(library->Symbol("FakeLibrary_Reset"), nullptr);
    dlclose(held);
}

// The program that was judged is the one started, with its arguments and in its folder, while
// the name is now that program, now another, as another user would swap them; its output is
// read, and one that does not end in time is ended.
TEST_F(CodeGateTest, TheJudgedProgramIsTheOneStarted)
{
    const QByteArray judgedText = "#!/bin/sh\necho \"judged $1\" >> started\n";
    const QByteArray otherText = "#!/bin/sh\necho \"other $1\" >> started\n";
    const QString program = Write(QStringLiteral("bin/prog"), judgedText, 0755);
    const QString other = Write(QStringLiteral("bin/other"), otherText, 0755);
    const QByteArray judgedHash = TJudgedFile::Open(program, TJudgeRule::Named).ContentHash();
    const QString spare = Path(QStringLiteral("bin/spare"));
    const QString work = Folder(QStringLiteral("work"), 0700);
    std::atomic<bool> stop{false};
    std::unique_ptr<QThread> swapper(QThread::create([&] {
        const QByteArray name = QFile::encodeName(program);
        const QByteArray otherName = QFile::encodeName(other);
        const QByteArray spareName = QFile::encodeName(spare);
        while (!stop) {
            ::rename(name.constData(), spareName.constData());
            ::rename(otherName.constData(), name.constData());
            ::rename(name.constData(), otherName.constData());
            ::rename(spareName.constData(), name.constData());
        }
    }));
    swapper->start();
    QByteArrayList expected;
    QString error;
    // 20 starts, however long the swapper keeps the name away (a loaded machine may run it long).
    for (int tries = 0; expected.size() < 20 && tries < 100000; ++tries) {
        const TJudgedFile file = TJudgedFile::Open(program, TJudgeRule::Named);
        if (!file.IsOpen())
            continue;  // the name was away just then
        const qsizetype i = expected.size();
        expected << (file.ContentHash() == judgedHash ? "judged " : "other ") + QByteArray::number(i);
        ASSERT_TRUE(StartDetachedProgram(file, {QString::number(i)}, work, &error)) << error.toStdString();
    }
    stop = true;
    swapper->wait();
    QByteArrayList lines;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 30000) {
        QFile file(work + QStringLiteral("/started"));
        if (file.open(QIODevice::ReadOnly))
            lines = file.readAll().split('\n');
        lines.removeAll(QByteArray());
        if (lines.size() >= expected.size())
            break;
        QThread::msleep(20);
    }
    ASSERT_EQ(expected.size(), 20);
    std::sort(expected.begin(), expected.end());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, expected);

    const QString echo = Write(QStringLiteral("bin/echo"), "#!/bin/sh\necho \"$@\"\n", 0755);
    const auto output = ProgramOutput(TJudgedFile::Open(echo, TJudgeRule::Named), {"a b", "c"}, 10000);
    ASSERT_TRUE(output.has_value());
    EXPECT_EQ(*output, QByteArray("a b c\n"));
    const QString slow = Write(QStringLiteral("bin/slow"), "#!/bin/sh\nexec sleep 30\n", 0755);
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(ProgramOutput(TJudgedFile::Open(slow, TJudgeRule::Named), {}, 300).has_value());
    EXPECT_LT(timer.elapsed(), 10000);
    auto child = StartChildProgram(TJudgedFile::Open(slow, TJudgeRule::Named), {}, &error);
    ASSERT_NE(child, nullptr) << error.toStdString();
    EXPECT_TRUE(child->Running());
    child->End(5000);
    EXPECT_FALSE(child->Running());
    EXPECT_FALSE(StartDetachedProgram(TJudgedFile::Open(Path(QStringLiteral("bin/none")), TJudgeRule::Named),
                                      {}, QString(), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("cannot be opened"))) << error.toStdString();

    // What the system says of a start that fails comes in the program's language, as the
    // compile's "+ Starten" shows it; the system's locale may speak another.
    const QString garbage = Write(QStringLiteral("bin/garbage"), "\x01\x02 no program", 0755);
    for (const auto& [language, said] :
         {std::pair{0, QStringLiteral("kann nicht gestartet werden: Kein ausführbares Programm")},
          std::pair{1, QStringLiteral("cannot be started: Exec format error")},
          std::pair{2, QStringLiteral("ne peut pas être lancé : Pas un exécutable")}}) {
        Ctx().CurrentLanguage = uint8_t(language);
        error.clear();
        EXPECT_FALSE(StartDetachedProgram(TJudgedFile::Open(garbage, TJudgeRule::Named), {},
                                          work, &error));
        EXPECT_TRUE(error.endsWith(said)) << error.toStdString();
    }
}


// A child handed descriptors (the media process) gets those and its standard ones, and no other
// of the program's: also none that whoever started the program left open for it.
TEST_F(CodeGateTest, AChildHandedDescriptorsGetsNoOtherOfTheProgramsOwn)
{
    const QString list = Write(QStringLiteral("bin/list"), "#!/bin/sh\nls /proc/$$/fd >&3\n", 0755);
    const int left = ::open("/dev/null", O_RDONLY);   // open across a start, as one given is
    ASSERT_GE(left, 0);
    ASSERT_EQ(::dup2(left, 200), 200);
    ::close(left);
    int pipe[2];
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    QString error;
    auto child = StartChildProgram(TJudgedFile::Open(list, TJudgeRule::Installed), {}, &error, {pipe[1]});
    ::close(pipe[1]);
    ::close(200);
    ASSERT_NE(child, nullptr) << error.toStdString();
    QByteArray said;
    char chunk[256];
    for (ssize_t n; (n = ::read(pipe[0], chunk, sizeof chunk)) != 0;) {
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
            said.append(chunk, int(n));
    }
    ::close(pipe[0]);
    const QByteArrayList open = said.split('\n');
    for (const char* standard : {"0", "1", "2", "3"})
        EXPECT_TRUE(open.contains(QByteArray(standard))) << said.toStdString();
    EXPECT_FALSE(open.contains(QByteArray("200"))) << said.toStdString();
    child->End(5000);
}

// A program started while this one holds many files open has the soft limit of open files this
// one had before it raised its own: programs that wait with select take no descriptor from 1024 on.
TEST_F(CodeGateTest, AStartedProgramHasTheUsualLimitOfOpenFiles)
{
    rlimit before{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    ASSERT_GT(before.rlim_max, rlim_t(512));
    rlimit usual = before;
    usual.rlim_cur = 512;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &usual), 0);
    const QString limit = Write(QStringLiteral("bin/limit"), "#!/bin/sh\nulimit -Sn\n", 0755);
    {
        const TManyOpenFiles many;
        rlimit raised{};
        ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &raised), 0);
        ASSERT_EQ(raised.rlim_cur, raised.rlim_max);
        const auto output = ProgramOutput(TJudgedFile::Open(limit, TJudgeRule::Named), {}, 10000);
        ASSERT_TRUE(output.has_value());
        EXPECT_EQ(*output, QByteArray("512\n"));
    }
    ::setrlimit(RLIMIT_NOFILE, &before);
}

} // namespace
