// The compile command: the folder and name it proposes, the files it writes, the data files of
// one name, a failed "comp.mod", and the compiled program started on its own.

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "common/FullDisk.h"
#include "common/StoppedTurnHolder.h"
#include "common/WithoutWriteOverride.h"

#include "comm/dde/DdeClient.h"
#include "comm/dde/DdeServer.h"
#include "platform/DdeConversation.h"

#include "components/core/SimulationStop.h"
#include "components/digital/Gates.h"
#include "components/file/FileComponents.h"
#include "components/file/Sampler.h"
#include "components/file/UserLibrary.h"
#include "components/media/MediaPlayer.h"
#include "platform/DynamicLibrary.h"
#include "platform/IniFile.h"
#include "components/signal/Sound.h"
#include "components/signal/ValueBlocks.h"
#include "core/circuit/Makro.h"
#include "frontpanel/Design.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/decor/Decor.h"
#include "frontpanel/elements/recorders/Tabelle.h"
#include "frontpanel/elements/recorders/YtRecorder.h"
#include "hardware/framework/device/BtHardware.h"
#include "platform/JudgedFile.h"
#include "platform/MediaProcess.h"
#include "platform/MessageBox.h"
#include "platform/Progress.h"
#include "platform/WriteTurn.h"
#include "shell/mainwindow/ProjectFiles.h"
#include "shell/tools/CompileCommand.h"
#include "ui/CompileWindow.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalServer>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QThread>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <thread>
#include <tuple>

#include <grp.h>
#include <pwd.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

class CompileTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        // Files made here are readable by others, as most users' are: a private one is asked about.
        m_umask = ::umask(022);
        MainWindowFixture::SetUp();
        ASSERT_TRUE(out.isValid());
        // So is the folder they lie in: a file no other user can reach is asked about too.
        ASSERT_EQ(::chmod(QFile::encodeName(dir.path()).constData(), 0755), 0);
        f = &Make();
        window = std::make_unique<TCompiler>();
        command = std::make_unique<TCompileCommand>(*window, *f->Projects(), *f->MainBoard());
        // A stand-in for the running program.
        WriteFile(QStringLiteral("tavrinol40"), QByteArray("#!/bin/sh\n"));
        QFile::setPermissions(dir.filePath(QStringLiteral("tavrinol40")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        command->ExecutableFile = dir.filePath(QStringLiteral("tavrinol40"));
        command->ProgramFolder = Ctx().ProgramFolder;
    }
    void TearDown() override
    {
        command.reset();
        window.reset();
        MainWindowFixture::TearDown();
        ::umask(m_umask);
    }
    // A sound component with this file on a board.
    TBTSound* AddSound(TPlatine& board, const QString& file, int column)
    {
        auto sound = NewObject<TBTSound>();
        sound->FileName = file;
        sound->MoveBy(500 * column, 0);
        return static_cast<TBTSound*>(board.AddComponent(std::move(sound)));
    }
    QString Target(const char* name) const { return out.filePath(QString::fromLatin1(name)); }
    // A folder all users may add to, with the sticky bit (as /tmp), under the output folder,
    // which is opened to other users.
    QString StickyFolder() const
    {
        EXPECT_EQ(::chmod(QFile::encodeName(out.path()).constData(), 0755), 0);
        const QString shared = Target("shared");
        EXPECT_TRUE(QDir().mkpath(shared));
        EXPECT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
        return shared;
    }
    // Starts a compiled program in its folder, headless.
    static void Start(QProcess& program, const QString& folder, const QString& file,
                      const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        env.insert(extra);
        program.setProcessEnvironment(env);
        program.setWorkingDirectory(folder);
        program.start(folder + u'/' + file, {});
    }
    // Waits until the started program ends by itself (two minutes at most, else it is ended):
    // false when it did not; *said: what it wrote to its error output.
    static bool RunToItsEnd(QProcess& program, QString* said)
    {
        bool ended = program.waitForStarted(30000) && program.waitForFinished(120000);
        if (!ended) {
            program.kill();
            program.waitForFinished();
        }
        *said = QString::fromLocal8Bit(program.readAllStandardError());
        return ended;
    }
    // What a compile told: its status lines and the boxes it showed.
    QString Said() const
    {
        QStringList said = command->StatusLines();
        for (const TMessageRequest& request : messages.Requests())
            said << QStringLiteral("[box] ") + request.text;
        return said.join(u'\n');
    }
    bool Compile(const QString& folder, const QString& program)
    {
        window->CompilePath->setText(folder);
        window->FileEdit->setText(program);
        return command->CompileButtonClick(false);
    }
    // Compiles into a folder, then puts a link (the user's, or another user's: uid 65534) in
    // place of its "Settings" folder and compiles into it again, once put in place whole and
    // once written into.
    void RecompileOverALink(bool theirs);

    TForm1* f = nullptr;
    QTemporaryDir out;
    std::unique_ptr<TCompiler> window;
    std::unique_ptr<TCompileCommand> command;
    TScopedMessageResponder messages;
    mode_t m_umask = 022;
};

// A device that needs two files of its maker beside the program.
class TMakerFilesDevice : public TIOInterface {
public:
    TV_CLASS_NAME(TMakerFilesDevice)
    static const TDeviceDescription Description;
    TMakerFilesDevice() { Describe(Description); }
};
const TDeviceDescription TMakerFilesDevice::Description{
    .Name = "TMakerFilesDevice", .Prefix = {"MF"}, .PaletteName = {"Maker files"},
    .Caption = {"MF"}, .MakerFiles = {"MAKER.DLL", "maker-driver.bin"}};

bool HasError(const QStringList& lines)
{
    return lines.filter(QStringLiteral("FEHLER")).size() > 0;
}

// Runs act in a child process as another user (nobody), as someone else on the machine would;
// true when it did what it was to do.
bool AsAnotherUser(const std::function<bool()>& act)
{
    const pid_t child = ::fork();
    if (child == 0) {
        const bool done = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0
                          && ::setuid(65534) == 0 && act();
        ::_exit(done ? 0 : 1);
    }
    int status = 0;
    return child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status)
           && WEXITSTATUS(status) == 0;
}

QByteArray Contents(const QString& file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every entry of the folder, hidden ones too.
QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                      | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Writes a file, with the folders it lies in.
bool Put(const QString& path, const QByteArray& text)
{
    QFile file(path);
    return QDir().mkpath(QFileInfo(path).absolutePath()) && file.open(QIODevice::WriteOnly)
           && file.write(text) == text.size();
}

// Every file below the folder, by its path in it, hidden ones too.
QStringList Files(const QString& folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    files.sort();
    return files;
}

} // namespace

// The project's folder keeps its case (in another case it would be another folder); the
// proposed folder's own name is in lower case.
TEST_F(CompileTest, ProposesFolderAndNameFromTheProject)
{
    Ctx().ProjectFolder = QStringLiteral("/Work/");
    command->Prepare();
    EXPECT_EQ(window->CompilePath->text(), QStringLiteral("/Work/compilation_/"));
    EXPECT_EQ(window->FileEdit->text(), QStringLiteral("compilation"));
    EXPECT_EQ(window->FolderName, QStringLiteral("Compilation_"));

    f->Projects()->SetProjectName(QStringLiteral("/Work/Oven.prj"));
    command->Prepare();
    EXPECT_EQ(window->CompilePath->text(), QStringLiteral("/Work/compilation_oven/"));
    EXPECT_EQ(window->FileEdit->text(), QStringLiteral("oven"));
}

// The program, the project as comp.mod, the settings, the device settings and the data files
// of components inside macros; the project keeps its name and ordinary saves their format.
TEST_F(CompileTest, WritesTheProgramFolderAndKeepsTheProject)
{
    WriteFile(QStringLiteral("SPRACHE.INI"), "[Sprache]\r\nSprache=1\r\n");
    WriteFile(QStringLiteral("Settings/COMPORTS.INI"), "[Ports]\r\nCOM5=/dev/ttyUSB0\r\n");
    WriteFile(QStringLiteral("ping.wav"), "RIFF");  // in the project's folder
    TPlatine& board = *f->MainBoard();
    board.AddComponent(NewObject<TBTAnd>());
    auto macro = NewObject<TMakro>();
    macro->SetMacroName(QStringLiteral("Glocke"));
    TMakro* m = static_cast<TMakro*>(board.AddComponent(std::move(macro)));
    AddSound(*board.CreateInnerBoard(*m), dir.filePath(QStringLiteral("ping.wav")), 0);
    const QString project = dir.filePath(QStringLiteral("Oven.prj"));
    ASSERT_TRUE(f->Projects()->SaveProject(project));
    Ctx().ProjectFolder = dir.path();

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("oven")));
    const QStringList lines = command->StatusLines();
    EXPECT_FALSE(HasError(lines)) << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(lines.last(), QStringLiteral("Fertig."));
    for (const char* file : {"dist/oven", "dist/comp.mod", "dist/Sprache.ini",
                             "dist/Settings/HARDWARE.INI", "dist/Settings/COMPORTS.INI", "dist/ping.wav"})
        EXPECT_TRUE(QFileInfo(Target(file)).isFile()) << file;
    // The list names the files as they are written.
    for (const char* line : {"Sprache.ini ... OK", "COMPORTS.INI ... OK", "HARDWARE.INI ... OK"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n" << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(QFileInfo(Target("dist/Data")).isDir());
    EXPECT_TRUE(QFileInfo(Target("dist/oven")).isExecutable());

    EXPECT_EQ(f->Projects()->ProjectFileName, project);
    EXPECT_FALSE(f->Projects()->CompiledCopy);
    EXPECT_EQ(f->Projects()->History[0], project);
    EXPECT_FALSE(f->Projects()->Modified()) << "a compile changes nothing the project saves";

    // comp.mod reads back as the compiled program reads it.
    TProjectFiles reader;
    TPlatine loaded;
    reader.MainBoard = &loaded;
    reader.BindBoard(loaded);
    reader.CompiledCopy = true;
    ASSERT_TRUE(reader.OpenProject(Target("dist/comp.mod")));
    TMakro* bell = nullptr;
    for (const auto& item : loaded.CircuitItems())
        if (auto* m2 = dynamic_cast<TMakro*>(item.get()))
            bell = m2;
    ASSERT_NE(bell, nullptr);
    EXPECT_EQ(bell->MacroName(), QStringLiteral("Glocke"));
    ASSERT_NE(bell->InnerBoard(), nullptr);
    bool soundFound = false;
    for (const auto& item : bell->InnerBoard()->CircuitItems())
        if (auto* sound = dynamic_cast<TBTSound*>(item.get()))
            soundFound = sound->FileName.endsWith(QStringLiteral("ping.wav"));
    EXPECT_TRUE(soundFound);

    // Compiling again asks before it overwrites, naming the folder and its owner; No writes
    // nothing.
    messages.Clear();
    messages.Answer(mrNo);
    EXPECT_FALSE(Compile(Target("dist/"), QStringLiteral("oven")));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].caption, QStringLiteral("Compiler"));
    EXPECT_TRUE(messages.Requests()[0].text.startsWith(
        QStringLiteral("Das Zielverzeichnis existiert schon. Es stammt von einer früheren "
                       "Compilierung und wird durch das neue ersetzt")))
        << qPrintable(messages.Requests()[0].text);
    const passwd* user = ::getpwuid(::geteuid());
    ASSERT_NE(user, nullptr);
    EXPECT_TRUE(messages.Requests()[0].text.endsWith(
        QFileInfo(Target("dist")).canonicalFilePath() + QStringLiteral("\nEigentümer: ") + QString::fromLocal8Bit(user->pw_name)))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_TRUE(command->StatusLines().last().endsWith(QStringLiteral(" ... *** NICHT ERSTELLT ***")));
}

