// Media played through the element as a run plays them, each by its own media player and
// component, all at once in the program's one media process, with a sound output of the test's
// own (a PulseAudio server whose sink plays into nothing, or is recorded). Each row passes only
// when the test's process (the program) stays up, the component's steps go on, and the element
// shows a picture or plays its sound to the end, or says why it does not; and no medium of the
// table ends the media process. Media that ended the program when Qt's FFmpeg backend read them
// in its own process: paletted videos, Sorenson Video (4:1:0), a Cinepak clip of 1920 x 1080,
// WAVs of 500 kHz and 1 MHz, of 65 and 512 channels, a clip whose WavPack sound starts 8 s in,
// every video FFmpeg gives no frame rate, sounds whose channels change; an 8192 x 8192 video
// held the window for minutes and took gigabytes (here decoded in the media process, scaled to
// the player, as 8K and 6K videos are). Media from tests/data/media
// (scripts/make_media_fixtures.sh) or written here.

#include "components/media/MediaTestSupport.h"

#include "common/SoundServer.h"

#include "components/media/MediaPlayer.h"
#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/Context.h"
#include "platform/MediaProcess.h"
#include "platform/SoundConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <functional>

namespace {

struct TRow {
    const char* medium;   // a fixture, else a file the test writes
    enum TShows { Picture, Sound, Word } shows;
    const char* word = "";   // a piece of what it says, for Word
    int fromMs = -1;          // played from there to its end (-1: from the start)
};

// A medium opened and played as a run does, by its component and element.
struct TPlayed {
    const TRow* row = nullptr;
    std::unique_ptr<TBTMediaPlayer> component;
    std::unique_ptr<TMediPlayer> element;
    bool started = false, done = false;
    QString failure;
};

class MediaTableTest : public MediaFixture {
protected:
    static void SetUpTestSuite()
    {
        // The media process is started anew for this suite, with the sound server's address.
        TMediaProcess::EndRunning();
    }
    static void TearDownTestSuite() { TMediaProcess::EndRunning(); }
    void SetUp() override
    {
        MediaFixture::SetUp();
        Ctx().CurrentLanguage = 1;
        ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        qputenv("PULSE_SERVER", server.Address().toUtf8());
        TMediaProcess::EndRunning();
        TSoundConnection::Get().ForgetForTesting();
    }
    void TearDown() override
    {
        TMediaProcess::EndRunning();
        qunsetenv("PULSE_SERVER");
        MediaFixture::TearDown();
    }
    QString File(const char* name) const
    {
        const QString fixture = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/") + QLatin1StringView(name);
        return QFile::exists(fixture) ? fixture : dir.filePath(QString::fromLatin1(name));
    }
    void Write(const char* name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    void Copy(const char* fixture, const char* name)
    {
        QFile::remove(dir.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(QFile::copy(File(fixture), dir.filePath(QString::fromLatin1(name))));
    }
    // Opens every row's medium in a player of its own and plays it as the component's run
    // does; each row's failure, empty where it held. `between` is called between the steps.
    std::vector<std::unique_ptr<TPlayed>> PlayAll(const std::vector<TRow>& rows, int withinMs = 60000,
                                                  const std::function<void(const TPlayed&)>& between = {})
    {
        std::vector<std::unique_ptr<TPlayed>> played;
        for (const TRow& row : rows) {
            auto p = std::make_unique<TPlayed>();
            p->row = &row;
            p->component = Create<TBTMediaPlayer>();
            p->element = LinkNew<TMediPlayer>(*p->component);
            p->element->FileName = File(row.medium);
            p->element->OpenMedia();
            played.push_back(std::move(p));
        }
        const qint64 process = TMediaProcess::Instance().Pid();
        const auto step = [&] {
            for (auto& p : played)
                if (p->started && !p->done)
                    p->component->Calculate();   // the run goes on: the step reads the last position
        };
        const auto settle = [&](TPlayed& p) {
            TMediPlayer& e = *p.element;
            if (p.started) {
                if (!e.Playing() && e.Position() == e.Length()) {
                    p.done = true;
                    if (p.row->shows == TRow::Picture && e.Frame().isNull())
                        p.failure = QStringLiteral("no picture while it played");
                    if (!e.NotPlayed().isEmpty())
                        p.failure = QStringLiteral("says after playing: ") + e.NotPlayed();
                }
                return;
            }
            if (p.row->shows == TRow::Word) {
                if (!e.NotPlayed().isEmpty()) {
                    p.done = true;
                    if (!e.NotPlayed().contains(QString::fromUtf8(p.row->word)))
                        p.failure = QStringLiteral("says: ") + e.NotPlayed();
                }
                return;
            }
            if (!e.NotPlayed().isEmpty()) {
                p.done = true;
                p.failure = QStringLiteral("says: ") + e.NotPlayed();
                return;
            }
            // Loaded, at its middle, with its picture there.
            if (!e.Loaded() || e.Position() != e.Length() / 2 || (p.row->shows == TRow::Picture && e.Frame().isNull()))
                return;
            p.component->SimReset();
            p.component->Calculate();   // the first step of a run: to the position input (0)
            if (p.row->fromMs >= 0)
                e.SetPosition(p.row->fromMs);
            e.Play();
            p.started = e.Playing();
            if (!p.started)
                p.failure = QStringLiteral("does not play"), p.done = true;
        };
        const bool all = QTest::qWaitFor(
            [&] {
                step();
                for (auto& p : played)
                    if (!p->done)
                        settle(*p);
                if (between)
                    for (auto& p : played)
                        between(*p);
                return std::all_of(played.begin(), played.end(), [](const auto& p) { return p->done; });
            },
            withinMs);
        for (auto& p : played) {
            if (!p->done)
                p->failure = QStringLiteral("not done in time: loaded %1, at %2 of %3 ms, %4")
                                 .arg(p->element->Loaded())
                                 .arg(p->element->Position())
                                 .arg(p->element->Length())
                                 .arg(p->element->NotPlayed());
        }
        EXPECT_TRUE(all);
        EXPECT_EQ(TMediaProcess::Instance().Pid(), process) << "a medium ended the media process";
        return played;
    }
    void Check(const std::vector<std::unique_ptr<TPlayed>>& played)
    {
        for (const auto& p : played)
            EXPECT_TRUE(p->failure.isEmpty()) << p->row->medium << ": " << p->failure.toStdString();
        for (const auto& p : played)
            p->component->SetLink(nullptr);
    }

    TSoundServer server;
    QTemporaryDir dir;
};

// Asks the test's sound server with pactl (scripts/deps.sh).
bool Pactl(const QString& server, const QStringList& arguments)
{
    QProcess pactl;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server);
    pactl.setProcessEnvironment(environment);
    pactl.start(QStringLiteral("pactl"), arguments);
    return pactl.waitForFinished(10000) && pactl.exitStatus() == QProcess::NormalExit && pactl.exitCode() == 0;
}

} // namespace

TEST_F(MediaTableTest, EachMediumPlaysOrSaysWhyAndNoneEndsTheProgramOrItsMediaProcess)
{
    Write("wave-500k.wav", ToneWave(500000, 1, 200));
    Write("wave-1M.wav", ToneWave(1000000, 1, 200));
    Write("wave-65.wav", ToneWave(8000, 65, 200));
    Write("wave-512.wav", ToneWave(8000, 512, 100));
    Write("words.mp3", "no sound at all\n");
    // Raw samples under an MP3's name, which FFmpeg's MP3 reader takes by the name alone.
    Write("samples.mp3", ToneWave(22050, 1, 500).mid(44));
    QFile cut(File("junk-100.mp3"));
    ASSERT_TRUE(cut.open(QIODevice::ReadOnly));
    Write("cut.dat", cut.readAll());
    // A video whose header says 20000 x 20000 pixels.
    QFile clip(File("clip.avi"));
    ASSERT_TRUE(clip.open(QIODevice::ReadOnly));
    QByteArray huge = clip.readAll();
    const qsizetype format = huge.indexOf("strf") + 12;
    qToLittleEndian<int32_t>(20000, huge.data() + format);
    qToLittleEndian<int32_t>(20000, huge.data() + format + 4);
    Write("huge.avi", huge);
    // Sounds with a cover under a video's ending, and a doubted MP3 under an ending of its reader.
    Copy("cover.m4a", "cover.mp4");
    Copy("click.mp3", "click.m2a");
    const std::vector<TRow> rows = {
        // Pictures Qt's backend read past or showed garbled, and a clip it ended on at play.
        {"pal8.avi", TRow::Picture},
        {"pal8-png.mov", TRow::Picture},
        {"sorenson.mov", TRow::Picture},
        {"cinepak-1080.avi", TRow::Picture},
        // Sound its output never started for, and sound its resampler could not be made for.
        {"wave-500k.wav", TRow::Sound},
        {"wave-1M.wav", TRow::Sound},
        {"wave-65.wav", TRow::Sound},
        {"wave-512.wav", TRow::Sound},
        {"late-wavpack.mkv", TRow::Picture, "", 7000},
        // A size FFmpeg decodes not at all: said before its streams are read.
        {"huge.avi", TRow::Word, "its pictures of 20000 x 20000 pixels are larger than the player shows"},
        // Videos FFmpeg gives no frame rate, which ended the program with SIGFPE: now shown.
        {"theora.ogv", TRow::Picture},
        {"vp8.ogv", TRow::Picture},
        {"theora-444-sound.ogv", TRow::Picture},
        {"changed.wmv", TRow::Picture},
        {"one-picture.ts", TRow::Picture},
        {"one-picture.mpg", TRow::Picture},
        {"one-picture.asf", TRow::Picture},
        // Streams an MPEG stream adds after those read: the ones read play.
        {"late-streams.mpg", TRow::Picture, "", 15000},
        {"late-streams.ts", TRow::Picture, "", 15000},
        // Sounds with a cover, told by FFmpeg's mark of an attached picture, whatever the name.
        {"cover.mp3", TRow::Sound},
        {"cover.m4a", TRow::Sound},
        {"cover.mp4", TRow::Sound},
        {"cover.flac", TRow::Sound},
        {"cover.mka", TRow::Sound},
        {"cover.ogg", TRow::Sound},
        // Sounds whose channels change near their end.
        {"mono-midway.mp3", TRow::Sound},
        {"mono-midway.ogg", TRow::Sound},
        {"mono-midway.opus", TRow::Sound},
        {"mono-midway.ts", TRow::Sound},
        {"no-rate.mka", TRow::Sound},
        // Sounds FFmpeg's prober doubts, under their readers' endings; raw E-AC-3.
        {"click.mp3", TRow::Sound},
        {"click.m2a", TRow::Sound},
        {"click.mp2", TRow::Sound},
        {"click.ac3", TRow::Sound},
        {"junk-100.mp3", TRow::Sound},
        {"junk-4096.mp3", TRow::Sound},
        {"tone.eac3", TRow::Sound},
        // Ordinary media: a sound in WAV and MP3, a small video in each container.
        {"tone.wav", TRow::Sound},
        {"tone.mp3", TRow::Sound},
        {"clip.avi", TRow::Picture},
        {"clip.mp4", TRow::Picture},
        {"clip.mkv", TRow::Picture},
        {"clip.webm", TRow::Picture},
        {"clip.wmv", TRow::Picture},
        {"clip.mpg", TRow::Picture},
        {"clip.ts", TRow::Picture},
        // Not played, each with its word.
        {"words.mp3", TRow::Word, "\"words.mp3\" could not be read."},
        {"samples.mp3", TRow::Word, "\"samples.mp3\" could not be read."},
        {"cut.dat", TRow::Word, "\"cut.dat\" is not a sound or video format the player takes."},
        {"gone.mp3", TRow::Word, "The file \"gone.mp3\" cannot be opened."},
    };
    Check(PlayAll(rows));
}

// Large pictures, decoded scaled to the player: 8192 x 8192, 8K and 6K, each opened, sought,
// played and shown within the usual bounds. One at a time, as a person opens them: three decoded
// beside the table's fifty other media did not answer within the open bound on two busy
// processors under the sanitizers, and the whole process went with them.
TEST_F(MediaTableTest, LargeVideosPlayScaledToThePlayer)
{
    for (const char* medium : {"big-8k.mkv", "uhd-8k.mp4", "video-6k.mkv"}) {
        SCOPED_TRACE(medium);
        const std::vector<TRow> rows = {{medium, TRow::Picture}};
        Check(PlayAll(rows));
    }
}

// A short sound that is taken is heard to its end: clicks of 0.05 s (WAV and MP3) made no sound,
// the sound output stopped before it had begun to play them.
TEST_F(MediaTableTest, AClickIsHeardToItsLastSample)
{
    Write("click.wav", ToneWave(22050, 1, 50, 0.5));
    // Each click's milliseconds louder than the mark, as its tone (1 kHz at half of full scale,
    // 440 Hz at an eighth), in both channels at 0.71 of it, has them: all but its passes through 0.
    const std::pair<const char*, double> clicks[] = {{"click.wav", 47}, {"click.mp3", 38}};
    for (const auto& [click, heard] : clicks) {
        SCOPED_TRACE(click);
        TRecording recording(server.Address());
        ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
        QTest::qWait(300);   // the recording runs
        const TRow row{click, TRow::Sound, "", 0};
        Check(PlayAll({row}, 20000));
        QTest::qWait(300);
        const double loud = recording.LoudMs();
        EXPECT_NEAR(loud, heard, 3) << "heard " << loud << " ms";
    }
}

// Eight players whose sound turns from stereo to mono, playing at once, each to its end and
// heard: Qt's backend kept the notes of the sound's channels for all players in one ring of 64,
// which eight players overran.
TEST_F(MediaTableTest, EightPlayersWhoseSoundTurnsMonoPlayAtOnceAndAreHeard)
{
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    const std::vector<TRow> rows(8, TRow{"mono-midway.mp3", TRow::Sound, "", 0});
    Check(PlayAll(rows, 30000));
    EXPECT_GE(recording.LoudMs(), 1500);
}

// A hundred sound players play at once in the one media process, each into a stream of its own
// on the sound server: each had a connection of its own, whose pool of shared memory (some
// 64 MB of address space) ended the process at about fifty. The memory shared with the server
// stays that of one connection (its pools and the server's: 256 MB here), the program's.
TEST_F(MediaTableTest, AHundredSoundPlayersPlayAtOnce)
{
    Write("long.wav", ToneWave(48000, 2, 3000));
    const std::vector<TRow> rows(100, TRow{"long.wav", TRow::Sound, "", 0});
    const auto played = PlayAll(rows, 120000);
    const qint64 process = TMediaProcess::Instance().Pid();
    // The players are done and still open: their streams stay.
    QProcess streams;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PULSE_SERVER"), server.Address());
    streams.setProcessEnvironment(environment);
    streams.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    ASSERT_TRUE(streams.waitForFinished(10000)) << "pactl (scripts/deps.sh) did not answer";
    EXPECT_EQ(streams.readAllStandardOutput().count('\n'), 100);
    // The sound server's shared memory, mapped by its client: the program, with one connection
    // for all; the process, which has none, maps none.
    const auto shared = [](const QString& of) {
        QFile maps(of);
        qint64 bytes = -1;
        if (!maps.open(QIODevice::ReadOnly))
            return bytes;
        bytes = 0;
        for (const QByteArray& line : maps.readAll().split('\n'))
            if (line.contains("memfd:pulseaudio") || line.contains("pulse-shm")) {
                const QList<QByteArray> range = line.left(line.indexOf(' ')).split('-');
                bytes += range.value(1).toLongLong(nullptr, 16) - range.value(0).toLongLong(nullptr, 16);
            }
        return bytes;
    };
    EXPECT_EQ(shared(QStringLiteral("/proc/%1/maps").arg(process)), 0);
    const qint64 program = shared(QStringLiteral("/proc/self/maps"));
    EXPECT_GT(program, 0);
    EXPECT_LE(program, qint64(512) << 20);
    Check(played);
}

// A sound server that stalls for a few seconds while a medium plays (stopped, or too busy to
// answer) leaves that medium to go on by its own clock, and its sound goes on once the server
// answers again, with no word: its stream was given up for the rest of the process, and the
// medium said the sound output did not take its sound.
TEST_F(MediaTableTest, AMediumWhoseServerStallsIsHeardAgainWhenItAnswers)
{
    Write("long-tone.wav", ToneWave(48000, 2, 6000));
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    QElapsedTimer playing, stalled;
    const TRow row{"long-tone.wav", TRow::Sound, "", 0};
    Check(PlayAll({row}, 60000, [&](const TPlayed& p) {
        if (!p.started || !playing.isValid()) {
            if (p.started)
                playing.start();
            return;
        }
        if (!stalled.isValid() && playing.elapsed() > 500 && ::kill(pid_t(server.Pid()), SIGSTOP) == 0)
            stalled.start();
        // Well past the 2 s the server is given to answer.
        if (stalled.isValid() && stalled.elapsed() > 3000)
            ::kill(pid_t(server.Pid()), SIGCONT);
    }));
    ::kill(pid_t(server.Pid()), SIGCONT);
    EXPECT_TRUE(stalled.isValid());
    QTest::qWait(300);   // the recording runs
    // What played before the stall (about 0.5 s) and most of what came after it (about 2 s).
    const double loud = recording.LoudMs();
    EXPECT_GT(loud, 1500) << "heard " << loud << " ms";
}

// A sound server that stops answering while a medium plays, until after its end: the medium plays
// on by its own clock to its end, the run's steps go on, and it says so once (it played on in
// silence with no word); the server answering again, the medium's next play is heard and the word
// goes. It promised to be heard once the server answered, and stayed silent and said so.
TEST_F(MediaTableTest, AMediumWhoseServerStopsAnsweringPlaysOnAndSaysSo)
{
    Write("ten-tones.wav", ToneWave(48000, 2, 10000));
    bool stopped = false;
    const TRow row{"ten-tones.wav", TRow::Sound, "", 0};
    const auto played = PlayAll({row}, 60000, [&](const TPlayed& p) {
        if (p.started && !stopped && p.element->Position() > 300)
            stopped = ::kill(pid_t(server.Pid()), SIGSTOP) == 0;
    });
    ::kill(pid_t(server.Pid()), SIGCONT);
    ASSERT_TRUE(stopped);
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0]->failure.toStdString(),
              "says after playing: \"ten-tones.wav\" plays without sound: the sound output no longer answers. Once "
              "it answers again, its sound is heard again, from where it then plays or from the next time it is "
              "played.");
    TMediPlayer& element = *played[0]->element;
    EXPECT_EQ(element.Position(), 10000);
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    QTest::qWait(300);   // the recording runs
    element.Play();
    QTest::qWait(1500);
    const double loud = recording.LoudMs();
    EXPECT_GT(loud, 1000) << "heard " << loud << " ms";
    EXPECT_EQ(element.NotPlayed(), QString());
    played[0]->component->SetLink(nullptr);
}

