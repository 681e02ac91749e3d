// Generated media (tests/data/media, scripts/make_media_fixtures.sh) played as the element plays
// them, each in a process of its own, so that a medium that ends the program fails its row and
// not the run: opened to its middle picture as a project's reading does, then played from its
// start to its end. Qt 6.4's FFmpeg backend divides by a video stream's frame rate at each
// picture it shows, and FFmpeg gives every Ogg video, a clip of one picture in MPEG streams and
// ASF, a WMV with one byte changed and every cover beside a sound none (0/0): each of them ended
// the program with SIGFPE; a stream an MPEG stream adds after the part the backend read for its
// streams sent the backend's reading thread to memory behind its table of streams. Sounds FFmpeg's prober doubts (a click, an MP3 cut from a stream) and
// a small video in each container the player takes play; what does not play says why. Sound is
// played into an output only where the system has one: the second table gives the children a
// sound server of their own (PulseAudio with a sink that plays into nothing), through which a
// sound whose channels change midway ended the program in the backend's resampler.

#include "components/media/MediaTestSupport.h"

#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/Context.h"

#include <QCoreApplication>
#include <QFile>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {

constexpr char kMediumToPlay[] = "TAVRINOL_MEDIUM_TO_PLAY";

// In the process PlayedAlone started: plays the medium it was told as the element does and
// prints what it did on one line.
bool PlayToldMedium()
{
    if (!qEnvironmentVariableIsSet(kMediumToPlay))
        return false;
    Ctx().CurrentLanguage = 1;
    std::unique_ptr<TMediPlayer> made(NewElement<TMediPlayer>(nullptr));
    TMediPlayer& element = *made;
    element.resize(64, 48);
    element.FileName = qEnvironmentVariable(kMediumToPlay);
    element.OpenMedia();
    (void)QTest::qWaitFor([&] { return element.Loaded() || !element.NotPlayed().isEmpty(); }, 10000);
    QTest::qWait(300);  // the middle's picture
    bool picture = !element.Frame().isNull();
    // From the start to the end, where every picture and a cover reach the backend's drawing.
    element.SetPosition(0);
    element.Play();
    (void)QTest::qWaitFor([&] { return !element.Playing(); }, int(std::max<int64_t>(1500, element.Length() + 500)));
    element.SetPosition(0);
    element.Play();
    QTest::qWait(300);
    picture = picture || !element.Frame().isNull();
    std::printf("loaded=%d picture=%d output=%d word=%s\n", int(element.Loaded()), int(picture),
                int(!QMediaDevices::audioOutputs().isEmpty()), element.NotPlayed().toUtf8().constData());
    std::fflush(stdout);
    return true;
}

struct TRow {
    const char* medium;
    const char* loaded;   // what the child says: "loaded=1 picture=0" ...
    const char* word;     // a piece of the word it shows, empty for none
};