// Two different files of one name cannot both lie in the program folder: the first is copied,
// the second refused with its line marked and a message naming both.
TEST_F(CompileTest, DataFilesOfOneNameAreNotOverwritten)
{
    WriteFile(QStringLiteral("a/signal.wav"), "first");
    WriteFile(QStringLiteral("b/signal.wav"), "second");
    AddSound(*f->MainBoard(), dir.filePath(QStringLiteral("a/signal.wav")), 0);
    AddSound(*f->MainBoard(), dir.filePath(QStringLiteral("b/signal.wav")), 1);
    AddSound(*f->MainBoard(), dir.filePath(QStringLiteral("a/signal.wav")), 2);  // the same file again
    messages.Answer(mrYes);  // both lie outside the project's folder: the first goes along

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    QFile copy(Target("dist/signal.wav"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("first"));
    const QStringList lines = command->StatusLines();
    EXPECT_EQ(lines.filter(QStringLiteral("signal.wav ... OK")).size(), 1);
    EXPECT_EQ(lines.filter(QStringLiteral("signal.wav ... *** FEHLER ***")).size(), 1);
    ASSERT_EQ(messages.Requests().size(), 2u);
    // Only the file that can go along is asked about.
    EXPECT_TRUE(messages.Requests()[0].text.contains(dir.filePath(QStringLiteral("a/signal.wav"))));
    EXPECT_FALSE(messages.Requests()[0].text.contains(dir.filePath(QStringLiteral("b/signal.wav"))));
    EXPECT_EQ(messages.Requests()[1].type, mtWarning);
    EXPECT_TRUE(messages.Requests()[1].text.contains(QStringLiteral("signal.wav")));
}

// A project received from elsewhere: what it names outside its folder and the Data folder, a
// private file and a hidden one (also in the project's folder, as a project saved in the home
// folder names "~/.netrc") go along only when the user agrees to the one question (a link counts
// as the file it leads to); no data file takes the place of a file the compile writes itself or
// of one Qt or the system's loader reads beside the program, in any case as the compiled program
// compares names; and every copy keeps its source's permissions.
TEST_F(CompileTest, AReceivedProjectCopiesOnlyWhatItMayWithItsPermissions)
{
    const auto setMode = [this](const char* file, mode_t mode) {
        ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QString::fromUtf8(file))).constData(), mode), 0);
    };
    const auto modeOf = [this](const char* file) {
        struct stat st {};
        return ::stat(QFile::encodeName(Target(file)).constData(), &st) == 0 ? st.st_mode & 07777 : 0u;
    };
    setMode("tavrinol40", 0755);
    WriteFile(QStringLiteral("home/.ssh/id_rsa"), "secret");
    setMode("home/.ssh/id_rsa", 0600);
    WriteFile(QStringLiteral("proj/private.txt"), "mine");
    setMode("proj/private.txt", 0600);
    WriteFile(QStringLiteral("proj/.netrc"), "machine");
    setMode("proj/.netrc", 0600);
    WriteFile(QStringLiteral("proj/.profile"), "profile");
    WriteFile(QStringLiteral("Data/table.txt"), "table");
    ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("home/.ssh/id_rsa")),
                            dir.filePath(QStringLiteral("proj/key"))));
    // Files of the project named as the compile's own (the program, its project, the language,
    // the state and the settings files, the web server), or as what Qt and the loader read
    // beside a program; the long s folds to the language file's s.
    const char* const taken[] = {"evil", "comp.mod", "SPRACHE.INI", "COMP_Default.set",
                                 "tvwebserver", "settings", "hardware.ini", "qt.conf",
                                 "QT.CONF", "\u017fprache.ini", "imageformats", "platforms",
                                 "libQt6Core.so.6", "libevil.so"};
    for (const char* name : taken)
        WriteFile(QStringLiteral("proj/") + QString::fromUtf8(name), "#!/bin/sh\necho taken\n");
    setMode("proj/evil", 0755);
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));

    QStringList named = {dir.filePath(QStringLiteral("home/.ssh/id_rsa")),
                         dir.filePath(QStringLiteral("proj/key")),
                         dir.filePath(QStringLiteral("proj/private.txt")),
                         dir.filePath(QStringLiteral("proj/.netrc")),
                         dir.filePath(QStringLiteral("proj/.profile")), QStringLiteral("table.txt")};
    for (const char* name : taken)
        named << dir.filePath(QStringLiteral("proj/") + QString::fromUtf8(name));
    int column = 0;
    for (const QString& file : named) {
        auto reader = NewObject<TBTFileRead>();
        reader->FileName = file;
        f->MainBoard()->AddComponent(std::move(reader))->MoveBy(500 * column++, 0);
    }
    // A user library may have a library's name, but not one the loader looks for.
    WriteFile(QStringLiteral("proj/libm.so.6"), "#!/bin/sh\necho taken\n");
    auto library = NewObject<TBTDLL>();
    library->LibraryFile = dir.filePath(QStringLiteral("proj/libm.so.6"));
    f->MainBoard()->AddComponent(std::move(library))->MoveBy(500 * column++, 0);
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("proj/evil.prj"))));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("evil")));  // the question's default: No
    const QStringList lines = command->StatusLines();
    ASSERT_EQ(messages.Requests().size(), 2u) << qPrintable(lines.join(u'\n'));
    const QString question = messages.Requests()[0].text;
    EXPECT_EQ(messages.Requests()[0].buttons, mbYesNo);
    EXPECT_EQ(messages.Requests()[0].defaultResult, mrNo);
    EXPECT_TRUE(question.contains(dir.filePath(QStringLiteral("home/.ssh/id_rsa")) +
                                  QStringLiteral(" (außerhalb, privat)")));
    EXPECT_TRUE(question.contains(dir.filePath(QStringLiteral("proj/key")) + QStringLiteral(" -> ")));
    EXPECT_TRUE(question.contains(QStringLiteral("private.txt (privat)")));
    EXPECT_TRUE(question.contains(QStringLiteral(".netrc (privat, versteckt)")));
    EXPECT_TRUE(question.contains(QStringLiteral(".profile (versteckt)")));
    EXPECT_FALSE(question.contains(QStringLiteral("table.txt")));
    for (const char* name : {"id_rsa", "key", "private.txt", ".netrc", ".profile"}) {
        EXPECT_FALSE(QFileInfo::exists(Target("dist/") + QString::fromLatin1(name))) << name;
        EXPECT_TRUE(lines.contains(QString::fromLatin1(name) + QStringLiteral(" ... *** NICHT KOPIERT ***")))
            << name << "\n" << qPrintable(lines.join(u'\n'));
    }
    // The names are the compiled program's own; each data file that would take one is refused.
    const QString collisions = messages.Requests()[1].text;
    QStringList refused;
    for (const char* name : taken)
        refused << QString::fromUtf8(name);
    refused << QStringLiteral("libm.so.6");
    for (const QString& name : refused) {
        EXPECT_TRUE(lines.contains(name + QStringLiteral(" ... *** FEHLER ***")))
            << qPrintable(name) << "\n" << qPrintable(lines.join(u'\n'));
        EXPECT_TRUE(collisions.contains(dir.filePath(QStringLiteral("proj/") + name))) << qPrintable(name);
        QFile file(Target("dist/") + name);
        EXPECT_FALSE(file.open(QIODevice::ReadOnly) && file.readAll().contains("taken")) << qPrintable(name);
    }
    QFile program(Target("dist/evil"));
    ASSERT_TRUE(program.open(QIODevice::ReadOnly));
    EXPECT_EQ(program.readAll(), QByteArray("#!/bin/sh\n"));
    EXPECT_EQ(modeOf("dist/evil"), 0755u);
    EXPECT_EQ(modeOf("dist/table.txt"), 0644u);

    // Asked again and answered Yes, the files asked about go along, private as they were.
    messages.Clear();
    messages.Answer(mrYes);  // the folder exists
    messages.Answer(mrYes);  // the files asked about
    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("evil")));
    EXPECT_EQ(modeOf("dist/id_rsa"), 0600u);
    EXPECT_EQ(modeOf("dist/key"), 0600u);
    EXPECT_EQ(modeOf("dist/private.txt"), 0600u);
    EXPECT_EQ(modeOf("dist/.profile"), 0644u);
    EXPECT_FALSE(QFileInfo(Target("dist/key")).isSymLink());
}

// A data file is judged as it is opened and copied from that opening: a link in the project's
// folder turned to a private file elsewhere after the compile has looked at it (while its
// question stands, or at any moment, by another process swapping it in a loop) never brings
// that file into the compiled folder.
TEST_F(CompileTest, ALinkSwappedAfterItWasJudgedBringsNoOtherFile)
{
    WriteFile(QStringLiteral("proj/good.txt"), "good");
    WriteFile(QStringLiteral("home/secret.txt"), "secret");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("home/secret.txt"))).constData(), 0600), 0);
    WriteFile(QStringLiteral("other/asked.txt"), "asked");
    const QByteArray good = QFile::encodeName(dir.filePath(QStringLiteral("proj/good.txt")));
    const QByteArray secret = QFile::encodeName(dir.filePath(QStringLiteral("home/secret.txt")));
    const QByteArray link = QFile::encodeName(dir.filePath(QStringLiteral("proj/data.txt")));
    const auto pointAt = [&link](const QByteArray& to, const QByteArray& temporary) {
        ::unlink(temporary.constData());
        return ::symlink(to.constData(), temporary.constData()) == 0
               && ::rename(temporary.constData(), link.constData()) == 0;
    };
    ASSERT_TRUE(pointAt(good, link + ".new"));
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    int column = 0;
    for (const char* file : {"proj/data.txt", "other/asked.txt"}) {
        auto reader = NewObject<TBTFileRead>();
        reader->FileName = dir.filePath(QString::fromLatin1(file));
        f->MainBoard()->AddComponent(std::move(reader))->MoveBy(500 * column++, 0);
    }
    const auto copied = [this] {
        QFile file(Target("dist/data.txt"));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };

    // Turned while the question about the other file stands, which is answered No.
    bool turnWhileAsked = true;
    SetMessageResponder([&](const TMessageRequest& request) {
        if (request.buttons == mbYesNo && request.text.contains(QStringLiteral("asked.txt"))) {
            if (turnWhileAsked)
                pointAt(secret, link + ".new");
            return int(mrNo);
        }
        return int(mrYes);
    });
    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    EXPECT_EQ(copied(), QByteArray("good"));

    // Swapped in a loop by another thread while the project is compiled again and again.
    turnWhileAsked = false;
    std::atomic<bool> stop = false;
    std::thread swapper([&] {
        for (bool toSecret = true; !stop; toSecret = !toSecret)
            pointAt(toSecret ? secret : good, link + ".swap");
    });
    int leaked = 0;
    for (int i = 0; i < 20; ++i) {
        Compile(Target("dist/"), QStringLiteral("anlage"));
        leaked += copied() == QByteArray("secret");
    }
    stop = true;
    swapper.join();
    SetMessageResponder({});
    EXPECT_EQ(leaked, 0);
}

// A project may name more data files than a process usually may hold open: each stays open from
// the plan to its copy, and all of them go along.
TEST_F(CompileTest, MoreDataFilesThanTheUsualOpenFileLimitAllGoAlong)
{
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
    const auto open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).size());
    if (before.rlim_max < open + 400)
        GTEST_SKIP() << "the system lets this process hold too few files open";
    struct rlimit low = before;
    low.rlim_cur = open + 20;
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    const auto restore = qScopeGuard([before] { ::setrlimit(RLIMIT_NOFILE, &before); });
    for (int i = 0; i < 60; ++i) {
        const QString name = QStringLiteral("proj/d%1.txt").arg(i);
        WriteFile(name, name.toUtf8());
        auto reader = NewObject<TBTFileRead>();
        reader->FileName = dir.filePath(name);
        f->MainBoard()->AddComponent(std::move(reader))->MoveBy(500 * (i % 20), 300 * (i / 20));
    }
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    const QStringList lines = command->StatusLines();
    EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^d\\d+\\.txt \\.\\.\\. OK$"))).size(), 60)
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(low.rlim_cur, [] { struct rlimit now {}; ::getrlimit(RLIMIT_NOFILE, &now); return now.rlim_cur; }())
        << "the limit is the process's as before";
}

TEST_F(CompileTest, TheMakerFilesOfADeviceGoBesideTheProgramWhereThereAreAny)
{
    WriteFile(QStringLiteral("MAKER.DLL"), "library");
    f->MainBoard()->AddComponent(TBTHardware::CreateWith(std::make_unique<TMakerFilesDevice>()));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    QFile copy(Target("dist/MAKER.DLL"));
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("library"));
    // A file the program folder does not hold is no error: the system may provide it.
    EXPECT_FALSE(QFile::exists(Target("dist/maker-driver.bin")));
    EXPECT_FALSE(HasError(command->StatusLines()));
}

