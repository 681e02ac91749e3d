#include "common/ForkAlone.h"
#include "common/FullDisk.h"
#include "common/RefusedCalls.h"
#include "common/StoppedTurnHolder.h"
#include "platform/AccessList.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/IniFile.h"
#include "platform/Locale.h"
#include "platform/MessageBox.h"
#include "platform/OpenedFile.h"
#include "platform/RuntimeFolder.h"
#include "platform/WriteTurn.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QScopeGuard>
#include <QtEndian>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstddef>
#include <array>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <functional>
#include <future>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/fanotify.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The group the tests' other users share.
constexpr gid_t kGroup = 64000;

class IniFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetContext();
        ASSERT_TRUE(dir.isValid());
    }
    void TearDown() override { SetDecimalSeparatorForTesting(QChar()); }

    QString Path(const QString& name) const { return dir.path() + u'/' + name; }

    // A folder of kGroup's under the test's folder, which is opened to other users: one the
    // group shares (02775) or one all may add to (01777, as /tmp).
    QString SharedFolder(const QString& name, mode_t mode) const
    {
        EXPECT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        const QString folder = Path(name);
        EXPECT_TRUE(QDir().mkpath(folder));
        EXPECT_EQ(::chown(QFile::encodeName(folder).constData(), 0, kGroup), 0);
        EXPECT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
        return folder;
    }
    // A settings file's name in such a folder.
    QString SharedFile(const QString& folder, mode_t mode) const
    {
        return SharedFolder(folder, mode) + QStringLiteral("/QUORIN.INI");
    }

    void Put(const QString& name, const QByteArray& bytes) const
    {
        QDir().mkpath(QFileInfo(Path(name)).absolutePath());
        QFile f(Path(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

    QByteArray Get(const QString& name) const
    {
        QFile f(Path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir dir;
};

TEST_F(IniFileTest, LooksUpSectionsAndKeysWithoutRegardToCase)
{
    Put("a.ini", "; first line\n"
                 "[Options]\n"
                 "  Raster =  1 \r\n"
                 "Name=\"  quoted  \"\n"
                 "raster=0\n"
                 "half=\"open\n"
                 "\n"
                 "[Other]\n"
                 "X=5\n"
                 "[options]\n"
                 "Late=1\n");
    TIniFile ini(Path("a.ini"));

    EXPECT_EQ(ini.ReadString("OPTIONS", "RASTER", "d"), "1"); // first of the duplicates
    EXPECT_EQ(ini.ReadString("options", "name", "d"), "  quoted  ");
    EXPECT_EQ(ini.ReadString("Options", "Half", "d"), "\"open"); // no closing quote: kept
    EXPECT_EQ(ini.ReadString("other", "x", "d"), "5");
    EXPECT_EQ(ini.ReadString("Other", "Y", "d"), "d");
    EXPECT_EQ(ini.ReadString("Nowhere", "X", "d"), "d");
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_TRUE(ini.ValueExists("OPTIONS", "NAME"));
    EXPECT_FALSE(ini.ValueExists("Options", "Late")); // only the first section of a name counts
    EXPECT_EQ(ini.ReadSections(), QStringList({"Options", "Other"}));
    EXPECT_EQ(ini.ReadSection("OPTIONS"), QStringList({"Raster", "Name", "half"}));
    EXPECT_EQ(ini.ReadSectionValues("Options"),
              QStringList({"Raster=1", "Name=  quoted  ", "half=\"open"}));
    EXPECT_FALSE(ini.Modified());
}

// Listings take the first of each name in file order, names told apart without regard to case
// (beyond ASCII too), and the values of the first lines, as ReadString finds them.
TEST_F(IniFileTest, ListingsTakeTheFirstOfEachName)
{
    Put("l.ini", "[\xC4rger]\n"  // Ärger
                 "\xDC=1\n"      // Ü
                 "b=2\n"
                 "\xFC=3\n"      // ü, the same key
                 "B=4\n"
                 "Gr\xF6\xDF" "e=5\n"   // Größe, not the same as GRÖSSE
                 "GR\xD6SSE=6\n"
                 "[Zwei]\n"
                 "[\xE4RGER]\n"  // äRGER, the same section
                 "c=7\n"
                 "[zwei]\n");
    TIniFile ini(Path("l.ini"));
    EXPECT_EQ(ini.ReadSections(), QStringList({"Ärger", "Zwei"}));
    EXPECT_EQ(ini.ReadSection("ÄRGER"), QStringList({"Ü", "b", "Größe", "GRÖSSE"}));
    EXPECT_EQ(ini.ReadSectionValues("ärger"), QStringList({"Ü=1", "b=2", "Größe=5", "GRÖSSE=6"}));
    EXPECT_EQ(ini.ReadString("ärger", "ü", "d"), "1");
}

TEST_F(IniFileTest, RewriteKeepsOrderAndUntouchedLinesAndWritesCrLf)
{
    Put("a.ini", "; settings\n"
                 "[HAUPTFENSTER]\n"
                 "MAX=1\n"
                 "X = 10\n"
                 "junk line\n"
                 "\n"
                 "[History]\r\n"
                 "D1=c:\\a.prj\n");
    {
        TIniFile ini(Path("a.ini"));
        ini.WriteInteger("hauptfenster", "x", 20);   // changed in place, key spelling kept
        ini.WriteString("HauptFenster", "Y", "30");  // new key before the blank line
        ini.WriteString("history", "D1", "c:\\a.prj"); // same value: nothing changes
        ini.WriteBool("OPTIONS", "RASTER", true);    // new section at the end
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
        EXPECT_FALSE(ini.Modified());
    }
    EXPECT_EQ(Get("a.ini"), QByteArray("; settings\r\n"
                                       "[HAUPTFENSTER]\r\n"
                                       "MAX=1\r\n"
                                       "X=20\r\n"
                                       "junk line\r\n"
                                       "Y=30\r\n"
                                       "\r\n"
                                       "[History]\r\n"
                                       "D1=c:\\a.prj\r\n"
                                       "[OPTIONS]\r\n"
                                       "RASTER=1\r\n"));
}

// A file written anew with the bytes it already holds is not replaced (the write would wait
// for the disk); one whose bytes differ, also by another's change since it was read, is.
TEST_F(IniFileTest, AFileThatAlreadyHoldsTheBytesIsNotWrittenAgain)
{
    const auto inode = [&] {
        struct stat st {};
        return ::stat(QFile::encodeName(Path("h.ini")).constData(), &st) == 0 ? st.st_ino : 0;
    };
    Put("h.ini", "[1.DMM1]\r\nName=M 3610 D\r\nCOM=1\r\n");
    const auto first = inode();
    const auto rewrite = [&](const QString& com) {
        TIniFile ini(Path("h.ini"));
        for (const QString& section : ini.ReadSections())
            ini.EraseSection(section);
        ini.WriteString("1.DMM1", "Name", "M 3610 D");
        ini.WriteString("1.DMM1", "COM", com);
        EXPECT_TRUE(ini.Modified());
        return ini.UpdateFile() == TIniFile::TSave::Written && !ini.Modified();
    };
    ASSERT_TRUE(rewrite("1"));
    EXPECT_EQ(inode(), first);
    ASSERT_TRUE(rewrite("2"));
    EXPECT_NE(inode(), first);
    EXPECT_EQ(Get("h.ini"), QByteArray("[1.DMM1]\r\nName=M 3610 D\r\nCOM=2\r\n"));

    // Another writer's file that already holds this object's change is not written either.
    TIniFile ini(Path("h.ini"));
    ini.WriteString("1.DMM1", "COM", "3");
    Put("h.ini", "[1.DMM1]\r\nName=M 3610 D\r\nCOM=3\r\nX=1\r\n");
    const auto other = inode();
    ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(inode(), other);
    EXPECT_EQ(Get("h.ini"), QByteArray("[1.DMM1]\r\nName=M 3610 D\r\nCOM=3\r\nX=1\r\n"));
}

// Two objects of one file, as the settings read at start and the history written at each
// open: each write puts only its own changes (written, deleted, erased) into the file as it is
// then, and the other's stay.
TEST_F(IniFileTest, AWriteMergesItsChangesIntoTheFileAsItIsNow)
{
    Put("q.ini", "; kept\r\n[OPTIONS]\r\nGrid=1\r\nOld=1\r\n[History]\r\nD1=a.prj\r\n"
                 "[Gone]\r\nx=1\r\n");
    TIniFile settings(Path("q.ini"));
    settings.WriteInteger("OPTIONS", "Grid", 1);  // unchanged: not written back
    settings.WriteInteger("OPTIONS", "X", 100);
    settings.DeleteKey("options", "old");
    settings.EraseSection("gone");
    {
        TIniFile history(Path("q.ini"));
        history.WriteString("History", "D1", "b.prj");
        history.WriteString("History", "D2", "a.prj");
        history.WriteInteger("OPTIONS", "Grid", 2);
        ASSERT_EQ(history.UpdateFile(), TIniFile::TSave::Written);
    }
    ASSERT_EQ(settings.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("q.ini"), QByteArray("; kept\r\n[OPTIONS]\r\nGrid=2\r\nX=100\r\n"
                                       "[History]\r\nD1=b.prj\r\nD2=a.prj\r\n"));
    EXPECT_EQ(settings.ReadString("History", "D2", ""), "a.prj");

    // A later write of the same object merges again; a file gone since holds only its changes.
    Put("q.ini", "[History]\r\nD1=c.prj\r\n");
    settings.WriteInteger("OPTIONS", "Y", 5);
    ASSERT_EQ(settings.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("q.ini"), QByteArray("[History]\r\nD1=c.prj\r\n[OPTIONS]\r\nY=5\r\n"));
    QFile::remove(Path("q.ini"));
    settings.WriteInteger("OPTIONS", "Y", 6);
    ASSERT_EQ(settings.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("q.ini"), QByteArray("[OPTIONS]\r\nY=6\r\n"));
}

// A key or section taken away goes from the file only as this object had read it: a value
// another writer put there meanwhile stays, and with it its section. A name put at the head of
// a list goes before the names another writer put there meanwhile.
TEST_F(IniFileTest, AWriteTakesAwayOnlyWhatItHadReadAndMergesLists)
{
    Put("q.ini", "[A]\r\nk=1\r\nj=1\r\n[S]\r\nx=1\r\n[T]\r\ny=1\r\n[History]\r\nD1=a.prj\r\n");
    TIniFile mine(Path("q.ini"));
    mine.DeleteKey("A", "k");
    mine.DeleteKey("A", "j");
    mine.EraseSection("S");
    mine.EraseSection("T");
    mine.PushToList("History", "D", 3, "y.prj");
    {
        TIniFile other(Path("q.ini"));
        other.WriteInteger("A", "k", 2);   // changed meanwhile
        other.WriteInteger("S", "new", 1); // added meanwhile
        other.PushToList("History", "D", 3, "x.prj");
        ASSERT_EQ(other.UpdateFile(), TIniFile::TSave::Written);
    }
    ASSERT_EQ(mine.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("q.ini").toStdString(),
              "[A]\r\nk=2\r\n[S]\r\nnew=1\r\n[History]\r\nD1=y.prj\r\nD2=x.prj\r\nD3=a.prj\r\n");
}

// A list of no entries takes no name: the object stays unchanged.
TEST_F(IniFileTest, AListOfNoEntriesTakesNoName)
{
    Put("q.ini", "[History]\r\nD1=a.prj\r\n");
    for (const int count : {0, -1}) {
        TIniFile ini(Path("q.ini"));
        ini.PushToList("History", "D", count, "y.prj");
        EXPECT_FALSE(ini.Modified()) << count;
    }
}

// A key added to a numbered list is chosen by the write in the file as it is then: two objects
// that read the same list and add to it both keep their names, under two keys; a name the list
// holds already is not added again.
TEST_F(IniFileTest, AKeyAddedToAListIsChosenWhenWritten)
{
    Put("q.ini", "[Agreed]\r\nFile1=a\r\nFile3=c\r\n");
    TIniFile mine(Path("q.ini"));
    TIniFile other(Path("q.ini"));
    mine.AddToList("Agreed", "File", "x");
    other.AddToList("Agreed", "File", "y");
    other.AddToList("Agreed", "File", "c");
    ASSERT_EQ(other.UpdateFile(), TIniFile::TSave::Written);
    ASSERT_EQ(mine.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("q.ini").toStdString(),
              "[Agreed]\r\nFile1=a\r\nFile3=c\r\nFile4=y\r\nFile5=x\r\n");

    // Only the keys prefix<n> are the list's: not "Files", nor "Item10" of the list "Item1".
    Put("r.ini", "[L]\r\nFiles=z\r\nItem10=q\r\nItem13=p\r\n");
    TIniFile lists(Path("r.ini"));
    lists.AddToList("L", "File", "z");
    lists.AddToList("L", "Item1", "q");
    ASSERT_EQ(lists.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("r.ini").toStdString(),
              "[L]\r\nFiles=z\r\nItem10=q\r\nItem13=p\r\nFile4=z\r\nItem15=q\r\n");
}

// Processes (instances of the program) writing one file at the same time, each with the file
// read at its start, then `rounds` keys of its own with a write each, started together and
// ended as the program ends (what waited for its turn is written): how many of each one's keys
// the file holds at the end; -1 for a writer that reported a write failed (its reason on
// standard error), -2 for one that did not end by itself or never started. setUp(w) runs first
// in writer w (its environment, its user).
std::vector<int> KeysKeptByWritersAtOnce(const QString& file, int writers, int rounds,
                                         const std::function<void(int)>& setUp = {})
{
    int gate[2];
    if (::pipe(gate) != 0)
        return {};
    std::vector<pid_t> children;
    for (int w = 0; w < writers; ++w) {
        const pid_t child = ForkAlone();
        if (child == 0) {
            ::close(gate[1]);
            if (setUp)
                setUp(w);
            TIniFile ini(file); // read at the start, written again and again, as settings
            char go = 0;
            (void)::read(gate[0], &go, 1); // all start together
            bool ok = true;
            for (int k = 0; k < rounds && ok; ++k) {
                ini.WriteInteger(QStringLiteral("Writer%1").arg(w), QStringLiteral("K%1").arg(k), k);
                ok = ini.UpdateFile() != TIniFile::TSave::Failed;
                if (!ok)
                    std::fprintf(stderr, "writer %d, write %d: %s\n", w, k, qPrintable(ini.LastError()));
            }
            if (ok && !TIniFile::WriteWaiting()) {
                ok = false;
                for (const TIniFile::TWaitingWrite& waiting : TIniFile::WaitingWrites())
                    std::fprintf(stderr, "writer %d at its end: %s\n", w, qPrintable(waiting.reason));
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    std::vector<int> ends; // 0 written, else -1 or -2 as told above
    for (const pid_t child : children) {
        int status = 0;
        const bool ended = child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status);
        ends.push_back(!ended ? -2 : WEXITSTATUS(status) == 0 ? 0 : -1);
    }
    const TIniFile ini(file);
    std::vector<int> kept;
    for (int w = 0; w < writers; ++w) {
        int count = 0;
        for (int k = 0; k < rounds; ++k)
            count += ini.ReadInteger(QStringLiteral("Writer%1").arg(w), QStringLiteral("K%1").arg(k), -1) == k;
        kept.push_back(ends[size_t(w)] == 0 ? count : ends[size_t(w)]);
    }
    return kept;
}

// Instances of the program writing one file at the same time take turns: each one's keys are
// all there at the end. Three writing again and again; three, then ten, closing at once.
TEST_F(IniFileTest, ProcessesWritingAtOnceKeepEachOthersKeys)
{
    struct TCase {
        int writers;
        int rounds;
    };
    for (const TCase c : {TCase{3, 100}, TCase{3, 1}, TCase{10, 1}}) {
        Put("Settings/QUORIN.INI", "[OPTIONS]\r\nRASTER=1\r\n");
        const QString file = Path("Settings/QUORIN.INI");
        EXPECT_EQ(KeysKeptByWritersAtOnce(file, c.writers, c.rounds),
                  std::vector<int>(size_t(c.writers), c.rounds))
            << c.writers << " writers of " << c.rounds << " rounds";
        EXPECT_EQ(TIniFile(file).ReadInteger("OPTIONS", "RASTER", 0), 1);
    }
}

// The variables that choose the runtime folder, put back as they were at its end.
class TSavedEnvironment {
public:
    TSavedEnvironment()
    {
        for (const char* name : {"XDG_RUNTIME_DIR", "TMPDIR", "HOME"})
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name)
                                           ? std::optional<QByteArray>(qgetenv(name))
                                           : std::nullopt);
    }
    ~TSavedEnvironment()
    {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    TSavedEnvironment(const TSavedEnvironment&) = delete;
    TSavedEnvironment& operator=(const TSavedEnvironment&) = delete;

private:
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// The turn is the file's, whatever the environment a writer runs in: one with a runtime folder
// of its own, one without XDG_RUNTIME_DIR and with another temporary folder, and one that has
// no folder of its own anywhere take turns on one file and keep each other's keys.
// A file that another program saves by removing it and making it anew, over and over, is
// looked at and judged as one file: the turn is taken each time, never refused for a file that
// went between two looks (links followed or refused).
TEST_F(IniFileTest, AFileMadeAnewOverAndOverLetsItsTurnBeTaken)
{
    const QString file = Path("QUORIN.INI");
    const QByteArray name = QFile::encodeName(file);
    std::atomic<bool> stop = false;
    std::thread remaker([&] {
        while (!stop) {
            ::unlink(name.constData());
            ::close(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        }
    });
    const auto end = qScopeGuard([&] {
        stop = true;
        remaker.join();
    });
    for (int round = 0; round < 3000; ++round) {
        const TLinkPolicy links = round % 2 ? TLinkPolicy::Refuse : TLinkPolicy::Follow;
        const TWriteTurn turn(file, links, 5000);
        ASSERT_TRUE(turn.Held()) << round << ": " << turn.FailureText().toStdString();
    }
}

TEST_F(IniFileTest, WritersOfAnyEnvironmentTakeTurnsOnOneFile)
{
    const QString runtime = Path("run");
    ASSERT_TRUE(QDir().mkpath(runtime));
    ASSERT_EQ(::chmod(QFile::encodeName(runtime).constData(), 0700), 0);
    // In the third temporary folder a file stands where the user's own folder would be made.
    Put("tmp1/x", "");
    Put("tmp2/x", "");
    Put(QStringLiteral("tmp3/tavrinol-%1").arg(::geteuid()), "");
    const auto environment = [&](int w) {
        if (w == 0)
            qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
        else
            qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", QFile::encodeName(Path(QStringLiteral("tmp%1").arg(w + 1))));
        if (w == 2)
            qputenv("HOME", "/nonexistent/home");
    };
    {
        const TSavedEnvironment saved;
        QStringList folders;
        for (int w = 0; w < 3; ++w) {
            environment(w);
            folders << UserRuntimeFolder();
        }
        EXPECT_EQ(folders, QStringList({runtime, Path(QStringLiteral("tmp2/tavrinol-%1").arg(::geteuid())), QString()}));
    }
    Put("Settings/QUORIN.INI", "[OPTIONS]\r\nRASTER=1\r\n");
    constexpr int kRounds = 200;
    EXPECT_EQ(KeysKeptByWritersAtOnce(Path("Settings/QUORIN.INI"), 3, kRounds, environment),
              std::vector<int>(3, kRounds));
}

// Makes the tmpfs mounted as disk take no new file: mounted read-only again, or every free inode
// taken. False where a new file can still be made there.
bool TakeNoNewFile(const TFullDisk& disk, bool readOnly)
{
    const QByteArray folder = QFile::encodeName(QFileInfo(disk.Path("x")).absolutePath());
    if (readOnly) {
        if (::mount(nullptr, folder.constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return false;
    } else {
        for (int i = 0; ::close(::open(QFile::encodeName(disk.Path(QString::number(i))).constData(),
                                       O_WRONLY | O_CREAT, 0600)) == 0;
             ++i) {
        }
    }
    return ::open(QFile::encodeName(disk.Path("y")).constData(), O_WRONLY | O_CREAT, 0600) < 0;
}

// Where the user's runtime folder takes no new file (mounted read-only, or without a free
// inode), a settings file whose own folder takes one is written all the same.
TEST_F(IniFileTest, SettingsAreWrittenWhereTheRuntimeFolderTakesNoFile)
{
    const TSavedEnvironment saved;
    for (const bool readOnly : {true, false}) {
        SCOPED_TRACE(readOnly ? "read-only" : "no free inode");
        TFullDisk runtime;
        if (!runtime.Mount(64, "nr_inodes=16"))
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        const QByteArray folder = QFile::encodeName(QFileInfo(runtime.Path("x")).absolutePath());
        ASSERT_EQ(::chmod(folder.constData(), 0700), 0);
        ASSERT_TRUE(TakeNoNewFile(runtime, readOnly));
        qputenv("XDG_RUNTIME_DIR", folder);
        ASSERT_EQ(UserRuntimeFolder(), QFile::decodeName(folder));

        Put("Settings/QUORIN.INI", "[OPTIONS]\r\nRASTER=1\r\n");
        TIniFile ini(Path("Settings/QUORIN.INI"));
        ini.WriteInteger("OPTIONS", "RASTER", 0);
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
        EXPECT_TRUE(TIniFile::WaitingWrites().empty());
        EXPECT_EQ(Get("Settings/QUORIN.INI"), QByteArray("[OPTIONS]\r\nRASTER=0\r\n"));
    }
}

// Acts as user uid (its own group, and kGroup when inGroup; umask 002), as a forked process of
// a test does before it writes or reads.
bool BecomeUser(uid_t uid, bool inGroup)
{
    const gid_t groups[] = {kGroup};
    ::umask(002);
    return ::setgroups(inGroup ? 1 : 0, groups) == 0 && ::setgid(gid_t(uid)) == 0
           && ::setuid(uid) == 0;
}

// Runs body in a process of its own as user uid (of the group kGroup when inGroup, umask 002),
// which tells its outcome (0 for all well) by its exit code; the caller waits for it unless
// stopped, when it returns once the body stopped itself (SIGSTOP) and leaves it to be killed. A
// body that ended instead of stopping (it could not set up what it was to hold) fails the test,
// and -1 is returned.
pid_t AsUser(uid_t uid, bool inGroup, const std::function<int()>& body, bool stopped = false)
{
    const pid_t child = ForkAlone();
    if (child == 0)
        ::_exit(BecomeUser(uid, inGroup) ? body() : 2);
    int status = 0;
    if (child > 0)
        ::waitpid(child, &status, stopped ? WUNTRACED : 0);
    if (stopped && child > 0 && !WIFSTOPPED(status)) {
        ADD_FAILURE() << "user " << uid << "'s helper ended (status " << status
                      << ") instead of stopping in what it holds";
        return -1;
    }
    return stopped ? child : (WIFEXITED(status) ? WEXITSTATUS(status) : -1);
}

// body run in a child process of this user's: its exit code, -1 where it did not exit.
int InChild(const std::function<int()>& body)
{
    const pid_t child = ForkAlone();
    if (child == 0)
        ::_exit(body());
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : -1;
}

// One write of k=1 into [S] of file in a child whose system calls refused fail: 0 where it
// ended as expected and, where it failed, its reason named what (1: it did not, 2: no filter,
// 3: another reason).
int WriteRefused(const QString& file, const std::vector<TRefusedCall>& refused,
                 TIniFile::TSave expected, const QString& what)
{
    return InChild([&] {
        Ctx().CurrentLanguage = 1;
        TIniFile ini(file);
        ini.WriteInteger("S", "k", 1);
        if (!RefuseCalls(refused))
            return 2;
        const TIniFile::TSave saved = ini.UpdateFile();
        ini.DiscardChanges();
        if (saved != expected)
            return 1;
        return saved == TIniFile::TSave::Written || ini.LastError().contains(what) ? 0 : 3;
    });
}

// A writer of file as user uid (of kGroup unless not inGroup) that takes its turn and stops
// (SIGSTOP) holding it.
pid_t TurnHolderAsUser(uid_t uid, const QString& file, bool inGroup = true)
{
    return AsUser(
        uid, inGroup,
        [&] {
            const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
            if (!turn.Held())
                return 1;
            ::raise(SIGSTOP);
            return 0;
        },
        true);
}

// A user outside kGroup who may only read file, read-locks it and stops (SIGSTOP) holding it.
pid_t ReaderAsUser(const QString& file)
{
    return AsUser(
        64010, false,
        [&] {
            struct flock whole {};
            whole.l_type = F_RDLCK;
            whole.l_whence = SEEK_SET;
            const int fd = ::open(QFile::encodeName(file).constData(), O_RDONLY);
            if (::fcntl(fd, F_OFD_SETLK, &whole) != 0)
                return 1;
            ::raise(SIGSTOP);
            return 0;
        },
        true);
}

// User uid (of kGroup when inGroup) opens path as far as he may (for writing, else for reading),
// locks it so (a write lock, else a read lock) and stops (SIGSTOP) holding what he could.
pid_t LockerAsUser(uid_t uid, bool inGroup, const QByteArray& path)
{
    return AsUser(
        uid, inGroup,
        [&] {
            int fd = ::open(path.constData(), O_RDWR);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (fd < 0) {
                fd = ::open(path.constData(), O_RDONLY);
                whole.l_type = F_RDLCK;
            }
            const bool held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
            ::raise(SIGSTOP);
            return held ? 0 : 1;
        },
        true);
}

// What a write of k=value in [S] of file by user uid (of kGroup) does: 0 written, 1 failed, 3
// left waiting.
int WriteAsUser(uid_t uid, const QString& file, int value = 1)
{
    return AsUser(uid, true, [&] {
        TIniFile ini(file);
        ini.WriteInteger("S", "k", value);
        const TIniFile::TSave saved = ini.UpdateFile();
        ini.DiscardChanges(); // not tried again by the object's end
        return saved == TIniFile::TSave::Written ? 0 : saved == TIniFile::TSave::Failed ? 1 : 3;
    });
}

// The lock file beside file, as the tests' users (whom the user database gives no home) name it
// in every folder.
QByteArray LockOf(const QString& file)
{
    const QFileInfo info(file);
    return QFile::encodeName(info.absolutePath() + QStringLiteral("/.") + info.fileName()
                             + QStringLiteral(".tavrinol-turn"));
}

// A new file of user uid (of kGroup) holding k=0 in [S], with the permissions mode: 0 when made.
int MakeAsUser(uid_t uid, const QString& file, mode_t mode)
{
    return AsUser(uid, true, [&] {
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL, mode);
        return fd >= 0 && ::write(fd, "[S]\r\nk=0\r\n", 10) == 10 && ::fchmod(fd, mode) == 0
                   ? ::close(fd)
                   : 1;
    });
}

// A user outside kGroup puts a file of his, closed to all others, under the name of file's lock
// file (put; he opens what stands there), or takes away what stands there: 0 when done.
int StrangersName(const QString& file, bool put, uid_t stranger = 64010)
{
    const QByteArray lock = LockOf(file);
    return AsUser(stranger, false, [&] {
        return put ? ::close(::open(lock.constData(), O_RDWR | O_CREAT, 0600)) : ::unlink(lock.constData());
    });
}

// Ends the stopped process pid at the end of the scope.
auto Stopped(pid_t pid)
{
    return qScopeGuard([pid] {
        if (pid <= 0)
            return; // none (kill(-1) would end every process)
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    });
}

// A process of its own that takes file's turn and then does then (and ends); 0 (with the failure
// recorded) when it could not take it. Ended at the end of the caller's Stopped.
pid_t TurnTakenBy(const QString& file, const std::function<void()>& then)
{
    int ready[2];
    if (::pipe(ready) != 0) {
        ADD_FAILURE() << "no pipe";
        return 0;
    }
    const pid_t holder = ForkAlone();
    if (holder == 0) {
        const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
        const char held = turn.Held() ? 1 : 0;
        (void)::write(ready[1], &held, 1);
        then();
        ::_exit(0);
    }
    char held = 0;
    const bool told = holder > 0 && ::read(ready[0], &held, 1) == 1;
    ::close(ready[0]);
    ::close(ready[1]);
    if (!told || held != 1) {
        ADD_FAILURE() << "the turn was not taken";
        const auto stop = Stopped(holder > 0 ? holder : 0);
        return 0;
    }
    return holder;
}

// An event not read (yet): it names no file, so that nothing is answered or closed for it.
fanotify_event_metadata NoEvent()
{
    fanotify_event_metadata event {};
    event.fd = -1;
    return event;
}

// A process of its own running body (its outcome its exit code), held at its first open of path
// (a fanotify permission event), or where entry is given at its first open of that entry of the
// folder path (also the open that makes it), until let go; killed at the end unless it ended.
class THeldAtOpen {
public:
    THeldAtOpen(const QByteArray& path, const std::function<int()>& body,
                const QByteArray& entry = {})
        : m_path(path)
        , m_entry(entry.isEmpty() ? QByteArray() : path + '/' + entry)
        , m_marks(FAN_OPEN_PERM | FAN_ONDIR | (entry.isEmpty() ? 0 : FAN_EVENT_ON_CHILD))
        , m_watch(::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY))
    {
        if (m_watch < 0
            || ::fanotify_mark(m_watch, FAN_MARK_ADD, m_marks, AT_FDCWD, path.constData()) != 0)
            return;
        m_pid = ForkAlone();
        if (m_pid == 0)
            ::_exit(body());
    }
    ~THeldAtOpen()
    {
        if (m_watch >= 0)
            ::close(m_watch); // lets whoever is held go on
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
    }
    THeldAtOpen(const THeldAtOpen&) = delete;
    THeldAtOpen& operator=(const THeldAtOpen&) = delete;

    // False where fanotify is not allowed.
    bool Valid() const { return m_pid > 0; }
    // Whether it is held now (waited for at most 10 s); others' opens go on, and once it is
    // held, path is no longer watched.
    bool Held()
    {
        const QDeadlineTimer deadline(10000);
        for (;;) {
            pollfd ready {m_watch, POLLIN, 0};
            if (::poll(&ready, 1, int(deadline.remainingTime())) != 1
                || ::read(m_watch, &m_event, sizeof m_event) != ssize_t(sizeof m_event))
                return false;
            if (m_event.pid == m_pid && (m_entry.isEmpty() || OpenedIs(m_entry)))
                return ::fanotify_mark(m_watch, FAN_MARK_REMOVE, m_marks, AT_FDCWD,
                                       m_path.constData())
                       == 0;
            LetGo();
        }
    }
    // Lets it go on and waits for its end: its exit status.
    int Ended()
    {
        LetGo();
        int status = -1;
        if (::waitpid(m_pid, &status, 0) == m_pid)
            m_pid = -1;
        return status;
    }

private:
    bool OpenedIs(const QByteArray& name) const
    {
        char opened[4096];
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_event.fd);
        const ssize_t size = ::readlink(self.constData(), opened, sizeof opened);
        return size > 0 && QByteArray(opened, size) == name;
    }
    void LetGo()
    {
        if (m_event.fd < 0)
            return;
        const fanotify_response allow {m_event.fd, FAN_ALLOW};
        (void)::write(m_watch, &allow, sizeof allow);
        ::close(m_event.fd);
        m_event.fd = -1;
    }

    QByteArray m_path;
    QByteArray m_entry;
    unsigned m_marks;
    int m_watch;
    pid_t m_pid = -1;
    fanotify_event_metadata m_event = NoEvent();
};

// Two users of one group with umask 002, and a settings file in the group's folder (2775):
// both take turns on it and keep each other's keys. A user outside the group, who may read the
// file, can neither take its turn nor open the lock file while a writer holds it.
TEST_F(IniFileTest, UsersOfOneGroupTakeTurnsOnTheirFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("Gruppe"), 02775);
    const QString file = folder + QStringLiteral("/ANLAGE_Default.set");
    constexpr int kRounds = 200;
    EXPECT_EQ(KeysKeptByWritersAtOnce(file, 2, kRounds,
                                      [](int w) {
                                          if (!BecomeUser(uid_t(64001 + w), true))
                                              ::_exit(2);
                                      }),
              std::vector<int>(2, kRounds));
    struct stat made {};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &made), 0);
    EXPECT_EQ(made.st_gid, kGroup);
    EXPECT_EQ(made.st_mode & 0777, 0664u);

    const auto end = Stopped(TurnHolderAsUser(64001, file));
    const QByteArray lock = LockOf(file);
    ASSERT_TRUE(QFileInfo::exists(QFile::decodeName(lock))) << "the holder took no turn";
    EXPECT_EQ(AsUser(64010, false,
                     [&] {
                         const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
                         return ::open(lock.constData(), O_RDONLY) < 0
                                        && ::open(lock.constData(), O_RDWR) < 0 && !turn.Held()
                                    ? 0
                                    : 1;
                     }),
              0)
        << "a reader opened the lock file or took the turn";
    EXPECT_EQ(AsUser(64002, true,
                     [&] {
                         const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
                         return ::open(lock.constData(), O_RDWR) >= 0 && turn.Busy() ? 0 : 1;
                     }),
              0)
        << "the other writer of the group cannot open the lock file";
}

// The tags of an access control list's entries, and the id of those that name nobody.
constexpr quint32 kOwner = 1, kUser = 2, kOwningGroup = 4, kNamedGroup = 8, kMask = 0x10,
                  kOthers = 0x20;
constexpr quint32 kNone = quint32(-1);

// An access control list as the system stores it in "system.posix_acl_access" (or "..._default"):
// a version, then each entry's tag, permissions and id (the owner, owning group, mask and others
// have none), ordered by tag and id.
QByteArray AccessList(std::initializer_list<std::array<quint32, 3>> entries)
{
    QByteArray list;
    const auto put = [&](auto value) {
        const auto little = qToLittleEndian(value);
        list.append(reinterpret_cast<const char*>(&little), sizeof little);
    };
    put(quint32(2));
    for (const auto& [tag, permissions, id] : entries) {
        put(quint16(tag));
        put(quint16(permissions));
        put(id);
    }
    return list;
}

// Puts list on path as its access control list of that name ("system.posix_acl_access" or
// "..._default"): false where the file system keeps none (any other failure fails the test).
bool PutAccessList(const QByteArray& path, const char* name, const QByteArray& list)
{
    if (::setxattr(path.constData(), name, list.constData(), size_t(list.size()), 0) == 0)
        return true;
    EXPECT_EQ(errno, EOPNOTSUPP) << name;
    return false;
}

// Two users whom an access control list lets write the settings files of a folder (named
// entries for both, or for a group they are in by their processes' groups alone, as `sg` or a
// service's added groups make them, on one's private folder, given to the files made there)
// take turns on a file, on one lock file, and keep each other's keys, though its mode bits show
// no writer but its owner.
TEST_F(IniFileTest, UsersAnAccessListLetsWriteTakeTurns)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
    for (const bool named : {true, false}) {
        SCOPED_TRACE(named ? "named users" : "a named group");
        const QByteArray list =
            named ? AccessList({{kOwner, 7, kNone},
                                {kUser, 7, 64001},
                                {kUser, 7, 64002},
                                {kUser, 7, 64003},
                                {kOwningGroup, 0, kNone},
                                {kMask, 7, kNone},
                                {kOthers, 0, kNone}})
                  : AccessList({{kOwner, 7, kNone},
                                {kOwningGroup, 0, kNone},
                                {kNamedGroup, 7, kGroup},
                                {kMask, 7, kNone},
                                {kOthers, 0, kNone}});
        const QByteArray folder = QFile::encodeName(Path(named ? "Liste" : "Gruppenliste"));
        ASSERT_EQ(::mkdir(folder.constData(), 0700), 0);
        ASSERT_EQ(::chown(folder.constData(), 64001, 64001), 0);
        for (const char* name : {"system.posix_acl_access", "system.posix_acl_default"}) {
            if (!PutAccessList(folder, name, list))
                GTEST_SKIP() << "the file system keeps no access control lists";
        }
        const QString file = QFile::decodeName(folder) + QStringLiteral("/QUORIN.INI");
        constexpr int kRounds = 200;
        EXPECT_EQ(KeysKeptByWritersAtOnce(file, 2, kRounds,
                                          [named](int w) {
                                              if (!BecomeUser(uid_t(64001 + w), !named))
                                                  ::_exit(2);
                                          }),
                  std::vector<int>(2, kRounds));
        // One lock file for all, not one made anew whenever another user writes. It is held
        // open here, so that its number goes to no lock file made anew.
        const int held = ::open(LockOf(file).constData(), O_RDONLY | O_CLOEXEC);
        const auto close = qScopeGuard([held] { ::close(held); });
        struct stat before {};
        struct stat after {};
        ASSERT_EQ(::fstat(held, &before), 0);
        // Each write makes the file its writer's: the lock file's maker owns it only now and
        // then, and a third writer finds it neither his nor the file's owner's.
        for (int round = 0; round < 6; ++round) {
            EXPECT_EQ(AsUser(uid_t(64001 + round % 3), !named,
                             [&] {
                                 TIniFile ini(file);
                                 ini.WriteInteger("S", "k", round);
                                 return ini.UpdateFile() == TIniFile::TSave::Written ? 0 : 1;
                             }),
                      0);
        }
        ASSERT_EQ(::stat(LockOf(file).constData(), &after), 0);
        EXPECT_EQ(before.st_ino, after.st_ino) << "a writer made the lock file anew";
    }
}

// A group's folder whose access control list lets one outside the group read its files (an
// entry of his, given to the files made there), or whose default list lets him write them but
// the file's own list only read: the lock file beside a file the group writes opens to him
// neither for reading nor for writing, so a lock of his holds no writer back.
TEST_F(IniFileTest, AReaderAnAccessListLetsReadNeitherOpensNorHoldsTheLockFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    for (const quint32 given : {4u, 6u}) {
        SCOPED_TRACE(given == 4 ? "the folder's list lets him read"
                                : "the folder's list lets him write, the file's read");
        const QString file = SharedFile(QStringLiteral("Lesbar%1").arg(given), 02775);
        const QByteArray folder = QFile::encodeName(QFileInfo(file).absolutePath());
        // The folder's own list (he may look into it), and the one its new files take.
        for (const auto& [name, his] : {std::pair{"system.posix_acl_access", 5u},
                                        std::pair{"system.posix_acl_default", given}}) {
            const QByteArray list = AccessList({{kOwner, 7, kNone},
                                                {kUser, his, 64010},
                                                {kOwningGroup, 7, kNone},
                                                {kMask, 7, kNone},
                                                {kOthers, his & 5, kNone}});
            if (!PutAccessList(folder, name, list))
                GTEST_SKIP() << "the file system keeps no access control lists";
        }
        ASSERT_EQ(MakeAsUser(64001, file, 0664), 0);
        ASSERT_TRUE(PutAccessList(QFile::encodeName(file), "system.posix_acl_access",
                                  AccessList({{kOwner, 6, kNone},
                                              {kUser, 4, 64010},
                                              {kOwningGroup, 6, kNone},
                                              {kMask, 6, kNone},
                                              {kOthers, 4, kNone}})));
        ASSERT_EQ(AsUser(64001, true,
                         [&] { return TWriteTurn(file, TLinkPolicy::Follow, 0).Held() ? 0 : 1; }),
                  0);
        const QByteArray lock = LockOf(file);
        EXPECT_EQ(
            AsUser(64010, false, [&] { return ::open(lock.constData(), O_RDONLY) < 0 ? 0 : 1; }),
            0)
            << "the reader opened the lock file";
        const pid_t reader = LockerAsUser(64010, false, lock);
        const auto end = Stopped(reader);
        EXPECT_EQ(WriteAsUser(64002, file), 0) << "1: failed, 3: left waiting";
    }
}

// Makes file as user 64001's (0644), whose access control list lets user 64003 (or with
// named kNamedGroup, kGroup) do what other says (4 read, 6 read and write), as many more users
// as readers only read, and its owning group only read: false where the file system keeps no
// lists.
bool MakeListedFile(const QString& file, quint32 other, int readers = 0, quint32 named = kUser)
{
    EXPECT_EQ(MakeAsUser(64001, file, 0644), 0);
    QByteArray list = AccessList({{kOwner, 6, kNone}});
    if (named == kUser)
        list += AccessList({{kUser, other, 64003}}).mid(4);
    for (int reader = 0; reader < readers; ++reader)
        list += AccessList({{kUser, 4, quint32(64100 + reader)}}).mid(4);
    list += AccessList({{kOwningGroup, 4, kNone}}).mid(4);
    if (named == kNamedGroup)
        list += AccessList({{kNamedGroup, other, kGroup}}).mid(4);
    list += AccessList({{kMask, other, kNone}, {kOthers, 4, kNone}}).mid(4);
    return PutAccessList(QFile::encodeName(file), "system.posix_acl_access", list);
}

// An access control list makes a writer of the file only of whom it lets write: a member of
// the folder's group who may not write the file, and puts an empty file of his under its lock
// file's name, holds its writer back no more than where no list stands, whether the list lets another
// user only read the file or write it.
TEST_F(IniFileTest, AListMakesNoStrangersNameATurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    for (const quint32 other : {4u, 6u}) {
        SCOPED_TRACE(other == 4 ? "another may read" : "another may write");
        const QString file = SharedFile(QStringLiteral("Liste%1").arg(other), 02775);
        if (!MakeListedFile(file, other))
            GTEST_SKIP() << "the file system keeps no access control lists";
        const QByteArray lock = LockOf(file);
        ASSERT_EQ(AsUser(64002, true,
                         [&] {
                             const int fd =
                                 ::open(lock.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
                             return fd >= 0 ? ::close(fd) : 1;
                         }),
                  0);
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
    }
}

// A file's access control list that lets another user write it shows its mask in the group's
// mode bits; its owning group, whose own entry lets only read, is none of its writers: a member
// may not open its lock file, so his lock holds no writer back. Also where the list is long
// (70 more readers).
TEST_F(IniFileTest, AListsMaskMakesNoMemberOfTheGroupAWriter)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    for (const int readers : {0, 70}) {
        SCOPED_TRACE(readers);
        const QString file = SharedFile(QStringLiteral("Maske%1").arg(readers), 02775);
        if (!MakeListedFile(file, 6, readers))
            GTEST_SKIP() << "the file system keeps no access control lists";
        ASSERT_EQ(AsUser(64001, true,
                         [&] { return TWriteTurn(file, TLinkPolicy::Follow, 0).Held() ? 0 : 1; }),
                  0);
        const QByteArray lock = LockOf(file);
        const pid_t member = LockerAsUser(64002, true, lock);
        const auto end = Stopped(member);
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
    }
}

// Another user who may read the settings folder and its files, and locks all of them he can
// open (the folder, the file, the lock file's name), neither keeps the writers waiting nor takes
// their turn; they keep each other's keys.
TEST_F(IniFileTest, AnotherUserNeitherDelaysNorTakesTheTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    Put("Settings/QUORIN.INI", "[OPTIONS]\r\nRASTER=1\r\n");
    const QString file = Path("Settings/QUORIN.INI");
    for (const QString& path : {dir.path(), Path("Settings")})
        ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0755), 0);
    const QStringList tried = {Path("Settings"), file,
                               TWriteTurn::LockFileName(file, TLinkPolicy::Follow)};
    int ready[2];
    int done[2];
    ASSERT_EQ(::pipe(ready), 0);
    ASSERT_EQ(::pipe(done), 0);
    const pid_t other = ForkAlone();
    ASSERT_GE(other, 0);
    if (other == 0) {
        ::close(ready[0]);
        ::close(done[1]);
        if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        char held = 0;
        for (const QString& path : tried) {
            int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK);
            if (fd < 0)
                fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_NONBLOCK, 0666);
            struct flock whole {};
            whole.l_type = F_RDLCK;
            whole.l_whence = SEEK_SET;
            held += fd >= 0 && (::flock(fd, LOCK_EX | LOCK_NB) == 0
                                || ::fcntl(fd, F_OFD_SETLK, &whole) == 0);
        }
        (void)::write(ready[1], &held, 1);
        char end = 0;
        (void)::read(done[0], &end, 1); // holds his locks until the writers are through
        ::_exit(0);
    }
    ::close(ready[1]);
    ::close(done[0]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    EXPECT_EQ(held, 2) << "the folder and the file, not the lock file's name";
    constexpr int kRounds = 5;
    EXPECT_EQ(KeysKeptByWritersAtOnce(file, 3, kRounds), std::vector<int>(3, kRounds));
    ::close(done[1]);
    ASSERT_EQ(::waitpid(other, nullptr, 0), other);
}