// Plays each row's medium (a fixture, else a file in dir) in a child of its own, a few at a
// time, with extra in the children's environment, and checks what each said.
template <size_t N>
void PlayEach(const TRow (&rows)[N], const QTemporaryDir& dir, const QProcessEnvironment& extra)
{
    const QString fixtures = QStringLiteral(TAVRINOL_MEDIA_FIXTURES) + u'/';
    // A few processes at a time, each the test binary again running this test alone.
    constexpr int kAtOnce = 6;
    const auto start = [&](const TRow& row) {
        auto child = std::make_unique<QProcess>();
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        const QString medium = QFile::exists(fixtures + QLatin1StringView(row.medium))
                                   ? fixtures + QLatin1StringView(row.medium)
                                   : dir.filePath(QString::fromLatin1(row.medium));
        environment.insert(QString::fromLatin1(kMediumToPlay), medium);
        // Qt's backend keeps some of each medium until the process ends.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        environment.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
        environment.remove(QStringLiteral("GTEST_SHARD_INDEX"));
        environment.insert(extra);
        child->setProcessEnvironment(environment);
        child->start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_filter=MediaTableTest.EachMediumPlaysOrSaysWhyAndNoneEndsTheProgram")});
        return child;
    };
    const auto check = [](const TRow& row, QProcess& child) {
        SCOPED_TRACE(row.medium);
        const bool ended = child.waitForFinished(60000);
        if (!ended) {
            child.kill();
            child.waitForFinished();
        }
        const QString said = QString::fromUtf8(child.readAllStandardOutput());
        ASSERT_TRUE(ended) << "the medium held its process";
        ASSERT_TRUE(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            << "the medium ended the program (" << (child.exitStatus() == QProcess::NormalExit ? "status " : "signal ")
            << child.exitCode() << ")\n" << child.readAllStandardError().right(2000).toStdString();
        const qsizetype at = said.indexOf(QStringLiteral("loaded="));
        ASSERT_GE(at, 0) << said.toStdString();
        const QString line = said.mid(at).section(u'\n', 0, 0);
        EXPECT_TRUE(line.startsWith(QLatin1StringView(row.loaded))) << line.toStdString();
        const QString word = line.section(QStringLiteral("word="), 1);
        if (*row.word)
            EXPECT_TRUE(word.contains(QString::fromUtf8(row.word))) << word.toStdString();
        else
            EXPECT_TRUE(word.isEmpty()) << word.toStdString();
    };
    std::vector<std::pair<const TRow*, std::unique_ptr<QProcess>>> running;
    for (const TRow& row : rows) {
        if (running.size() == kAtOnce) {
            check(*running.front().first, *running.front().second);
            running.erase(running.begin());
        }
        running.emplace_back(&row, start(row));
    }
    for (auto& [row, child] : running)
        check(*row, *child);
}

class MediaTableTest : public MediaFixture {
protected:
    // The program's backend (platform/MediaBackend.h), in this process and the ones it starts.
    static void SetUpTestSuite() { qputenv("QT_MEDIA_BACKEND", "ffmpeg"); }
};

TEST_F(MediaTableTest, EachMediumPlaysOrSaysWhyAndNoneEndsTheProgram)
{
    if (PlayToldMedium())
        return;
    QTemporaryDir dir;
    const QString fixtures = QStringLiteral(TAVRINOL_MEDIA_FIXTURES) + u'/';
    // Beside the fixtures: words under an MP3's name, an MP3 cut from a stream under a name that
    // is no medium's, and a file that is not there.
    const auto write = [&dir](const char* name, const QByteArray& bytes) {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    write("words.mp3", "no sound at all\n");
    QFile cut(fixtures + QStringLiteral("junk-100.mp3"));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    write("cut.dat", cut.readAll());
    const char* const noRate = "could not be read: it gives no frame rate";
    const char* const soundOnly = "could not be read (it gives no frame rate); only its sound plays";
    const TRow rows[] = {
        // No frame rate: not played, or only its sound, with a word; never the end.
        {"theora.ogv", "loaded=0 picture=0", noRate},
        {"vp8.ogv", "loaded=0 picture=0", noRate},
        {"theora-444-sound.ogv", "loaded=1 picture=0", soundOnly},
        {"changed.wmv", "loaded=1 picture=0", soundOnly},
        {"one-picture.ts", "loaded=1 picture=0", soundOnly},
        {"one-picture.mpg", "loaded=0 picture=0", noRate},
        {"one-picture.asf", "loaded=0 picture=0", noRate},
        // A cover beside the sound: a sound.
        {"cover.mp3", "loaded=1 picture=0", ""},
        {"cover.m4a", "loaded=1 picture=0", ""},
        {"cover.flac", "loaded=1 picture=0", ""},
        {"cover.mka", "loaded=1 picture=0", ""},
        // Sounds FFmpeg's prober doubts, under their own endings.
        {"click.mp3", "loaded=1 picture=0", ""},
        {"click.mp2", "loaded=1 picture=0", ""},
        {"click.ac3", "loaded=1 picture=0", ""},
        {"junk-100.mp3", "loaded=1 picture=0", ""},
        {"junk-4096.mp3", "loaded=1 picture=0", ""},
        // Streams that come after those the backend read: the ones read play.
        {"late-streams.mpg", "loaded=1 picture=1", ""},
        {"late-streams.ts", "loaded=1 picture=1", ""},
        // Ordinary media.
        {"tone.wav", "loaded=1 picture=0", ""},
        {"tone.mp3", "loaded=1 picture=0", ""},
        {"clip.avi", "loaded=1 picture=1", ""},
        {"clip.mp4", "loaded=1 picture=1", ""},
        {"clip.mkv", "loaded=1 picture=1", ""},
        {"clip.webm", "loaded=1 picture=1", ""},
        {"clip.wmv", "loaded=1 picture=1", ""},
        {"clip.mpg", "loaded=1 picture=1", ""},
        {"clip.ts", "loaded=1 picture=1", ""},
        // Not played, each with its word.
        {"words.mp3", "loaded=0 picture=0", "\"words.mp3\" could not be read."},
        {"cut.dat", "loaded=0 picture=0", "\"cut.dat\" is not a sound or video format the player takes."},
        {"gone.mp3", "loaded=0 picture=0", "The file \"gone.mp3\" cannot be opened."},
    };
    PlayEach(rows, dir, QProcessEnvironment());
}

// A PulseAudio server of the test's own, in a folder of its own, with one sink that plays into
// nothing: the children's sound output. Ended with the object.
class TSoundServer {
public:
    TSoundServer()
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_STATE_HOME"})
            environment.insert(QString::fromLatin1(name), m_dir.path());
        m_server.setProcessEnvironment(environment);
        m_server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_server.start(QStringLiteral("pulseaudio"),
                       {QStringLiteral("--daemonize=no"), QStringLiteral("-n"), QStringLiteral("--exit-idle-time=-1"),
                        QStringLiteral("--use-pid-file=no"), QStringLiteral("--load=module-null-sink"),
                        QStringLiteral("--load=module-native-protocol-unix socket=") + Socket()});
    }
    ~TSoundServer()
    {
        m_server.terminate();
        if (!m_server.waitForFinished(10000)) {
            m_server.kill();
            m_server.waitForFinished();
        }
    }
    // Whether the server takes players, within a few seconds.
    bool Ready()
    {
        return m_server.waitForStarted(10000) &&
               QTest::qWaitFor([this] { return QFile::exists(Socket()) || m_server.state() != QProcess::Running; },
                               10000) &&
               m_server.state() == QProcess::Running;
    }
    QString Address() const { return QStringLiteral("unix:") + Socket(); }

private:
    QString Socket() const { return m_dir.filePath(QStringLiteral("native")); }

    QTemporaryDir m_dir;
    QProcess m_server;
};

TEST_F(MediaTableTest, EachSoundPlaysThroughASoundOutputAndNoneEndsTheProgram)
{
    if (PlayToldMedium())
        return;
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    QTemporaryDir dir;
    QProcessEnvironment toServer;
    toServer.insert(QStringLiteral("PULSE_SERVER"), server.Address());
    const TRow rows[] = {
        // The channels change midway: what the resampler cannot read plays as silence.
        {"mono-midway.mp3", "loaded=1 picture=0 output=1", ""},
        {"mono-midway.ogg", "loaded=1 picture=0 output=1", ""},
        {"mono-midway.opus", "loaded=1 picture=0 output=1", ""},
        {"mono-midway.ts", "loaded=1 picture=0 output=1", ""},
        // A sound that names no sample rate: taken at 8000 Hz (the output refused it, and the
        // backend wrote into the output it did not get).
        {"no-rate.mka", "loaded=1 picture=0 output=1", ""},
        // Ordinary sound, a sound beside a video and a cover, a doubted pick.
        {"tone.wav", "loaded=1 picture=0 output=1", ""},
        {"tone.mp3", "loaded=1 picture=0 output=1", ""},
        {"click.ac3", "loaded=1 picture=0 output=1", ""},
        {"cover.m4a", "loaded=1 picture=0 output=1", ""},
        {"clip.wmv", "loaded=1 picture=1 output=1", ""},
        {"theora-444-sound.ogv", "loaded=1 picture=0 output=1",
         "could not be read (it gives no frame rate); only its sound plays"},
    };
    PlayEach(rows, dir, toServer);
}

} // namespace