// comp.mod that cannot be written (here: larger than the process may write) stops the compile
// with a message and nothing is left; the project's name and the format of later saves are
// untouched.
TEST_F(CompileTest, FailedProjectWriteStopsTheCompile)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    const QString project = dir.filePath(QStringLiteral("Oven.prj"));
    ASSERT_TRUE(f->Projects()->SaveProject(project));
    ASSERT_GT(QFileInfo(project).size(), 64);
    struct rlimit before {};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    const auto signal = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = before;
    small.rlim_cur = 64;  // the stand-in program fits, the project does not
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool compiled = Compile(Target("dist/"), QStringLiteral("oven"));
    ::setrlimit(RLIMIT_FSIZE, &before);
    ::signal(SIGXFSZ, signal);

    EXPECT_FALSE(compiled);
    const QStringList lines = command->StatusLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("oven ... OK"))) << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("comp.mod ... *** FEHLER ***"))) << qPrintable(lines.join(u'\n'));
    EXPECT_FALSE(lines.contains(QStringLiteral("Fertig.")));
    EXPECT_FALSE(QFileInfo::exists(Target("dist")));
    EXPECT_EQ(Entries(out.path()).join(u' ').toStdString(), "");
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].type, mtError);
    // The project files' own box names the file as the user knows it, not the open folder's path.
    EXPECT_TRUE(messages.Requests()[0].text.contains(QFileInfo(out.path()).canonicalFilePath()
                                                      + QStringLiteral("/dist/comp.mod")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_FALSE(messages.Requests()[0].text.contains(QStringLiteral("/proc/")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_EQ(f->Projects()->ProjectFileName, project);
    EXPECT_FALSE(f->Projects()->CompiledCopy);
}

// A hardware settings file whose write only waits (another writer of it holds its turn and
// is stopped) stops the compile: the folder is not put in place without it, and the write that
// waited for the folder goes with it.
TEST_F(CompileTest, AHardwareSettingsWriteThatWaitsStopsTheCompile)
{
    // A device, so that the file gets a section.
    f->MainBoard()->AddComponent(TBTHardware::CreateWith(std::make_unique<TMakerFilesDevice>()));
    // The other writer takes the file's turn in the new folder as the compile comes to it.
    std::unique_ptr<TStoppedTurnHolder> holder;
    QObject::connect(window->StatusLines->model(), &QAbstractItemModel::rowsInserted,
                     window.get(), [&](const QModelIndex&, int first, int) {
                         const QStringList made = QDir(out.path()).entryList(
                             {QStringLiteral(".dist.tavrinol-new-*")}, QDir::Dirs | QDir::Hidden);
                         if (!holder && made.size() == 1
                             && window->StatusLines->item(first)->text().startsWith(
                                 QStringLiteral("HARDWARE.INI")))
                             holder = std::make_unique<TStoppedTurnHolder>(
                                 out.filePath(made[0] + QStringLiteral("/Settings/HARDWARE.INI")),
                                 TLinkPolicy::Refuse);
                     });
    const auto end = qScopeGuard([] { TIniFile::DropWaiting(); });

    EXPECT_FALSE(Compile(Target("dist/"), QStringLiteral("oven"))) << qPrintable(command->StatusLines().join(u'\n'));
    ASSERT_TRUE(holder && holder->Held());
    const QStringList lines = command->StatusLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("HARDWARE.INI ... *** FEHLER ***")))
        << qPrintable(lines.join(u'\n'));
    EXPECT_FALSE(lines.contains(QStringLiteral("Fertig.")));
    EXPECT_EQ(Entries(out.path()).join(u' ').toStdString(), "");
    EXPECT_TRUE(TIniFile::WaitingWrites().empty());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_EQ(messages.Requests()[0].type, mtError);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("HARDWARE.INI")))
        << qPrintable(messages.Requests()[0].text);
}

// Every file that a component or a front-panel element reads goes along, those of a nested
// page too; the status label tells the compile while it runs.
TEST_F(CompileTest, TheFilesOfComponentsAndElementsGoAlong)
{
    for (const char* file : {"lib/libuser.so", "in/bytes.bin", "in/lines.txt", "in/take.smp",
                             "pic/logo.png", "rec/start.grf", "tpl/brief.dot", "tpl/blatt.xlt"})
        WriteFile(QString::fromLatin1(file), file);
    TPlatine& board = *f->MainBoard();
    auto library = NewObject<TBTDLL>();
    library->LibraryFile = dir.filePath(QStringLiteral("lib/libuser.so"));
    board.AddComponent(std::move(library));
    auto bytes = NewObject<TBTFileRead>();
    bytes->FileName = dir.filePath(QStringLiteral("in/bytes.bin"));
    board.AddComponent(std::move(bytes))->MoveBy(500, 0);
    auto lines = NewObject<TBTFileReadLine>();
    lines->FileName = dir.filePath(QStringLiteral("in/lines.txt"));
    board.AddComponent(std::move(lines))->MoveBy(1000, 0);
    auto sampler = NewObject<TBTSampler>();
    sampler->SampleFile = dir.filePath(QStringLiteral("in/take.smp"));
    board.AddComponent(std::move(sampler))->MoveBy(1500, 0);
    // A sampler whose default sample file was never written names nothing.
    board.AddComponent(NewObject<TBTSampler>())->MoveBy(2000, 0);

    TFrontplatte panel;
    command->FrontPanel = &panel;
    auto* logo = static_cast<TLogo*>(panel.RootDesign()->AddElement(QStringLiteral("TLogo")));
    logo->BildDatei = dir.filePath(QStringLiteral("pic/logo.png"));
    auto* page = static_cast<TDesign*>(panel.RootDesign()->AddElement(QStringLiteral("TDesign")));
    auto* chart = static_cast<TFPGraf*>(page->AddElement(QStringLiteral("TFPGraf")));
    chart->StartFile = dir.filePath(QStringLiteral("rec/start.grf"));
    auto* table = static_cast<TTabelle*>(page->AddElement(QStringLiteral("TTabelle")));
    table->WordTemplate = dir.filePath(QStringLiteral("tpl/brief.dot"));
    table->ExcelTemplate = dir.filePath(QStringLiteral("tpl/blatt.xlt"));
    page->AddElement(QStringLiteral("TTabelle"));  // no templates: nothing to copy

    QStringList statusTexts;
    command->OnStatusText = [&statusTexts](const QString& text) { statusTexts << text; };
    messages.Answer(mrYes);  // none lies in the project's folder: one question for all
    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    ASSERT_EQ(messages.Requests().size(), 1u);
    const QStringList status = command->StatusLines();
    EXPECT_FALSE(HasError(status)) << qPrintable(status.join(u'\n'));
    for (const char* file : {"libuser.so", "bytes.bin", "lines.txt", "take.smp", "logo.png",
                             "start.grf", "brief.dot", "blatt.xlt"}) {
        QFile copy(out.filePath(QStringLiteral("dist/") + QString::fromLatin1(file)));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << file;
        EXPECT_TRUE(copy.readAll().endsWith(file)) << file;
        EXPECT_EQ(status.filter(QString::fromLatin1(file) + QStringLiteral(" ... OK")).size(), 1)
            << file;
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("/") + QString::fromLatin1(file)))
            << file;
    }
    EXPECT_FALSE(QFile::exists(Target("dist/SAMPLE.SMP")));
    EXPECT_EQ(statusTexts, QStringList({QStringLiteral("Compilation..."), QStringLiteral("---")}));
    command->FrontPanel = nullptr;
}

// The compiled program loads its libraries unasked: a library of the project's folder that the
// user never agreed to load is asked about like a file from outside; once agreed to, it is not.
TEST_F(CompileTest, ALibraryNotAgreedToGoesAlongOnlyOnTheUsersWord)
{
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    WriteFile(QStringLiteral("proj/libuser.so"), "library");
    const QString file = dir.filePath(QStringLiteral("proj/libuser.so"));
    auto library = NewObject<TBTDLL>();
    library->LibraryFile = file;
    f->MainBoard()->AddComponent(std::move(library));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));  // the question's default: No
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(file + QStringLiteral(" (nicht zugestimmt)")));
    EXPECT_FALSE(QFile::exists(Target("dist/libuser.so")));

    const TJudgedFile judged = OpenLibraryFile(file);
    ASSERT_TRUE(judged.IsOpen()) << judged.Reason().toStdString();
    ASSERT_TRUE(AgreeToUserLibrary(judged));
    messages.Clear();
    ASSERT_TRUE(Compile(Target("agreed/"), QStringLiteral("anlage")));
    EXPECT_TRUE(messages.Requests().empty());
    EXPECT_TRUE(QFile::exists(Target("agreed/libuser.so")));
}

// A front panel published on the web takes the web-server program along; one that is not
// published does not.
TEST_F(CompileTest, APublishedFrontPanelTakesTheWebServerAlong)
{
    WriteFile(QStringLiteral("tvwebserver"), QByteArray("#!/bin/sh\n"));
    QFile::setPermissions(dir.filePath(QStringLiteral("tvwebserver")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TFrontplatte panel;
    command->FrontPanel = &panel;
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        panel.SetPublishModeFlag(mode);
        const QString folder = QStringLiteral("pub%1").arg(mode);
        ASSERT_TRUE(Compile(out.filePath(folder) + u'/', QStringLiteral("panel")));
        const QFileInfo server(out.filePath(folder + QStringLiteral("/tvwebserver")));
        EXPECT_EQ(server.isFile(), mode != 0);
        EXPECT_EQ(server.isExecutable(), mode != 0);
    }
    command->FrontPanel = nullptr;
}

// A project with a media player takes the media program along, which plays the compiled
// program's media from its folder; one without does not.
TEST_F(CompileTest, AMediaPlayerTakesTheMediaProgramAlong)
{
    ASSERT_TRUE(QFileInfo(MediaProgramFile()).isExecutable()) << MediaProgramFile().toStdString();
    for (const bool media : {false, true}) {
        SCOPED_TRACE(media);
        if (media)
            f->MainBoard()->AddComponent(NewObject<TBTMediaPlayer>());
        const QString folder = media ? QStringLiteral("media") : QStringLiteral("none");
        ASSERT_TRUE(Compile(out.filePath(folder) + u'/', QStringLiteral("anlage")));
        const QFileInfo program(out.filePath(folder + QStringLiteral("/tvmedia")));
        EXPECT_EQ(program.isFile(), media);
        EXPECT_EQ(program.isExecutable(), media);
    }
}

// A full disk: an earlier compiled program and its comp.mod stay whole, the compile says it
// failed, naming the file and why, and Compile and Start starts nothing.
TEST_F(CompileTest, AFullDiskKeepsTheEarlierProgram)
{
    TFullDisk disk;
    if (!disk.Mount(256))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("Oven.prj"))));
    // A tmpfs is open to everyone, as /tmp is: the user's own for Compile and Start.
    ASSERT_EQ(::chmod(QFile::encodeName(disk.Path(QString())).constData(), 0700), 0);
    const QString folder = disk.Path(QStringLiteral("dist/"));
    ASSERT_TRUE(Compile(folder, QStringLiteral("oven")));
    const auto contents = [&](const char* name) {
        QFile file(folder + QString::fromLatin1(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    };
    const QByteArray program = contents("oven");
    const QByteArray project = contents("comp.mod");
    // A bigger program that no longer fits.
    WriteFile(QStringLiteral("tavrinol40"), QByteArray(200000, '#'));
    disk.Fill();
    bool started = false;
    command->StartProgram = [&](const TJudgedFile&) { return started = true; };
    messages.Clear();
    messages.Answer(mrYes);  // the folder exists: go on

    EXPECT_FALSE(command->CompileButtonClick(true));
    EXPECT_FALSE(started);
    const QStringList lines = command->StatusLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("oven ... *** FEHLER ***"))) << qPrintable(lines.join(u'\n'));
    EXPECT_FALSE(lines.contains(QStringLiteral("Fertig.")));
    ASSERT_EQ(messages.Requests().size(), 2u);
    EXPECT_EQ(messages.Requests()[1].type, mtError);
    // It names the program in the folder chosen and says why in the user's language.
    EXPECT_TRUE(messages.Requests()[1].text.contains(
        QStringLiteral("Die Datei \"%1oven\" kann nicht geschrieben werden. (Kein Platz mehr auf dem "
                       "Datenträger)").arg(folder)))
        << qPrintable(messages.Requests()[1].text);
    EXPECT_EQ(contents("oven"), program);
    EXPECT_EQ(contents("comp.mod"), project);
}

// Both compile buttons write only into a folder of the user's own that no one else can write:
// a folder others may write to (sticky or not) is refused before anything is written, with the
// reason, and nothing starts. A missing folder is made so, and the program started is the file
// written there.
TEST_F(CompileTest, BothButtonsWriteOnlyIntoAFolderOfTheUsersOwn)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("Oven.prj"))));
    // The stand-in program says where it ran.
    WriteFile(QStringLiteral("tavrinol40"), QByteArray("#!/bin/sh\necho started > started\n"));
    for (const mode_t mode : {mode_t(0777), mode_t(01777)}) {
        for (const bool start : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::oct << mode << (start ? " start" : ""));
            const QString folder = Target("shared") + QString::number(mode, 8);
            ASSERT_TRUE(QDir().mkpath(folder));
            ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), mode), 0);
            messages.Clear();
            window->CompilePath->setText(folder + u'/');
            window->FileEdit->setText(QStringLiteral("oven"));
            EXPECT_FALSE(command->CompileButtonClick(start));
            ASSERT_EQ(messages.Requests().size(), 1u);
            EXPECT_EQ(messages.Requests()[0].type, mtError);
            EXPECT_TRUE(messages.Requests()[0].text.contains(
                QStringLiteral("Andere Benutzer können im Ordner \"%1\"").arg(folder)))
                << qPrintable(messages.Requests()[0].text);
            // The command to mend it stands on a line of its own, its path on the next, where
            // no line is broken inside it.
            EXPECT_TRUE(messages.Requests()[0].text.contains(
                QStringLiteral(").\nAbhilfe: chmod o-w \\\n\"%1\"").arg(folder)))
                << qPrintable(messages.Requests()[0].text);
            EXPECT_TRUE(QDir(folder).isEmpty());
            EXPECT_TRUE(command->StatusLines().last().endsWith(QStringLiteral("*** NICHT ERSTELLT ***")));
        }
    }

    const QString own = Target("own/dist");
    messages.Clear();
    window->CompilePath->setText(own + u'/');
    ASSERT_TRUE(command->CompileButtonClick(true)) << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_TRUE(messages.Requests().empty());
    for (const QString& folder : {own, Target("own")})
        EXPECT_EQ(QFileInfo(folder).permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther), 0);
    QElapsedTimer waited;
    waited.start();
    while (!QFileInfo::exists(own + QStringLiteral("/started")) && waited.elapsed() < 30000)
        QThread::msleep(20);
    EXPECT_TRUE(QFileInfo::exists(own + QStringLiteral("/started")));
}