// What another user, who may not write the file, put under the name of its lock file first is
// never the turn and never holds the file's writers: it is passed over and stays as he put it,
// in the group's folder as in a folder where anybody may make files (as /tmp), and the writers
// take turns on a lock file of their own beside it.
TEST_F(IniFileTest, WhatAnotherUserPutUnderTheLockFilesNameIsNoTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    Put("target", "[mine]\r\nx=1\r\n");
    // HeldFile: one the file's writers may open, on which he holds a lock while they write.
    enum class TKind { OpenFile, OwnFile, Folder, Socket, Link, SecondName, HeldFile };
    const TKind kinds[] = {TKind::OpenFile, TKind::OwnFile,    TKind::Folder,  TKind::Socket,
                           TKind::Link,     TKind::SecondName, TKind::HeldFile};
    // A group's folder, one of all, and one of all whose access control list names a user: such
    // a list makes no stranger's name there a writer's, as only a file's owner writes it there.
    bool noLists = false;
    for (const int place : {0, 1, 2}) {
        const bool sticky = place > 0;
        const QString folder =
            SharedFolder(QStringList{"Gruppe", "shared", "listed"}[place], sticky ? 01777 : 02775);
        if (place == 2) {
            const QByteArray list = AccessList({{kOwner, 7, kNone},
                                                {kUser, 7, 64003},
                                                {kOwningGroup, 7, kNone},
                                                {kMask, 7, kNone},
                                                {kOthers, 7, kNone}});
            if (!PutAccessList(QFile::encodeName(folder), "system.posix_acl_access", list)) {
                noLists = true;
                continue;
            }
            ASSERT_EQ(QFileInfo(folder).permissions(), QFileInfo(Path("shared")).permissions());
        }
        for (const TKind kind : kinds) {
            SCOPED_TRACE(testing::Message() << folder.toStdString() << ' ' << int(kind));
            const QString file = folder + QStringLiteral("/QUORIN%1.INI").arg(int(kind));
            const QByteArray name = QFile::encodeName(file);
            const QByteArray lock = LockOf(file);
            ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
            const bool holds = kind == TKind::HeldFile;
            const pid_t placed = AsUser(64002, true,
                             [&] {
                                 const QByteArray own = lock + ".own";
                                 switch (kind) {
                                 case TKind::OpenFile:
                                 case TKind::OwnFile: {
                                     const int fd = ::open(lock.constData(), O_RDWR | O_CREAT,
                                                           kind == TKind::OwnFile ? 0600 : 0644);
                                     return fd >= 0 ? ::close(fd) : 1;
                                 }
                                 case TKind::Folder:
                                     return ::mkdir(lock.constData(), 0755);
                                 case TKind::Socket: {
                                     sockaddr_un address {};
                                     address.sun_family = AF_UNIX;
                                     std::strncpy(address.sun_path, lock.constData(),
                                                  sizeof address.sun_path - 1);
                                     const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                                     return ::bind(fd, reinterpret_cast<sockaddr*>(&address),
                                                   sizeof address);
                                 }
                                 case TKind::Link:
                                     return ::symlink(QFile::encodeName(Path("target")).constData(),
                                                      lock.constData());
                                 case TKind::SecondName:
                                     return ::close(::open(own.constData(), O_RDWR | O_CREAT, 0600))
                                            | ::link(own.constData(), lock.constData());
                                 case TKind::HeldFile: {
                                     const int fd = ::open(lock.constData(), O_RDWR | O_CREAT, 0666);
                                     struct flock whole {};
                                     whole.l_type = F_WRLCK;
                                     whole.l_whence = SEEK_SET;
                                     if (::fchmod(fd, 0666) != 0
                                         || ::fcntl(fd, F_OFD_SETLK, &whole) != 0)
                                         return 1;
                                     ::raise(SIGSTOP);
                                     return 0;
                                 }
                                 }
                                 return 1;
                             }, holds);
            const auto end = Stopped(holds ? placed : 0);
            ASSERT_EQ(holds ? 0 : placed, 0);
            EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
            struct stat left {};
            ASSERT_EQ(::lstat(lock.constData(), &left), 0);
            EXPECT_EQ(left.st_uid, 64002u) << "the stranger's name was taken away";
            QFile written(file);
            ASSERT_TRUE(written.open(QIODevice::ReadOnly));
            EXPECT_EQ(written.readAll(), QByteArray("[S]\r\nk=1\r\n"));
        }
    }
    EXPECT_EQ(Get("target"), QByteArray("[mine]\r\nx=1\r\n"));
    // There the file itself is their turn: two writers at once keep each other's keys.
    const QString file = Path("shared/QUORIN0.INI");
    ASSERT_TRUE(QFileInfo::exists(TWriteTurn::LockFileName(file, TLinkPolicy::Follow)));
    EXPECT_EQ(KeysKeptByWritersAtOnce(file, 2, 100,
                                      [](int) {
                                          if (!BecomeUser(64001, true))
                                              ::_exit(2);
                                      }),
              std::vector<int>(2, 100));
    if (noLists)
        GTEST_SKIP() << "the file system keeps no access control lists (the folder with one was "
                        "not tried; the others were)";
}