// A stream the server takes and does not read for a while (it mixes only 32 streams that hold
// sound at once; here its sink is suspended) waits its turn and is heard in full: such streams
// were given up after 2 s, and their media played on in silence with no word.
TEST_F(MediaTableTest, AStreamTheServerDoesNotReadYetWaitsAndIsHeard)
{
    Write("tone.wav", ToneWave(48000, 2, 1000));
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    const QStringList suspend{QStringLiteral("suspend-sink"), QStringLiteral("null"), QStringLiteral("1")};
    ASSERT_TRUE(Pactl(server.Address(), suspend));
    QElapsedTimer playing;
    bool resumed = false;
    int64_t heldAt = -1;
    const TRow row{"tone.wav", TRow::Sound, "", 0};
    Check(PlayAll({row}, 30000, [&](const TPlayed& p) {
        if (!p.started || resumed)
            return;
        if (!playing.isValid())
            playing.start();
        heldAt = std::max<int64_t>(heldAt, p.element->Position());
        // Well past the 2 s after which the stream was given up.
        if (playing.elapsed() > 3000)
            resumed = Pactl(server.Address(), {QStringLiteral("suspend-sink"), QStringLiteral("null"), QStringLiteral("0")});
    }));
    EXPECT_TRUE(resumed);
    EXPECT_LT(heldAt, 200) << "the medium went on while its sound was not read";
    QTest::qWait(300);   // the recording runs
    // Most of its second (the monitor recorded here misses a little of what the sink plays as
    // it wakes); a stream given up left only what the server held, some 0.1 s.
    const double loud = recording.LoudMs();
    EXPECT_GT(loud, 500) << "heard " << loud << " ms";
}

