// The real program, started on its own on projects whose media players name files: it plays
// them in one media process of its own (none without media), loads no media backend of Qt's
// itself, opens none of the files a playlist names or a reader makes from the name (a pipe, and a
// terminal standing in for a serial line), takes no heed of a Qt media backend the user names,
// ends on SIGTERM as it does without media, with its media process, and lives through media
// whose streams come late.

#ifdef TAVRINOL_PROGRAM

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "common/OpenWatch.h"
#include "components/media/MediaPlayer.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/IniFile.h"
#include "shell/mainwindow/ProjectFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>

#include <unistd.h>

namespace {

// A one-second tone, 8 kHz mono 16 bit.
QByteArray OneSecondOfSound()
{
    constexpr int kRate = 8000;
    QByteArray samples;
    for (int i = 0; i < kRate; ++i) {
        const qint16 v = (i / 8) % 2 ? 8000 : -8000;
        samples.append(reinterpret_cast<const char*>(&v), 2);
    }
    QByteArray wave("RIFF");
    const auto u32 = [&wave](quint32 v) { wave.append(reinterpret_cast<const char*>(&v), 4); };
    const auto u16 = [&wave](quint16 v) { wave.append(reinterpret_cast<const char*>(&v), 2); };
    u32(quint32(36 + samples.size()));
    wave += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(kRate);
    u32(kRate * 2);
    u16(2);
    u16(16);
    wave += "data";
    u32(quint32(samples.size()));
    return wave + samples;
}

// The media backends (Qt Multimedia's plugins) that the running program has loaded, by their
// files' names.
QStringList LoadedMediaBackends(qint64 pid)
{
    QFile maps(QStringLiteral("/proc/%1/maps").arg(pid));
    QStringList backends;
    if (!maps.open(QIODevice::ReadOnly))
        return backends;
    for (const QByteArray& line : maps.readAll().split('\n')) {
        const qsizetype at = line.indexOf("/plugins/multimedia/");
        const QString file = QFileInfo(QString::fromLocal8Bit(line.mid(at))).fileName();
        if (at >= 0 && !backends.contains(file))
            backends << file;
    }
    return backends;
}

// The program's children that are its media process.
QList<qint64> MediaProcesses(qint64 parent)
{
    QList<qint64> found;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const qint64 pid = entry.toLongLong(&number);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // pid (name) state ppid ...
        const QByteArray line = stat.readAll();
        const qsizetype close = line.lastIndexOf(')');
        const QList<QByteArray> after = line.mid(close + 2).split(' ');
        if (line.mid(line.indexOf('(') + 1, close - line.indexOf('(') - 1) == "tvmedia" && after.size() > 1 &&
            after[1].toLongLong() == parent)
            found << pid;
    }
    return found;
}

class ProgramMediaTest : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        panel = std::make_unique<TFrontplatte>();
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        panel.reset();
    }
    // Saves a project with one media player per file, each naming its file.
    QString SaveProject(const QStringList& media)
    {
        TForm1& f = Make();
        PasteAsPlaced(*f.MainBoard(), [&media](TPlatine& scratch) {
            for (qsizetype i = 0; i < media.size(); ++i) {
                std::unique_ptr<TBauteil> player = TPlatine::CreateStoredItem(QStringLiteral("TBTMediaPlayer"));
                static_cast<TIOBauteil*>(player.get())->LayoutPins();
                scratch.AddComponent(std::unique_ptr<TIOBauteil>(static_cast<TIOBauteil*>(player.release())));
            }
        });
        qsizetype named = 0;
        for (const auto& item : f.MainBoard()->CircuitItems()) {
            if (auto* component = dynamic_cast<TBTMediaPlayer*>(item.get())) {
                auto* element = dynamic_cast<TMediPlayer*>(component->Link);
                EXPECT_NE(element, nullptr);
                if (element && named < media.size())
                    element->FileName = dir.filePath(media[named++]);  // named, not opened here
            }
        }
        EXPECT_EQ(named, media.size());
        const QString project = dir.filePath(QStringLiteral("Medien.prj"));
        EXPECT_TRUE(f.Projects()->SaveProject(project));
        form.reset();
        return project;
    }
    // Starts the program (in a folder of its own, its program folder) on the project, with the
    // media backend the user names (none when empty), and waits until it has opened it.
    void Start(QProcess& run, const QString& project, const QString& backend)
    {
        const QString folder = dir.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(folder));
        const QString program = folder + QStringLiteral("/tavrinol40");
        // The program and its media program beside it, as they are installed.
        const QString built = QFileInfo(QStringLiteral(TAVRINOL_PROGRAM)).path();
        for (const QString& name : {QStringLiteral("tavrinol40"), QStringLiteral("tvmedia")}) {
            const QString from = built + u'/' + name, to = folder + u'/' + name;
            if (!QFileInfo::exists(to) && ::link(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) != 0) {
                ASSERT_TRUE(QFile::copy(from, to));
            }
        }
        const QString settings = folder + QStringLiteral("/Settings/QUORIN.INI");
        QFile::remove(settings);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("QT_MEDIA_BACKEND"));
        if (!backend.isEmpty())
            env.insert(QStringLiteral("QT_MEDIA_BACKEND"), backend);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        run.setProcessEnvironment(env);
        // Names in a list resolve here, whether against the folder or against the working one.
        run.setWorkingDirectory(dir.path());
        run.start(program, {project});
        ASSERT_TRUE(run.waitForStarted(30000));
        EXPECT_TRUE(WaitUntilOpened(run, settings, project, 120000));
        // A medium loads in the background: the program still runs a moment later.
        run.waitForFinished(500);
        ASSERT_EQ(run.state(), QProcess::Running) << "exit status " << run.exitStatus() << ", code " << run.exitCode()
                                                  << "\n" << run.readAllStandardError().toStdString();
    }
    // SIGTERM ends the program normally.
    void EndBySignal(QProcess& run)
    {
        run.terminate();
        if (!run.waitForFinished(60000)) {
            run.kill();
            run.waitForFinished();
            FAIL() << "the program did not end on SIGTERM";
        }
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(run.exitCode(), 0);
    }

    std::unique_ptr<TFrontplatte> panel;
};