// One who may write the folder but not the file (not of the file's group, in a folder without the
// sticky bit that gives its files that group) moves a file of root's with something in it under
// the lock file's name, closed to the writer: it is no lock file and holds nobody waiting; the
// writer's write goes on beside it, and root's file stays as it is.
TEST_F(IniFileTest, AFileWithSomethingInItClosedToTheWriterKeepsNobodyWaiting)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("gives"), 02777);
    const QString file = folder + QStringLiteral("/QUORIN.INI");
    ASSERT_EQ(MakeAsUser(64001, file, 0664), 0);
    const QByteArray lock = LockOf(file);
    const QByteArray roots = QFile::encodeName(folder + QStringLiteral("/roots"));
    const int fd = ::open(roots.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    ASSERT_EQ(::write(fd, "root", 4), 4);
    ::close(fd);
    ASSERT_EQ(AsUser(64010, false, [&] { return ::rename(roots.constData(), lock.constData()); }), 0);
    EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
    QFile kept(QFile::decodeName(lock));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("root"));
}

// Where only its owner may replace a file (01777, 03777), a name another user put under the lock
// file's before the settings file was made is no writer's: the owner's first write goes through.
TEST_F(IniFileTest, AStrangersNameBeforeTheFileInAFolderOfAllIsNoTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    for (const mode_t mode : {mode_t(01777), mode_t(03777)}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const QString file = SharedFile(QStringLiteral("shared%1").arg(mode), mode);
        ASSERT_EQ(StrangersName(file, true), 0);
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
    }
}

// In a folder where anybody may make files and each new file takes the folder's group (03777),
// a user outside that group who puts a name under the lock file's first (closed to all, or open
// to the group and write-locked by him) has made no writer's lock file: the group's file is
// written.
TEST_F(IniFileTest, AStrangersNameInTheGroupOfAFolderOfAllIsNoTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("shared"), 03777);
    for (const mode_t mode : {mode_t(0600), mode_t(0660)}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const QString file = folder + QStringLiteral("/QUORIN%1.INI").arg(mode);
        const QByteArray lock = LockOf(file);
        ASSERT_EQ(WriteAsUser(64001, file), 0);
        ::unlink(lock.constData()); // as if the stranger had come first
        const pid_t stranger = AsUser(
            64010, false,
            [&] {
                const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL, mode);
                struct flock whole {};
                whole.l_type = F_WRLCK;
                whole.l_whence = SEEK_SET;
                const bool held = ::fchmod(fd, mode) == 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0;
                ::raise(SIGSTOP);
                return held ? 0 : 1;
            },
            true);
        const auto end = Stopped(stranger);
        struct stat placed {};
        ASSERT_EQ(::lstat(lock.constData(), &placed), 0);
        ASSERT_EQ(placed.st_uid, 64010u);
        ASSERT_EQ(placed.st_gid, kGroup);
        EXPECT_EQ(AsUser(64001, true,
                         [&] {
                             TIniFile ini(file);
                             ini.WriteInteger("S", "k", 2);
                             const TIniFile::TSave saved = ini.UpdateFile();
                             ini.DiscardChanges();
                             return saved == TIniFile::TSave::Written ? 0 : 3;
                         }),
                  0)
            << "the stranger's name kept the group's write waiting";
    }
}

// Only who may save the file takes its turn: who may write it and add names to its folder (its new
// content is made there), in a sticky folder only its owner and the folder's. A member of a group's
// folder, who may write a teammate's file in place only, takes it: the lock file opens to him, he
// waits while another writer holds it and holds the others back while he holds it. Anybody else the
// file lets write (a member, a user its list names, everybody) is refused at once, as his save
// would be, where only the folder's owner adds names and in a sticky folder: the lock file opens to
// him no more, and his lock on one that an earlier rule opened to him holds the owner's writes back
// no more. One who may not write the file neither opens the lock file nor takes the turn.
TEST_F(IniFileTest, OnlyWhoMaySaveTheFileTakesItsTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    struct TCase {
        const char* name;
        mode_t folder; // root's, or with home the file's owner's
        bool home;
        mode_t file; // 64001's, of kGroup
        quint32 listTag, listed; // whom the file's access control list lets write (tag 0: none)
        uid_t writer;
        bool writerInGroup;
        bool ownerInGroup;
    };
    const TCase cases[] = {
        {"group's folder", 02775, false, 0664, 0, 0, 64002, true, true},
        {"home, the group's file", 0755, true, 0664, 0, 0, 64002, true, true},
        {"home, a file of all", 0755, true, 0666, 0, 0, 64010, false, true},
        {"home, a listed user", 0755, true, 0644, kUser, 64003, 64003, false, true},
        {"folder of all, a file of all", 01777, false, 0666, 0, 0, 64010, false, true},
        {"folder of all, the owner outside the file's group", 01777, false, 0664, 0, 0, 64002, true, false},
        {"folder of all, a listed user", 01777, false, 0644, kUser, 64003, 64003, false, true},
        {"folder of all, a listed group", 01777, false, 0644, kNamedGroup, kGroup, 64002, true, true},
        {"drop folder", 01733, false, 0666, 0, 0, 64010, false, true},
        {"group's sticky folder", 03775, false, 0664, 0, 0, 64002, true, true},
    };
    bool noLists = false;
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString folder = SharedFolder(QString::fromLatin1(c.name).replace(u' ', u'_'), c.folder);
        if (c.home) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 64001, kGroup), 0);
        }
        const QString file = folder + QStringLiteral("/QUORIN.INI");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(MakeAsUser(64001, file, c.file), 0);
        ASSERT_EQ(::chown(name.constData(), 64001, kGroup), 0);
        ASSERT_EQ(::chmod(name.constData(), c.file), 0);
        // The list's entries in the order the system keeps them.
        const QByteArray listed = AccessList({{c.listTag, 6, c.listed}}).mid(4);
        const QByteArray list = AccessList({{kOwner, 6, kNone}}) + (c.listTag == kUser ? listed : QByteArray())
                                + AccessList({{kOwningGroup, (c.file >> 3) & 7, kNone}}).mid(4)
                                + (c.listTag == kNamedGroup ? listed : QByteArray())
                                + AccessList({{kMask, 6, kNone}, {kOthers, c.file & 7, kNone}}).mid(4);
        if (c.listTag && !PutAccessList(name, "system.posix_acl_access", list)) {
            noLists = true;
            continue;
        }
        // 0 held, 1 refused as the save refuses, 2 waiting, 3 refused otherwise.
        const auto turn = [&](uid_t uid, bool inGroup) {
            return AsUser(uid, inGroup, [&] {
                Ctx().CurrentLanguage = 1;
                const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
                const QString why = turn.FailureText();
                return turn.Held()   ? 0
                       : turn.Busy() ? 2
                       : why.contains(QStringLiteral("you may not put anything into its folder \"") + folder)
                               || why.contains(QStringLiteral("nothing is written into another user's file"))
                           ? 1
                           : 3;
            });
        };
        const bool saves = c.folder == 02775;
        if (!saves) {
            EXPECT_EQ(turn(c.writer, c.writerInGroup), 1) << "before the owner's first turn";
        }
        EXPECT_EQ(turn(64001, c.ownerInGroup), 0) << "the owner's turn";
        EXPECT_EQ(turn(c.writer, c.writerInGroup), saves ? 0 : 1) << "the writer's turn";
        const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(file, TLinkPolicy::Follow));
        if (saves) {
            {
                const auto held = Stopped(TurnHolderAsUser(c.writer, file, c.writerInGroup));
                EXPECT_EQ(turn(64001, c.ownerInGroup), 2) << "the owner's turn while the writer holds his";
            }
            const auto held = Stopped(TurnHolderAsUser(64001, file, c.ownerInGroup));
            EXPECT_EQ(turn(c.writer, c.writerInGroup), 2) << "the writer's turn while the owner holds his";
        } else {
            EXPECT_EQ(AsUser(c.writer, c.writerInGroup, [&] { return ::open(lock.constData(), O_RDWR) < 0 ? 0 : 1; }), 0)
                << "the lock file opens to one who may not save the file";
            // As an earlier rule opened it to him: his lock on it holds the owner's turn no more.
            ASSERT_EQ(::chmod(lock.constData(), 0666), 0);
            const auto held = Stopped(LockerAsUser(c.writer, c.writerInGroup, lock));
            EXPECT_EQ(turn(64001, c.ownerInGroup), 0) << "the owner's turn beside the writer's lock";
        }
        if (c.file & S_IWOTH)
            continue;
        EXPECT_EQ(turn(64011, false), 1) << "one who may not write the file";
        EXPECT_EQ(AsUser(64011, false, [&] { return ::open(lock.constData(), O_RDONLY) < 0 ? 0 : 1; }), 0)
            << "one who may not write the file opened the lock file";
    }
    if (noLists)
        GTEST_SKIP() << "the file system keeps no access control lists (the rows with one were not tried)";
}

// The system calls body makes, run in a traced child of its own (-1 where it could not be
// counted or body failed).
long CallsOf(const std::function<bool()>& body)
{
    const pid_t child = ForkAlone();
    if (child == 0) {
        if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0)
            ::_exit(2);
        ::_exit(body() ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFSTOPPED(status))
        return -1;
    ::ptrace(PTRACE_SETOPTIONS, child, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    long stops = 0;
    for (;;) {
        ::ptrace(PTRACE_SYSCALL, child, nullptr, nullptr);
        if (::waitpid(child, &status, 0) != child || WIFEXITED(status) || WIFSIGNALED(status))
            break;
        stops += WIFSTOPPED(status) && WSTOPSIG(status) == (SIGTRAP | 0x80);
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? stops / 2 : -1;
}

// A link under a settings file's name leads the write to its target only where it is the writer's
// own (or root's): another user's link, in a folder of all or in a group's folder, is refused naming
// him, and the owner's other file stays as it was; his own link is followed, in a group's folder
// too.
TEST_F(IniFileTest, OnlyALinkOfTheWritersOwnLeadsTheWriteElsewhere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    struct TCase {
        mode_t folder;
        uid_t folderOwner;
        uid_t linker;
        quint32 named; // whom the refusal names; 0: followed
        bool followed;
    };
    // The owner's home, closed to everybody else.
    const QString home = SharedFolder(QStringLiteral("home"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 64002, kGroup), 0);
    for (const TCase& c : {TCase{01777, 0, 64010, 64010, false}, TCase{02775, 0, 64003, 64003, false},
                           TCase{02775, 0, 64002, 0, true}, TCase{0755, 64002, 64002, 0, true},
                           TCase{0755, 0, 0, 0, true}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.folder << std::dec << " " << c.linker);
        const QString file = SharedFile(QStringLiteral("f%1-%2").arg(c.folder).arg(c.linker), c.folder);
        ASSERT_EQ(::chown(QFile::encodeName(QFileInfo(file).path()).constData(), c.folderOwner, kGroup), 0);
        const QString kept = home + QStringLiteral("/kept%1-%2").arg(c.folder).arg(c.linker);
        ASSERT_EQ(MakeAsUser(64002, kept, 0600), 0);
        ASSERT_EQ(AsUser(c.linker, true,
                         [&] {
                             return ::symlink(QFile::encodeName(kept).constData(),
                                              QFile::encodeName(file).constData());
                         }),
                  0);
        EXPECT_EQ(AsUser(64002, true,
                         [&] {
                             Ctx().CurrentLanguage = 1;
                             TIniFile ini(file);
                             ini.WriteInteger("S", "k", 42);
                             const TIniFile::TSave saved = ini.UpdateFile();
                             ini.DiscardChanges();
                             if (c.followed)
                                 return saved == TIniFile::TSave::Written ? 0 : 1;
                             return saved == TIniFile::TSave::Failed
                                            && ini.LastError().contains(QString::number(c.named))
                                        ? 0
                                        : 1;
                         }),
                  0);
        QFile keptFile(kept);
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(),
                  c.followed ? QByteArray("[S]\r\nk=42\r\n") : QByteArray("[S]\r\nk=0\r\n"));
    }
}

// A folder on the way to the file is judged as the file's own name is: where a group member put
// his link in place of the owner's folder in the group's folder, the owner's read and write go
// nowhere and name him; the owner's own link is followed, there and in his own folder.
TEST_F(IniFileTest, ALinkOnTheWayToTheFileLeadsThereOnlyWhereItIsTheWritersOwn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString home = SharedFolder(QStringLiteral("home"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 64002, kGroup), 0);
    const QString shared = SharedFolder(QStringLiteral("group"), 02775);
    struct TCase {
        QString in;
        uid_t linker;
        quint32 named; // whom the refusal names; 0: followed
    };
    for (const TCase& c : {TCase{shared, 64003, 64003}, TCase{shared, 64002, 0}, TCase{home, 64002, 0}}) {
        const uid_t linker = c.linker;
        SCOPED_TRACE(testing::Message() << c.in.toStdString() << " " << linker);
        const QByteArray project = QFile::encodeName(c.in + QStringLiteral("/projekt%1").arg(linker));
        const QByteArray kept = QFile::encodeName(home + QStringLiteral("/kept%1-%2").arg(linker).arg(c.in == home));
        const QString file = QFile::decodeName(project) + QStringLiteral("/QUORIN.INI");
        ASSERT_EQ(AsUser(64002, true,
                         [&] { return ::mkdir(kept.constData(), 0700) | ::mkdir(project.constData(), 0775); }),
                  0);
        ASSERT_EQ(MakeAsUser(64002, QFile::decodeName(kept) + QStringLiteral("/QUORIN.INI"), 0600), 0);
        // The owner's folder swapped for the linker's link to a folder of the owner's.
        ASSERT_EQ(AsUser(linker, true,
                         [&] {
                             return ::rename(project.constData(), (project + ".weg").constData())
                                    | ::symlink(kept.constData(), project.constData());
                         }),
                  0);
        EXPECT_EQ(AsUser(64002, true,
                         [&] {
                             Ctx().CurrentLanguage = 1;
                             TIniFile ini(file);
                             const int read = ini.ReadInteger("S", "k", -1);
                             ini.WriteInteger("S", "k", 42);
                             const TIniFile::TSave saved = ini.UpdateFile();
                             ini.DiscardChanges();
                             if (c.named == 0)
                                 return read == 0 && saved == TIniFile::TSave::Written ? 0 : 1;
                             return read == -1 && saved == TIniFile::TSave::Failed
                                            && ini.LastError().contains(QString::number(c.named))
                                            && ini.LastError().contains(QFile::decodeName(project))
                                        ? 0
                                        : 1;
                         }),
                  0);
        QFile keptFile(QFile::decodeName(kept) + QStringLiteral("/QUORIN.INI"));
        ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
        EXPECT_EQ(keptFile.readAll(),
                  c.named == 0 ? QByteArray("[S]\r\nk=42\r\n") : QByteArray("[S]\r\nk=0\r\n"));
    }
}

// A link of the writer's own is followed wherever it stands, also in a group's folder whose
// members may rename it, by a save, a settings write and a record, in place of a folder or of the
// file: the link followed is the one judged. A member who swaps his own link (to a folder of the
// owner's) for the owner's again and again while the owner writes through it reaches nothing of
// the owner's: each write goes where the owner's link leads, or is refused.
TEST_F(IniFileTest, AWritersOwnLinkIsFollowedWhereverItStands)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString home = SharedFolder(QStringLiteral("home"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 64002, kGroup), 0);
    const QString group = SharedFolder(QStringLiteral("group"), 02775);
    const QString kept = home + QStringLiteral("/kept");
    const QString other = home + QStringLiteral("/other");
    // Each name written through a link: in place of the folder, or of the file itself.
    const QStringList files = {QStringLiteral("Anlage.ini"), QStringLiteral("Messung.prj"), QStringLiteral("BYTES.TXT")};
    QStringList linked = {QStringLiteral("projekt")};
    for (const QString& name : files)
        linked << name;
    ASSERT_EQ(AsUser(64002, true,
                     [&] {
                         int failed = ::mkdir(QFile::encodeName(kept).constData(), 0700)
                                      | ::mkdir(QFile::encodeName(other).constData(), 0700);
                         for (const QString& name : linked) {
                             const QString target = (name == linked[0] ? kept : kept + u'/' + name);
                             failed |= ::symlink(QFile::encodeName(target).constData(),
                                                 QFile::encodeName(group + u'/' + name).constData());
                         }
                         return failed;
                     }),
              0);
    ASSERT_EQ(AsUser(64003, true,
                     [&] {
                         int failed = 0;
                         for (const QString& name : linked) {
                             const QString target = (name == linked[0] ? other : other + u'/' + name);
                             failed |= ::symlink(QFile::encodeName(target).constData(),
                                                 QFile::encodeName(group + QStringLiteral("/his-") + name).constData());
                         }
                         return failed;
                     }),
              0);
    // The owner's writes of round through each link: how many went through.
    const auto writes = [&](int round) {
        int written = 0;
        for (const QString& through : {group + QStringLiteral("/projekt/"), group + u'/'}) {
            const QString value = QString::number(round);
            TIniFile ini(through + files[0]);
            ini.WriteString("S", "k", value);
            written += ini.UpdateFile() == TIniFile::TSave::Written;
            ini.DiscardChanges();
            QString error;
            written += WriteWholeFile(through + files[1], value.toLatin1(), &error);
            written += AppendToFile(through + files[2], value.toLatin1() + '\n', &error);
        }
        return written;
    };
    EXPECT_EQ(AsUser(64002, true, [&] { return writes(0); }), 6) << "not every write followed the owner's link";
    for (const QString& name : files) {
        EXPECT_TRUE(QFileInfo::exists(kept + u'/' + name)) << name.toStdString();
    }
    // The member exchanges his links with the owner's, over and over, until ended.
    std::vector<std::pair<QByteArray, QByteArray>> swapped;
    for (const QString& name : linked)
        swapped.emplace_back(QFile::encodeName(group + QStringLiteral("/his-") + name), QFile::encodeName(group + u'/' + name));
    const pid_t swapper = ForkAlone();
    if (swapper == 0) {
        if (!BecomeUser(64003, true))
            ::_exit(2);
        for (;;) {
            for (const auto& [his, owners] : swapped)
                ::renameat2(AT_FDCWD, his.constData(), AT_FDCWD, owners.constData(), RENAME_EXCHANGE);
        }
    }
    ASSERT_GT(swapper, 0);
    const auto end = Stopped(swapper);
    constexpr int kRounds = 60;
    const int written = AsUser(64002, true, [&] {
        int written = 0;
        for (int round = 1; round <= kRounds; ++round)
            written += writes(round);
        return std::min(written, 255);
    });
    EXPECT_GT(written, 0) << "no write went through while the links were swapped";
    EXPECT_EQ(QDir(other).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).join(u' ').toStdString(), "")
        << "a write went where the member's link leads";
}