// The program's connection to the sound server is made anew when a later medium asks for its
// sound: a server that ended and started again at its address, and one started after the first
// medium played without it, are heard by the medium played after, in the same media process.
// The connection was made once a process: every later medium played without sound.
TEST_F(MediaTableTest, ASoundServerStartedAgainOrLateIsHeardByTheNextMedium)
{
    Write("one-tone.wav", ToneWave(48000, 2, 1000));
    QTemporaryDir folder;   // where each server lives, at one address
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.path()) + "/native");
    const TRow row{"one-tone.wav", TRow::Sound, "", 0};
    for (const bool before : {true, false}) {
        SCOPED_TRACE(before ? "ended and started again" : "started after the first medium");
        TSoundConnection::Get().ForgetForTesting();
        auto first = before ? std::make_unique<TSoundServer>(true, folder.path()) : nullptr;
        ASSERT_TRUE(!first || first->Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        const auto played = PlayAll({row}, 20000);
        const qint64 process = TMediaProcess::Instance().Pid();
        ASSERT_EQ(played.size(), 1u);
        if (before)
            EXPECT_EQ(played[0]->failure, QString());
        else
            EXPECT_TRUE(played[0]->failure.contains(QStringLiteral("there is no sound output device")))
                << played[0]->failure.toStdString();
        played[0]->component->SetLink(nullptr);
        first.reset();
        QFile::remove(folder.filePath(QStringLiteral("native")));   // a socket it may have left
        // Its tone was a second long: the connection was last tried more than a second ago.
        TSoundServer again(true, folder.path());
        ASSERT_TRUE(again.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        TRecording recording(again.Address());
        ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
        QTest::qWait(300);   // the recording runs
        Check(PlayAll({row}, 20000));
        QTest::qWait(300);
        const double loud = recording.LoudMs();
        EXPECT_GT(loud, 500) << "heard " << loud << " ms";
        EXPECT_EQ(TMediaProcess::Instance().Pid(), process);
    }
}

// A medium played at a run and again at the next, its sound server ended and started again at
// its address while it played or between the runs (as a person restarts it): the next run's play
// is heard, in the same media process, and what the medium said of the ended server goes once it
// is. Its stream was kept from the first play, and every later run of the session played it
// silent, sending the person to the sound settings.
TEST_F(MediaTableTest, AMediumIsHeardAgainAtTheNextRunAfterItsServerStartedAgain)
{
    Write("tones.wav", ToneWave(48000, 2, 2000));
    QTemporaryDir folder;   // where each server lives, at one address
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.path()) + "/native");
    for (const bool whilePlaying : {true, false}) {
        SCOPED_TRACE(whilePlaying ? "while it played" : "between the runs");
        TSoundConnection::Get().ForgetForTesting();
        auto server = std::make_unique<TSoundServer>(true, folder.path());
        ASSERT_TRUE(server->Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        auto component = Create<TBTMediaPlayer>();
        auto element = LinkNew<TMediPlayer>(*component);
        element->FileName = File("tones.wav");
        element->OpenMedia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return element->Loaded(); }, 20000));
        const qint64 process = TMediaProcess::Instance().Pid();
        TInputs in(*component);
        // A run as the program's: its start, a falling edge at "|RUN", steps until the medium
        // played to its end, the run's end.
        const auto run = [&](const std::function<void()>& meanwhile) {
            component->SimReset();
            for (const double level : {5.0, 0.0}) {
                in.Set(0, level);
                component->Calculate();
            }
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    component->Calculate();
                    meanwhile();
                    return !element->Playing();
                },
                20000));
            component->SimReset();
        };
        const auto end = [&] {
            server.reset();
            QFile::remove(folder.filePath(QStringLiteral("native")));   // a socket it may have left
        };
        run([&] {
            if (whilePlaying && server && element->Position() > 500)
                end();
        });
        if (whilePlaying) {
            EXPECT_EQ(element->NotPlayed().toStdString(),
                      "\"tones.wav\" plays without sound: the system's sound server ended. Once it runs again, its "
                      "sound is heard from the next time it is played.");
        }
        end();
        server = std::make_unique<TSoundServer>(true, folder.path());
        ASSERT_TRUE(server->Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        TRecording recording(server->Address());
        ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
        QTest::qWait(300);   // the recording runs
        run([] {});
        QTest::qWait(300);
        const double loud = recording.LoudMs();
        EXPECT_GT(loud, 1200) << "heard " << loud << " ms";
        EXPECT_EQ(element->NotPlayed(), QString());
        EXPECT_EQ(TMediaProcess::Instance().Pid(), process);
        component->SetLink(nullptr);
    }
}