// Another user's folder is refused by both buttons.
TEST_F(CompileTest, BothButtonsRefuseAnotherUsersFolder)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    const QString folder = Target("theirs");
    ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_EQ(::chown(QFile::encodeName(folder).constData(), 65534, 65534), 0);
    bool started = false;
    command->StartProgram = [&](const TJudgedFile&) { return started = true; };
    for (const bool start : {false, true}) {
        SCOPED_TRACE(start);
        messages.Clear();
        window->CompilePath->setText(folder + u'/');
        window->FileEdit->setText(QStringLiteral("oven"));
        EXPECT_FALSE(command->CompileButtonClick(start));
        EXPECT_FALSE(started);
        EXPECT_TRUE(QDir(folder).isEmpty());
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("gehört einem anderen Benutzer")))
            << qPrintable(messages.Requests()[0].text);
    }
}

// A project kept right in a folder all users may add to (as one saved to /tmp): another user's
// link at the proposed folder's name, leading to a folder of the user's, is refused by both
// buttons, naming the link and its owner, and nothing goes where it leads; a link whose
// letters match the name in another case is not taken for the folder, which is made new.
TEST_F(CompileTest, AnotherUsersLinkInAStickyFolderLeadsNowhere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const QString shared = StickyFolder();
    const QString mine = Target("home/.ssh");
    ASSERT_TRUE(QDir().mkpath(mine));
    const QString keys = mine + QStringLiteral("/authorized_keys");
    {
        QFile file(keys);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mine");
        QFile named(shared + QStringLiteral("/authorized_keys"));
        ASSERT_TRUE(named.open(QIODevice::WriteOnly));
        named.write("theirs");
    }
    auto reader = NewObject<TBTFileRead>();
    reader->FileName = shared + QStringLiteral("/authorized_keys");
    f->MainBoard()->AddComponent(std::move(reader));
    ASSERT_TRUE(f->Projects()->SaveProject(shared + QStringLiteral("/P.prj")));
    Ctx().ProjectFolder = shared;
    QString started;
    command->StartProgram = [&started](const TJudgedFile& program) {
        started = program.RealPath();
        return true;
    };
    const struct {
        const char* link;
        bool refused;
    } cases[] = {{"compilation_p", true}, {"COMPILATION_P", false}};
    for (const auto& c : cases) {
        const QByteArray link = QFile::encodeName(shared + u'/' + QString::fromLatin1(c.link));
        const QByteArray to = QFile::encodeName(mine);
        ASSERT_TRUE(AsAnotherUser([&] { return ::symlink(to.constData(), link.constData()) == 0; }));
        for (const bool start : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.link << (start ? " start" : ""));
            messages.Clear();
            if (!c.refused && start)
                messages.Answer(mrYes);  // the folder the first button made
            started.clear();
            command->Prepare();
            EXPECT_EQ(window->CompilePath->text(), shared + QStringLiteral("/compilation_p/"))
                << qPrintable(window->CompilePath->text());
            EXPECT_EQ(command->CompileButtonClick(start), !c.refused)
                << qPrintable(command->StatusLines().join(u'\n'));
            EXPECT_EQ(Entries(mine).join(u' ').toStdString(), "authorized_keys");
            EXPECT_EQ(Contents(keys), QByteArray("mine"));
            if (c.refused) {
                ASSERT_EQ(messages.Requests().size(), 1u);
                EXPECT_TRUE(messages.Requests()[0].text.contains(
                    QStringLiteral("Die symbolische Verknüpfung \"%1/compilation_p\" gehört einem "
                                   "anderen Benutzer (nobody)")
                        .arg(shared)))
                    << qPrintable(messages.Requests()[0].text);
                EXPECT_TRUE(started.isEmpty());
            } else {
                const QFileInfo made(shared + QStringLiteral("/compilation_p"));
                EXPECT_TRUE(made.isDir() && !made.isSymLink());
                EXPECT_EQ(Contents(made.filePath() + QStringLiteral("/authorized_keys")),
                          QByteArray("theirs"));
                EXPECT_EQ(started, start ? made.filePath() + QStringLiteral("/p") : QString());
            }
        }
        ASSERT_EQ(::unlink(link.constData()), 0);
    }
}

// The folder standing at the name is replaced or put aside: one that holds the project, or the
// program itself, is refused and stays as it is.
TEST_F(CompileTest, AFolderHoldingTheProjectOrTheProgramIsNoCompiledFolder)
{
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("proj"))));
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("proj/Oven.prj"))));
    for (const QString& folder : {dir.filePath(QStringLiteral("proj")), dir.path()}) {
        SCOPED_TRACE(qPrintable(folder));
        messages.Clear();
        const QStringList before = Entries(folder);
        EXPECT_FALSE(Compile(folder + u'/', QStringLiteral("oven")));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].type, mtError);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("enthält das Projekt oder dieses Programm")))
            << qPrintable(messages.Requests()[0].text);
        EXPECT_EQ(Entries(folder).join(u' ').toStdString(), before.join(u' ').toStdString());
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral(".old-1")));
    }
}

// The compiled folder is written through the folder the compile opened, never again through its
// name: a link put at the name while the compile runs (here while its question about a file
// stands) leads nothing into the folder it points at. Where nothing stood, the compile then
// says that something else stands there and leaves it; where an earlier compile's folder stood,
// the link is kept beside and the new folder takes the name.
TEST_F(CompileTest, ALinkPutAtTheFoldersNameMeanwhileTakesNothing)
{
    WriteFile(QStringLiteral("mine/keep.txt"), "mine");
    WriteFile(QStringLiteral("other/asked.txt"), "asked");  // outside the project's folder
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("proj"))));
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    auto reader = NewObject<TBTFileRead>();
    reader->FileName = dir.filePath(QStringLiteral("other/asked.txt"));
    f->MainBoard()->AddComponent(std::move(reader));
    const QString target = Target("dist");
    const QByteArray name = QFile::encodeName(target);
    const QByteArray mine = QFile::encodeName(dir.filePath(QStringLiteral("mine")));
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        if (earlier)
            ASSERT_TRUE(Compile(target + u'/', QStringLiteral("anlage")));
        else
            ASSERT_FALSE(QFileInfo::exists(target));
        bool compiled = false;
        {
            const TScopedMessageResponder fixtures;  // gives the fixture's answers back
            SetMessageResponder([&](const TMessageRequest& request) {
                if (request.buttons == mbYesNo && request.text.contains(QStringLiteral("asked.txt"))) {
                    ::rename(name.constData(), (name + ".moved").constData());
                    EXPECT_EQ(::symlink(mine.constData(), name.constData()), 0);
                    return int(mrNo);
                }
                return int(mrYes);
            });
            compiled = Compile(target + u'/', QStringLiteral("anlage"));
        }
        EXPECT_EQ(compiled, earlier) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_EQ(Entries(dir.filePath(QStringLiteral("mine"))).join(u' ').toStdString(), "keep.txt");
        EXPECT_EQ(QFileInfo(target).isSymLink(), !earlier);
        EXPECT_EQ(QFileInfo(target + QStringLiteral(".old-1")).isSymLink(), earlier);
        EXPECT_TRUE(command->StatusLines().join(u'\n').contains(
            earlier ? QStringLiteral("Der Ordner, der dort stand, heißt nun:\n%1.old-1\n").arg(target)
                    : QStringLiteral("Abgebrochen.\nWieder entfernt: alle oben mit OK gemeldeten "
                                     "Dateien.\nDer Ordner wurde nicht angelegt.")))
            << qPrintable(command->StatusLines().join(u'\n'));
        ::unlink(name.constData());
    }
}

// In the user's own folder nothing is written through a link standing there (the program's
// "Settings" folder or "comp.mod" leading to the user's other files, as an unpacked folder or
// one others could write before may hold): each file is made anew in the folder itself.
TEST_F(CompileTest, NothingIsWrittenThroughALinkInTheFolder)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    WriteFile(QStringLiteral("proj/ping.wav"), "RIFF");
    AddSound(*f->MainBoard(), dir.filePath(QStringLiteral("proj/ping.wav")), 1);
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    WriteFile(QStringLiteral("mine/Settings/HARDWARE.INI"), "mine");
    for (const char* name : {"mine/project.prj", "mine/ping.wav", "mine/oven"})
        WriteFile(QString::fromLatin1(name), "mine");
    ASSERT_TRUE(QDir().mkpath(Target("dist")));
    const std::pair<const char*, const char*> links[] = {
        {"Settings", "mine/Settings"}, {"comp.mod", "mine/project.prj"},
        {"ping.wav", "mine/ping.wav"}, {"oven", "mine/oven"}};
    for (const auto& [name, to] : links)
        ASSERT_TRUE(QFile::link(dir.filePath(QString::fromLatin1(to)),
                                Target("dist/") + QString::fromLatin1(name)));
    messages.Answer(mrYes);  // the folder exists: go on

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("oven")))
        << qPrintable(command->StatusLines().join(u'\n'));
    for (const char* name : {"mine/Settings/HARDWARE.INI", "mine/project.prj", "mine/ping.wav",
                             "mine/oven"}) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name;
        EXPECT_EQ(file.readAll(), QByteArray("mine")) << name;
    }
    for (const auto& [name, to] : links) {
        const QFileInfo made(Target("dist/") + QString::fromLatin1(name));
        EXPECT_FALSE(made.isSymLink()) << name;
        EXPECT_TRUE(made.exists()) << name;
    }
    EXPECT_TRUE(QFileInfo(Target("dist/Settings/HARDWARE.INI")).isFile());
}

// A data file is compared and written only by the name it really gets: "qt6.conf" is refused as
// "qt.conf" is, and a stored name with a NUL (which the system would cut to "qt.conf",
// "comp.mod", "Sprache.ini" or "libfoo.so") or another control character is no name at all.
TEST_F(CompileTest, NoDataFileGetsPastTheNamesOfTheCompiledFolder)
{
    // The files lie in the project's folder and in the program's Data folder, where a file
    // writer of the project could have put them at a run.
    const QString nul(QChar(0));
    const QString names[] = {QStringLiteral("qt6.conf"), QStringLiteral("ok\x01.txt"),
                             QStringLiteral("qt.conf") + nul + u'x',
                             QStringLiteral("comp.mod") + nul, QStringLiteral("Sprache.ini") + nul,
                             QStringLiteral("libfoo.so") + nul};
    for (const char* file : {"proj/qt6.conf", "proj/ok\x01.txt", "Data/qt.conf", "Data/comp.mod",
                             "Data/Sprache.ini", "Data/libfoo.so"})
        WriteFile(QString::fromLatin1(file), "taken");
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    int column = 0;
    for (const QString& name : names) {
        auto reader = NewObject<TBTFileRead>();
        reader->FileName = column < 2 ? dir.filePath(QStringLiteral("proj/")) + name : name;
        f->MainBoard()->AddComponent(std::move(reader))->MoveBy(500 * column++, 0);
    }

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    const QStringList lines = command->StatusLines();
    for (const char* file : {"qt6.conf", "qt.conf", "comp.mod", "Sprache.ini", "libfoo.so",
                             "ok\x01.txt", "ok"}) {
        QFile copy(Target("dist/") + QString::fromLatin1(file));
        EXPECT_FALSE(copy.open(QIODevice::ReadOnly) && copy.readAll() == "taken") << file;
    }
    EXPECT_FALSE(QFileInfo::exists(Target("dist/Sprache.ini")));
    EXPECT_FALSE(QFileInfo::exists(Target("dist/libfoo.so")));
    for (const char* line : {"qt6.conf ... *** FEHLER ***", "qt.conf\\x00x ... *** FEHLER ***",
                             "comp.mod\\x00 ... *** FEHLER ***", "ok\\x01.txt ... *** FEHLER ***"})
        EXPECT_TRUE(lines.contains(QString::fromLatin1(line))) << line << "\n" << qPrintable(lines.join(u'\n'));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("Steuerzeichen")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("libfoo.so\\x00")));
}

// A file no other user can reach is private, also when its own mode would let them read it: a
// project kept in a home folder closed to others asks before its files go along.
TEST_F(CompileTest, AFileInAFolderClosedToOthersIsPrivate)
{
    WriteFile(QStringLiteral("home/proj/notes.txt"), "notes");
    ASSERT_EQ(::chmod(QFile::encodeName(dir.filePath(QStringLiteral("home"))).constData(), 0700), 0);
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("home/proj"));
    auto reader = NewObject<TBTFileRead>();
    reader->FileName = dir.filePath(QStringLiteral("home/proj/notes.txt"));
    f->MainBoard()->AddComponent(std::move(reader));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));  // the question's default: No
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("notes.txt (privat)")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_FALSE(QFileInfo::exists(Target("dist/notes.txt")));
}

namespace {

// Takes the progress reports; asks to stop when told to.
class TRecordingProgress : public IProgressSink {
public:
    void Begin(const QString& caption, bool showWindow) override
    {
        captions << caption;
        shown = showWindow;
        beganCancellable = cancellable;
    }
    void SetCaption(const QString& caption) override { captions << caption; }
    void SetPosition(int percent) override { positions << percent; }
    void End() override { cancellable = false; }
    void SetCancellable(bool on) override { cancellable = on; }
    bool CancelRequested() const override { return cancel; }