// A settings file written again costs the same system calls however deep its folder lies: its
// folder is found again by one look at its name, where that leads to the very folder the walk
// found before. A folder put in its place since (one made anew under the name, a member's link to
// a folder of the writer's) is walked to as any other: the write goes into the new folder, or is
// refused naming the member, never into the folder found before.
TEST_F(IniFileTest, AFileWrittenAgainCostsTheSameHoweverDeepItsFolderLies)
{
    const auto write = [](const QString& file, int value) {
        TIniFile ini(file);
        ini.WriteInteger("S", "k", value);
        const bool written = ini.UpdateFile() == TIniFile::TSave::Written;
        ini.DiscardChanges();
        return written;
    };
    long calls[2] = {};
    for (const int depth : {3, 13}) {
        QString folder = dir.path();
        for (int name = 0; name < depth; ++name)
            folder += QStringLiteral("/%1-%2").arg(depth).arg(name);
        const QString file = folder + QStringLiteral("/QUORIN.INI");
        ASSERT_TRUE(write(file, 1));
        calls[depth > 3] = CallsOf([&] { return write(file, 2); });
        ASSERT_GT(calls[depth > 3], 0);
    }
    // (A call or two of the memory allocator's may come and go.)
    EXPECT_LE(calls[1], calls[0] + 2) << "3 names deep: " << calls[0] << ", 13 names deep: " << calls[1];

    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root (a folder put in place of the one found)";
    const QString group = SharedFolder(QStringLiteral("group"), 02775);
    const QString home = SharedFolder(QStringLiteral("home"), 0700);
    ASSERT_EQ(::chown(QFile::encodeName(home).constData(), 64002, kGroup), 0);
    const QString project = group + QStringLiteral("/projekt");
    const QString file = project + QStringLiteral("/QUORIN.INI");
    const QByteArray mine = QFile::encodeName(home + QStringLiteral("/mine"));
    // The owner's process, which found the folder before, writes again after each change; it
    // stops (SIGSTOP) while the member puts his link in place.
    const pid_t owner = AsUser(
        64002, true,
        [&] {
            Ctx().CurrentLanguage = 1;
            const QByteArray name = QFile::encodeName(project);
            // A folder made anew under the name: the write goes into the new folder.
            if (::mkdir(mine.constData(), 0700) != 0 || !write(file, 1)
                || ::rename(name.constData(), QFile::encodeName(group + QStringLiteral("/alt")).constData()) != 0
                || ::mkdir(name.constData(), 0775) != 0 || !write(file, 2))
                return 1;
            if (TIniFile(group + QStringLiteral("/alt/QUORIN.INI")).ReadInteger("S", "k", 0) != 1)
                return 1;
            ::raise(SIGSTOP);
            // A member's link to a folder of the owner's: refused, naming him.
            TIniFile ini(file);
            ini.WriteInteger("S", "k", 3);
            const bool refused = ini.UpdateFile() == TIniFile::TSave::Failed && ini.LastError().contains("64003");
            ini.DiscardChanges();
            return refused ? 0 : 2;
        },
        true);
    ASSERT_GT(owner, 0) << "a folder made anew under the name was not written into";
    auto end = Stopped(owner);
    ASSERT_EQ(AsUser(64003, true,
                     [&] {
                         return ::rename(QFile::encodeName(project).constData(),
                                         QFile::encodeName(group + QStringLiteral("/weg")).constData())
                                | ::symlink(mine.constData(), QFile::encodeName(project).constData());
                     }),
              0);
    int status = 0;
    ASSERT_EQ(::kill(owner, SIGCONT), 0);
    ASSERT_EQ(::waitpid(owner, &status, 0), owner);
    end.dismiss();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write through the member's link was not refused";
    EXPECT_FALSE(QFileInfo::exists(QFile::decodeName(mine) + QStringLiteral("/QUORIN.INI")));
    EXPECT_EQ(TIniFile(group + QStringLiteral("/weg/QUORIN.INI")).ReadInteger("S", "k", 0), 2);
}

// The missing folders of a settings file are made one by one in the folder opened above them: a
// link another user put on the way after the file was read makes nothing where it leads.
TEST_F(IniFileTest, MissingFoldersAreMadeOnlyOnTheWayTheWriteGoes)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString home = SharedFolder(QStringLiteral("home"), 0700);
    const QString shared = SharedFolder(QStringLiteral("group"), 02775);
    const QString file = shared + QStringLiteral("/neu/Einstellungen/QUORIN.INI");
    TIniFile ini(file);
    ini.WriteInteger("S", "k", 42);
    ASSERT_EQ(AsUser(64003, true,
                     [&] {
                         return ::symlink(QFile::encodeName(home).constData(),
                                          QFile::encodeName(shared + QStringLiteral("/neu")).constData());
                     }),
              0);
    EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/Einstellungen")));

    ASSERT_EQ(::unlink(QFile::encodeName(shared + QStringLiteral("/neu")).constData()), 0);
    ini.WriteInteger("S", "k", 43);
    EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
    EXPECT_EQ(TIniFile(file).ReadInteger("S", "k", 0), 43);
}

// In a folder with the sticky bit the owner's writers look at a few names of lock files one by
// one and never through the folder: a folder that others may write but not list takes his writes,
// no write lists the folder (a listing ends the writer), and 20 000 names another user put beside
// his file cost a write nothing. Where the other user took all four names first, the turn is
// refused at once, naming him, however long it may wait.
TEST_F(IniFileTest, InAFolderOfAllTheOwnersTurnCostsWhatHisFileAlone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString drop = SharedFile(QStringLiteral("drop"), 01733);
    for (int write = 0; write < 3; ++write)
        EXPECT_EQ(WriteAsUser(64002, drop), 0) << "1: failed, 3: left waiting";

    const QString file = SharedFile(QStringLiteral("names"), 01777);
    ASSERT_EQ(MakeAsUser(64002, file, 0644), 0);
    ASSERT_EQ(StrangersName(file, true), 0);
    // The calls body makes as the file's owner, which lists no folder; counted in the child, whose
    // exit code carries no more than a byte.
    const auto count = [&](const std::function<bool()>& body) {
        int pipe[2];
        EXPECT_EQ(::pipe(pipe), 0);
        const int got = AsUser(64002, true, [&] {
            const long calls = CallsOf([&] { return RefuseCalls({{SYS_getdents64, 0}}) && body(); });
            return ::write(pipe[1], &calls, sizeof calls) == sizeof calls && calls > 0 ? 0 : 1;
        });
        long calls = -1;
        EXPECT_EQ(got, 0);
        EXPECT_EQ(::read(pipe[0], &calls, sizeof calls), ssize_t(sizeof calls));
        ::close(pipe[0]);
        ::close(pipe[1]);
        return calls;
    };
    const auto write = [&] {
        TIniFile ini(file);
        ini.WriteInteger("S", "k", int(::getpid()));
        return ini.UpdateFile() == TIniFile::TSave::Written;
    };
    const long alone = count(write);
    ASSERT_GT(alone, 0);
    const QByteArray names = LockOf(file) + '-';
    ASSERT_EQ(AsUser(64010, false,
                     [&] {
                         for (int n = 0; n < 20000; ++n) {
                             const QByteArray name =
                                 names + QByteArray::number(0x1000000000000000ull + n, 16);
                             if (::close(::open(name.constData(), O_RDWR | O_CREAT, 0600)) != 0)
                                 return 1;
                         }
                         return 0;
                     }),
              0);
    const long beside = count(write);
    EXPECT_LE(beside, 2 * alone) << "alone: " << alone << ", beside the names: " << beside;

    const QString taken = QFileInfo(file).absolutePath() + QStringLiteral("/taken.ini");
    ASSERT_EQ(MakeAsUser(64002, taken, 0644), 0);
    ASSERT_EQ(AsUser(64010, false,
                     [&] {
                         int failed = 0;
                         for (const char* suffix : {"", "-2", "-3", "-4"})
                             failed |= ::close(::open((LockOf(taken) + suffix).constData(), O_RDWR | O_CREAT, 0600));
                         return failed;
                     }),
              0);
    // The calls of a turn that may wait waitMs, which is refused naming the other user.
    const auto refusal = [&](int waitMs) {
        return count([&] {
            Ctx().CurrentLanguage = 1;
            const TWriteTurn turn(taken, TLinkPolicy::Follow, waitMs);
            return !turn.Held() && !turn.Busy() && turn.FailureText().contains("(64010)");
        });
    };
    const long once = refusal(0);
    const long refused = refusal(10000);
    EXPECT_GT(refused, 0) << "the turn was not refused naming the other user";
    EXPECT_LE(refused, 2 * once) << "a turn that may wait tried again: " << refused << " calls against " << once;
}

// A name written in another case is matched only in a folder nobody but the writer and root may
// add names to: in a folder of all or a group's, a file or folder of that name in another case may
// be anybody's and is not read (nor the folder listed for it); in the writer's own it is.
TEST_F(IniFileTest, ANameInAnotherCaseIsMatchedOnlyWhereNobodyElseAddsNames)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    struct TCase {
        mode_t mode;
        const char* stored;
        const char* asked;
        int read;
    };
    for (const TCase& c : {TCase{01777, "NEU.INI", "neu.ini", 0}, TCase{01777, "SUB/NEU.INI", "sub/neu.ini", 0},
                           TCase{02775, "NEU.INI", "neu.ini", 0}, TCase{0755, "SUB/NEU.INI", "sub/neu.ini", 7}}) {
        SCOPED_TRACE(testing::Message() << std::oct << c.mode << ' ' << c.stored);
        const QString folder = SharedFolder(QStringLiteral("f%1%2").arg(c.mode, 0, 8).arg(strlen(c.stored)), c.mode);
        const QString stored = folder + u'/' + QLatin1String(c.stored);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(stored).absolutePath()));
        QFile file(stored);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("[S]\r\nk=7\r\n");
        file.close();
        ASSERT_EQ(::chown(QFile::encodeName(stored).constData(), 64003, kGroup), 0);
        EXPECT_EQ(TIniFile(folder + u'/' + QLatin1String(c.asked)).ReadInteger("S", "k", 0), c.read);
    }
}

// A user whom the file's access control list lets write it, and the folder's group the folder,
// takes turns with the owner's writers: the file he writes stays its owner's as it was, its list
// too, and the owner writes it again after him, also where the named user made the lock file.
TEST_F(IniFileTest, AWriterNamedInTheListLeavesTheOwnerHisFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const auto owned = [](const QString& file) {
        struct stat st {};
        EXPECT_EQ(::stat(QFile::encodeName(file).constData(), &st), 0);
        return std::tuple(st.st_uid, st.st_mode, st.st_ino, TAccess::ListOf(QFile::encodeName(file)));
    };
    for (const bool ownerFirst : {true, false}) {
        SCOPED_TRACE(ownerFirst ? "the owner's writer made the lock file" : "the named user made it");
        const QString file = SharedFile(QLatin1String(ownerFirst ? "listed" : "listed-first"), 02775);
        ASSERT_TRUE(MakeListedFile(file, 6));
        if (ownerFirst) {
            EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
        }
        const auto before = owned(file);
        EXPECT_EQ(WriteAsUser(64003, file, 2), 0) << "1: failed, 3: left waiting";
        EXPECT_EQ(TIniFile(file).ReadInteger("S", "k", 0), 2);
        EXPECT_EQ(owned(file), before);
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "1: failed, 3: left waiting";
        EXPECT_EQ(TIniFile(file).ReadInteger("S", "k", 0), 1);
        EXPECT_EQ(std::get<0>(owned(file)), uid_t(64001));
    }
    // In the named user's own folder the owner may write the file but not add names, where its new
    // content is made: he is refused at once, as his save would be.
    const QString folder = SharedFolder(QStringLiteral("named-users"), 0777);
    const QString file = folder + QStringLiteral("/QUORIN.INI");
    ASSERT_TRUE(MakeListedFile(file, 6));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 64003, kGroup), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    EXPECT_EQ(WriteAsUser(64003, file, 2), 0) << "1: failed, 3: left waiting";
    EXPECT_EQ(WriteAsUser(64001, file, 3), 1) << "0: written, 3: left waiting";
}

// A file whose name leaves no room for its lock file's whole name is written, in a turn of its
// own: the lock file's name is cut and ends with a hash of the whole name.
TEST_F(IniFileTest, AFileOfTheLongestNamesIsWrittenInItsTurn)
{
    for (const int length : {241, 255}) {
        const QString name = QString(length - 4, u'n') + QStringLiteral(".ini");
        const QString file = Path(name);
        for (int k = 1; k <= 2; ++k) {
            TIniFile ini(file);
            ini.WriteInteger("S", "k", k);
            EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << length << ": " << ini.LastError().toStdString();
        }
        EXPECT_EQ(TIniFile(file).ReadInteger("S", "k", 0), 2) << length;
        const TWriteTurn holder(file, TLinkPolicy::Follow, 0);
        ASSERT_TRUE(holder.Held());
        EXPECT_FALSE(TWriteTurn(file, TLinkPolicy::Follow, 0).Held()) << length;
        const QString other = Path(QString(length - 5, u'n') + QStringLiteral("m.ini"));
        EXPECT_TRUE(TWriteTurn(other, TLinkPolicy::Follow, 0).Held()) << length;
    }
}

// Without /proc (a chroot, a container) a settings file is read and written as anywhere else.
TEST_F(IniFileTest, WithoutProcSettingsAreReadAndWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "unmounting /proc needs root";
    Put("noproc.ini", "[S]\r\nk=1\r\n");
    const QString file = Path("noproc.ini");
    EXPECT_EQ(InChild([&] {
                  if (::unshare(CLONE_NEWNS) != 0
                      || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0
                      || ::umount2("/proc", MNT_DETACH) != 0)
                      return 2;
                  TIniFile ini(file);
                  if (ini.ReadInteger("S", "k", 0) != 1)
                      return 1;
                  ini.WriteInteger("S", "k", 2);
                  return ini.UpdateFile() == TIniFile::TSave::Written ? 0 : 3;
              }),
              0)
        << "1: not read, 2: /proc stayed, 3: not written";
    EXPECT_EQ(Get("noproc.ini"), QByteArray("[S]\r\nk=2\r\n"));
}

// In a folder with the sticky bit root, who may replace anybody's file there, writes a user's file
// in the owner's turn: he waits while the owner's writer holds it, and what he makes for it is the
// owner's (a lock file under the first name, or where another user's name stands there one under
// another), and so is the file he writes.
TEST_F(IniFileTest, InAFolderOfAllRootWritesAUsersFileInTheOwnersTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    for (const bool stranger : {false, true}) {
        SCOPED_TRACE(stranger ? "a stranger's name first" : "no name first");
        const QString file = SharedFile(QStringLiteral("root%1").arg(stranger), 01777);
        ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
        if (stranger) {
            ASSERT_EQ(StrangersName(file, true), 0);
        }
        TIniFile ini(file);
        ini.WriteString("R", "k", "1");
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
        const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(file, TLinkPolicy::Follow));
        struct stat made {};
        ASSERT_EQ(::lstat(lock.constData(), &made), 0);
        EXPECT_EQ(made.st_uid, 64001u) << lock.constData();
        EXPECT_EQ(made.st_mode & 07777, 0600u) << lock.constData();
        struct stat written {};
        ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &written), 0);
        EXPECT_EQ(written.st_uid, 64001u) << "root took the file from its owner";
        const auto holder = Stopped(TurnHolderAsUser(64001, file));
        EXPECT_TRUE(TWriteTurn(file, TLinkPolicy::Follow, 0).Busy())
            << "root wrote while the owner's writer held the turn";
    }
}

// In a folder with the sticky bit a second name of one of the owner's lock files (a hard link, which
// another user may make where the system allows it) neither lets a second writer in beside the one
// who holds it, nor keeps a writer out once nobody holds it: under the first name, or a spare's.
TEST_F(IniFileTest, InAFolderOfAllASecondNameOfALockFileLetsNoSecondWriterIn)
{
    const QByteArray folder = QFile::encodeName(Path(QStringLiteral("linked")));
    ASSERT_TRUE(QDir().mkpath(QFile::decodeName(folder)));
    ASSERT_EQ(::chmod(folder.constData(), 01777), 0);
    const QString file = QFile::decodeName(folder) + QStringLiteral("/QUORIN.INI");
    const QByteArray lock = LockOf(file);
    Put(QStringLiteral("linked/QUORIN.INI"), "[A]\r\nk=1\r\n");
    for (const QByteArray& second : {folder + "/elsewhere", lock + "-0123456789abcdef"}) {
        SCOPED_TRACE(second.constData());
        {
            const TWriteTurn holder(file, TLinkPolicy::Follow, 0);
            ASSERT_TRUE(holder.Held());
            ASSERT_EQ(::link(lock.constData(), second.constData()), 0);
            EXPECT_FALSE(TWriteTurn(file, TLinkPolicy::Follow, 0).Held())
                << "a second writer came in beside the holder";
        }
        EXPECT_TRUE(TWriteTurn(file, TLinkPolicy::Follow, 0).Held()) << "nobody holds the turn";
        ASSERT_EQ(::unlink(second.constData()), 0);
    }
}

// In a folder with the sticky bit, where no unnamed file can be made and named (no /proc here), a
// writer makes a lock file under its name before it is the owner's whole: held there, it is no
// lock file of the owner's to anybody, another writer takes the turn on one of his own, and the
// first, let go, does not take it beside him.
TEST_F(IniFileTest, InAFolderOfAllALockFileBeingMadeLetsNoSecondWriterIn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString file = SharedFile(QStringLiteral("made"), 01777);
    ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
    ASSERT_EQ(StrangersName(file, true), 0);
    const QByteArray lock = LockOf(file) + "-2";
    THeldAtOpen maker(
        lock.left(lock.lastIndexOf('/')),
        [&] {
            const bool noProc = ::unshare(CLONE_NEWNS) == 0
                                && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
                                && ::umount2("/proc", MNT_DETACH) == 0;
            return noProc && BecomeUser(64001, true)
                           && !TWriteTurn(file, TLinkPolicy::Follow, 0).Held()
                       ? 0
                       : 1;
        },
        lock.mid(lock.lastIndexOf('/') + 1));
    if (!maker.Valid())
        GTEST_SKIP() << "no fanotify here to hold a writer at his open";
    ASSERT_TRUE(maker.Held()) << "the writer made no lock file by its name";
    const auto holder = Stopped(TurnHolderAsUser(64001, file));
    EXPECT_EQ(maker.Ended(), 0) << "two writers held the turn at once";
}

// In a folder where anybody may make files, the file's writers share one turn however what
// another user put under the lock file's name comes and goes, and a user who may only read the
// file (with his own file under that name, or not) can neither take the turn nor hold it, nor
// let two writers in at once: where he holds both, the owner's write goes on all the same.
TEST_F(IniFileTest, InAFolderOfAllTheWritersShareOneTurnThatNoReaderHolds)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    const auto make = [](const QString& file) { return MakeAsUser(64001, file, 0644); };
    const auto reader = [](const QString& file) { return Stopped(ReaderAsUser(file)); };
    const auto holds = [](const QString& file, const char* expected) {
        QFile written(file);
        return written.open(QIODevice::ReadOnly) && written.readAll() == expected;
    };
    const auto secondWriterWaits = [&](const QString& file) {
        return AsUser(64001, true,
                      [&] { return TWriteTurn(file, TLinkPolicy::Follow, 0).Busy() ? 0 : 1; })
               == 0;
    };
    const QString file = folder + QStringLiteral("/QUORIN.INI");
    ASSERT_EQ(make(file), 0);
    ASSERT_EQ(StrangersName(file, true), 0);
    {
        const auto end = Stopped(TurnHolderAsUser(64001, file));
        ASSERT_EQ(StrangersName(file, false), 0);
        EXPECT_TRUE(secondWriterWaits(file)) << "two writers held the turn at once";
    }
    // The writers' lock file stands now, and no stranger may take its name: he may neither open
    // it nor take it away.
    const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(file, TLinkPolicy::Follow));
    EXPECT_EQ(AsUser(64010, false,
                     [&] {
                         const bool opened = ::open(lock.constData(), O_RDWR) >= 0 || errno != EACCES;
                         return opened || ::unlink(lock.constData()) == 0 || errno != EPERM ? 1 : 0;
                     }),
              0)
        << "a stranger opened the writers' lock file or took it away";
    {
        const auto read = reader(file);
        {
            const auto end = Stopped(TurnHolderAsUser(64001, file));
            EXPECT_TRUE(secondWriterWaits(file))
                << "two writers held the turn at once while a reader read-locked the file";
        }
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "the reader's lock kept the write waiting";
        EXPECT_TRUE(holds(file, "[S]\r\nk=1\r\n"));
    }
    // A stranger's name under the lock file's and a read lock on the file: the write goes on.
    const QString other = folder + QStringLiteral("/QUORIN2.INI");
    ASSERT_EQ(make(other), 0);
    ASSERT_EQ(StrangersName(other, true), 0);
    {
        const auto read = reader(other);
        EXPECT_EQ(WriteAsUser(64001, other), 0) << "1: failed, 3: left waiting";
        EXPECT_TRUE(holds(other, "[S]\r\nk=1\r\n"));
    }
}

// A user outside kGroup who may only read file read-locks it again each time a write replaces
// it, until killed; where away is given, he takes away his name standing there after 30 ms.
pid_t RetakingReaderAsUser(const QString& file, const QByteArray& away = {})
{
    const QByteArray name = QFile::encodeName(file);
    const pid_t reader = ForkAlone();
    if (reader != 0)
        return reader;
    if (!BecomeUser(64010, false))
        ::_exit(2);
    const QDeadlineTimer nameGoes(30);
    bool named = !away.isEmpty();
    int fd = -1;
    struct stat locked {};
    for (;;) { // until killed
        struct stat now {};
        if (::stat(name.constData(), &now) == 0 && now.st_ino != locked.st_ino) {
            ::close(fd);
            fd = ::open(name.constData(), O_RDONLY);
            struct flock whole {};
            whole.l_type = F_RDLCK;
            whole.l_whence = SEEK_SET;
            if (::fcntl(fd, F_OFD_SETLK, &whole) == 0)
                ::fstat(fd, &locked);
        }
        if (named && nameGoes.hasExpired())
            named = ::unlink(away.constData()) != 0;
        ::usleep(20);
    }
}

