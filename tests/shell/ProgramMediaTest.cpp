// The real program, started on its own (without the tests' choice of media backend) on projects
// whose media players name files: it opens an ordinary sound with Qt's FFmpeg backend, opens
// none of the files a playlist names or a reader makes from the name it was handed (a pipe, and
// a terminal standing in for a serial line), does not take a backend the user named
// (GStreamer's ended it at once), ends on SIGTERM as it does without media, and lives through
// media whose streams come late.

#ifdef TAVRINOL_PROGRAM

#include "shell/mainwindow/MainWindowTestSupport.h"

#include "common/OpenWatch.h"
#include "components/media/MediaPlayer.h"
#include "frontpanel/FrontPanel.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/IniFile.h"
#include "shell/mainwindow/ProjectFiles.h"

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
        if (!QFileInfo::exists(program) && ::link(TAVRINOL_PROGRAM, QFile::encodeName(program).constData()) != 0) {
            ASSERT_TRUE(QFile::copy(QStringLiteral(TAVRINOL_PROGRAM), program));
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

TEST_F(ProgramMediaTest, TheProgramOpensASoundWithItsOwnBackendWhateverTheUserNamed)
{
    WriteFile(QStringLiteral("tone.wav"), OneSecondOfSound());
    const QString project = SaveProject({QStringLiteral("tone.wav")});
    for (const QString& backend : {QString(), QStringLiteral("gstreamer")}) {
        QProcess run;
        ASSERT_NO_FATAL_FAILURE(Start(run, project, backend));
        // The sound is played by Qt's FFmpeg backend, loaded by the time the sound was, and by
        // no other.
        QStringList backends;
        QElapsedTimer waited;
        waited.start();
        while ((backends = LoadedMediaBackends(run.processId())).isEmpty() && waited.elapsed() < 30000)
            run.waitForFinished(50);
        EXPECT_EQ(backends.join(u' ').toStdString(), "libffmpegmediaplugin.so") << "the backends loaded";
        EndBySignal(run);
        // A backend the user named is not taken, and he is told so.
        const QString told = QString::fromUtf8(run.readAllStandardError());
        EXPECT_EQ(told.contains(QStringLiteral("QT_MEDIA_BACKEND")), !backend.isEmpty()) << told.toStdString();
    }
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