    QStringList captions;
    QList<int> positions;
    bool shown = false;
    bool cancellable = false;
    bool beganCancellable = false;
    bool cancel = false;
};

} // namespace

// A large data file (a sparse one too, which takes no room but would be written whole) goes
// along only on the user's word, the question telling its size; data files larger together
// than that are copied while the progress window shows how far, and stopping it there leaves
// no half file and no program that lacks its files.
TEST_F(CompileTest, ALargeDataFileIsCopiedOnTheUsersWordAndMayBeStopped)
{
    Ctx().ProjectFolder = dir.filePath(QStringLiteral("proj"));
    WriteFile(QStringLiteral("proj/sparse.bin"), "");
    {
        QFile sparse(dir.filePath(QStringLiteral("proj/sparse.bin")));
        ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
        ASSERT_TRUE(sparse.resize(3LL * 1000 * 1000 * 1000));
    }
    auto reader = NewObject<TBTFileRead>();
    reader->FileName = dir.filePath(QStringLiteral("proj/sparse.bin"));
    f->MainBoard()->AddComponent(std::move(reader));

    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));  // the question's default: No
    ASSERT_EQ(messages.Requests().size(), 1u);
    const QString question = messages.Requests()[0].text;
    EXPECT_TRUE(question.contains(QStringLiteral("sparse.bin (groß: 3 GB)"))) << qPrintable(question);
    EXPECT_TRUE(question.contains(QStringLiteral("groß (über 100 MB)"))) << qPrintable(question);
    EXPECT_TRUE(question.endsWith(QStringLiteral("Größe zusammen: 3 GB"))) << qPrintable(question);
    EXPECT_TRUE(command->StatusLines().contains(QStringLiteral("sparse.bin ... *** NICHT KOPIERT ***")));
    EXPECT_FALSE(QFileInfo::exists(Target("dist/sparse.bin")));

    // Smaller ones, large together at a lower bound: the copy reports how far it is.
    command->LargeFileBytes = 1000 * 1000;
    WriteFile(QStringLiteral("proj/a.bin"), QByteArray(700 * 1000, 'a'));
    WriteFile(QStringLiteral("proj/b.bin"), QByteArray(900 * 1000, 'b'));
    for (const char* file : {"proj/a.bin", "proj/b.bin"}) {
        auto more = NewObject<TBTFileRead>();
        more->FileName = dir.filePath(QString::fromLatin1(file));
        f->MainBoard()->AddComponent(std::move(more))->MoveBy(500 * (file[5] - 'a' + 1), 0);
    }
    TRecordingProgress progress;
    IProgressSink* before = SetProgressSink(&progress);
    const auto restore = qScopeGuard([before] { SetProgressSink(before); });
    messages.Clear();
    messages.Answer(mrYes);  // the folder exists
    messages.Answer(mrNo);   // not the sparse file
    ASSERT_TRUE(Compile(Target("dist/"), QStringLiteral("anlage")));
    EXPECT_TRUE(progress.shown);
    EXPECT_TRUE(progress.beganCancellable);
    EXPECT_FALSE(progress.cancellable) << "offered only while the files are copied";
    EXPECT_TRUE(progress.captions.contains(QStringLiteral("b.bin kopieren (900 kB)")))
        << qPrintable(progress.captions.join(u'\n'));
    ASSERT_FALSE(progress.positions.isEmpty());
    EXPECT_EQ(progress.positions.last(), 100);
    EXPECT_TRUE(std::is_sorted(progress.positions.begin(), progress.positions.end()));
    EXPECT_EQ(QFileInfo(Target("dist/b.bin")).size(), 900 * 1000);

    // Stopped: the compile ends there and says that what it wrote went again; the folder of
    // the earlier compile stays whole, its program with it, and nothing of this one is left.
    progress.cancel = true;
    const QStringList earlier = Entries(Target("dist"));
    const QByteArray program = Contents(Target("dist/anlage"));
    WriteFile(QStringLiteral("tavrinol40"), QByteArray("#!/bin/sh\necho newer\n"));
    messages.Clear();
    messages.Answer(mrYes);
    messages.Answer(mrNo);
    EXPECT_FALSE(Compile(Target("dist/"), QStringLiteral("anlage")));
    const QStringList lines = command->StatusLines();
    EXPECT_TRUE(lines.contains(QStringLiteral("anlage ... OK"))) << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("a.bin ... *** NICHT KOPIERT ***")))
        << qPrintable(lines.join(u'\n'));
    EXPECT_TRUE(lines.join(u'\n').endsWith(
        QStringLiteral("\nAbgebrochen.\nWieder entfernt: alle oben mit OK gemeldeten Dateien.\n"
                       "Der Ordner bleibt, wie er war.")))
        << qPrintable(lines.join(u'\n'));
    EXPECT_EQ(Entries(Target("dist")).join(u' ').toStdString(), earlier.join(u' ').toStdString());
    EXPECT_EQ(Contents(Target("dist/anlage")), program);
    EXPECT_EQ(Entries(out.path()).join(u' ').toStdString(), "dist");
    EXPECT_EQ(messages.Requests().size(), 2u) << "stopping asks and tells nothing more";
}

namespace {

// The lock files the settings writers' turns leave beside their files, anywhere below folder.
QStringList TurnLockFiles(const QString& folder)
{
    return Files(folder).filter(QStringLiteral(".tavrinol-turn"));
}

// The turns the compiled program takes where it writes its settings at its end (the device
// settings, and with the front panel's auto-save its states), which leave their lock files in
// its folder.
void TakeTurnsAsTheCompiledProgram(const QString& folder, bool states = false)
{
    for (const char* file : {"Settings/HARDWARE.INI", "COMP_Default.set"}) {
        if (!states && file[0] == 'C')
            break;
        const TWriteTurn turn(folder + u'/' + QLatin1String(file), TLinkPolicy::Follow, 0);
        ASSERT_TRUE(turn.Held()) << file;
    }
    ASSERT_EQ(TurnLockFiles(folder).size(), states ? 2 : 1);
}

// The entries of the folder in the order of their code points, joined by blanks.
QString SortedEntries(const QString& folder)
{
    QStringList entries = Entries(folder);
    entries.sort();
    return entries.join(u' ');
}

} // namespace

// A folder of the user's in a folder he may not write (one an administrator made for him): the
// compile cannot make its new folder beside it, so it writes into the folder itself, and what
// lay there is kept in a folder in it, and the status list says where; a recompile keeps what
// was written there since. "+ Starten" starts the program written there. A folder to be made
// there, and a folder in it that cannot be moved aside, are refused before anything is touched,
// naming the folder chosen, with the reason in the user's language and what he can do.
TEST_F(CompileTest, AFolderOfTheUsersInOneHeMayNotWriteIsWrittenInto)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    const QString admin = Target("admin");
    const QString target = admin + QStringLiteral("/anlage");
    ASSERT_TRUE(Put(target + QStringLiteral("/notes.txt"), "notes"));
    ASSERT_TRUE(Put(target + QStringLiteral("/Bilder/a.png"), "png"));
    ASSERT_TRUE(QDir().mkpath(target + QStringLiteral("/zu")));
    const QByteArray locked = QFile::encodeName(target + QStringLiteral("/zu"));
    ASSERT_EQ(::chmod(locked.constData(), 0555), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(admin).constData(), 0555), 0);
    const auto writable = qScopeGuard([&] {
        ::chmod(QFile::encodeName(admin).constData(), 0755);
        ::chmod(locked.constData(), 0755);
    });
    QString started;
    command->StartProgram = [&started](const TJudgedFile& program) {
        started = program.RealPath();
        return true;
    };
    const TWithoutWriteOverride asUser;
    ASSERT_TRUE(asUser.Done());

    const struct {
        QString folder;
        QString said;
    } refusals[] = {
        {admin + QStringLiteral("/neu"),
         QStringLiteral("Der Ordner \"%1/neu\" kann nicht angelegt werden: im Ordner \"%1\" "
                        "dürfen Sie nichts anlegen (Zugriff verweigert).\nAbhilfe: ")
             .arg(admin)},
        {target, QStringLiteral("aber dies lässt sich nicht verschieben (Zugriff verweigert):\n"
                                "\"%1/zu\"\nAbhilfe: in einen neuen Ordner darin compilieren, "
                                "etwa:\n\"%1/anlage\"")
                     .arg(target)},
    };
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(qPrintable(refusal.folder));
        messages.Clear();
        window->CompilePath->setText(refusal.folder + u'/');
        window->FileEdit->setText(QStringLiteral("oven"));
        EXPECT_FALSE(command->CompileButtonClick(true));
        ASSERT_EQ(messages.Requests().size(), 1u);
        const QString said = messages.Requests()[0].text;
        EXPECT_TRUE(said.contains(refusal.said)) << qPrintable(said);
        EXPECT_FALSE(said.contains(QStringLiteral("tavrinol-new"))) << qPrintable(said);
        EXPECT_EQ(command->StatusLines(), QStringList{refusal.folder + QStringLiteral("/ ... *** NICHT ERSTELLT ***")});
        EXPECT_TRUE(started.isEmpty());
        EXPECT_EQ(Entries(admin).join(u' ').toStdString(), "anlage");
        EXPECT_EQ(Files(target).join(u' ').toStdString(), "Bilder/a.png notes.txt");
    }
    ASSERT_EQ(::chmod(locked.constData(), 0755), 0);

    // One that cannot be moved by the time the compile is done (here made so while the question
    // stands): all that was moved goes back, and the folder is as it was.
    QString told;
    {
        const TScopedMessageResponder fixtures;  // gives the fixture's answers back
        SetMessageResponder([&](const TMessageRequest& request) {
            if (request.buttons == mbYesNo)
                ::chmod(locked.constData(), 0555);
            else
                told = request.text;
            return int(request.buttons == mbYesNo ? mrYes : mrOk);
        });
        EXPECT_FALSE(Compile(target + u'/', QStringLiteral("oven")));
    }
    ASSERT_EQ(::chmod(locked.constData(), 0755), 0);
    EXPECT_EQ(told, QStringLiteral("\"%1/zu\" lässt sich nicht verschieben (Zugriff verweigert); "
                                   "der compilierte Ordner wurde nicht an seinen Platz gestellt.")
                        .arg(target));
    EXPECT_TRUE(command->StatusLines().join(u'\n').endsWith(QStringLiteral("Der Ordner bleibt, wie er war.")))
        << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_EQ(SortedEntries(target).toStdString(), "Bilder notes.txt zu");
    EXPECT_EQ(Files(target).join(u' ').toStdString(), "Bilder/a.png notes.txt");

    const QString kept1 = target + QStringLiteral("/anlage.old-1");
    messages.Clear();
    messages.Answer(mrYes);
    window->CompilePath->setText(target + u'/');
    ASSERT_TRUE(command->CompileButtonClick(true)) << qPrintable(command->StatusLines().join(u'\n'));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.contains(
        QStringLiteral("Es stammt nicht von einer Compilierung: was darin liegt, bleibt erhalten "
                       "und wird in den Ordner \"anlage.old-1\" darin verschoben; das neue "
                       "Programm wird in den Ordner selbst geschrieben.")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_EQ(SortedEntries(target).toStdString(),
              ".tavrinol-compiled Data Settings anlage.old-1 comp.mod oven");
    EXPECT_EQ(Files(kept1).join(u' ').toStdString(), "Bilder/a.png notes.txt");
    EXPECT_EQ(Entries(kept1 + QStringLiteral("/zu")), QStringList());
    EXPECT_EQ(TurnLockFiles(target), QStringList());
    EXPECT_TRUE(command->StatusLines().join(u'\n').endsWith(
        QStringLiteral("Was im Ordner lag, liegt nun in:\n%1\nFertig.").arg(kept1)))
        << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_EQ(started, target + QStringLiteral("/oven"));
    EXPECT_EQ(Entries(admin).join(u' ').toStdString(), "anlage");

    // What the compiled program wrote there since is kept (not the lock file its writes of
    // the device settings left); what was kept before stays.
    ASSERT_TRUE(Put(target + QStringLiteral("/Data/log.csv"), "log"));
    TakeTurnsAsTheCompiledProgram(target);
    messages.Clear();
    messages.Answer(mrYes);
    ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven"))) << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_TRUE(messages.Requests()[0].text.contains(
        QStringLiteral("Es stammt von einer früheren Compilierung; das neue Programm wird in den "
                       "Ordner selbst geschrieben.")))
        << qPrintable(messages.Requests()[0].text);
    EXPECT_EQ(SortedEntries(target).toStdString(),
              ".tavrinol-compiled Data Settings anlage.old-1 anlage.old-2 comp.mod oven");
    EXPECT_EQ(Files(target + QStringLiteral("/anlage.old-2")).join(u' ').toStdString(), "Data/log.csv");
    EXPECT_EQ(Files(kept1).join(u' ').toStdString(), "Bilder/a.png notes.txt");
    EXPECT_EQ(TurnLockFiles(target), QStringList());
}