// The owner's instances writing one file in a folder where anybody may make files, while a user
// who may only read it read-locks it again each time a write replaces it, his name standing
// first under the lock file's until he takes it away: each keeps all its keys.
TEST_F(IniFileTest, InAFolderOfAllAReaderRetakingHisLockLosesNoWritersKeys)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString file = SharedFile(QStringLiteral("shared"), 01777);
    ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
    ASSERT_EQ(StrangersName(file, true), 0);
    const pid_t reader = RetakingReaderAsUser(file, LockOf(file));
    ASSERT_GE(reader, 0);
    const auto end = Stopped(reader);
    constexpr int kRounds = 60;
    EXPECT_EQ(KeysKeptByWritersAtOnce(file, 2, kRounds,
                                      [](int) {
                                          if (!BecomeUser(64001, true))
                                              ::_exit(2);
                                      }),
              std::vector<int>(2, kRounds));
}

// Gives user uid the home `home` in this process's user database: a copy of it (written to copy)
// bound over /etc/passwd in a mount namespace of the process's own. False where it cannot.
bool GiveHome(uid_t uid, const QByteArray& home, const QByteArray& copy)
{
    QFile made(QFile::decodeName(copy));
    QFile database(QStringLiteral("/etc/passwd"));
    if (!database.open(QIODevice::ReadOnly) || !made.open(QIODevice::WriteOnly)
        || made.write(database.readAll() + "owner:x:" + QByteArray::number(uid) + ':'
                      + QByteArray::number(uid) + "::" + home + ":/bin/sh\n")
               < 0)
        return false;
    made.close();
    return ::unshare(CLONE_NEWNS) == 0
           && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0
           && ::mount(copy.constData(), "/etc/passwd", nullptr, MS_BIND, nullptr) == 0;
}

// Runs body as user uid (of kGroup, umask 002) in a process of its own whose user database gives
// him the home `home`, made his (0700), or names `named` as his home instead, made by nobody: its
// exit code, 2 where that could not be set up.
int AsUserWithHome(uid_t uid, const QString& home, const std::function<int()>& body,
                   const QByteArray& named = {})
{
    if (named.isEmpty()
        && (!QDir().mkpath(home) || ::chown(QFile::encodeName(home).constData(), uid, uid) != 0
            || ::chmod(QFile::encodeName(home).constData(), 0700) != 0))
        return 2;
    const pid_t child = ForkAlone();
    if (child == 0) {
        const bool given = GiveHome(uid, named.isEmpty() ? QFile::encodeName(home) : named,
                                    QFile::encodeName(home + QStringLiteral(".passwd")));
        ::_exit(given && BecomeUser(uid, true) ? body() : 2);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
               ? WEXITSTATUS(status)
               : 2;
}

// In a folder where anybody may make files (/tmp), only a file's owner (and root) may replace it,
// as each write does: the turn of a file is his alone, whether the user database gives him a home
// or knows no account of his (an id without a name, as the tests' users). A stranger who may only
// read the file and puts any name under the lock file's beside it before the owner's first write
// (a file closed to others, one open to all, a folder, a link, a named pipe), and holds a read
// lock on the file, keeps none of the owner's writes waiting: all 50 are written at once. The
// turn leaves nothing in the owner's home.
TEST_F(IniFileTest, InAFolderOfAllNoStrangersNameNorLockHoldsTheOwnersWrites)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    const QString home = Path("home");
    if (AsUserWithHome(64001, home, [] { return 0; }) == 2)
        GTEST_SKIP() << "no mount namespace here to give the owner a home in the user database";
    enum class TPlanted { Closed, Open, Folder, Link, Pipe };
    for (const bool withHome : {true, false}) {
        for (const TPlanted kind : {TPlanted::Closed, TPlanted::Open, TPlanted::Folder, TPlanted::Link, TPlanted::Pipe}) {
            SCOPED_TRACE(testing::Message() << (withHome ? "a home " : "no account ") << int(kind));
            const QString name = QStringLiteral("ANLAGE%1%2_Default.set").arg(int(kind)).arg(withHome);
            const QString file = folder + u'/' + name;
            const QByteArray beside = QFile::encodeName(folder + QStringLiteral("/.") + name + QStringLiteral(".tavrinol-turn"));
            ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
            ASSERT_EQ(AsUser(64010, false,
                             [&] {
                                 switch (kind) {
                                 case TPlanted::Closed:
                                 case TPlanted::Open: {
                                     const mode_t mode = kind == TPlanted::Open ? 0666 : 0600;
                                     const int fd = ::open(beside.constData(), O_RDWR | O_CREAT | O_EXCL, mode);
                                     return fd >= 0 && ::fchmod(fd, mode) == 0 ? ::close(fd) : 1;
                                 }
                                 case TPlanted::Folder:
                                     return ::mkdir(beside.constData(), 0755);
                                 case TPlanted::Link:
                                     return ::symlink("/etc/passwd", beside.constData());
                                 case TPlanted::Pipe:
                                     return ::mkfifo(beside.constData(), 0666);
                                 }
                                 return 1;
                             }),
                      0);
            const auto read = Stopped(ReaderAsUser(file));
            constexpr int kKeys = 50;
            const auto writes = [&] {
                TIniFile ini(file);
                int inTurn = 0;
                for (int k = 0; k < kKeys; ++k) {
                    ini.WriteInteger("S", QStringLiteral("K%1").arg(k), k);
                    inTurn += ini.UpdateFile() == TIniFile::TSave::Written;
                }
                TIniFile::DropWaiting();
                return inTurn;
            };
            const int written = withHome ? AsUserWithHome(64001, home, writes) : AsUser(64001, true, writes);
            EXPECT_EQ(written, kKeys) << "the stranger's name and read lock kept the owner's writes waiting";
            EXPECT_EQ(TIniFile(file).ReadInteger("S", QStringLiteral("K%1").arg(kKeys - 1), -1), kKeys - 1);
            struct stat left {};
            ASSERT_EQ(::lstat(beside.constData(), &left), 0);
            EXPECT_EQ(left.st_uid, 64010u) << "the stranger's name stays as he put it";
        }
    }
    EXPECT_EQ(QDir(home).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

// In a folder where anybody may make files, an owner whose user database names a home that is no
// folder of his (none there, "/", another's), or one where no place for the turn can be made (his
// own, closed to writing), writes his file as one it gives no home.
TEST_F(IniFileTest, InAFolderOfAllAnOwnerWithoutAHomeOfHisWritesAsOneWithNone)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    if (AsUserWithHome(64001, Path("home"), [] { return 0; }) == 2)
        GTEST_SKIP() << "no mount namespace here to name the owner's home in the user database";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    ASSERT_TRUE(QDir().mkpath(Path("roots")));
    const QByteArray closed = QFile::encodeName(Path("closed"));
    ASSERT_TRUE(QDir().mkpath(Path("closed")));
    ASSERT_EQ(::chown(closed.constData(), 64001, 64001), 0);
    ASSERT_EQ(::chmod(closed.constData(), 0500), 0);
    const QByteArray named[] = {QFile::encodeName(Path("none")), "/", QFile::encodeName(Path("roots")),
                                closed};
    for (size_t i = 0; i < std::size(named); ++i) {
        SCOPED_TRACE(named[i].constData());
        const QString file = folder + QStringLiteral("/QUORIN%1.INI").arg(i);
        const int saved = AsUserWithHome(64001, Path("home"), [&] {
            TIniFile ini(file);
            ini.WriteInteger("S", "k", 1);
            const TIniFile::TSave outcome = ini.UpdateFile();
            if (outcome == TIniFile::TSave::Failed)
                std::fprintf(stderr, "%s\n", qPrintable(ini.LastError()));
            ini.DiscardChanges();
            return outcome == TIniFile::TSave::Written ? 0 : 1;
        }, named[i]);
        EXPECT_EQ(saved, 0);
        EXPECT_EQ(TIniFile(file).ReadInteger("S", "k", 0), 1);
    }
}

// A home that takes no new file (no free inode, or mounted read-only) holds no write of its
// owner's to a file in a folder where anybody may make files, where the file's own folder takes
// one: the turn there needs nothing of the home.
TEST_F(IniFileTest, InAFolderOfAllAFullOrReadOnlyHomeHoldsNoWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    if (AsUserWithHome(64001, Path("home"), [] { return 0; }) == 2)
        GTEST_SKIP() << "no mount namespace here to give the owner a home in the user database";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read-only" : "no free inode");
        TFullDisk disk;
        if (!disk.Mount(256, "nr_inodes=32"))
            GTEST_SKIP() << "mounting a tmpfs is not allowed here";
        const QByteArray home = QFile::encodeName(QFileInfo(disk.Path("x")).absolutePath());
        ASSERT_EQ(::chown(home.constData(), 64001, 64001), 0);
        ASSERT_EQ(::chmod(home.constData(), 0700), 0);
        // How many of count writes of a key each to the file name were written.
        const auto writes = [&](const QString& name, int count) {
            return AsUserWithHome(
                64001, Path(QStringLiteral("passwd%1").arg(readOnly)),
                [&] {
                    int written = 0;
                    for (int k = 0; k < count; ++k) {
                        TIniFile ini(folder + u'/' + name);
                        ini.WriteInteger("S", QStringLiteral("K%1").arg(k), k);
                        written += ini.UpdateFile() == TIniFile::TSave::Written;
                        ini.DiscardChanges();
                    }
                    TIniFile::DropWaiting();
                    return written;
                },
                home);
        };
        // A write while the home still takes files, as the owner's writes have made before.
        ASSERT_EQ(writes(QStringLiteral("FIRST%1.INI").arg(readOnly), 1), 1);
        ASSERT_TRUE(TakeNoNewFile(disk, readOnly));
        EXPECT_EQ(writes(QStringLiteral("QUORIN%1.INI").arg(readOnly), 5), 5);
    }
}

// In a folder where anybody may make files, a member of the file's group (the file open to the
// group, his name given the group) or a stranger who puts an empty file closed to all others under
// the lock file's name before the owner's first write, which the owner may not take away there,
// keeps none of the owner's writes waiting; and behind a stopped holder of the owner's, his
// touching that name again and again does not keep the end's wait going to its cap: the end gives
// up as it does behind any stopped holder.
TEST_F(IniFileTest, InAFolderOfAllAPlantedNameHoldsNeitherAWriteNorTheEnd)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    for (const auto& [planter, member] : {std::pair{uid_t(64002), true}, std::pair{uid_t(64010), false}}) {
        SCOPED_TRACE(planter);
        const QString file = folder + QStringLiteral("/ANLAGE%1_Default.set").arg(planter);
        const QByteArray lock = LockOf(file);
        ASSERT_EQ(MakeAsUser(64001, file, 0664), 0);
        ASSERT_EQ(::chown(QFile::encodeName(file).constData(), 64001, kGroup), 0);
        ASSERT_EQ(AsUser(planter, member,
                         [&, member = member] {
                             const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
                             return fd >= 0 && (!member || ::fchown(fd, uid_t(-1), kGroup) == 0)
                                        ? ::close(fd)
                                        : 1;
                         }),
                  0);
        constexpr int kKeys = 20;
        EXPECT_EQ(AsUser(64001, true,
                         [&] {
                             int written = 0;
                             for (int k = 0; k < kKeys; ++k) {
                                 TIniFile ini(file);
                                 ini.WriteInteger("S", QStringLiteral("K%1").arg(k), k);
                                 written += ini.UpdateFile() == TIniFile::TSave::Written;
                                 ini.DiscardChanges();
                             }
                             TIniFile::DropWaiting();
                             return written;
                         }),
                  kKeys)
            << "the planted name kept the owner's writes waiting";

        const auto holder = Stopped(TurnHolderAsUser(64001, file));
        const pid_t toucher = ForkAlone();
        if (toucher == 0) {
            if (!BecomeUser(planter, member))
                ::_exit(2);
            for (;;) { // until killed
                (void)::utimensat(AT_FDCWD, lock.constData(), nullptr, AT_SYMLINK_NOFOLLOW);
                ::usleep(5000);
            }
        }
        const auto touching = Stopped(toucher);
        EXPECT_EQ(AsUser(64001, true,
                         [&] {
                             TIniFile ini(file);
                             ini.WriteInteger("S", "late", 1);
                             if (ini.UpdateFile() != TIniFile::TSave::Waiting)
                                 return 1;
                             QElapsedTimer waited;
                             waited.start();
                             const bool all = TIniFile::WriteWaiting();
                             TIniFile::DropWaiting();
                             return all ? 3 : waited.elapsed() < TIniFile::kEndCapMs / 2 ? 0 : 4;
                         }),
                  0)
            << "1: not waiting, 3: written behind the stopped holder, 4: the end waited on";
    }
}

// Processes of one owner whose user databases differ (a sandbox, a container sharing /tmp, a
// service that sees no homes: one gives him a home and one none, or each another home) share one
// turn, also while a stranger's name stands under the lock file's and he read-locks the file
// again each time a write replaces it:
// writing one file in a folder where anybody may make files at once, each keeps all its keys.
TEST_F(IniFileTest, InAFolderOfAllTheOwnersWritersShareOneTurnWhateverHomesTheySee)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    if (AsUserWithHome(64001, Path("home0"), [] { return 0; }) == 2
        || AsUserWithHome(64001, Path("home1"), [] { return 0; }) == 2)
        GTEST_SKIP() << "no mount namespace here to give the owner a home in the user database";
    const QString folder = SharedFolder(QStringLiteral("shared"), 01777);
    for (const bool twoHomes : {false, true}) {
        SCOPED_TRACE(twoHomes ? "two homes" : "a home and none");
        const QString file = folder + QStringLiteral("/QUORIN%1.INI").arg(twoHomes);
        ASSERT_EQ(MakeAsUser(64001, file, 0644), 0);
        ASSERT_EQ(StrangersName(file, true), 0);
        const auto read = Stopped(RetakingReaderAsUser(file));
        constexpr int kRounds = 200;
        EXPECT_EQ(KeysKeptByWritersAtOnce(file, 2, kRounds,
                                          [&](int w) {
                                              const QString home = Path(QStringLiteral("home%1").arg(w));
                                              if (((w == 0 || twoHomes)
                                                   && !GiveHome(64001, QFile::encodeName(home),
                                                                QFile::encodeName(home + ".passwd")))
                                                  || !BecomeUser(64001, true))
                                                  ::_exit(3);
                                          }),
                  std::vector<int>(2, kRounds));
    }
}

// A writer ended in his turn (killed) leaves nothing that keeps the next writer waiting: root
// writing a user's file, and a writer of the group whose file the owner closed to the group
// since.
TEST_F(IniFileTest, AWriterKilledInHisTurnLeavesNothingThatHoldsTheNext)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString folder = SharedFolder(QStringLiteral("Gruppe"), 02775);
    struct Case {
        uid_t holder;
        mode_t during; // the file's permissions while the holder writes
    };
    for (const Case c : {Case{0, 0644}, Case{64002, 0664}}) {
        SCOPED_TRACE(c.holder);
        const QString file = folder + QStringLiteral("/QUORIN%1.INI").arg(c.holder);
        const QByteArray name = QFile::encodeName(file);
        Put(file.mid(dir.path().size() + 1), "[S]\r\nk=0\r\n");
        ASSERT_EQ(::chown(name.constData(), 64001, kGroup), 0);
        ASSERT_EQ(::chmod(name.constData(), c.during), 0);
        const pid_t holder = TurnHolderAsUser(c.holder, file);
        ASSERT_GT(holder, 0);
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        EXPECT_EQ(AsUser(64001, true,
                         [&] {
                             TIniFile ini(file);
                             ini.WriteInteger("S", "k", 1);
                             return ini.UpdateFile() == TIniFile::TSave::Written && TIniFile::WaitingWrites().empty()
                                        ? 0
                                        : 1;
                         }),
                  0);
        QFile written(file);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        EXPECT_EQ(written.readAll(), QByteArray("[S]\r\nk=1\r\n"));
    }
}

// A lock file the owner's writer made while only he could write the file stays closed to the
// group he has since opened the file to: whether one of his writers holds it (stopped in his
// turn, or ended) only one who may open it can tell, also where it has a second name (a
// backup's hard link). The group's writer waits, and his write names the lock file and its
// owner, until the owner's next write opens it to the group.
TEST_F(IniFileTest, TheOwnersLockFileOpensToTheGroupAtHisNextWrite)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString file = SharedFolder(QStringLiteral("Gruppe"), 02775) + QStringLiteral("/QUORIN.INI");
    const QByteArray name = QFile::encodeName(file);
    const QByteArray lock = LockOf(file);
    // The group's write of k=2: 0 written, 1 failed, 3 left waiting naming the lock file, 4
    // left waiting without naming it.
    const auto groupsWrite = [&] {
        return AsUser(64002, true, [&] {
            TScopedMessageResponder messages;
            Ctx().CurrentLanguage = 1;
            TIniFile ini(file);
            ini.WriteInteger("S", "k", 2);
            const TIniFile::TSave saved = ini.UpdateFile();
            ini.DiscardChanges();
            if (saved != TIniFile::TSave::Waiting)
                return saved == TIniFile::TSave::Written ? 0 : 1;
            const QString why = ini.LastError();
            return why.contains(QFile::decodeName(lock)) ? 3 : 4;
        });
    };
    const QByteArray backup = QFile::encodeName(Path("backup"));
    for (const auto& [stopped, linked] : {std::pair(false, false), std::pair(true, false),
                                          std::pair(false, true), std::pair(true, true)}) {
        SCOPED_TRACE(stopped ? "the owner's writer stopped in his turn"
                             : "the owner's writer killed in his turn");
        SCOPED_TRACE(linked ? "a second name" : "one name");
        ::unlink(lock.constData());
        ::unlink(backup.constData());
        Put(file.mid(dir.path().size() + 1), "[S]\r\nk=0\r\n");
        ASSERT_EQ(::chown(name.constData(), 64001, kGroup), 0);
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        pid_t holder = TurnHolderAsUser(64001, file);
        ASSERT_GT(holder, 0);
        const auto end = [&holder] {
            if (holder > 0) {
                ::kill(holder, SIGKILL);
                ::waitpid(holder, nullptr, 0);
                holder = -1;
            }
        };
        const auto ended = qScopeGuard(end);
        if (!stopped)
            end();
        ASSERT_EQ(::chmod(name.constData(), 0664), 0);
        if (linked) {
            ASSERT_EQ(::link(lock.constData(), backup.constData()), 0);
        }
        struct stat made {};
        ASSERT_EQ(::lstat(lock.constData(), &made), 0);
        EXPECT_EQ(groupsWrite(), 3) << "0: written, 1: failed, 4: the lock file not named";
        struct stat now {};
        ASSERT_EQ(::lstat(lock.constData(), &now), 0);
        EXPECT_EQ(now.st_ino, made.st_ino) << "the owner's lock file was replaced or taken away";
        if (stopped) {
            EXPECT_EQ(WriteAsUser(64001, file), 3) << "the owner's write did not wait for his stopped writer";
            end();
        }
        EXPECT_EQ(Get(file.mid(dir.path().size() + 1)), QByteArray("[S]\r\nk=0\r\n"));
        EXPECT_EQ(WriteAsUser(64001, file), 0) << "the owner's own write";
        EXPECT_EQ(groupsWrite(), 0) << "the owner's write did not open the lock file to the group";
        EXPECT_EQ(Get(file.mid(dir.path().size() + 1)), QByteArray("[S]\r\nk=2\r\n"));
    }
}

// One the file was closed to since he opened its lock file holds no turn by what he opened: the
// owner's turn that closes the lock file to the group makes it anew, so that the member's lock on
// the one he opened before holds nobody back.
TEST_F(IniFileTest, WhatAWriterOpenedBeforeTheFileWasClosedToHimHoldsNoTurn)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    const QString file = SharedFolder(QStringLiteral("Gruppe"), 02775) + QStringLiteral("/QUORIN.INI");
    const QByteArray lock = LockOf(file);
    ASSERT_EQ(MakeAsUser(64001, file, 0664), 0);
    ASSERT_EQ(WriteAsUser(64001, file), 0); // makes the lock file, open to the group
    // The member opens it while he may write the file, and takes its lock once the owner's turn
    // has closed it to him.
    const pid_t member = AsUser(
        64002, true,
        [&] {
            const int fd = ::open(lock.constData(), O_RDWR);
            ::raise(SIGSTOP);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &whole) != 0)
                return 1;
            ::raise(SIGSTOP);
            return 0;
        },
        true);
    ASSERT_GT(member, 0);
    const auto end = Stopped(member);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    const auto ownersTurn = [&] {
        return AsUser(64001, true, [&] { return TWriteTurn(file, TLinkPolicy::Follow, 2000).Held() ? 0 : 1; });
    };
    ASSERT_EQ(ownersTurn(), 0);
    int status = 0;
    ASSERT_EQ(::kill(member, SIGCONT), 0);
    ASSERT_EQ(::waitpid(member, &status, WUNTRACED), member);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the member could not lock what he had opened";
    EXPECT_EQ(ownersTurn(), 0) << "the member's lock on what he opened before holds the owner's turn";
}

// Root gives the lock file he makes to the file's owner, also of a file the owner may not write
// now (he may change its permissions): once he may write it, he takes his turn on it. In a folder
// with the sticky bit that is the owner's lock file, which root finds again at his next turn.
TEST_F(IniFileTest, RootGivesTheLockFileToTheFilesOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    for (const mode_t mode : {mode_t(02775), mode_t(01777)}) {
        SCOPED_TRACE(testing::Message() << std::oct << mode);
        const QString file = SharedFolder(QStringLiteral("F%1").arg(mode), mode) + QStringLiteral("/QUORIN.INI");
        const QByteArray name = QFile::encodeName(file);
        ASSERT_EQ(MakeAsUser(64001, file, 0444), 0);
        for (int turn = 0; turn < 2; ++turn) {
            ASSERT_TRUE(TWriteTurn(file, TLinkPolicy::Follow, 0).Held());
        }
        struct stat lock {};
        ASSERT_EQ(::lstat(LockOf(file).constData(), &lock), 0);
        EXPECT_EQ(lock.st_uid, 64001u);
        EXPECT_EQ(::lstat((LockOf(file) + "-2").constData(), &lock), -1) << "root made a second lock file";
        ASSERT_EQ(::chmod(name.constData(), 0644), 0);
        EXPECT_EQ(AsUser(64001, true, [&] { return TWriteTurn(file, TLinkPolicy::Follow, 0).Held() ? 0 : 1; }), 0);
    }
}