TEST_F(ProgramMediaTest, TheProgramPlaysItsMediaInOneMediaProcessWhateverBackendTheUserNamed)
{
    WriteFile(QStringLiteral("tone.wav"), OneSecondOfSound());
    WriteFile(QStringLiteral("other.wav"), OneSecondOfSound());
    const QString project = SaveProject({QStringLiteral("tone.wav"), QStringLiteral("other.wav")});
    for (const QString& backend : {QString(), QStringLiteral("gstreamer")}) {
        QProcess run;
        ASSERT_NO_FATAL_FAILURE(Start(run, project, backend));
        // Both sounds are read by one media process of the program's; the program itself loads
        // no media backend.
        QList<qint64> media;
        QElapsedTimer waited;
        waited.start();
        while ((media = MediaProcesses(run.processId())).isEmpty() && waited.elapsed() < 30000)
            run.waitForFinished(50);
        EXPECT_EQ(media.size(), 1);
        EXPECT_EQ(LoadedMediaBackends(run.processId()), QStringList());
        EndBySignal(run);
        // It ends with the program.
        for (const qint64 pid : media)
            EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/proc/%1/stat").arg(pid))) << pid;
        // A backend the user named means nothing to the program (it uses no Qt Multimedia), and
        // nothing is told of it.
        const QString told = QString::fromUtf8(run.readAllStandardError());
        EXPECT_FALSE(told.contains(QStringLiteral("QT_MEDIA_BACKEND"))) << told.toStdString();
    }
    // A program without media starts none.
    const QString empty = SaveProject({});
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, empty, QString()));
    run.waitForFinished(1000);
    EXPECT_EQ(MediaProcesses(run.processId()), QList<qint64>());
    EndBySignal(run);
}

TEST_F(ProgramMediaTest, APlaylistOpensNoneOfTheFilesItNames)
{
    TOpenWatch watch(dir.filePath(QStringLiteral("pipe")));
    for (const auto& [name, target] : {std::pair{"a.wav", dir.filePath(QStringLiteral("pipe"))},
                                       std::pair{"b.wav", watch.Terminal()}})
        ASSERT_TRUE(QFile::link(target, dir.filePath(QString::fromLatin1(name))));
    // A playlist, and a list of files under the name of a sound.
    WriteFile(QStringLiteral("Liste.m3u8"), "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\na.wav\n#EXT-X-ENDLIST\n");
    WriteFile(QStringLiteral("Lied.wav"), "ffconcat version 1.0\nfile b.wav\n");
    const QString project = SaveProject({QStringLiteral("Liste.m3u8"), QStringLiteral("Lied.wav")});
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, project, QString()));
    EndBySignal(run);
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());
}

TEST_F(ProgramMediaTest, AClipOfPartsOrASubtitleIndexOpensNoFileBesideIt)
{
    // Read as the media they claim to be, FFmpeg would open the names it makes from the one
    // it was handed: numbered parts (medium.m00 ...) and the index's data file (medium.sub), in
    // the current folder, which is the project's.
    TOpenWatch watch(dir.filePath(QStringLiteral("medium.m00")));
    ASSERT_TRUE(QFile::link(watch.Terminal(), dir.filePath(QStringLiteral("medium.sub"))));
    WriteFile(QStringLiteral("Clip.mp4"), QByteArray("MLVI\x34\x00\x00\x00v2.0", 12) + QByteArray(40, '\0'));
    WriteFile(QStringLiteral("Film.mp4"), QByteArray("# VobSub index file, v7\n\0\n", 26));
    const QString project = SaveProject({QStringLiteral("Clip.mp4"), QStringLiteral("Film.mp4")});
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, project, QString()));
    EndBySignal(run);
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());
}

TEST_F(ProgramMediaTest, StreamsThatComeLateInAMediumLeaveTheProgramRunning)
{
    // MPEG streams whose middle, where the element opens them, holds streams FFmpeg finds only
    // there: Qt's backend looked their packets up behind its table of streams (the program
    // ended, or hung). The backend reads the streams through the program's own function.
    const QStringList media = {QStringLiteral("late-streams.mpg"), QStringLiteral("late-streams.ts")};
    for (const QString& medium : media)
        ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/") + medium, dir.filePath(medium)));
    const QString project = SaveProject(media);
    QProcess run;
    ASSERT_NO_FATAL_FAILURE(Start(run, project, QString()));
    run.waitForFinished(2000);
    ASSERT_EQ(run.state(), QProcess::Running) << "exit status " << run.exitStatus() << ", code " << run.exitCode()
                                              << "\n" << run.readAllStandardError().right(3000).toStdString();
    EndBySignal(run);
}

} // namespace

#endif