// A folder that is a mount point (a USB stick's root) cannot be renamed: the compile writes
// into it, keeps what lay there in a folder in it, and a recompile replaces its own files.
TEST_F(CompileTest, AMountPointIsWrittenInto)
{
    TFullDisk stick;
    if (!stick.Mount(4096))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    const QString root = QDir::cleanPath(stick.Path(QString()));
    // A tmpfs is open to everyone, as /tmp is: the user's own.
    ASSERT_EQ(::chmod(QFile::encodeName(root).constData(), 0700), 0);
    ASSERT_TRUE(Put(stick.Path(QStringLiteral("photo.jpg")), "jpg"));
    const QString name = QFileInfo(root).fileName();
    const QString kept = root + u'/' + name + QStringLiteral(".old-1");
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        messages.Clear();
        messages.Answer(mrYes);
        ASSERT_TRUE(Compile(root + u'/', QStringLiteral("oven"))) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_TRUE(messages.Requests()[0].text.contains(
            earlier ? QStringLiteral("das neue Programm wird in den Ordner selbst geschrieben")
                    : QStringLiteral("wird in den Ordner \"%1.old-1\" darin verschoben").arg(name)))
            << qPrintable(messages.Requests()[0].text);
        QStringList expected = {QStringLiteral(".tavrinol-compiled"), QStringLiteral("Data"),
                                QStringLiteral("Settings"), QStringLiteral("comp.mod"),
                                name + QStringLiteral(".old-1"), QStringLiteral("oven")};
        expected.sort();
        EXPECT_EQ(SortedEntries(root), expected.join(u' '));
        EXPECT_EQ(Files(kept).join(u' ').toStdString(), "photo.jpg");
        EXPECT_EQ(TurnLockFiles(root), QStringList());
        EXPECT_EQ(Contents(root + QStringLiteral("/oven")), Contents(command->ExecutableFile));
    }
}

// A medium that lets nothing be started (mounted "noexec", as /tmp or a stick may be): the
// program is compiled whole, and "+ Starten" says why it cannot start it there and what the
// user can do, in his language.
TEST_F(CompileTest, AProgramOnAMediumThatStartsNothingIsNamedWithTheRemedy)
{
    TFullDisk stick;
    if (!stick.Mount(4096, QByteArray(), MS_NOEXEC))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    ASSERT_EQ(::chmod(QFile::encodeName(stick.Path(QString())).constData(), 0700), 0);
    const QString folder = stick.Path(QStringLiteral("dist"));
    window->CompilePath->setText(folder + u'/');
    window->FileEdit->setText(QStringLiteral("oven"));
    messages.Answer(mrYes);
    EXPECT_TRUE(command->CompileButtonClick(true)) << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_EQ(Contents(folder + QStringLiteral("/oven")), Contents(command->ExecutableFile));
    ASSERT_FALSE(messages.Requests().empty());
    EXPECT_EQ(messages.Requests().back().text.toStdString(),
              QStringLiteral("Das Programm konnte nicht gestartet werden: %1/oven\n\"%1/oven\" kann "
                             "nicht gestartet werden: Zugriff verweigert\nDer Datenträger, auf "
                             "dem der Ordner liegt, lässt keine Programme starten (eingehängt mit "
                             "\"noexec\").\nAbhilfe: in einen Ordner auf einem anderen Datenträger "
                             "compilieren oder den Datenträger ohne \"noexec\" einhängen lassen.")
                  .arg(folder)
                  .toStdString());
}

// Where the folder cannot be made (here no inode is left), the box names the folder the user
// chose, not the compile's temporary one, and says why in his language; the status line says
// it was not made and never OK.
TEST_F(CompileTest, AFolderThatCannotBeMadeIsNamedAsChosen)
{
    TFullDisk disk;
    if (!disk.Mount(256, "nr_inodes=8"))
        GTEST_SKIP() << "mounting a tmpfs is not allowed here";
    ASSERT_EQ(::chmod(QFile::encodeName(disk.Path(QString())).constData(), 0700), 0);
    for (int n = 0; QFile(disk.Path(QString::number(n))).open(QIODevice::WriteOnly) && n < 100; ++n) {
    }
    const QString folder = disk.Path(QStringLiteral("dist"));
    for (const auto& [language, said] :
         {std::pair{0, QStringLiteral("Zielverzeichnis konnte nicht angelegt werden.\nDer Ordner "
                                      "\"%1\" kann nicht angelegt werden: Kein Platz mehr auf dem "
                                      "Datenträger")},
          std::pair{2, QStringLiteral("Erreur dans la création du dossier de destination.\nLe "
                                      "dossier \"%1\" ne peut pas être créé : Plus de place sur "
                                      "le support")}}) {
        SCOPED_TRACE(language);
        Ctx().CurrentLanguage = language;
        messages.Clear();
        EXPECT_FALSE(Compile(folder + u'/', QStringLiteral("oven")));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].text, said.arg(folder));
        EXPECT_EQ(command->StatusLines().join(u'\n'),
                  folder + (language == 0 ? QStringLiteral("/ ... *** NICHT ERSTELLT ***")
                                          : QStringLiteral("/ ... *** NON CREE ***")));
    }
    Ctx().CurrentLanguage = 0;
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A program that cannot be opened to be copied is named with why, in the person's language, not
// by the file to be written alone.
TEST_F(CompileTest, AProgramThatCannotBeOpenedIsNamedWithWhy)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    command->ExecutableFile = dir.filePath(QStringLiteral("gone"));
    const QString folder = Target("dist");
    for (const auto& [language, why] : {std::pair{0, "Datei oder Ordner nicht vorhanden"},
                                        std::pair{2, "Fichier ou dossier inexistant"}}) {
        SCOPED_TRACE(language);
        Ctx().CurrentLanguage = language;
        messages.Clear();
        EXPECT_FALSE(Compile(folder + u'/', QStringLiteral("oven")));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(
            QStringLiteral("%1: %2").arg(command->ExecutableFile, QString::fromUtf8(why))))
            << qPrintable(messages.Requests()[0].text);
    }
    Ctx().CurrentLanguage = 0;
    EXPECT_FALSE(QFileInfo::exists(folder));
}

// A folder another user may write through its access control list (an entry of his on the chosen
// folder, or on its default list, which what the compile writes there would take, also one the
// compile makes below a folder whose default list names him) is no folder of the user's own that
// no one else can write: refused, naming him, and nothing is written there. An entry that lets him
// only read refuses nothing.
TEST_F(CompileTest, AFolderAnotherUserMayWriteThroughItsAccessListIsRefused)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "naming another user in an access control list needs root";
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    // An access control list as the system stores it, naming nobody (65534) with his.
    const auto list = [](quint16 his) {
        QByteArray bytes;
        const auto put = [&](auto value) {
            const auto little = qToLittleEndian(value);
            bytes.append(reinterpret_cast<const char*>(&little), sizeof little);
        };
        put(quint32(2));
        for (const auto& [tag, permissions, id] :
             {std::tuple{1, 7, -1}, std::tuple{2, int(his), 65534}, std::tuple{4, 5, -1},
              std::tuple{0x10, 7, -1}, std::tuple{0x20, 5, -1}}) {
            put(quint16(tag));
            put(quint16(permissions));
            put(quint32(id));
        }
        return bytes;
    };
    const struct {
        const char* folder; // the chosen one, below Target("acl<n>")
        bool access;         // his entry on the access list of Target("acl<n>")
        bool defaults;       // and on its default list
        quint16 his;
        const char* said;    // a part of the refusal; none: compiled
    } cases[] = {
        {"", true, true, 7, "Schreibrecht für den Benutzer \"nobody\" durch die Zugriffsliste)"},
        {"", false, true, 7, "durch seine Standard-Zugriffsliste).\nAbhilfe: setfacl -k \\\n\""},
        // The folder the compile made there and took away again is not the one to mend.
        {"/neu", false, true, 7, "Schreibrecht für den Benutzer \"nobody\", durch seine "
                                 "Standard-Zugriffsliste).\nAbhilfe: setfacl -k \\\n\"%1\""},
        {"", true, true, 5, nullptr},
    };
    int n = 0;
    for (const auto& c : cases) {
        const QString named = Target("acl") + QString::number(n++);
        const QString folder = named + QString::fromLatin1(c.folder);
        SCOPED_TRACE(qPrintable(folder));
        ASSERT_TRUE(QDir().mkpath(named));
        for (const auto& [name, put] : {std::pair{"system.posix_acl_access", c.access},
                                        std::pair{"system.posix_acl_default", c.defaults}}) {
            const QByteArray bytes = list(c.his);
            if (put && ::setxattr(QFile::encodeName(named).constData(), name, bytes.constData(),
                                  size_t(bytes.size()), 0) != 0)
                GTEST_SKIP() << "the file system keeps no access control lists";
        }
        messages.Clear();
        messages.Answer(mrYes); // the folder stands already
        const bool compiled = Compile(folder + u'/', QStringLiteral("oven"));
        if (!c.said) {
            EXPECT_TRUE(compiled) << qPrintable(command->StatusLines().join(u'\n'));
            EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/oven")));
            continue;
        }
        EXPECT_FALSE(compiled);
        ASSERT_FALSE(messages.Requests().empty());
        const QString told = messages.Requests().back().text;
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.said).replace(QStringLiteral("%1"), named)))
            << qPrintable(told);
        EXPECT_EQ(Files(named).join(u' ').toStdString(), "");
    }
}

// The folder handed on holds no lock file of the settings writers' turns, which the compile's
// own writes (the device settings, the front panel's states) took in it: in a new folder and
// in the folder of an earlier compile. The lock files the compiled program's own writes left
// there go with the files written anew, so nothing of the earlier compile is kept beside.
TEST_F(CompileTest, TheCompiledFolderHoldsNoLockFileOfItsSettingsWriters)
{
    TFrontplatte panel;
    panel.Options().AutoSave = true;
    command->FrontPanel = &panel;
    const auto noPanel = qScopeGuard([this] { command->FrontPanel = nullptr; });
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    const QString target = Target("dist");
    for (const bool earlier : {false, true}) {
        SCOPED_TRACE(earlier);
        messages.Answer(mrYes);
        ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven"))) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/Settings/HARDWARE.INI")));
        EXPECT_TRUE(QFileInfo::exists(target + QStringLiteral("/COMP_Default.set")));
        EXPECT_EQ(TurnLockFiles(target), QStringList());
        EXPECT_EQ(Entries(out.path()).join(u' ').toStdString(), "dist");
        TakeTurnsAsTheCompiledProgram(target, true);
    }
}

#ifdef TAVRINOL_PROGRAM
// The real program compiled from a project whose stop component ends the run: started on its
// own it opens comp.mod, runs without the editor, and ends by itself, leaving the run's state
// file and its device settings behind.
namespace {

// An inverter fed back into itself and into a stop component, top units down: a run ends by
// itself.
void AddSelfStoppingCircuit(TPlatine& board, int top = 0)
{
    auto* inverter = static_cast<TIOBauteil*>(board.AddComponent(NewObject<TBTInverter>()));
    auto* stop = static_cast<TIOBauteil*>(board.AddComponent(NewObject<TBTStop>()));
    inverter->MoveBy(0, top);
    stop->MoveBy(600, top);
    const QPoint out(inverter->Outputs[0]->X, inverter->Outputs[0]->Y);
    const QPoint in(inverter->Inputs[0]->X, inverter->Inputs[0]->Y);
    const QPoint stopIn(stop->Inputs[0]->X, stop->Inputs[0]->Y);
    ASSERT_EQ(out.y(), stopIn.y());
    const int lane = out.x() + 40;
    board.AddWire(out, QPoint(lane, out.y()));
    board.AddWire(QPoint(lane, out.y()), stopIn);
    board.AddWire(QPoint(lane, out.y()), QPoint(lane, out.y() - 200));
    board.AddWire(QPoint(lane, out.y() - 200), QPoint(in.x() - 40, out.y() - 200));
    board.AddWire(QPoint(in.x() - 40, out.y() - 200), QPoint(in.x() - 40, in.y()));
    board.AddWire(QPoint(in.x() - 40, in.y()), in);
}

} // namespace

TEST_F(CompileTest, CompiledProgramRunsOnItsOwn)
{
    AddSelfStoppingCircuit(*f->MainBoard());
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("Blink.prj"))));

    command->ExecutableFile = QStringLiteral(TAVRINOL_PROGRAM);
    ASSERT_TRUE(Compile(Target("blink/"), QStringLiteral("blink")));
    ASSERT_FALSE(HasError(command->StatusLines())) << qPrintable(command->StatusLines().join(u'\n'));
    QFile::remove(Target("blink/Settings/HARDWARE.INI"));

    // The folder runs wherever it is moved: the program needs no library of the build.
    ASSERT_TRUE(QDir().mkpath(Target("elsewhere")));
    ASSERT_TRUE(QDir().rename(Target("blink"), Target("elsewhere/blink")));
    QProcess readelf;
    readelf.start(QStringLiteral("readelf"), {QStringLiteral("-d"), Target("elsewhere/blink/blink")});
    if (readelf.waitForFinished(30000) && readelf.exitCode() == 0) {
        const QString dynamic = QString::fromLocal8Bit(readelf.readAllStandardOutput());
        EXPECT_TRUE(dynamic.contains(QStringLiteral("NEEDED")));
        EXPECT_FALSE(dynamic.contains(QStringLiteral("libtavrinol"))) << qPrintable(dynamic);
    }

    QProcess program;
    Start(program, Target("elsewhere/blink"), QStringLiteral("blink"));
    QString said;
    ASSERT_TRUE(RunToItsEnd(program, &said)) << "the compiled program did not end: " << qPrintable(said);
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(said);
    EXPECT_TRUE(QFileInfo::exists(Target("elsewhere/blink/COMP_Default.set")));
    EXPECT_TRUE(QFileInfo::exists(Target("elsewhere/blink/Settings/HARDWARE.INI")));
}