// A file with something in it that one who may write the folder moved under the lock file's
// name (root's into the user's folder, the owner's private one into the group's) is no lock file:
// the turn gives it to nobody, opens it to nobody and takes nothing out of it; the writers take
// their turns beside it.
TEST_F(IniFileTest, AFileMovedUnderTheLockFilesNameIsNeitherGivenAwayNorOpened)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as other users needs root";
    struct TCase {
        uid_t writer, mover; // whose file is moved and who writes first; who moves it, a writer
        mode_t folderMode, fileMode;
    };
    for (const TCase c : {TCase{0, 64001, 0755, 0644}, TCase{64001, 64002, 02775, 0664}}) {
        SCOPED_TRACE(testing::Message() << "writer " << c.writer);
        const QString folder = SharedFolder(QStringLiteral("F%1").arg(c.writer), c.folderMode);
        if (c.writer == 0) {
            ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 64001, 64001), 0);
        }
        const QString file = folder + QStringLiteral("/QUORIN.INI");
        ASSERT_EQ(MakeAsUser(64001, file, c.fileMode), 0);
        const QByteArray kept = QFile::encodeName(folder + QStringLiteral("/kept"));
        const QByteArray lock = LockOf(file);
        ASSERT_EQ(AsUser(c.writer, true, [&] {
            const int fd = ::open(kept.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            return ::write(fd, "kept", 4) == 4 ? ::close(fd) : 1;
        }), 0);
        ASSERT_EQ(AsUser(c.mover, true,
                         [&] { return ::rename(kept.constData(), lock.constData()); }),
                  0);
        // Held as one holds it who may reopen it through /proc once it is open to him.
        const int moved = ::open(lock.constData(), O_PATH | O_CLOEXEC);
        ASSERT_GE(moved, 0);
        const auto close = qScopeGuard([moved] { ::close(moved); });
        EXPECT_EQ(AsUser(c.writer, true,
                         [&] {
                             const TWriteTurn turn(file, TLinkPolicy::Follow, 0);
                             return turn.Held() ? 0 : turn.Busy() ? 3 : 1;
                         }),
                  0)
            << "1: refused, 3: it waits";
        struct stat after {};
        ASSERT_EQ(::fstat(moved, &after), 0);
        EXPECT_EQ(after.st_uid, c.writer) << "the turn gave the moved file away";
        EXPECT_EQ(after.st_mode & 07777, 0600u) << "the turn opened the moved file to others";
        EXPECT_EQ(after.st_nlink, 1u) << "the turn took the moved file away";
        EXPECT_EQ(WriteAsUser(c.mover, file), 0) << "1: failed, 3: left waiting";
    }
}

// Makes this process's changes of a mode and removals of a name fail (EPERM), as on a file system
// that gives all its files one mode (FAT): there a lock file cannot be narrowed, and one made
// anew has that mode again, so taking it away helps nothing either.
bool RefuseModesAndRemovals()
{
    std::vector<TRefusedCall> refused;
    for (const long call : {long(SYS_fchmod), long(SYS_fchmodat), long(SYS_unlinkat),
#ifdef SYS_chmod
                            long(SYS_chmod), long(SYS_unlink),
#endif
#ifdef SYS_fchmodat2
                            long(SYS_fchmodat2),
#endif
         })
        refused.push_back({call, EPERM});
    return RefuseCalls(refused);
}

// Where every file has the settings file's mode and none can be changed, settings and state files
// are written: the lock file that stands with that mode is the turn (the file's readers may open
// it as they may open the file, its writers alone may write it), and the new file, which cannot
// be made the writer's alone while it is filled, is no more open than the old one.
TEST_F(IniFileTest, WhereNoModeCanBeChangedFilesAreWritten)
{
    for (const mode_t mode : {mode_t(0644), mode_t(0755), mode_t(0777)}) {
        for (const TLinkPolicy links : {TLinkPolicy::Follow, TLinkPolicy::Refuse}) {
            Put("Settings/QUORIN.INI", "[OPTIONS]\r\nRASTER=1\r\n");
            // What the last write kept while it wrote the file in place, and could not take away.
            ::unlink(QFile::encodeName(Path("Settings/.QUORIN.INI.tavrinol-new")).constData());
            const QString file = Path("Settings/QUORIN.INI");
            const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(file, links));
            ::close(::open(lock.constData(), O_WRONLY | O_CREAT, 0600));
            // The folder too, as such a file system shows it.
            for (const QByteArray& name : {QFile::encodeName(file), lock, QFile::encodeName(Path("Settings"))})
                ASSERT_EQ(::chmod(name.constData(), mode), 0);
            // 0: the write ended as expected, 1: it did not, 2: no filter.
            const auto writeInChild = [&](int value, TIniFile::TSave expected) {
                const pid_t writer = ForkAlone();
                if (writer == 0) {
                    ::umask(022);
                    TIniFile ini(file, links);
                    ini.WriteInteger("OPTIONS", "RASTER", value);
                    ::_exit(!RefuseModesAndRemovals() ? 2 : ini.UpdateFile() == expected ? 0 : 1);
                }
                int status = -1;
                return ::waitpid(writer, &status, 0) == writer ? status : -1;
            };
            const bool follow = links == TLinkPolicy::Follow;
            EXPECT_EQ(writeInChild(0, TIniFile::TSave::Written), 0)
                << std::oct << mode << ", links followed: " << follow
                << ": 256 the write was not made, 512 no filter";
            EXPECT_EQ(Get("Settings/QUORIN.INI"), QByteArray("[OPTIONS]\r\nRASTER=0\r\n"))
                << std::oct << mode << ", links followed: " << follow;

            // A reader opens such a lock file as he opens the file: his read lock holds the
            // turn, so that writers wait rather than write beside each other.
            const int reader = ::open(lock.constData(), O_RDONLY | O_CLOEXEC);
            struct flock shared {};
            shared.l_type = F_RDLCK;
            shared.l_whence = SEEK_SET;
            ASSERT_EQ(::fcntl(reader, F_OFD_SETLK, &shared), 0);
            EXPECT_EQ(writeInChild(2, TIniFile::TSave::Waiting), 0)
                << std::oct << mode << ", links followed: " << follow
                << ": 256 a write went on past a reader's lock";
            ::close(reader);
            EXPECT_EQ(Get("Settings/QUORIN.INI"), QByteArray("[OPTIONS]\r\nRASTER=0\r\n"));
        }
    }
}

// A lock that cannot be taken for another cause than another's lock is no turn: the write fails
// at once, naming the cause, and the file stays as it was. Only a file system that keeps no locks,
// or a system that offers no locks of an open file (EINVAL: the command unknown), is written
// without a turn.
TEST_F(IniFileTest, ALockCallThatFailsIsNoTurn)
{
    Ctx().CurrentLanguage = 1;
    struct TCase {
        int error;
        TIniFile::TSave expected;
    };
    for (const TCase c : {TCase{ENOLCK, TIniFile::TSave::Written},
                          TCase{EOPNOTSUPP, TIniFile::TSave::Written},
                          TCase{EINVAL, TIniFile::TSave::Written}, TCase{ENOMEM, TIniFile::TSave::Failed},
                          TCase{EBADF, TIniFile::TSave::Failed}, TCase{EIO, TIniFile::TSave::Failed}}) {
        SCOPED_TRACE(std::strerror(c.error));
        Put("locks.ini", "[S]\r\nk=0\r\n");
        const bool written = c.expected == TIniFile::TSave::Written;
        EXPECT_EQ(WriteRefused(Path("locks.ini"), {{SYS_fcntl, c.error, quint32(F_OFD_SETLK)}},
                               c.expected, SystemErrorText(c.error)),
                  0)
            << "1: ended otherwise, 2: no filter, 3: the cause not named";
        EXPECT_EQ(Get("locks.ini"), written ? QByteArray("[S]\r\nk=1\r\n") : QByteArray("[S]\r\nk=0\r\n"));
    }
}

// Whatever stands under the lock file's name and is not what a writer leaves there (an empty
// file) is somebody's: it is passed over, the write is made all the same, and it stays as it was.
// Another name of an empty file of the writer's is the lock file only once it has no other: that
// name goes while he holds it, and the lock file is made anew.
TEST_F(IniFileTest, WhatIsNoLockFileUnderItsNameIsLeftAsItIs)
{
    TScopedMessageResponder messages;
    Ctx().CurrentLanguage = 1;
    enum class TKind { Content, Folder, Pipe, Socket, Link, SecondName };
    for (const TKind kind : {TKind::Content, TKind::Folder, TKind::Pipe, TKind::Socket, TKind::Link,
                             TKind::SecondName}) {
        SCOPED_TRACE(int(kind));
        const QString name = QStringLiteral("way%1.ini").arg(int(kind));
        Put(name, "[S]\r\nk=0\r\n");
        Put("mine.txt", "mine");
        const QString file = Path(name);
        const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(file, TLinkPolicy::Follow));
        const QByteArray mine = QFile::encodeName(Path("mine.txt"));
        const QByteArray empty = QFile::encodeName(Path("empty"));
        switch (kind) {
        case TKind::Content:
            ASSERT_TRUE(QFile::copy(Path("mine.txt"), QFile::decodeName(lock)));
            break;
        case TKind::Folder:
            ASSERT_EQ(::mkdir(lock.constData(), 0700), 0);
            break;
        case TKind::Pipe:
            ASSERT_EQ(::mkfifo(lock.constData(), 0600), 0);
            break;
        case TKind::Socket: {
            sockaddr_un address {};
            address.sun_family = AF_UNIX;
            ASSERT_LT(size_t(lock.size()), sizeof address.sun_path);
            std::strncpy(address.sun_path, lock.constData(), sizeof address.sun_path - 1);
            const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
            ::close(fd);
            break;
        }
        case TKind::Link:
            ASSERT_EQ(::symlink(mine.constData(), lock.constData()), 0);
            break;
        case TKind::SecondName:
            ::close(::open(empty.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
            ASSERT_EQ(::link(empty.constData(), lock.constData()), 0);
            break;
        }
        struct stat before {};
        ASSERT_EQ(::lstat(lock.constData(), &before), 0);
        TIniFile ini(file);
        ini.WriteInteger("S", "k", 1);
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
        ini.DiscardChanges();
        EXPECT_EQ(Get(name), QByteArray("[S]\r\nk=1\r\n"));
        EXPECT_EQ(Get("mine.txt"), QByteArray("mine"));
        struct stat after {};
        ASSERT_EQ(::lstat(lock.constData(), &after), 0);
        if (kind == TKind::SecondName) {
            EXPECT_TRUE(QFileInfo::exists(QFile::decodeName(empty)));
            EXPECT_TRUE(S_ISREG(after.st_mode) && after.st_nlink == 1) << "no lock file of its own";
            continue;
        }
        EXPECT_TRUE(after.st_dev == before.st_dev && after.st_ino == before.st_ino
                    && after.st_mode == before.st_mode && after.st_size == before.st_size)
            << "what stood there was taken away or changed";
        if (kind == TKind::Content) {
            EXPECT_EQ(Get(QFileInfo(QFile::decodeName(lock)).fileName()), QByteArray("mine"));
        }
    }
}

// Where the access control list of the file or its lock file cannot be read, who may write the
// file is not known: the write fails, naming the cause, rather than open the lock file to the
// mode's group alone. A file system that keeps no lists is written as before.
TEST_F(IniFileTest, AnAccessListThatCannotBeReadHoldsTheWrite)
{
    Ctx().CurrentLanguage = 1;
    for (const int error : {EOPNOTSUPP, ENODATA, EIO, ENOMEM}) {
        SCOPED_TRACE(std::strerror(error));
        Put("listed.ini", "[S]\r\nk=0\r\n");
        const bool none = error == EOPNOTSUPP || error == ENODATA;
        std::vector<TRefusedCall> refused;
        for (const long call : {long(SYS_getxattr), long(SYS_lgetxattr), long(SYS_fgetxattr)})
            refused.push_back({call, error});
        EXPECT_EQ(WriteRefused(Path("listed.ini"), refused,
                               none ? TIniFile::TSave::Written : TIniFile::TSave::Failed,
                               SystemErrorText(error)),
                  0)
            << "1: ended otherwise, 2: no filter, 3: the cause not named";
        EXPECT_EQ(Get("listed.ini"), none ? QByteArray("[S]\r\nk=1\r\n") : QByteArray("[S]\r\nk=0\r\n"));
    }
}

// A writer of one file stopped while it holds the file's turn: writes of other files go on at
// once; a write of that file does not wait for it but is kept, in order, seen by what this
// process reads of the file, told by the end's wait, and written as soon as the turn is free.
TEST_F(IniFileTest, AStoppedHolderKeepsOnlyItsFileWaiting)
{
    Put("held.ini", "[A]\r\nk=1\r\n");
    const QString held = Path("held.ini");
    TStoppedTurnHolder holder(held);
    ASSERT_TRUE(holder.Held());
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });

    TIniFile other(Path("other.ini"));
    other.WriteInteger("B", "j", 1);
    ASSERT_EQ(other.UpdateFile(), TIniFile::TSave::Written) << other.LastError().toStdString();
    EXPECT_EQ(Get("other.ini"), QByteArray("[B]\r\nj=1\r\n"));

    {
        TIniFile first(held);
        first.WriteInteger("A", "k", 2);
        first.WriteInteger("A", "m", 5);
        Ctx().CurrentLanguage = 1;
        EXPECT_EQ(first.UpdateFile(), TIniFile::TSave::Waiting) << "not written yet";
        EXPECT_TRUE(first.LastError().contains("another writer of this file"))
            << first.LastError().toStdString();
        EXPECT_FALSE(first.Modified());
    }
    {
        TIniFile second(held); // sees what waits
        EXPECT_EQ(second.ReadInteger("A", "k", 0), 2);
        second.WriteInteger("A", "k", 3);
        second.DeleteKey("A", "m");
    } // its write waits behind the first
    EXPECT_EQ(Get("held.ini"), QByteArray("[A]\r\nk=1\r\n"));
    Ctx().CurrentLanguage = 1;
    EXPECT_FALSE(TIniFile::WriteWaiting(100));
    const auto waiting = TIniFile::WaitingWrites();
    ASSERT_EQ(waiting.size(), 1u);
    EXPECT_EQ(waiting[0].fileName, held);
    EXPECT_TRUE(waiting[0].reason.contains("another writer of this file"))
        << waiting[0].reason.toStdString();

    holder.End();
    // The event loop writes it once the turn is free.
    for (QDeadlineTimer deadline(5000); !TIniFile::WaitingWrites().empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_TRUE(TIniFile::WaitingWrites().empty());
    EXPECT_EQ(Get("held.ini"), QByteArray("[A]\r\nk=3\r\n"));
}

// Writes that wait for the file's turn are kept as one set of changes of the file; once the turn
// comes, the file holds what the same writes made one after the other make of it.
TEST_F(IniFileTest, WaitingWritesEndAsTheSameWritesMadeInTurn)
{
    const QByteArray start =
        "[A]\r\nk=1\r\nm=1\r\n[S]\r\nx=1\r\ny=1\r\n[H]\r\nD1=a\r\n[L]\r\nF1=u\r\n";
    const std::function<void(TIniFile&)> writes[] = {
        [](TIniFile& ini) {
            ini.WriteInteger("A", "k", 2);
            ini.WriteInteger("A", "n", 1);
        },
        [](TIniFile& ini) {
            ini.WriteInteger("A", "k", 3);
            ini.DeleteKey("A", "m");
            ini.PushToList("H", "D", 2, "b");
        },
        [](TIniFile& ini) {
            ini.EraseSection("S");
            ini.PushToList("H", "D", 2, "c");
            ini.AddToList("L", "F", "v");
        },
        [](TIniFile& ini) {
            ini.WriteInteger("S", "y", 5); // the erased section again, at the end
            ini.DeleteKey("A", "n");
            ini.PushToList("H", "D", 2, "b");
            ini.AddToList("L", "F", "v");
            ini.AddToList("L", "F", "w");
        },
        [](TIniFile& ini) { ini.WriteInteger("A", "n", 7); },
    };
    const auto writeAll = [&](const QString& name, TIniFile::TSave expected) {
        for (const auto& write : writes) {
            TIniFile ini(Path(name));
            write(ini);
            EXPECT_EQ(ini.UpdateFile(), expected);
        }
    };
    Put("inturn.ini", start);
    writeAll(QStringLiteral("inturn.ini"), TIniFile::TSave::Written);
    Put("held.ini", start);
    {
        const TStoppedTurnHolder holder(Path("held.ini"));
        ASSERT_TRUE(holder.Held());
        writeAll(QStringLiteral("held.ini"), TIniFile::TSave::Waiting);
        EXPECT_EQ(Get("held.ini"), start);
    }
    EXPECT_TRUE(TIniFile::WriteWaiting());
    EXPECT_EQ(Get("held.ini").toStdString(), Get("inturn.ini").toStdString());
    // What was read of the file as written holds no change of its own.
    TIniFile later(Path("held.ini"));
    {
        TIniFile other(Path("held.ini"));
        other.WriteInteger("A", "k", 9);
        EXPECT_EQ(other.UpdateFile(), TIniFile::TSave::Written);
    }
    later.WriteInteger("Z", "z", 1);
    EXPECT_EQ(later.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(TIniFile(Path("held.ini")).ReadInteger("A", "k", 0), 9);
}

// A reader behind waiting writes lists the sections their lists go into in the order the write
// gives them in the file, whatever order a set of their names would give.
TEST_F(IniFileTest, AReaderListsTheSectionsOfWaitingListsInTheFilesOrder)
{
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    Put("lists.ini", "[A]\r\nk=1\r\n");
    QStringList read;
    {
        const TStoppedTurnHolder holder(Path("lists.ini"));
        ASSERT_TRUE(holder.Held());
        TIniFile ini(Path("lists.ini"));
        for (int n = 1; n <= 16; ++n)
            ini.PushToList(QStringLiteral("N%1").arg(n), "D", 2, "x");
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
        read = TIniFile(Path("lists.ini")).ReadSections();
    }
    ASSERT_TRUE(TIniFile::WriteWaiting());
    EXPECT_EQ(read, TIniFile(Path("lists.ini")).ReadSections());
    EXPECT_EQ(read.size(), 17);
}

// Writes that wait for a held turn cost what they add, not what waits already, and a new reader
// of the file what it reads (the file and what waits): with 1 000 and with 10 000 keys waiting,
// in one section and in a section each. Counted in lines and keys looked at, not timed.
TEST_F(IniFileTest, WaitingWritesCostWhatTheyAddAndAReaderWhatItReads)
{
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    for (const bool sectionEach : {false, true}) {
        for (const int waiting : {1000, 10000}) {
            SCOPED_TRACE(testing::Message() << waiting << (sectionEach ? " sections" : " keys"));
            const QString name = QStringLiteral("w%1%2.ini").arg(waiting).arg(sectionEach);
            Put(name, "[A]\r\nk=1\r\n");
            const QString file = Path(name);
            const TStoppedTurnHolder holder(file);
            ASSERT_TRUE(holder.Held());
            const auto section = [&](int k) {
                return sectionEach ? QStringLiteral("S%1").arg(k) : QStringLiteral("S");
            };
            TIniFile settings(file); // as the program's settings, written again and again
            for (int k = 0; k < waiting; ++k) {
                settings.WriteInteger(section(k), QStringLiteral("K%1").arg(k), k);
                ASSERT_EQ(settings.UpdateFile(), TIniFile::TSave::Waiting);
            }
            constexpr qint64 kWrite = 100; // a write of one key, whatever waits
            qint64 before = TIniFile::WorkDone();
            settings.WriteInteger(section(waiting), QStringLiteral("K%1").arg(waiting), waiting);
            ASSERT_EQ(settings.UpdateFile(), TIniFile::TSave::Waiting);
            EXPECT_LE(TIniFile::WorkDone() - before, kWrite) << "a write behind the waiting ones";
            before = TIniFile::WorkDone();
            TIniFile reader(file);
            EXPECT_LE(TIniFile::WorkDone() - before, 8 * qint64(waiting)) << "a new reader";
            EXPECT_EQ(reader.ReadInteger(section(waiting), QStringLiteral("K%1").arg(waiting), -1), waiting);
            before = TIniFile::WorkDone();
            reader.WriteInteger(section(0), QStringLiteral("K0"), -1);
            ASSERT_EQ(reader.UpdateFile(), TIniFile::TSave::Waiting);
            EXPECT_LE(TIniFile::WorkDone() - before, kWrite) << "the reader's write";
            TIniFile::DropWaiting();
        }
    }
}

// Writes behind a held turn, each through an object of its own as the state file and the INI
// control make them, cost what they add, not what waits: 10 000 writes of one section, counted in
// lines and keys looked at (a copy of what waits counts too), not timed. Once the turn is free
// the file holds them all.
TEST_F(IniFileTest, WritesThroughNewObjectsBehindAHeldTurnCostWhatTheyAdd)
{
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    Put("new.ini", "[A]\r\nk=1\r\n");
    const QString file = Path("new.ini");
    constexpr int kWrites = 10000;
    {
        const TStoppedTurnHolder holder(file);
        ASSERT_TRUE(holder.Held());
        const qint64 before = TIniFile::WorkDone();
        for (int k = 0; k < kWrites; ++k) {
            TIniFile ini(file);
            ini.WriteInteger("S", QStringLiteral("K%1").arg(k), k);
            ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
        }
        EXPECT_LE(TIniFile::WorkDone() - before, 50 * qint64(kWrites)) << "writes cost by what waits";
    }
    ASSERT_TRUE(TIniFile::WriteWaiting());
    const TIniFile written(file);
    int kept = 0;
    for (int k = 0; k < kWrites; ++k)
        kept += written.ReadInteger("S", QStringLiteral("K%1").arg(k), -1) == k;
    EXPECT_EQ(kept, kWrites);
}

// While a thread writes the waiting writes of a file and its disk keeps it (held here at its open
// of the file), another thread reads an object made behind them at once, with what waits.
TEST_F(IniFileTest, AReaderDoesNotWaitWhileWaitingWritesAreWritten)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "holding a writer at his open needs root";
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    Put("slow.ini", "[S]\r\nk=1\r\n");
    const QString file = Path("slow.ini");
    const QByteArray name = QFile::encodeName(file);
    {
        const TStoppedTurnHolder holder(file);
        ASSERT_TRUE(holder.Held());
        TIniFile ini(file);
        ini.WriteInteger("S", "k", 2);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
    }
    const int watch = ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY);
    ASSERT_GE(watch, 0);
    const auto close = qScopeGuard([watch] { ::close(watch); });
    ASSERT_EQ(::fanotify_mark(watch, FAN_MARK_ADD, FAN_OPEN_PERM, AT_FDCWD, name.constData()), 0);
    std::thread writer([] { (void)TIniFile::WriteWaiting(); });
    // The writer's open of the file, held until answered.
    fanotify_event_metadata event = NoEvent();
    pollfd ready {watch, POLLIN, 0};
    const bool held = ::poll(&ready, 1, 10000) == 1
                      && ::read(watch, &event, sizeof event) == ssize_t(sizeof event)
                      && ::fanotify_mark(watch, FAN_MARK_REMOVE, FAN_OPEN_PERM, AT_FDCWD,
                                         name.constData()) == 0;
    const auto letGo = [&] {
        if (event.fd < 0)
            return;
        const fanotify_response allow {event.fd, FAN_ALLOW};
        (void)::write(watch, &allow, sizeof allow);
        ::close(event.fd);
        event.fd = -1;
    };
    std::promise<int> read;
    std::future<int> value = read.get_future();
    std::thread reader([&] {
        const TIniFile ini(file);
        read.set_value(ini.ReadInteger("S", "k", 0));
    });
    const bool readAtOnce = value.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    letGo();
    reader.join();
    writer.join();
    EXPECT_TRUE(held) << "the writer was not held at its open";
    EXPECT_TRUE(readAtOnce) << "the reader waited for the writer's disk";
    EXPECT_EQ(value.get(), 2);
    EXPECT_EQ(Get("slow.ini"), QByteArray("[S]\r\nk=2\r\n"));
}