// The compiled program takes Qt's configuration and plugins from Qt's own folders: a "qt6.conf"
// and a "qt.conf" beside it (however they came there) that lead Qt into its folder, and a
// plugin folder beside it (of the kinds Qt looks for once the program runs), are never looked
// at, and the program runs as it should.
TEST_F(CompileTest, CompiledProgramTakesNoQtConfigurationOrPluginFromItsFolder)
{
    AddSelfStoppingCircuit(*f->MainBoard());
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("Blink.prj"))));
    command->ExecutableFile = QStringLiteral(TAVRINOL_PROGRAM);
    ASSERT_TRUE(Compile(Target("blink/"), QStringLiteral("blink")));
    const QString folder = QFileInfo(Target("blink")).canonicalFilePath();
    for (const char* name : {"qt6.conf", "qt.conf"}) {
        QFile conf(folder + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(conf.open(QIODevice::WriteOnly));
        conf.write(QStringLiteral("[Paths]\nPrefix=%1/qt\nPlugins=%1/qt/plugins\n").arg(folder).toUtf8());
    }
    const QString qtPlugins = QLibraryInfo::path(QLibraryInfo::PluginsPath);
    const std::pair<const char*, const char*> plugins[] = {
        {"platforms/libqoffscreen.so", "qt/plugins/"}, {"imageformats/libqgif.so", "qt/plugins/"},
        {"imageformats/libqgif.so", ""}};
    for (const auto& [plugin, into] : plugins) {
        const QString copy = folder + u'/' + QString::fromLatin1(into) + QString::fromLatin1(plugin);
        ASSERT_TRUE(QDir().mkpath(QFileInfo(copy).absolutePath()));
        ASSERT_TRUE(QFile::copy(qtPlugins + u'/' + QString::fromLatin1(plugin), copy)) << plugin;
    }

    QProcess program;
    QProcessEnvironment debug;
    debug.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
    Start(program, folder, QStringLiteral("blink"), debug);
    QString said;
    ASSERT_TRUE(RunToItsEnd(program, &said)) << "the compiled program did not end";
    EXPECT_EQ(program.exitCode(), 0) << qPrintable(said.right(3000));
    // Qt names each plugin file it looks at; none of the folder's.
    EXPECT_FALSE(said.contains(QStringLiteral("looking at \"") + folder)) << qPrintable(said.right(3000));
    EXPECT_FALSE(said.contains(folder + QStringLiteral("/qt"))) << qPrintable(said.right(3000));
    EXPECT_TRUE(said.contains(QStringLiteral("looking at \"") + qtPlugins)) << "Qt told which plugins it looks at";
}

namespace {

// Whether a process runs the program file (its real path).
bool ProgramRuns(const QString& program)
{
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        if (!pid.front().isDigit())
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/exe").arg(pid)).symLinkTarget() == program)
            return true;
    }
    return false;
}

// Waits until no process runs the program (started on its own); false after 120 s.
bool WaitForTheEnd(const QString& program)
{
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 120000) {
        if (!ProgramRuns(program))
            return true;
        QThread::msleep(50);
    }
    return false;
}

} // namespace

// A compiled folder holds only what the compile wrote, so the compiled program loads nothing
// from beside itself: a folder shipped with a received project at the proposed name (with
// plugin folders Qt looks into beside a program) is kept beside under a name of its own, and
// the folder of an earlier compile, into which plugin folders came later, is replaced whole.
TEST_F(CompileTest, TheCompiledFolderHoldsOnlyWhatTheCompileWrote)
{
    AddSelfStoppingCircuit(*f->MainBoard());
    command->ExecutableFile = QStringLiteral(TAVRINOL_PROGRAM);
    const QString plugin = QLibraryInfo::path(QLibraryInfo::PluginsPath)
                           + QStringLiteral("/imageformats/libqgif.so");
    const auto plant = [&plugin](const QString& folder) {
        for (const char* kind : {"platformthemes", "platforminputcontexts"}) {
            const QString into = folder + u'/' + QString::fromLatin1(kind);
            if (!QDir().mkpath(into) || !QFile::copy(plugin, into + QStringLiteral("/libplanted.so")))
                return false;
        }
        return true;
    };
    for (const bool received : {true, false}) {
        SCOPED_TRACE(received ? "received" : "earlier compile");
        const QString project = dir.filePath(received ? QStringLiteral("received") : QStringLiteral("mine"));
        const QString folder = project + QStringLiteral("/compilation_p");
        ASSERT_TRUE(QDir().mkpath(project));
        ASSERT_TRUE(f->Projects()->SaveProject(project + QStringLiteral("/P.prj")));
        Ctx().ProjectFolder = project;
        command->Prepare();
        if (!received) {
            ASSERT_TRUE(command->CompileButtonClick(false)) << qPrintable(Said());
        }
        ASSERT_TRUE(plant(folder));
        messages.Clear();
        messages.Answer(mrYes);  // the folder exists
        ASSERT_TRUE(command->CompileButtonClick(false)) << qPrintable(Said());
        EXPECT_TRUE(messages.Requests()[0].text.contains(
            received ? QStringLiteral("Es stammt nicht von einer Compilierung")
                     : QStringLiteral("Es stammt von einer früheren Compilierung")))
            << qPrintable(messages.Requests()[0].text);
        EXPECT_EQ(Entries(folder).join(u' ').toStdString(), ".tavrinol-compiled Data Settings comp.mod p");
        // What came with the received project is kept whole beside, and so is what was put
        // into an earlier compile's folder since: away from the program either way.
        EXPECT_EQ(Entries(folder + QStringLiteral(".old-1")).join(u' ').toStdString(),
                  "platforminputcontexts platformthemes");
        EXPECT_EQ(Entries(project).size(), 3u) << qPrintable(Entries(project).join(u' '));

        QProcess program;
        QProcessEnvironment debug;
        debug.insert(QStringLiteral("QT_DEBUG_PLUGINS"), QStringLiteral("1"));
        debug.insert(QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME"));
        Start(program, folder, QStringLiteral("p"), debug);
        QString said;
        ASSERT_TRUE(RunToItsEnd(program, &said)) << "the compiled program did not end";
        EXPECT_EQ(program.exitCode(), 0) << qPrintable(said.right(3000));
        // Qt names each plugin file it looks at; none of the folder's.
        EXPECT_FALSE(said.contains(QStringLiteral("looking at \"") + folder)) << qPrintable(said.right(3000));
        EXPECT_TRUE(said.contains(QStringLiteral("looking at"))) << "Qt told which plugins it looks at";
        // Each copy of the program is some hundred megabytes under the sanitizers.
        EXPECT_TRUE(QDir(project).removeRecursively());
    }
}

// A compile into the folder of an earlier one loses nothing written there since (by the compiled
// program or the user): what the new compile does not write anew is kept beside, and the status
// list says where; where nothing such was written, nothing is kept.
TEST_F(CompileTest, ARecompileKeepsWhatWasWrittenIntoTheEarlierFolder)
{
    const QString target = Target("dist");
    const QString kept = target + QStringLiteral(".old-1");
    ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven")));
    const QStringList compiled = Files(target);
    const QStringList written = {QStringLiteral("Data/log.csv"), QStringLiteral("Settings/Own.ini"),
                                 QStringLiteral("notes.txt")};
    for (const QString& file : written)
        ASSERT_TRUE(Put(target + u'/' + file, file.toUtf8()));
    for (int round = 2; round <= 3; ++round) {
        SCOPED_TRACE(round);
        messages.Clear();
        messages.Answer(mrYes);  // the folder of the earlier compile
        ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven")))
            << qPrintable(command->StatusLines().join(u'\n'));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(QStringLiteral("nach \"dist.old-%1\" verschoben").arg(round - 1)))
            << qPrintable(messages.Requests()[0].text);
        EXPECT_EQ(Files(target), compiled);
        EXPECT_EQ(Files(kept), written);
        for (const QString& file : written)
            EXPECT_EQ(Contents(kept + u'/' + file), file.toUtf8());
        EXPECT_FALSE(QFileInfo::exists(target + QStringLiteral(".old-2")));
        EXPECT_EQ(command->StatusLines().join(u'\n').contains(
                      QStringLiteral("Der Rest der früheren Compilierung liegt nun in:\n%1\nFertig.")
                          .arg(kept)),
                  round == 2)
            << qPrintable(command->StatusLines().join(u'\n'));
    }
}

// A link in an earlier compile's folder where the new compile writes a folder ("Settings" led to
// settings kept elsewhere), the user's or another user's, leads the recompile nowhere: whether
// the new folder takes the earlier one's place whole or is written into it, the link is kept
// with the rest of the earlier folder and what it leads to stays as it was.
void CompileTest::RecompileOverALink(bool theirs)
{
    f->MainBoard()->AddComponent(NewObject<TBTAnd>());
    WriteFile(QStringLiteral("kept/HARDWARE.INI"), "kept");
    WriteFile(QStringLiteral("kept/notes.txt"), "kept");
    const QString kept = dir.filePath(QStringLiteral("kept"));
    // In a folder the user may not write the compile writes into the folder at the name.
    const QString admin = Target("admin");
    ASSERT_TRUE(QDir().mkpath(admin + QStringLiteral("/inside")));
    ASSERT_EQ(::chmod(QFile::encodeName(admin).constData(), 0555), 0);
    const auto writable = qScopeGuard([&] { ::chmod(QFile::encodeName(admin).constData(), 0755); });
    const TWithoutWriteOverride asUser;
    ASSERT_TRUE(asUser.Done());
    const struct {
        QString folder;
        QString asked;
        QString rest;
    } ways[] = {
        {Target("beside"), QStringLiteral("nach \"beside.old-1\" verschoben"), Target("beside.old-1")},
        {admin + QStringLiteral("/inside"), QStringLiteral("das neue Programm wird in den Ordner selbst geschrieben"),
         admin + QStringLiteral("/inside/inside.old-1")},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(qPrintable(way.folder));
        messages.Clear();
        messages.Answer(mrYes);
        ASSERT_TRUE(Compile(way.folder + u'/', QStringLiteral("oven")))
            << qPrintable(command->StatusLines().join(u'\n'));
        const QByteArray settings = QFile::encodeName(way.folder + QStringLiteral("/Settings"));
        ASSERT_TRUE(QDir(way.folder + QStringLiteral("/Settings")).removeRecursively());
        ASSERT_EQ(::symlink(QFile::encodeName(kept).constData(), settings.constData()), 0);
        if (theirs) {
            ASSERT_EQ(::lchown(settings.constData(), 65534, 65534), 0);
        }

        messages.Clear();
        messages.Answer(mrYes);
        ASSERT_TRUE(Compile(way.folder + u'/', QStringLiteral("oven")))
            << qPrintable(command->StatusLines().join(u'\n'));
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.contains(way.asked)) << qPrintable(messages.Requests()[0].text);
        EXPECT_EQ(Files(kept).join(u' ').toStdString(), "HARDWARE.INI notes.txt");
        EXPECT_EQ(Contents(kept + QStringLiteral("/HARDWARE.INI")), QByteArray("kept"));
        const QFileInfo moved(way.rest + QStringLiteral("/Settings"));
        EXPECT_TRUE(moved.isSymLink());
        EXPECT_EQ(moved.symLinkTarget(), kept);
        struct stat link {};
        ASSERT_EQ(::lstat(QFile::encodeName(moved.filePath()).constData(), &link), 0);
        EXPECT_EQ(link.st_uid, theirs ? 65534u : ::geteuid());
        EXPECT_TRUE(command->StatusLines().join(u'\n').contains(
            QStringLiteral("Der Rest der früheren Compilierung liegt nun in:\n%1\n").arg(way.rest)))
            << qPrintable(command->StatusLines().join(u'\n'));
        const QFileInfo written(way.folder + QStringLiteral("/Settings/HARDWARE.INI"));
        EXPECT_TRUE(written.isFile() && !QFileInfo(written.path()).isSymLink());
    }
}

TEST_F(CompileTest, TheUsersLinkInAnEarlierCompilesFolderLeadsNowhere)
{
    RecompileOverALink(false);
}

TEST_F(CompileTest, AnotherUsersLinkInAnEarlierCompilesFolderLeadsNowhere)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs root";
    RecompileOverALink(true);
}

// A received project that ships its compiled folder with a compile's mark in it: a mark copied
// along names another folder, so the folder is kept whole; one made to name this very folder
// (as one who guessed its number would) costs only what the compile writes anew. Either way
// nothing of it stays beside the program.
TEST_F(CompileTest, AShippedMarkCostsNothingButWhatIsWrittenAnew)
{
    const struct {
        bool guessed;
        const char* said;
        const char* kept;
    } cases[] = {{false, "Es stammt nicht von einer Compilierung", ".tavrinol-compiled Data/mine.csv p"},
                 {true, "Es stammt von einer früheren Compilierung", "Data/mine.csv"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.guessed);
        const QString project = dir.filePath(c.guessed ? QStringLiteral("guessed") : QStringLiteral("copied"));
        const QString folder = project + QStringLiteral("/compilation_p");
        ASSERT_TRUE(QDir().mkpath(folder));
        struct stat info {};
        ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &info), 0);
        const QByteArray mark = c.guessed ? QByteArray::number(quint64(info.st_ino)) : QByteArray("12");
        for (const auto& [name, text] : {std::pair{"/.tavrinol-compiled", mark},
                                         std::pair{"/p", QByteArray("theirs")},
                                         std::pair{"/Data/mine.csv", QByteArray("mine")}})
            ASSERT_TRUE(Put(folder + QString::fromLatin1(name), text));
        ASSERT_TRUE(f->Projects()->SaveProject(project + QStringLiteral("/P.prj")));
        Ctx().ProjectFolder = project;
        command->Prepare();
        messages.Clear();
        messages.Answer(mrYes);
        ASSERT_TRUE(command->CompileButtonClick(false)) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_TRUE(messages.Requests()[0].text.contains(QString::fromUtf8(c.said)))
            << qPrintable(messages.Requests()[0].text);
        EXPECT_EQ(Files(folder + QStringLiteral(".old-1")).join(u' ').toStdString(), c.kept);
        EXPECT_EQ(Contents(folder + QStringLiteral(".old-1/Data/mine.csv")), QByteArray("mine"));
        EXPECT_EQ(Contents(folder + QStringLiteral("/p")), Contents(command->ExecutableFile));
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/Data/mine.csv")));
    }
}

// In a sticky folder another user may take the names beside the compiled folder first: the
// compile passes them by and leads nothing into what they point at.
TEST_F(CompileTest, AnotherUsersNameBesideTheFolderIsPassedBy)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "acting as another user needs root";
    const QString shared = StickyFolder();
    WriteFile(QStringLiteral("mine/keep.txt"), "mine");
    const QString target = shared + QStringLiteral("/dist");
    ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven")));
    ASSERT_TRUE(Put(target + QStringLiteral("/notes.txt"), "notes"));
    const QByteArray taken = QFile::encodeName(target + QStringLiteral(".old-1"));
    const QByteArray mine = QFile::encodeName(dir.filePath(QStringLiteral("mine")));
    ASSERT_TRUE(AsAnotherUser([&] { return ::symlink(mine.constData(), taken.constData()) == 0; }));
    messages.Answer(mrYes);
    ASSERT_TRUE(Compile(target + u'/', QStringLiteral("oven"))) << qPrintable(command->StatusLines().join(u'\n'));
    EXPECT_TRUE(QFileInfo(target + QStringLiteral(".old-1")).isSymLink());
    EXPECT_EQ(Entries(dir.filePath(QStringLiteral("mine"))).join(u' ').toStdString(), "keep.txt");
    EXPECT_EQ(Contents(target + QStringLiteral(".old-2/notes.txt")), QByteArray("notes"));
    EXPECT_TRUE(command->StatusLines().contains(target + QStringLiteral(".old-2")))
        << qPrintable(command->StatusLines().join(u'\n'));
}

// The program's own example, with a user library and an icon of its own added, compiled and
// started with "Compilieren + Starten" into a new folder, again into the folder of that compile
// and into a folder of the user's in a folder he may not write: each time the compiled program
// runs its project from its own folder, loads the user library beside it and ends by itself.
// Started from another folder that holds an icon too, it takes the icon of its own folder.
TEST_F(CompileTest, TheExampleCompilesAndStartsIntoANewAnEarlierAndAPreparedFolder)
{
    TFrontplatte panel;  // the example has elements
    f->Projects()->FrontPanel = &panel;
    command->FrontPanel = &panel;
    const auto noPanel = qScopeGuard([this] {
        f->Projects()->FrontPanel = nullptr;
        command->FrontPanel = nullptr;
    });
    const QString project = dir.filePath(QStringLiteral("proj"));
    ASSERT_TRUE(QDir().mkpath(project));
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(TAVRINOL_PROGRAM)).absolutePath()
                                + QStringLiteral("/Beispiele/Beispiel.prj"),
                            project + QStringLiteral("/Beispiel.prj")));
    ASSERT_TRUE(f->Projects()->OpenProject(project + QStringLiteral("/Beispiel.prj")))
        << (messages.Requests().empty() ? std::string() : messages.Requests()[0].text.toStdString());
    ASSERT_FALSE(f->MainBoard()->CircuitItems().empty());
    const QString library = project + QStringLiteral("/libmarker.so");
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_USER_LIBRARY), library));
    ASSERT_TRUE(AgreeToUserLibrary(OpenLibraryFile(library)));
    QImage red(16, 16, QImage::Format_ARGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(project + QStringLiteral("/ICON.ICO"), "ICO"));
    // Below the example's circuit, placed as the user places them.
    PasteAsPlaced(*f->MainBoard(), [&](TPlatine& board) {
        AddSelfStoppingCircuit(board, 3000);
        auto user = NewObject<TBTDLL>();
        user->LibraryFile = library;
        board.AddComponent(std::move(user))->MoveBy(0, 4000);
        auto icon = NewObject<TBTFileRead>();
        icon->FileName = project + QStringLiteral("/ICON.ICO");
        board.AddComponent(std::move(icon))->MoveBy(600, 4000);
    });
    ASSERT_TRUE(f->Projects()->SaveProject(project + QStringLiteral("/Beispiel.prj")));
    Ctx().ProjectFolder = project;
    command->ExecutableFile = QStringLiteral(TAVRINOL_PROGRAM);

    const QString marker = dir.filePath(QStringLiteral("loaded"));
    const QByteArray sanitizer = qgetenv("ASAN_OPTIONS");
    qputenv("TAVRINOL_LOADED_MARKER", marker.toUtf8());
    qputenv("ASAN_OPTIONS", "detect_leaks=0");
    const auto restore = qScopeGuard([&sanitizer] {
        qunsetenv("TAVRINOL_LOADED_MARKER");
        qputenv("ASAN_OPTIONS", sanitizer);
    });
    const QString folder = project + QStringLiteral("/compilation_beispiel");
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        messages.Clear();
        if (round == 2)
            messages.Answer(mrYes);  // the folder of the first
        command->Prepare();
        EXPECT_EQ(window->CompilePath->text(), folder + u'/') << qPrintable(window->CompilePath->text());
        ASSERT_TRUE(command->CompileButtonClick(true)) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_FALSE(HasError(command->StatusLines())) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_EQ(messages.Requests().size(), size_t(round - 1));
        // Started before the button returned, it runs until its stop component ends it.
        ASSERT_TRUE(WaitForTheEnd(folder + QStringLiteral("/beispiel")));
        EXPECT_EQ(Contents(marker), QByteArray("loaded\n").repeated(round));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/Settings/HARDWARE.INI")));
    }
    {
        // A folder an administrator made for the user, in one of his own.
        const QString admin = dir.filePath(QStringLiteral("admin"));
        const QString prepared = admin + QStringLiteral("/anlage");
        ASSERT_TRUE(Put(prepared + QStringLiteral("/readme.txt"), "readme"));
        ASSERT_EQ(::chmod(QFile::encodeName(admin).constData(), 0555), 0);
        const auto writable = qScopeGuard([&admin] { ::chmod(QFile::encodeName(admin).constData(), 0755); });
        const TWithoutWriteOverride asUser;
        ASSERT_TRUE(asUser.Done());
        messages.Clear();
        messages.Answer(mrYes);
        window->CompilePath->setText(prepared + u'/');
        ASSERT_TRUE(command->CompileButtonClick(true)) << qPrintable(command->StatusLines().join(u'\n'));
        EXPECT_FALSE(HasError(command->StatusLines())) << qPrintable(command->StatusLines().join(u'\n'));
        ASSERT_TRUE(WaitForTheEnd(prepared + QStringLiteral("/beispiel")));
        EXPECT_EQ(Contents(marker), QByteArray("loaded\n").repeated(3));
        EXPECT_TRUE(QFileInfo::exists(prepared + QStringLiteral("/ICON.ICO")));
        EXPECT_TRUE(QFileInfo::exists(prepared + QStringLiteral("/Settings/HARDWARE.INI")));
        EXPECT_EQ(Contents(prepared + QStringLiteral("/anlage.old-1/readme.txt")), QByteArray("readme"));
    }

    // Started from another folder holding an icon of its own: the files it opens tell.
    const QString elsewhere = dir.filePath(QStringLiteral("elsewhere"));
    ASSERT_TRUE(QDir().mkpath(elsewhere));
    ASSERT_TRUE(red.save(elsewhere + QStringLiteral("/ICON.ICO"), "ICO"));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    const auto closeWatch = qScopeGuard([watch] { ::close(watch); });
    const int own = ::inotify_add_watch(watch, QFile::encodeName(folder).constData(), IN_OPEN);
    const int other = ::inotify_add_watch(watch, QFile::encodeName(elsewhere).constData(), IN_OPEN);
    ASSERT_TRUE(own >= 0 && other >= 0);
    QProcess program;
    program.setWorkingDirectory(elsewhere);
    program.start(folder + QStringLiteral("/beispiel"), {});
    QString said;
    ASSERT_TRUE(RunToItsEnd(program, &said)) << "the compiled program did not end";
    QStringList openedOwn;
    QStringList openedElsewhere;
    alignas(inotify_event) char buffer[65536];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;)
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            if (event->len > 0)
                (event->wd == own ? openedOwn : openedElsewhere) << QString::fromLocal8Bit(event->name);
            at += ssize_t(sizeof(inotify_event)) + event->len;
        }
    EXPECT_TRUE(openedOwn.contains(QStringLiteral("ICON.ICO"))) << qPrintable(openedOwn.join(u' '));
    EXPECT_TRUE(openedOwn.contains(QStringLiteral("comp.mod"))) << qPrintable(openedOwn.join(u' '));
    EXPECT_TRUE(openedOwn.contains(QStringLiteral("libmarker.so"))) << qPrintable(openedOwn.join(u' '));
    EXPECT_TRUE(openedElsewhere.isEmpty()) << qPrintable(openedElsewhere.join(u' '));
}

// A project and the program compiled from it talk DDE: the compiled program publishes its
// server component's input under its own name, and a client of this program reads it.
TEST_F(CompileTest, CompiledProgramServesItsDdeItems)
{
    TPlatine& board = *f->MainBoard();
    auto* value = static_cast<TBTFest*>(board.AddComponent(NewObject<TBTFest>()));
    value->FixValue = 42.0L;
    auto* server = static_cast<TIOBauteil*>(board.AddComponent(NewObject<TBT_DDE_Server>()));
    server->MoveBy(600, 0);
    const QPoint out(value->Outputs[0]->X, value->Outputs[0]->Y);
    const QPoint in(server->Inputs[0]->X, server->Inputs[0]->Y);
    const int lane = out.x() + 40;
    board.AddWire(out, QPoint(lane, out.y()));
    board.AddWire(QPoint(lane, out.y()), QPoint(lane, in.y()));
    board.AddWire(QPoint(lane, in.y()), in);
    ASSERT_TRUE(f->Projects()->SaveProject(dir.filePath(QStringLiteral("Peer.prj"))));

    // A name of its own, so that test runs side by side do not meet.
    const QString name = QStringLiteral("ddepeer%1").arg(QCoreApplication::applicationPid());
    command->ExecutableFile = QStringLiteral(TAVRINOL_PROGRAM);
    ASSERT_TRUE(Compile(Target("peer/"), name));
    ASSERT_FALSE(HasError(command->StatusLines())) << qPrintable(command->StatusLines().join(u'\n'));

    QProcess program;
    Start(program, Target("peer"), name);
    ASSERT_TRUE(program.waitForStarted(30000));

    TPlatine reader;
    auto* client = static_cast<TBT_DDE_Client*>(reader.AddComponent(NewObject<TBT_DDE_Client>()));
    client->Service = name.toUpper();
    client->Topic = QStringLiteral("DDE");
    client->Item = QStringLiteral("MAIN_DDES1_S0");
    reader.StartSimulation();
    QElapsedTimer waited;
    waited.start();
    while (client->Outputs[0]->GetPinText() != QStringLiteral("42") && waited.elapsed() < 90000
           && program.state() == QProcess::Running) {
        reader.SimStep();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    reader.EndSimulation();
    const bool ran = program.state() == QProcess::Running;
    program.kill();
    program.waitForFinished(10000);
    QLocalServer::removeServer(DdeSocketName(name, QStringLiteral("DDE"))); // left by the kill
    QFile::remove(QDir::temp().filePath(name.toUpper() + QStringLiteral(".lock")));
    EXPECT_TRUE(ran) << program.readAllStandardError().constData();
    EXPECT_EQ(client->Outputs[0]->GetPinText(), QStringLiteral("42"));
}
#endif