// A waiting write that fails once its turn comes (here its name became a link, which the write
// refuses) is told at once, once, as a failed write is; the link stays.
TEST_F(IniFileTest, AWaitingWriteThatFailsIsToldOnce)
{
    TScopedMessageResponder messages;
    Ctx().CurrentLanguage = 1;
    Put("state.set", "[A]\r\nk=1\r\n");
    const QString state = Path("state.set");
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    {
        TStoppedTurnHolder holder(state, TLinkPolicy::Refuse);
        ASSERT_TRUE(holder.Held());
        TIniFile ini(state, TLinkPolicy::Refuse);
        ini.WriteInteger("A", "k", 2);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
        ASSERT_TRUE(QFile::remove(state));
        ASSERT_TRUE(QFile::link(Path("gone.set"), state));
    }
    for (QDeadlineTimer deadline(5000); messages.Requests().empty() && !deadline.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    for (QDeadlineTimer settle(4 * TIniFile::kRetryMs); !settle.hasExpired();)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_EQ(messages.Requests().size(), 1u) << "told at once, and once";
    EXPECT_EQ(messages.Requests()[0].type, mtError);
    EXPECT_TRUE(messages.Requests()[0].text.contains(state));
    EXPECT_TRUE(messages.Requests()[0].text.contains(SymbolicLinkText()))
        << messages.Requests()[0].text.toStdString();
    EXPECT_TRUE(QFileInfo(state).isSymLink());
    EXPECT_FALSE(QFileInfo::exists(Path("gone.set")));
    EXPECT_EQ(TIniFile::WaitingWrites().size(), 1u) << "named again at the end";
}

// The lock file stays from turn to turn (a turn only opens and locks it), and each turn taken
// shows on what stands under its name, so that a writer who waits sees the turn pass.
TEST_F(IniFileTest, EachTurnShowsOnTheLockFileThatStays)
{
    Put("turns.ini", "[A]\r\nk=1\r\n");
    const QString file = Path("turns.ini");
    const QByteArray lock = LockOf(file);
    QByteArray marks[2];
    ino_t inodes[2] {};
    for (int turn = 0; turn < 2; ++turn) {
        if (turn > 0)
            QThread::msleep(20); // past the file system's tick of change times
        ASSERT_TRUE(TWriteTurn(file, TLinkPolicy::Follow, 0).Held());
        struct stat left {};
        ASSERT_EQ(::lstat(lock.constData(), &left), 0) << "the lock file went with the turn";
        inodes[turn] = left.st_ino;
        marks[turn] = TWriteTurn::HolderMark(file, TLinkPolicy::Follow);
    }
    EXPECT_EQ(inodes[0], inodes[1]) << "the lock file was made anew";
    EXPECT_NE(marks[0], marks[1]) << "the second turn does not show";
}

// The end's wait has a deadline in all (kEndCapMs): a turn that passes from holder to holder
// without coming to this process (a holder that takes it anew again and again) does not keep it.
TEST_F(IniFileTest, TheEndsWaitEndsWhileTheTurnStillPasses)
{
    Put("busy.ini", "[A]\r\nk=1\r\n");
    const QString file = Path("busy.ini");
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    const QByteArray lock = LockOf(file);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = ForkAlone();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        // Holds the turn throughout and makes its lock file anew every 5 ms, for 20 s.
        const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
        struct flock whole {};
        whole.l_type = F_WRLCK;
        whole.l_whence = SEEK_SET;
        char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 1 : 0;
        (void)::write(ready[1], &held, 1);
        for (int round = 0; round < 4000; ++round) {
            (void)::fchmod(fd, 0600); // its mark changes as when another holder took it
            ::usleep(5000);
        }
        ::_exit(0);
    }
    const auto stop = qScopeGuard([&] {
        ::kill(holder, SIGKILL);
        ::waitpid(holder, nullptr, 0);
    });
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1);
    ASSERT_EQ(held, 1);
    TIniFile ini(file);
    ini.WriteInteger("A", "k", 2);
    ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
    EXPECT_FALSE(TIniFile::WriteWaiting(100));
    EXPECT_EQ(::waitpid(holder, nullptr, WNOHANG), 0) << "the wait lasted as long as the holder";
}

// The end's wait goes on behind a holder whose turn is still moving, a process that runs and is
// only slow (a write whose flush takes seconds on a stick): here one that lets go after 4 s. A
// holder that is stopped is given up once the turn has not passed for the stall the end allows.
TEST_F(IniFileTest, TheEndWaitsForAHolderThatRunsButNotForOneThatIsStopped)
{
    Put("slow.ini", "[A]\r\nk=1\r\n");
    const QString file = Path("slow.ini");
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    for (const bool stopped : {false, true}) {
        SCOPED_TRACE(stopped ? "stopped" : "slow");
        const pid_t holder = TurnTakenBy(file, [stopped] {
            if (stopped)
                ::raise(SIGSTOP);
            else
                ::sleep(4);
        });
        ASSERT_GT(holder, 0);
        const auto stop = Stopped(holder);
        TIniFile ini(file);
        ini.WriteInteger("A", "k", stopped ? 3 : 2);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
        QElapsedTimer waited;
        waited.start();
        EXPECT_EQ(TIniFile::WriteWaiting(), !stopped);
        if (stopped)
            EXPECT_LT(waited.elapsed(), TIniFile::kEndCapMs / 2) << "waited for a stopped holder";
        else
            EXPECT_EQ(TIniFile(file).ReadInteger("A", "k", 0), 2);
        TIniFile::DropWaiting();
    }
}

// A holder that ends lets go of the lock that names him (a lock of his process, gone when any
// of his descriptors of the lock file closes) before his turn (gone when its open file is last
// let go): seen between the two, the turn is held by nobody known. The end tries on for a moment
// and writes once the turn is free, here 20 ms later.
TEST_F(IniFileTest, TheEndWritesBehindAHolderWhoseNameGoesBeforeHisTurn)
{
    Put("ends.ini", "[A]\r\nk=1\r\n");
    const QString file = Path("ends.ini");
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    const auto closePipe = qScopeGuard([&go] {
        ::close(go[0]);
        ::close(go[1]);
    });
    const pid_t holder = TurnTakenBy(file, [&file, &go] {
        char told = 0;
        (void)::read(go[0], &told, 1); // once the write waits
        ::close(::open(LockOf(file).constData(), O_RDONLY | O_CLOEXEC)); // his name goes
        ::usleep(20000);
    });
    ASSERT_GT(holder, 0);
    const auto stop = Stopped(holder);
    TIniFile ini(file);
    ini.WriteInteger("A", "k", 2);
    ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
    ASSERT_EQ(::write(go[1], "g", 1), 1);
    EXPECT_TRUE(TIniFile::WriteWaiting(100));
    EXPECT_EQ(TIniFile(file).ReadInteger("A", "k", 0), 2);
}

// A write left waiting goes into the folder it found first: one renamed meanwhile takes it, not
// a folder put under the old name, also where a write of the file that refuses links comes
// meanwhile. A folder removed meanwhile (a project moved or deleted) keeps nothing: the write
// and every later one of the name find the file anew, as a first write does.
TEST_F(IniFileTest, AWaitingWriteGoesIntoTheFolderItFoundFirst)
{
    enum TMeanwhile { Renamed, Tightened, Removed };
    for (const TMeanwhile meanwhile : {Renamed, Tightened, Removed}) {
        SCOPED_TRACE(meanwhile == Removed ? "removed" : meanwhile == Renamed ? "renamed" : "renamed, then a stricter write");
        QDir(Path("proj")).removeRecursively();
        QDir(Path("proj.old")).removeRecursively();
        Put("proj/QUORIN.INI", "[A]\r\nk=1\r\n");
        const QString file = Path("proj/QUORIN.INI");
        const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });
        TIniFile ini(file);
        ini.WriteInteger("A", "k", 2);
        {
            const pid_t holder = TurnTakenBy(file, [] { ::raise(SIGSTOP); });
            ASSERT_GT(holder, 0);
            const auto stop = Stopped(holder);
            ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Waiting);
            if (meanwhile == Removed) {
                ASSERT_TRUE(QDir(Path("proj")).removeRecursively());
            } else {
                ASSERT_EQ(::rename(QFile::encodeName(Path("proj")).constData(),
                                   QFile::encodeName(Path("proj.old")).constData()),
                          0);
            }
            ASSERT_TRUE(QDir().mkpath(Path("proj")));
            if (meanwhile == Tightened) {
                TIniFile stricter(file, TLinkPolicy::Refuse);
                stricter.WriteInteger("A", "s", 1);
                EXPECT_EQ(stricter.UpdateFile(), TIniFile::TSave::Waiting);
            }
        }
        EXPECT_TRUE(TIniFile::WriteWaiting(100));
        if (meanwhile == Removed) {
            EXPECT_EQ(Get("proj/QUORIN.INI"), QByteArray("[A]\r\nk=2\r\n"));
            TIniFile later(file);
            later.WriteInteger("A", "k", 3);
            EXPECT_EQ(later.UpdateFile(), TIniFile::TSave::Written) << qPrintable(later.LastError());
            EXPECT_EQ(Get("proj/QUORIN.INI"), QByteArray("[A]\r\nk=3\r\n"));
        } else {
            EXPECT_EQ(Get("proj.old/QUORIN.INI"),
                      QByteArray(meanwhile == Tightened ? "[A]\r\nk=2\r\ns=1\r\n" : "[A]\r\nk=2\r\n"));
            EXPECT_FALSE(QFileInfo::exists(file));
        }
    }
}

// Erasing most sections of a file, among them both of one name, leaves the others as they
// were and in their order; a section written again after it was erased goes to the end.
TEST_F(IniFileTest, ErasingManySectionsKeepsTheOthersInTheirPlaces)
{
    QByteArray file;
    QByteArray expected;
    for (int i = 0; i < 200; ++i) {
        const QByteArray n = QByteArray::number(i);
        file += "[S " + n + "]\r\nv=" + n + "\r\n";
        if (i % 4 == 0)
            expected += "[S " + n + "]\r\nv=" + n + (i == 8 ? "\r\nx=1\r\n" : "\r\n");
    }
    Put("many.ini", file + "[s 5]\r\nw=1\r\n");
    TIniFile ini(Path("many.ini"));
    for (int i = 0; i < 200; ++i) {
        if (i % 4 != 0)
            ini.EraseSection(QStringLiteral("S %1").arg(i));
    }
    EXPECT_FALSE(ini.SectionExists("s 5"));
    EXPECT_EQ(ini.ReadSections().size(), 50);
    ini.WriteInteger("s 8", "x", 1);  // into the section that stays
    ini.WriteInteger("S 7", "v", 70); // anew, at the end
    EXPECT_EQ(ini.ReadInteger("S 196", "V", 0), 196);
    ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(Get("many.ini").toStdString(), (expected + "[S 7]\r\nv=70\r\n").toStdString());
}

TEST_F(IniFileTest, EraseSectionAndDeleteKey)
{
    Put("a.ini", "[A]\nk=1\nK=2\nj=3\n[B]\nx=1\n[a]\nk=9\n");
    {
        TIniFile ini(Path("a.ini"));
        ini.DeleteKey("a", "K");
        EXPECT_FALSE(ini.ValueExists("A", "k"));
        EXPECT_EQ(ini.ReadString("A", "j", ""), "3");
        ini.EraseSection("b");
        EXPECT_FALSE(ini.SectionExists("B"));
        ini.DeleteKey("Missing", "k"); // harmless
        EXPECT_TRUE(ini.Modified());
    } // the destructor writes
    EXPECT_EQ(Get("a.ini"), QByteArray("[A]\r\nj=3\r\n[a]\r\nk=9\r\n"));
}

TEST_F(IniFileTest, TextIsWindows1252)
{
    Put("in.ini", QByteArray("[S]\nK=Gr\xF6\xDF" "e \xFC\x80\n"));
    TIniFile in(Path("in.ini"));
    EXPECT_EQ(in.ReadString("s", "k", ""), QString::fromUtf8("Größe ü€"));

    {
        TIniFile out(Path("out.ini"));
        out.WriteString(QString::fromUtf8("Maße"), "K", QString::fromUtf8("Ä €"));
        // A character outside the basic plane is one '?', and the file ends there.
        out.WriteString(QString::fromUtf8("Maße"), "J", QString::fromUtf8("a\U0001F600"));
    }
    EXPECT_EQ(Get("out.ini"), QByteArray("[Ma\xDF" "e]\r\nK=\xC4 \x80\r\nJ=a?\r\n"));
    TIniFile back(Path("out.ini"));
    EXPECT_EQ(back.ReadString(QString::fromUtf8("maße"), "k", "d"), QString::fromUtf8("Ä €"));
}

TEST_F(IniFileTest, ValuesThatReadingWouldChangeAreQuoted)
{
    const QString values[] = {"  padded ", "\"quoted\"", "plain", "", "a \"b\" c"};
    {
        TIniFile ini(Path("q.ini"));
        int i = 0;
        for (const QString& v : values)
            ini.WriteString("S", QString("K%1").arg(i++), v);
    }
    TIniFile ini(Path("q.ini"));
    int i = 0;
    for (const QString& v : values)
        EXPECT_EQ(ini.ReadString("S", QString("K%1").arg(i++), "d"), v);
    EXPECT_TRUE(Get("q.ini").contains("K2=plain\r\nK3=\r\n"));
}

TEST_F(IniFileTest, ReadIntegerAndReadBool)
{
    struct Case {
        const char* text;
        int expected; // with the default 77
    };
    const Case cases[] = {
        {"42", 42},         {" -12 ", -12},     {"+7", 7},          {"$1F", 31},
        {"0x1f", 31},       {"$ff00ff", 0xFF00FF}, {"$FFFFFFFF", -1}, {"-$10", -16},
        {"\"5\"", 5},       {"12abc", 77},      {"abc", 77},        {"", 77},
        {"$", 77},          {"$1G", 77},        {"1.5", 77},        {"99999999999", 77},
        {"2147483647", 2147483647}, {"-2147483648", INT32_MIN}, {"$123456789", 77},
    };
    QByteArray file = "[N]\n";
    for (size_t i = 0; i < std::size(cases); ++i)
        file += "k" + QByteArray::number(qulonglong(i)) + "=" + cases[i].text + "\n";
    Put("n.ini", file);
    TIniFile ini(Path("n.ini"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].text);
        const QString key = "K" + QString::number(i);
        EXPECT_EQ(ini.ReadInteger("n", key, 77), cases[i].expected);
        if (cases[i].expected == 77) {
            EXPECT_TRUE(ini.ReadBool("n", key, true));
            EXPECT_FALSE(ini.ReadBool("n", key, false));
        } else {
            EXPECT_EQ(ini.ReadBool("n", key, false), cases[i].expected != 0);
        }
    }
    Put("b.ini", "[B]\nzero=0\nminus=-1\n");
    TIniFile b(Path("b.ini"));
    EXPECT_FALSE(b.ReadBool("B", "zero", true));
    EXPECT_TRUE(b.ReadBool("B", "minus", false));
    EXPECT_TRUE(b.ReadBool("B", "missing", true));
}

TEST_F(IniFileTest, FloatsReadWithEitherSeparatorAndWriteTheLocaleOne)
{
    Put("f.ini", "[F]\ncomma=1,5\npoint=-2.25\nexp=1,5E-7\njunk=1,2,3\nword=abc\n");
    {
        TIniFile ini(Path("f.ini"));
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "COMMA", 0), 1.5);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "point", 0), -2.25);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "exp", 0), 1.5e-7);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "junk", 9.5), 9.5);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "word", 9.5), 9.5);
        EXPECT_DOUBLE_EQ(ini.ReadFloat("f", "missing", 9.5), 9.5);
    }

    struct Case {
        double value;
        QChar separator;
        const char* text;
    };
    const Case cases[] = {
        {0.1 + 0.2, u',', "0,3"},       {1.5, u'.', "1.5"},        {-2.75, u',', "-2,75"},
        {1e20, u',', "1E20"},           {1.5e-7, u',', "1,5E-7"},  {123456789.123456, u'.', "123456789.123456"},
        {100, u',', "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SetDecimalSeparatorForTesting(c.separator);
        TIniFile ini(Path("w.ini"));
        ini.WriteFloat("F", "V", c.value);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
        EXPECT_EQ(Get("w.ini"), QByteArray("[F]\r\nV=") + c.text + "\r\n");
        TIniFile back(Path("w.ini"));
        EXPECT_NEAR(back.ReadFloat("F", "V", 0), c.value, std::abs(c.value) * 1e-14);
    }
}

TEST_F(IniFileTest, MissingFileReadsEmptyAndIsNotCreatedWithoutChanges)
{
    {
        TIniFile ini(Path("none.ini"));
        EXPECT_TRUE(ini.ReadSections().isEmpty());
        EXPECT_EQ(ini.ReadInteger("A", "B", 3), 3);
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    }
    EXPECT_FALSE(QFile::exists(Path("none.ini")));
}

TEST_F(IniFileTest, CreatesTheMissingFolderAndFindsAnExistingFileInAnyCase)
{
    {
        TIniFile ini(Path("New/Deeper/x.ini"));
        ini.WriteString("S", "K", "V");
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
    }
    EXPECT_EQ(Get("New/Deeper/x.ini"), QByteArray("[S]\r\nK=V\r\n"));

    Put("settings/quorin.ini", "[OPTIONS]\nRASTER=1\n");
    TIniFile ini(dir.path() + "\\Settings\\QUORIN.INI");
    EXPECT_EQ(ini.FileName(), Path("settings/quorin.ini"));
    EXPECT_TRUE(ini.ReadBool("Options", "Raster", false));
}

TEST_F(IniFileTest, AFailedWriteIsReportedAndNotLost)
{
    Put("plain.txt", "I am a file");
    const QString target = Path("plain.txt/sub/x.ini"); // the parent is a regular file
    TScopedMessageResponder messages;
    {
        Ctx().CurrentLanguage = 1;
        TIniFile ini(target);
        ini.WriteString("S", "K", "V");
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
        EXPECT_TRUE(ini.Modified());
        EXPECT_TRUE(ini.LastError().startsWith("The file \"" + target + "\" cannot be written"))
            << ini.LastError().toStdString();
        EXPECT_EQ(ini.ReadString("S", "K", ""), "V"); // still in memory
        Ctx().CurrentLanguage = 0;
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
        EXPECT_TRUE(ini.LastError().contains("kann nicht geschrieben werden"));
        EXPECT_TRUE(messages.Requests().empty());
    } // the destructor tries once more and says so
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].type, mtError);
    EXPECT_TRUE(messages.Requests()[0].text.contains(target));
    EXPECT_EQ(Get("plain.txt"), QByteArray("I am a file"));
}

TEST_F(IniFileTest, FilesThatCannotBeReadWhole)
{
    // Nothing here may block or grow without bound; each reads as empty, says why, and is
    // never overwritten.
    ASSERT_EQ(::mkfifo(QFile::encodeName(Path("pipe.ini")).constData(), 0600), 0);
    Put("huge.ini", "[S]\r\nK=" + QByteArray(TIniFile::kMaxIniFileSize, 'v') + "\r\n");
    QDir().mkpath(Path("folder.ini"));
    TScopedMessageResponder messages;
    struct Case {
        QString name;
        const char* why;
    } const cases[] = {
        {Path("pipe.ini"), "keine gewöhnliche Datei"},
        {QStringLiteral("/dev/zero"), "keine gewöhnliche Datei"},
        {Path("folder.ini"), "keine gewöhnliche Datei"},
        {Path("huge.ini"), "zu groß"},
        {Path("neu.ini/"), "nennt einen Ordner"},
        {Path("folder.ini/."), "nennt einen Ordner"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        const qint64 sizeBefore = QFileInfo(c.name).size();
        {
            TIniFile ini(c.name);
            EXPECT_TRUE(ini.ReadSections().isEmpty());
            EXPECT_TRUE(ini.LastError().contains(QString::fromUtf8(c.why)))
                << ini.LastError().toStdString();
            ini.WriteString("S", "K", "neu");
            EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
            EXPECT_TRUE(ini.LastError().contains(QString::fromUtf8(c.why))) << ini.LastError().toStdString();
        }
        EXPECT_EQ(QFileInfo(c.name).size(), sizeBefore);
    }
    EXPECT_EQ(messages.Requests().size(), std::size(cases));
    EXPECT_FALSE(QFileInfo::exists(Path("neu.ini")));
}

TEST_F(IniFileTest, AFileChangedBetweenTwoObjectsIsReadAgain)
{
    // Objects made from one file share its parse; a change of the same size within the same
    // moment must still be seen, and so must the object's own write.
    Put("x.ini", "[S]\r\nK=1\r\n");
    EXPECT_EQ(TIniFile(Path("x.ini")).ReadInteger("S", "K", 0), 1);
    Put("x.ini", "[S]\r\nK=2\r\n");
    EXPECT_EQ(TIniFile(Path("x.ini")).ReadInteger("S", "K", 0), 2);
    {
        TIniFile ini(Path("x.ini"));
        ini.WriteInteger("S", "K", 3);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    }
    EXPECT_EQ(TIniFile(Path("x.ini")).ReadInteger("S", "K", 0), 3);
    TIniFile changed(Path("x.ini"));
    changed.WriteInteger("S", "L", 4); // a change to one object is not seen by the next
    EXPECT_FALSE(TIniFile(Path("x.ini")).ValueExists("S", "L"));
    changed.DiscardChanges();
}

// A file that refuses links is never written through one: the link stays, its target keeps
// its bytes, the failure names the cause; in place of a plain file it writes as ever.
TEST_F(IniFileTest, RefusingLinksNeverWritesThroughOne)
{
    Put(QStringLiteral("victim.txt"), "keep me\r\n");
    const QString link = Path(QStringLiteral("state.set"));
    ASSERT_TRUE(QFile::link(Path(QStringLiteral("victim.txt")), link));
    {
        TIniFile ini(link, TLinkPolicy::Refuse);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
        EXPECT_TRUE(ini.LastError().contains(QStringLiteral("symbolische Verknüpfung")))
            << ini.LastError().toStdString();
        ini.DiscardChanges();
    }
    EXPECT_EQ(Get(QStringLiteral("victim.txt")), "keep me\r\n");
    EXPECT_TRUE(QFileInfo(link).isSymLink());

    ASSERT_TRUE(QFile::remove(link));
    Put(QStringLiteral("state.set"), "[S]\r\nK=old\r\n");
    ASSERT_TRUE(QFile::setPermissions(link, QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    {
        TIniFile ini(link, TLinkPolicy::Refuse);
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("new"));
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
    }
    EXPECT_EQ(Get(QStringLiteral("state.set")), "[S]\r\nK=new\r\n");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("state.set"), QStringLiteral("victim.txt")}));

    // Settings held in memory write nowhere.
    TIniFile memory = TIniFile::InMemory();
    memory.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
    EXPECT_EQ(memory.UpdateFile(), TIniFile::TSave::Written);
    EXPECT_EQ(memory.ReadString(QStringLiteral("S"), QStringLiteral("K"), {}), QStringLiteral("v"));
}

// Nor is a link read: the keys of the file it points at would go into the file written once
// the link is gone (a state file in a folder others can write, saved by root).
TEST_F(IniFileTest, RefusingLinksNeverReadsThroughOne)
{
    Put(QStringLiteral("secret.ini"), "[SECRET]\r\nPassword=hunter2\r\n");
    const QString secret = Path(QStringLiteral("secret.ini"));
    const QString name = Path(QStringLiteral("P_Default.set"));
    ASSERT_TRUE(QFile::link(secret, name));
    {
        TIniFile ini(name, TLinkPolicy::Refuse);
        EXPECT_FALSE(ini.SectionExists(QStringLiteral("SECRET")));
        ASSERT_TRUE(QFile::remove(name)); // the link's owner takes it away before the write
        ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
        EXPECT_TRUE(ini.LastError().contains(QStringLiteral("symbolische Verknüpfung")))
            << ini.LastError().toStdString();
        ini.DiscardChanges();
    }
    EXPECT_FALSE(QFileInfo::exists(name));

    // A link that takes the name's place while it is read is refused as well: the name flips
    // between a plain file and a link as fast as it can while it is read again and again.
    Put(QStringLiteral("mine.set"), "[S]\r\nK=mine\r\n");
    const QByteArray plain = QFile::encodeName(Path(QStringLiteral("mine.set")));
    const QByteArray target = QFile::encodeName(name);
    // A jthread stops and joins on every way out of this test, a failed assertion's too: a
    // thread still running at the test's end would take the whole test process down.
    std::jthread flipper([&](std::stop_token stop) {
        const QByteArray linkName = target + ".link";
        const QByteArray copyName = target + ".copy";
        while (!stop.stop_requested()) {
            ::symlink(QFile::encodeName(secret).constData(), linkName.constData());
            ::rename(linkName.constData(), target.constData());
            ::link(plain.constData(), copyName.constData());
            ::rename(copyName.constData(), target.constData());
        }
    });
    int plainReads = 0;
    int refused = 0;
    // At least 3000 reads, and on until both kinds of name were met (bounded).
    for (int i = 0; i < 200000 && (i < 3000 || plainReads == 0 || refused == 0); ++i) {
        QByteArray bytes;
        QString error;
        if (ReadWholeFile(name, 1000, &bytes, &error, TLinkPolicy::Refuse)) {
            ++plainReads;
            ASSERT_EQ(bytes, "[S]\r\nK=mine\r\n");
        } else if (error.contains(QStringLiteral("symbolische Verknüpfung"))) {
            ++refused;
        }
    }
    flipper.request_stop();
    flipper.join();
    EXPECT_GT(plainReads, 0);
    EXPECT_GT(refused, 0);
    // Following links is still what the others do.
    QFile::remove(name);
    ASSERT_TRUE(QFile::link(secret, name));
    QByteArray bytes;
    EXPECT_TRUE(ReadWholeFile(name, 1000, &bytes));
    EXPECT_EQ(bytes, "[SECRET]\r\nPassword=hunter2\r\n");
}

// A file is read whole, also where its size said less than it holds (it grew meanwhile, or the
// system gives no size, as for /proc's files), and refused past the limit however it is found.
TEST_F(IniFileTest, AFileIsReadWholeUpToTheLimitWhateverItsSizeSaid)
{
    QFile cmdline(QStringLiteral("/proc/self/cmdline"));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    const QByteArray held = cmdline.readAll();
    ASSERT_GT(held.size(), 1);
    ASSERT_EQ(QFileInfo(cmdline).size(), 0) << "the system gives this file a size";
    Put("exact", QByteArray(70000, 'e'));
    struct TCase {
        QString name;
        qint64 limit;
        QByteArray expected; // empty: too large
    };
    for (const TCase& c : {TCase{cmdline.fileName(), 1 << 20, held},
                           TCase{cmdline.fileName(), held.size() - 1, {}},
                           TCase{Path("exact"), 70000, QByteArray(70000, 'e')},
                           TCase{Path("exact"), 69999, {}}}) {
        SCOPED_TRACE(qPrintable(c.name + u' ' + QString::number(c.limit)));
        QByteArray bytes;
        QString error;
        EXPECT_EQ(ReadWholeFile(c.name, c.limit, &bytes, &error), !c.expected.isEmpty());
        EXPECT_EQ(bytes, c.expected);
        EXPECT_EQ(error.contains(QStringLiteral("zu groß")), c.expected.isEmpty()) << qPrintable(error);
    }
}

// A write killed before its end leaves its temporary file (or the new content a write in place
// keeps) beside the file, under a name derived from the file's: the file's next save takes it
// (empty ones too), but not one a save under way holds (the save waits a moment for it, then fails
// naming it, the file as it was), nor any file a person named, however much it looks like one.
TEST_F(IniFileTest, LeftoversOfAKilledWriteGoAtTheNextSaveButNotThoseAWriterHoldsNorTheUsersFiles)
{
    const QString backup = Path(QStringLiteral("Backup.prj"));
    Put(QStringLiteral(".Backup.prj.tavrinol-tmp"), "full copy");
    Put(QStringLiteral(".Backup.prj.tavrinol-new"), "whole new content, the file whole since");
    QStringList kept = {
        "Backup.prj.bak", "Backup.prj.old", "Backup.prj.1", "Backup.prj.save", "Backup.prj.orig",
        "Backup.prj.tmp", "Backup.prj.BAK", "Backup.prj.old.1", "Backup.prj.3k9zq1x0a7b2c",
        ".Backup.prj.tavrinol-tmp-4711-3k9zq1x0a7b2c", // an earlier version's naming is not looked for
        ".Backup.prj.tavrinol-tmp.bak", "Backup.prj.tavrinol-tmp", ".Other.prj.tavrinol-tmp",
    };
    for (const QString& name : kept)
        Put(name, "mine");
    kept << QStringLiteral("Backup.prj");
    kept.sort();
    // Joined, so that a failure shows the names.
    const auto files = [&] {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden, QDir::Name).join(u' ').toStdString();
    };
    QString error;
    ASSERT_TRUE(WriteWholeFile(backup, "backup", &error, TLinkPolicy::Refuse)) << error.toStdString();
    EXPECT_EQ(files(), kept.join(u' ').toStdString());

    Put(QStringLiteral(".Backup.prj.tavrinol-tmp"), "");
    QFile held(Path(QStringLiteral(".Backup.prj.tavrinol-tmp")));
    ASSERT_TRUE(held.open(QIODevice::ReadOnly));
    ASSERT_EQ(::flock(held.handle(), LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(WriteWholeFile(backup, "again", &error, TLinkPolicy::Refuse));
    EXPECT_TRUE(error.contains(QStringLiteral(".Backup.prj.tavrinol-tmp\", wo"))) << error.toStdString();
    EXPECT_EQ(Get(QStringLiteral("Backup.prj")), "backup");
    QStringList withHeld = kept;
    withHeld << QStringLiteral(".Backup.prj.tavrinol-tmp");
    withHeld.sort();
    EXPECT_EQ(files(), withHeld.join(u' ').toStdString()) << "held, it is a save's own";
    held.close();
    ASSERT_TRUE(WriteWholeFile(backup, "backup", &error, TLinkPolicy::Refuse)) << error.toStdString();
    EXPECT_EQ(files(), kept.join(u' ').toStdString()) << "let go, it is a leftover";

    // Writers that save the file again and again at once take none of each other's temporary
    // files, not even those just made and still empty.
    const QByteArray bytes(64 * 1024, 'x');
    {
        std::jthread other([&] {
            for (int i = 0; i < 300; ++i)
                EXPECT_TRUE(WriteWholeFile(backup, bytes, nullptr, TLinkPolicy::Refuse)) << i;
        });
        for (int i = 0; i < 300; ++i)
            ASSERT_TRUE(WriteWholeFile(backup, bytes, &error, TLinkPolicy::Refuse)) << i << ": " << error.toStdString();
    }
    const auto leftovers = [&] {
        QStringList made = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        for (const QString& name : kept)
            made.removeOne(name);
        return made;
    };
    EXPECT_EQ(leftovers().join(u' ').toStdString(), "");

    // A write killed in the middle leaves a file that the next save takes.
    const QString fifo = Path(QStringLiteral("source"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    kept << QStringLiteral("source");
    const pid_t writer = ForkAlone();
    ASSERT_GE(writer, 0);
    if (writer == 0) // copies what comes through the pipe until it is killed
        ::_exit(CopyWholeFile(fifo, backup) ? 0 : 1);
    QFile pipe(fifo);
    ASSERT_TRUE(pipe.open(QIODevice::WriteOnly));
    pipe.write(bytes);
    pipe.flush();
    for (int i = 0; i < 2000 && leftovers().isEmpty(); ++i)
        QThread::msleep(5);
    ::kill(writer, SIGKILL);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);
    ASSERT_EQ(leftovers().join(u' ').toStdString(), ".Backup.prj.tavrinol-tmp");
    ASSERT_TRUE(WriteWholeFile(backup, "backup", &error, TLinkPolicy::Refuse)) << error.toStdString();
    EXPECT_EQ(leftovers().join(u' ').toStdString(), "");
}

// A settings write killed while it wrote the file in place leaves the file in parts and its whole
// content beside it: the next write in the file's turn takes that content for the file's, writes
// the file whole with its own keys merged in and takes the kept content away. One another user put
// there is not taken.
TEST_F(IniFileTest, TheNextWriteTakesWhatAWriteKilledMidwayKept)
{
    for (const bool others : {false, true}) {
        SCOPED_TRACE(others ? "another user's" : "the writer's own");
        Put("Settings/QUORIN.INI", "[S]\r\nk=1\r\n[T]\r\nj=1\r\nthe old ta");
        Put("Settings/.QUORIN.INI.tavrinol-new", "[S]\r\nk=2\r\n[T]\r\nj=2\r\n");
        if (others && (::geteuid() != 0 || ::chown(QFile::encodeName(Path("Settings/.QUORIN.INI.tavrinol-new")).constData(), 64010, 64010) != 0))
            GTEST_SKIP() << "giving a file to another user needs root";
        TIniFile ini(Path("Settings/QUORIN.INI"));
        ini.WriteInteger("U", "x", 1);
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
        EXPECT_EQ(Get("Settings/QUORIN.INI"), others ? QByteArray("[S]\r\nk=1\r\n[T]\r\nj=1\r\nthe old ta\r\n[U]\r\nx=1\r\n")
                                                     : QByteArray("[S]\r\nk=2\r\n[T]\r\nj=2\r\n[U]\r\nx=1\r\n"));
        EXPECT_FALSE(QFileInfo::exists(Path("Settings/.QUORIN.INI.tavrinol-new")));
    }
}

// A new file gets what the umask leaves (a fixed 0644 would show a state file to everybody).
TEST_F(IniFileTest, ANewFileTakesItsPermissionsFromTheUmask)
{
    for (const mode_t mask : {mode_t(077), mode_t(027), mode_t(022)}) {
        const mode_t before = ::umask(mask);
        const QString name = Path(QStringLiteral("new%1.set").arg(mask, 0, 8));
        {
            TIniFile ini(name, TLinkPolicy::Refuse);
            ini.WriteString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("v"));
            EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Written) << ini.LastError().toStdString();
        }
        ::umask(before);
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(name).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask) << std::oct << mask;
    }
}

// A copy has its source's permissions (never its set-ID bits, never more than the umask allows),
// whatever stood at the name before, a link put there included; a copy that saves into a
// document keeps the document's.
TEST_F(IniFileTest, ACopyHasItsSourcesPermissions)
{
    const mode_t umaskBefore = ::umask(022);
    struct Case {
        mode_t source;
        mode_t mask;
        mode_t copy;
    };
    const Case cases[] = {
        {0600, 022, 0600}, {0755, 022, 0755}, {0644, 022, 0644}, {04755, 022, 0755},
        {0444, 022, 0444}, {0666, 077, 0600}, {0755, 027, 0750},
    };
    const auto modeOf = [](const QString& name) {
        struct stat st {};
        return ::lstat(QFile::encodeName(name).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    Put(QStringLiteral("elsewhere"), "not to be written");
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::number(c.source, 8).toStdString() + " umask " + QString::number(c.mask, 8).toStdString());
        const QString source = Path(QStringLiteral("source"));
        const QString copy = Path(QStringLiteral("copy"));
        QFile::remove(source);
        Put(QStringLiteral("source"), "contents");
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.source), 0);
        for (const char* state : {"none", "wider", "link"}) {
            QFile::remove(copy);
            if (state == std::string("wider")) {
                Put(QStringLiteral("copy"), "old");
                ASSERT_EQ(::chmod(QFile::encodeName(copy).constData(), 0666), 0);
            } else if (state == std::string("link")) {
                ASSERT_TRUE(QFile::link(Path(QStringLiteral("elsewhere")), copy));
            }
            ::umask(c.mask);
            QString error;
            const bool copied = CopyOpenedFile(TOpenedFile::Open(source), copy, &error);
            ::umask(022);
            ASSERT_TRUE(copied) << state << " " << error.toStdString();
            EXPECT_EQ(modeOf(copy), c.copy) << state;
            EXPECT_EQ(Get(QStringLiteral("copy")), "contents") << state;
        }
    }
    EXPECT_EQ(Get(QStringLiteral("elsewhere")), "not to be written");
    // Saved into a document, the document keeps its permissions.
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("source"))).constData(), 0600), 0);
    Put(QStringLiteral("document"), "old");
    ASSERT_EQ(::chmod(QFile::encodeName(Path(QStringLiteral("document"))).constData(), 0644), 0);
    ASSERT_TRUE(CopyWholeFile(Path(QStringLiteral("source")), Path(QStringLiteral("document"))));
    EXPECT_EQ(modeOf(Path(QStringLiteral("document"))), 0644u);
    EXPECT_EQ(Get(QStringLiteral("document")), "contents");
    ::umask(umaskBefore);
}

// A copy reports how far it is after each piece; stopped there, it leaves the file at the name
// as it was and no piece of itself beside it.
TEST_F(IniFileTest, ACopyStoppedOnTheWayLeavesNoPartOfItself)
{
    Put(QStringLiteral("source"), QByteArray(300 * 1000, 's'));
    Put(QStringLiteral("copy"), "old");
    const TOpenedFile source = TOpenedFile::Open(Path(QStringLiteral("source")));
    ASSERT_TRUE(source.IsOpen());
    QList<qint64> told;
    QString error;
    EXPECT_FALSE(CopyOpenedFile(source, Path(QStringLiteral("copy")), &error, [&](qint64 copied) {
        told << copied;
        return told.size() < 2;
    }));
    EXPECT_EQ(error, QStringLiteral("abgebrochen"));
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(Get(QStringLiteral("copy")), "old");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList({QStringLiteral("copy"), QStringLiteral("source")}));

    told.clear();
    ASSERT_TRUE(CopyOpenedFile(source, Path(QStringLiteral("copy")), &error, [&](qint64 copied) {
        told << copied;
        return true;
    })) << error.toStdString();
    EXPECT_EQ(told.last(), 300 * 1000);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    EXPECT_EQ(Get(QStringLiteral("copy")), QByteArray(300 * 1000, 's'));
}

// A file written by another user (root) stays its owner's, with its group and permissions,
// whichever way it is written.
TEST_F(IniFileTest, AWriteKeepsTheFilesOwner)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    constexpr uid_t owner = 1234;
    constexpr gid_t group = 1235;
    for (const TLinkPolicy links : {TLinkPolicy::Follow, TLinkPolicy::Refuse}) {
        const QString name = Path(QStringLiteral("project.prj"));
        Put(QStringLiteral("project.prj"), "old");
        const QByteArray encoded = QFile::encodeName(name);
        ASSERT_EQ(::chown(encoded.constData(), owner, group), 0);
        ASSERT_EQ(::chmod(encoded.constData(), 0640), 0);
        QString error;
        ASSERT_TRUE(WriteWholeFile(name, "new", &error, links)) << error.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(encoded.constData(), &st), 0);
        EXPECT_EQ(st.st_uid, owner);
        EXPECT_EQ(st.st_gid, group);
        EXPECT_EQ(st.st_mode & 07777, 0640u);
        EXPECT_EQ(Get(QStringLiteral("project.prj")), "new");
    }
}

// A write keeps the access control list of the file it replaces, which lets others write or read
// it: those whom it let write the file before still may.
TEST_F(IniFileTest, AWriteKeepsTheFilesAccessList)
{
    const QByteArray list = AccessList(
        {{kOwner, 6, kNone}, {kUser, 6, 64002}, {kOwningGroup, 4, kNone}, {kMask, 6, kNone}, {kOthers, 0, kNone}});
    for (const TLinkPolicy links : {TLinkPolicy::Follow, TLinkPolicy::Refuse}) {
        const QString name = Path(QStringLiteral("QUORIN.INI"));
        Put(QStringLiteral("QUORIN.INI"), "old");
        const QByteArray encoded = QFile::encodeName(name);
        if (!PutAccessList(encoded, "system.posix_acl_access", list))
            GTEST_SKIP() << "the file system keeps no access control lists";
        QString error;
        ASSERT_TRUE(WriteWholeFile(name, "new", &error, links)) << error.toStdString();
        QByteArray kept(64, '\0');
        const ssize_t n = ::getxattr(encoded.constData(), "system.posix_acl_access", kept.data(),
                                     size_t(kept.size()));
        EXPECT_EQ(kept.left(std::max<ssize_t>(n, 0)), list)
            << "the write dropped the list (links followed: " << (links == TLinkPolicy::Follow) << ")";
        EXPECT_EQ(Get(QStringLiteral("QUORIN.INI")), "new");
    }
}

TEST_F(IniFileTest, AFullDiskKeepsTheOldFiles)
{
    TFullDisk disk;
    if (!disk.Mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString iniName = disk.Path(QStringLiteral("QUORIN.INI"));
    const QString plainName = disk.Path(QStringLiteral("plain.dat"));
    {
        TIniFile ini(iniName);
        ini.WriteString("Options", "Raster", "1");
        ASSERT_EQ(ini.UpdateFile(), TIniFile::TSave::Written);
    }
    ASSERT_TRUE(WriteWholeFile(plainName, "old"));
    const QByteArray oldIni = [&] {
        QFile f(iniName);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    disk.Fill();

    TScopedMessageResponder messages;
    {
        TIniFile ini(iniName);
        ini.WriteString("History", "D1", QString(3000, u'p'));
        EXPECT_EQ(ini.UpdateFile(), TIniFile::TSave::Failed);
        EXPECT_FALSE(ini.LastError().isEmpty());
    } // the destructor tries once more and reports it
    EXPECT_EQ(messages.Requests().size(), 1u);
    QString error;
    EXPECT_FALSE(WriteWholeFile(plainName, QByteArray(3000, 'n'), &error));
    EXPECT_FALSE(error.isEmpty());

    QFile ini(iniName);
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), oldIni);
    QByteArray plain;
    ASSERT_TRUE(ReadWholeFile(plainName, 100, &plain));
    EXPECT_EQ(plain, "old");
}

// The copy, the picture and the append on a full disk: each fails with a reason, the copy and
// the picture leave the old file as it was, the append cuts back to the last whole record.
TEST_F(IniFileTest, CopiesPicturesAndAppendsOnAFullDiskKeepWhatWasThere)
{
    TFullDisk disk;
    if (!disk.Mount())
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    const QString copied = disk.Path(QStringLiteral("program"));
    const QString picture = disk.Path(QStringLiteral("plot.bmp"));
    const QString log = disk.Path(QStringLiteral("log.txt"));
    ASSERT_TRUE(WriteWholeFile(copied, "old program"));
    ASSERT_TRUE(WriteWholeFile(picture, "old picture"));
    ASSERT_TRUE(AppendToFile(log, "line 1\n"));
    Put(QStringLiteral("big"), QByteArray(30000, 'b'));  // on the ordinary disk
    QImage image(60, 60, QImage::Format_RGB32);
    image.fill(Qt::red);
    disk.Fill();

    QString error;
    EXPECT_FALSE(CopyWholeFile(Path(QStringLiteral("big")), copied, &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(WriteImageFile(picture, image, "BMP", &error));
    EXPECT_FALSE(error.isEmpty());
    error.clear();
    EXPECT_FALSE(AppendToFile(log, QByteArray(20000, 'x'), &error));
    EXPECT_FALSE(error.isEmpty());
    for (const auto& [name, old] : {std::pair{copied, QByteArray("old program")},
                                    std::pair{picture, QByteArray("old picture")},
                                    std::pair{log, QByteArray("line 1\n")}}) {
        QByteArray bytes;
        ASSERT_TRUE(ReadWholeFile(name, 1 << 20, &bytes));
        EXPECT_EQ(bytes, old) << qPrintable(name);
    }
    // Room again: the copy is whole and the picture reads back.
    QFile::remove(disk.Path(QStringLiteral(".filler")));
    EXPECT_TRUE(CopyWholeFile(Path(QStringLiteral("big")), copied));
    EXPECT_EQ(QFileInfo(copied).size(), 30000);
    EXPECT_TRUE(WriteImageFile(picture, image, "BMP"));
    EXPECT_EQ(QImage(picture).pixel(5, 5), qRgb(255, 0, 0));
}

} // namespace


