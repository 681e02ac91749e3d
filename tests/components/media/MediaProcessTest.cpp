// The program's media process as the media players meet it: when it ends (killed), stops
// answering (stopped) or takes more memory than it may while a medium plays, the test's process
// (the program) goes on, the medium that played says so in the user's language, a medium that
// only stood waits, and the next play starts a new process, in which both play. What the process
// sends is judged as a stranger's: messages of wrong sizes, counts, positions or pictures are
// refused.

#include "components/media/MediaTestSupport.h"

#include "common/PassesAlone.h"
#include "common/SoundServer.h"

#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/Context.h"
#include "platform/MediaPlayback.h"
#include "platform/MediaProcess.h"
#include "platform/MessageBox.h"
#include "platform/NotShownNotice.h"
#include "platform/SoundConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QProcess>
#include <QSocketNotifier>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>

#include <cstdio>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

class MediaProcessTest : public MediaFixture {
protected:
    static void SetUpTestSuite() { TMediaProcess::EndRunning(); }
    static void TearDownTestSuite() { TMediaProcess::EndRunning(); }
    void SetUp() override
    {
        MediaFixture::SetUp();
        // No sound output: the clock of the media process runs on its own.
        qputenv("PULSE_SERVER", "unix:/nonexistent");
        bounds = MediaProcessBounds();
        TMediaProcess::EndRunning();
        TSoundConnection::Get().ForgetForTesting();
    }
    void TearDown() override
    {
        SetMediaProgramForTesting(QString());
        MediaProcessBounds() = bounds;
        TMediaProcess::EndRunning();
        qunsetenv("PULSE_SERVER");
        MediaFixture::TearDown();
    }
    // size: the element's, when given.
    std::unique_ptr<TMediPlayer> Opened(const char* fixture, QSize size = {})
    {
        std::unique_ptr<TMediPlayer> e(NewElement<TMediPlayer>(nullptr));
        if (size.isValid())
            e->resize(size);
        e->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/") + QLatin1StringView(fixture);
        e->OpenMedia();
        EXPECT_TRUE(QTest::qWaitFor([&] { return e->Loaded() && !e->Frame().isNull(); }, 20000)) << fixture;
        return e;
    }
    // A script started in the media program's place.
    static void StandIn(const QTemporaryDir& dir, const QByteArray& text)
    {
        const QString program = dir.filePath(QStringLiteral("tvmedia"));
        QFile script(program);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        script.write(text);
        script.close();
        ::chmod(QFile::encodeName(program).constData(), 0755);
        SetMediaProgramForTesting(program);
    }
    // The notifier by which the window reads the process's messages, turned off: the window
    // reads none until it is on again.
    static QSocketNotifier* StopReading(TMediaProcess& process)
    {
        for (QSocketNotifier* n : process.findChildren<QSocketNotifier*>())
            if (n->type() == QSocketNotifier::Read) {
                n->setEnabled(false);
                return n;
            }
        return nullptr;
    }
    // An element that opens clip.mkv.
    static std::unique_ptr<TMediPlayer> Opening()
    {
        std::unique_ptr<TMediPlayer> e(NewElement<TMediPlayer>(nullptr));
        e->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/clip.mkv");
        e->OpenMedia();
        return e;
    }
    TMediaProcessBounds bounds;
};

} // namespace

TEST_F(MediaProcessTest, AMediumWhoseProcessIsLostSaysWhyAndTheNextPlayStartsANewOne)
{
    const struct {
        const char* what;
        std::function<void(qint64)> lose;
        const char* said[3];
    } cases[] = {
        {"killed", [](qint64 pid) { ::kill(pid_t(pid), SIGKILL); },
         {"Der Medienprozess des Programms ist dabei abgebrochen.",
          "the program's media process broke off while playing it.",
          "le processus multimédia du programme s'est interrompu pendant sa lecture."}},
        {"stopped",
         [](qint64 pid) {
             MediaProcessBounds().answerMs = MediaProcessBounds().playingMs = 500;
             MediaProcessBounds().pingEveryMs = MediaProcessBounds().watchEveryMs = 50;
             ::kill(pid_t(pid), SIGSTOP);
         },
         {"hat nicht rechtzeitig geantwortet.", "did not answer in time.", "n'a pas répondu à temps."}},
        {"too large",
         [](qint64) {
             MediaProcessBounds().memoryBytes = 1 << 20;
             MediaProcessBounds().watchEveryMs = 50;
         },
         {"brauchte mehr als 1 MB Speicher.", "needed more than 1 MB of memory.",
          "demandait plus de 1 Mo de mémoire."}},
    };
    for (const auto& c : cases)
        for (int language = 0; language < 3; ++language) {
            SCOPED_TRACE(std::string(c.what) + " " + std::to_string(language));

            Ctx().CurrentLanguage = language;
            MediaProcessBounds() = bounds;
            auto playing = Opened("late-wavpack.mkv");
            auto waiting = Opened("clip.mkv");
            const qint64 first = TMediaProcess::Instance().Pid();
            ASSERT_NE(first, 0);
            playing->Play();
            ASSERT_TRUE(QTest::qWaitFor([&] { return playing->Position() > playing->Length() / 2 + 200; }, 10000));
            c.lose(first);
            // (Before it, it said that it plays without sound: there is no sound server here.)
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return playing->NotPlayed().contains(QString::fromUtf8(c.said[language])); }, 10000))
                << playing->NotPlayed().toStdString();
            EXPECT_TRUE(playing->NotPlayed().contains(QStringLiteral("late-wavpack.mkv")));
            EXPECT_FALSE(playing->Playing());
            EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
            // The medium that stood waiting says nothing and keeps what the run reads.
            EXPECT_EQ(waiting->NotPlayed(), QString());
            EXPECT_EQ(waiting->Length(), 1000);
            EXPECT_EQ(waiting->Position(), 500);
            // Played again, each opens in a new process and plays to its end.
            MediaProcessBounds() = bounds;
            playing->SetPosition(9000);
            playing->Play();
            waiting->Play();
            // As a run's step plays them: they are opened once the window's thread is free.
            EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
            EXPECT_TRUE(QTest::qWaitFor(
                [&] {
                    return playing->Loaded() && waiting->Loaded() && !playing->Playing() && !waiting->Playing() &&
                           playing->Position() == playing->Length() && waiting->Position() == waiting->Length();
                },
                20000))
                << playing->Position() << " " << waiting->Position();
            // Without the loss's word (it plays without sound here, which it says).
            EXPECT_FALSE(playing->NotPlayed().contains(QString::fromUtf8(c.said[language])));
            const qint64 second = TMediaProcess::Instance().Pid();
            EXPECT_NE(second, 0);
            EXPECT_NE(second, first);
        }
}

// A run that seeks a medium at every step while the media process takes nothing (here it is
// stopped): the seeks wait as one, which the newest position is given, and the other commands
// wait in their order between them. Going on, the process goes to the newest position, and
// plays from there to the end.
TEST_F(MediaProcessTest, SeeksOfEveryStepWaitAsOneAndTheProcessTakesTheNewest)
{
    // However long a loaded machine takes for the steps, the stop is not taken for a hang.
    MediaProcessBounds().answerMs = MediaProcessBounds().openMs = 120000;
    auto e = Opened("clip.mkv");
    TMediaProcess& process = TMediaProcess::Instance();
    const qint64 pid = process.Pid();
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    int step = 0;
    const auto steps = [&](int count) {
        for (int i = 0; i < count; ++i)
            e->SetPosition(Extended(step++ % 100));
    };
    // Until the socket takes no more.
    while (process.Waiting() == 0 && step < 1000000)
        steps(1);
    steps(10000);
    const size_t waiting = process.Waiting();
    EXPECT_GE(waiting, 1u);
    EXPECT_LE(waiting, 2u);   // one partly sent may wait before the one given the newest
    e->Play();
    steps(10000);
    e->Stop();
    steps(10000);
    EXPECT_EQ(process.Waiting(), waiting + 4);
    e->SetPosition(700);
    ASSERT_EQ(::kill(pid_t(pid), SIGCONT), 0);
    e->Play();
    int64_t lowest = e->Position();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            lowest = std::min(lowest, e->Position());
            return !e->Playing() && e->Position() == e->Length();
        },
        20000))
        << e->Position();
    EXPECT_EQ(lowest, 700);
    EXPECT_EQ(e->NotPlayed(), QString());
    EXPECT_EQ(process.Pid(), pid);
}

TEST_F(MediaProcessTest, WhatTheProcessSendsIsJudgedAsAStrangers)
{
    using media_wire::TToProgram;
    using media_wire::TWriter;
    const auto loaded = [](int64_t length, uint8_t holds, uint32_t w, uint32_t h) {
        return TWriter(0, 0).I64(length).U8(holds).U32(w).U32(h).Done();
    };
    const auto position = [](int64_t ms, uint8_t playing, uint32_t taken) {
        return TWriter(0, 0).I64(ms).U8(playing).U32(taken).Done();
    };
    const auto picture = [](int64_t ms, int w, int h, size_t bytes) {
        return TWriter(0, 0).I64(ms).U16(uint16_t(w)).U16(uint16_t(h)).Bytes(std::string(bytes, '\x7f').data(), bytes).Done();
    };
    const struct {
        const char* what;
        TToProgram kind;
        std::vector<uint8_t> message;
        bool taken;
    } cases[] = {
        {"a length below 0", TToProgram::Loaded, loaded(-1, 2, 32, 32), false},
        {"unknown flags", TToProgram::Loaded, loaded(1000, 9, 32, 32), false},
        {"a picture larger than decoded", TToProgram::Loaded, loaded(1000, 2, 1 << 16, 1 << 16), false},
        // (2^32 - 128 + 128) squared is 2^64, which wraps to 0.
        {"sides whose product passes 64 bits", TToProgram::Loaded, loaded(1000, 2, 4294967168u, 4294967168u), false},
        {"a picture of no height", TToProgram::Loaded, loaded(1000, 2, 32, 0), false},
        {"loaded, 8K", TToProgram::Loaded, loaded(1000, 2, 7680, 4320), true},
        {"loaded twice", TToProgram::Loaded, loaded(1000, 2, 32, 32), false},
        {"a position below 0", TToProgram::Position, position(-5, 0, 0), false},
        {"playing neither yes nor no", TToProgram::Position, position(5, 2, 0), false},
        {"more commands taken than sent", TToProgram::Position, position(5, 0, 3), false},
        {"a position past the end", TToProgram::Position, position(5000, 0, 0), true},
        {"a picture of no width", TToProgram::Picture, picture(0, 0, 4, 0), false},
        {"a picture wider than sent", TToProgram::Picture, picture(0, 1921, 1, 1921 * 4), false},
        {"a picture of fewer bytes", TToProgram::Picture, picture(0, 4, 4, 63), false},
        {"a picture of more bytes", TToProgram::Picture, picture(0, 4, 4, 65), false},
        {"a picture", TToProgram::Picture, picture(0, 4, 4, 64), true},
        {"a failure after loading", TToProgram::Failed, TWriter(0, 0).U8(1).U32(0).U32(0).Done(), false},
        {"an end with a byte more", TToProgram::Ended, TWriter(0, 0).U32(0).U8(0).Done(), false},
        {"the end", TToProgram::Ended, TWriter(0, 0).U32(0).Done(), true},
        {"silent for no reason it knows", TToProgram::Silent, TWriter(0, 0).U8(7).Done(), false},
        {"heard again", TToProgram::Silent, TWriter(0, 0).U8(6).Done(), true},
        {"silent for reason 0", TToProgram::Silent, TWriter(0, 0).U8(0).Done(), false},
        {"silent, a byte more", TToProgram::Silent, TWriter(0, 0).U8(2).U8(0).Done(), false},
        {"silent", TToProgram::Silent, TWriter(0, 0).U8(2).Done(), true},
        {"an unknown kind", TToProgram(77), TWriter(0, 0).Done(), false},
    };
    TMediaPlayback playback;
    playback.Open(QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/clip.mkv"), QSize(64, 48));
    for (const auto& c : cases) {
        // The content after the head.
        media_wire::TReader content(c.message.data() + media_wire::kHeaderSize,
                                    c.message.size() - media_wire::kHeaderSize);
        EXPECT_EQ(playback.MediaMessage(c.kind, content), c.taken) << c.what;
    }
    EXPECT_EQ(playback.Length(), 1000);
    EXPECT_EQ(playback.Position(), 1000);   // past the end: at the end
    EXPECT_EQ(playback.Picture().size(), QSize(4, 4));
    // A message longer than any the process may send is refused by its head alone.
    media_wire::THead head;
    const std::vector<uint8_t> huge = TWriter(uint8_t(TToProgram::Picture), 1).Done();
    std::vector<uint8_t> said = huge;
    const uint32_t length = media_wire::kMostToProgram + 1;
    for (int i = 0; i < 4; ++i)
        said[size_t(i)] = uint8_t(length >> (8 * i));
    EXPECT_FALSE(media_wire::ReadHead(said.data(), media_wire::kMostToProgram, &head));
    EXPECT_TRUE(media_wire::ReadHead(huge.data(), media_wire::kMostToProgram, &head));
}

namespace {

// An AVI whose stream says its pictures are 640 x 480, of two Targa pictures cut short and a
// second of sound: the first of 640 x 480, which FFmpeg's first look at the stream takes, the
// second of 14223 x 18577, a size FFmpeg decodes (of 8 * (w + 128) * (h + 128) bytes, 7 short of
// what it refuses) and the program does not, which the decoder takes once it is read.
QByteArray AviOfADecodersSizeTooLarge()
{
    const auto chunk = [](const char* id, const QByteArray& body) {
        QByteArray bytes(id, 4);
        bytes.resize(8);
        qToLittleEndian<quint32>(quint32(body.size()), bytes.data() + 4);
        return bytes + body + (body.size() % 2 ? QByteArray(1, '\0') : QByteArray());
    };
    const auto list = [&](const char* type, const QByteArray& body) { return chunk("LIST", type + body); };
    const auto numbers = [](std::initializer_list<std::pair<int, qint64>> fields) {
        QByteArray bytes;
        for (const auto& [size, value] : fields) {
            const qsizetype at = bytes.size();
            bytes.resize(at + size);
            for (int i = 0; i < size; ++i)
                bytes[at + i] = char((value >> (8 * i)) & 0xff);
        }
        return bytes;
    };
    // A grey Targa picture's header (image type 3, 8 bits, from the top), and a few of its pixels.
    const auto targa = [&](int width, int height) {
        return numbers({{1, 0}, {1, 0}, {1, 3}, {2, 0}, {2, 0}, {1, 0}, {2, 0}, {2, 0}, {2, width}, {2, height},
                        {1, 8}, {1, 0x20}}) + QByteArray(64, '\x80');
    };
    const quint32 tga = qFromLittleEndian<quint32>("tga ");
    QByteArray sound;
    for (int i = 0; i < 8000; ++i)
        sound += numbers({{2, (i / 4) % 2 ? 8000 : -8000}});
    const QByteArray header =
        chunk("avih", numbers({{4, 100000}, {4, 0}, {4, 0}, {4, 0x10}, {4, 2}, {4, 0}, {4, 2}, {4, 0}, {4, 640},
                               {4, 480}, {4, 0}, {4, 0}, {4, 0}, {4, 0}})) +
        list("strl", chunk("strh", "vidstga " + numbers({{4, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 1}, {4, 10}, {4, 0},
                                                           {4, 2}, {4, 0}, {4, 0}, {4, 0}, {2, 0}, {2, 0},
                                                           {2, 640}, {2, 480}})) +
                         chunk("strf", numbers({{4, 40}, {4, 640}, {4, 480}, {2, 1}, {2, 8}, {4, tga},
                                                {4, 640 * 480}, {4, 0}, {4, 0}, {4, 0}, {4, 0}}))) +
        list("strl", chunk("strh", QByteArray("auds\0\0\0\0", 8) +
                                       numbers({{4, 0}, {2, 0}, {2, 0}, {4, 0}, {4, 1}, {4, 8000}, {4, 0}, {4, 8000},
                                                {4, 0}, {4, 0}, {4, 2}, {2, 0}, {2, 0}, {2, 0}, {2, 0}})) +
                         chunk("strf", numbers({{2, 1}, {2, 1}, {4, 8000}, {4, 16000}, {2, 2}, {2, 16}})));
    const QByteArray body = "AVI " + list("hdrl", header) +
                            list("movi", chunk("00dc", targa(640, 480)) + chunk("00dc", targa(14223, 18577)) +
                                             chunk("01wb", sound));
    return chunk("RIFF", body);
}

} // namespace

// A video larger than the player shows, as its header says (2147483647 pixels high, a Cinepak AVI
// FFmpeg reads as told) or as its decoder finds once it reads it: the media process says it is
// larger than the player shows, as it says of any picture too large, and the medium beside it
// plays on in the same process. The process sent a size the program refuses, and was ended with
// every medium in it.
TEST_F(MediaProcessTest, AVideoTooLargeIsRefusedByTheProcessAndTheOthersPlayOn)
{
    QFile cinepak(QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/cinepak-1080.avi"));
    ASSERT_TRUE(cinepak.open(QIODevice::ReadOnly));
    QByteArray tall = cinepak.readAll();
    // The picture's height in the stream's format (after "strf", its size and the header's).
    qToLittleEndian<int32_t>(0x7fffffff, tall.data() + tall.indexOf("strf") + 16);
    const struct {
        const char* name;
        QByteArray bytes;
        const char* said;
    } cases[] = {
        {"tall.avi", tall,
         "\"tall.avi\" is not played: its pictures of 1920 x 2147483647 pixels are larger than the player shows."},
        {"decoded.avi", AviOfADecodersSizeTooLarge(),
         "\"decoded.avi\" is not played: its pictures of 14223 x 18577 pixels are larger than the player shows."},
    };
    Ctx().CurrentLanguage = 1;
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile written(dir.filePath(QString::fromLatin1(c.name)));
        ASSERT_TRUE(written.open(QIODevice::WriteOnly));
        written.write(c.bytes);
        written.close();
        auto other = Opened("clip.mkv");
        const qint64 pid = TMediaProcess::Instance().Pid();
        std::unique_ptr<TMediPlayer> e(NewElement<TMediPlayer>(nullptr));
        e->FileName = written.fileName();
        e->OpenMedia();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !e->NotPlayed().isEmpty(); }, 20000));
        EXPECT_EQ(e->NotPlayed().toStdString(), c.said);
        other->Play();
        EXPECT_TRUE(QTest::qWaitFor([&] { return !other->Playing() && other->Position() == other->Length(); }, 20000));
        EXPECT_EQ(other->NotPlayed(), QString());
        EXPECT_EQ(TMediaProcess::Instance().Pid(), pid);
    }
}

// A program started with the usual soft bound of 1024 open files, which holds 60 of its own, opens
// 256 media: each plays, none is refused for want of a descriptor (the program holds two a
// medium, four while its open waits, and raises its bound to what the system lets it). In a
// process of its own, whose bound no other test has raised.
TEST_F(MediaProcessTest, TwoHundredFiftySixMediaOpenBesideSixtyFilesHeld)
{
    static constexpr char kAlone[] = "TAVRINOL_MANY_MEDIA";
    if (!qEnvironmentVariableIsSet(kAlone)) {
        QProcessEnvironment environment;
        environment.insert(QString::fromLatin1(kAlone), QStringLiteral("1"));
        EXPECT_TRUE(PassesAlone(QStringLiteral("MediaProcessTest.TwoHundredFiftySixMediaOpenBesideSixtyFilesHeld"),
                                environment, 120000));
        return;
    }
    rlimit files{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &files), 0);
    files.rlim_cur = std::min<rlim_t>(1024, files.rlim_max);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &files), 0);
    std::vector<int> held;
    for (int i = 0; i < 60; ++i)
        held.push_back(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    std::vector<std::unique_ptr<TMediPlayer>> media;
    for (int i = 0; i < 256; ++i) {
        media.emplace_back(NewElement<TMediPlayer>(nullptr));
        media.back()->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/tone.wav");
        media.back()->OpenMedia();
    }
    const auto loaded = [&] {
        return std::count_if(media.begin(), media.end(), [](const auto& e) { return e->Loaded(); });
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return loaded() == 256; }, 90000)) << loaded() << " of 256 loaded";
    for (const auto& e : media)
        EXPECT_EQ(e->NotPlayed(), QString()) << e->NotPlayed().toStdString();
    for (const int fd : held)
        ::close(fd);
}

// What a stand-in for the process says of its layers is judged: told twice, or with a flag that
// is neither yes nor no, it ends the process as one that sent what it may not; told once, it is
// kept.
TEST_F(MediaProcessTest, TheLayersTheProcessTellsAreJudged)
{
    // A message of the layers: its length, its kind, medium 0, the filter, not dumpable, Landlock 7.
    const QByteArray layers = "\\010\\000\\000\\000\\010\\000\\000\\000\\000\\001\\001\\007";
    const QByteArray wrong = "\\010\\000\\000\\000\\010\\000\\000\\000\\000\\002\\001\\007";
    const struct {
        const char* what;
        QByteArray said;
        bool kept;
    } cases[] = {{"once", layers, true}, {"twice", layers + layers, false}, {"a flag neither yes nor no", wrong, false}};
    Ctx().CurrentLanguage = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TMediaProcess::EndRunning();
        QTemporaryDir dir;
        StandIn(dir, "#!/bin/sh\nprintf '" + c.said + "' >&3\nexec sleep 60\n");
        auto e = Opening();
        QTest::qWait(500);
        if (c.kept) {
            EXPECT_EQ(e->NotPlayed(), QString());
            EXPECT_TRUE(TMediaProcess::Instance().Layers().filter);
            EXPECT_EQ(TMediaProcess::Instance().Layers().landlock, 7);
        } else {
            EXPECT_TRUE(e->NotPlayed().contains(QStringLiteral("sent what it may not"))) << e->NotPlayed().toStdString();
        }
    }
}

// A media process that is lost at once each time it is started, for no medium it names (here a
// stand-in that answers with a message longer than any may be): the medium that waited for it
// says why, and no process is started again for it without end.
TEST_F(MediaProcessTest, AProcessLostAtEachStartIsNotStartedWithoutEnd)
{
    QTemporaryDir dir;
    const QString starts = dir.filePath(QStringLiteral("starts"));
    StandIn(dir, "#!/bin/sh\necho started >> '" + QFile::encodeName(starts) +
                     "'\nprintf '\\377\\377\\377\\377\\001\\001\\000\\000\\000' >&3\nexec sleep 60\n");
    Ctx().CurrentLanguage = 1;
    auto e = Opening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e->NotPlayed().isEmpty(); }, 10000));
    EXPECT_TRUE(e->NotPlayed().contains(QStringLiteral("sent what it may not"))) << e->NotPlayed().toStdString();
    QTest::qWait(500);
    QFile started(starts);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("started\n"));
    EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
}

// A medium with sound plays to its end without it, in the same process, and says so once, in
// the person's language, with what he can do: without a sound server, with one that takes the
// connection and never answers (it hangs), and with one that refuses its stream (it has no sink).
// They played in silence with no word, and then said "no sound output device" also of a server
// that was there. The word is told once in a box for all media without sound of that reason, and
// stays in the tool tip; it is not painted over the pictures, as it was for their whole play.
TEST_F(MediaProcessTest, AMediumWithoutSoundOutputPlaysAndSaysSo)
{
    const TSilentSoundServer silent;
    ASSERT_TRUE(silent.Ok());
    TSoundServer sinkless(false);
    ASSERT_TRUE(sinkless.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    const struct {
        const char* what;
        QByteArray server;
        int language;
        const char* said;
    } cases[] = {
        {"no server", "unix:/nonexistent", 0,
         "wird ohne Ton abgespielt: Es ist kein Gerät zur Tonausgabe vorhanden. Ist eines angeschlossen und läuft "
         "der Sound-Server des Systems, ist sein Ton ab dem nächsten Abspielen zu hören."},
        {"a server that never answers", silent.Address(), 1,
         "plays without sound: the system's sound server does not answer. Restart it; its sound is then heard from "
         "the next time it is played."},
        {"a server that refuses the stream", sinkless.Address().toUtf8(), 2,
         "est lu sans son : la sortie audio n'a pas accepté son flux sonore. Choisissez un périphérique de sortie "
         "dans les réglages audio du système ; un nouvel essai a lieu à sa prochaine lecture."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        qputenv("PULSE_SERVER", c.server);
        Ctx().CurrentLanguage = c.language;
        TMediaProcess::EndRunning();
        TSoundConnection::Get().ForgetForTesting();
        ForgetNotShownTold();
        TScopedMessageResponder boxes;
        auto e = Opened("theora-444-sound.ogv", QSize(96, 80));
        auto other = Opened("theora-444-sound.ogv");
        const qint64 pid = TMediaProcess::Instance().Pid();
        EXPECT_EQ(e->NotPlayed(), QString());   // loaded, not yet played
        e->Play();
        other->Play();
        QStringList said;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                if (said.value(said.size() - 1) != e->NotPlayed())
                    said << e->NotPlayed();
                return !e->Playing() && e->Position() == e->Length() && !other->Playing();
            },
            15000))
            << e->Position() << " " << e->NotPlayed().toStdString();
        EXPECT_TRUE(e->NotPlayed().contains(QString::fromUtf8(c.said))) << e->NotPlayed().toStdString();
        EXPECT_TRUE(e->NotPlayed().contains(QStringLiteral("theora-444-sound.ogv")));
        EXPECT_EQ(said.size(), 1) << said.join(QStringLiteral(" | ")).toStdString();
        EXPECT_EQ(TMediaProcess::Instance().Pid(), pid);
        // Once, for both media.
        QTest::qWait(100);
        ASSERT_EQ(boxes.Requests().size(), 1u);
        EXPECT_EQ(boxes.Requests()[0].text, e->NotPlayed());
        // The element shows its picture where the word would have stood.
        const int f = e->FrameWidth();
        const QRect inside(f, f, e->width() - 2 * f, e->height() - 2 * f);
        QImage expected(inside.size(), QImage::Format_RGB32);
        QPainter(&expected).drawImage(expected.rect(), e->Frame());
        const QImage shown = e->grab().toImage().copy(inside).convertToFormat(QImage::Format_RGB32);
        int64_t off = 0;
        for (int y = 0; y < expected.height(); ++y)
            for (int x = 0; x < expected.width(); ++x)
                off += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y)));
        EXPECT_LT(off / (int64_t(expected.width()) * expected.height()), 8) << "the word covers the picture";
    }
}

// A medium closed while its sound stream is being set up on a sound server that stopped
// answering (stopped after the process connected) waits for no answer: the process's main thread
// goes on at once, so the next medium opens in the same process, which is not judged hung.
TEST_F(MediaProcessTest, AMediumClosedWhileItsSoundWaitsOnAStoppedServerHoldsNoOtherMedium)
{
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    auto e = Opened("theora-444-sound.ogv");
    const qint64 pid = TMediaProcess::Instance().Pid();
    ASSERT_EQ(::kill(pid_t(server.Pid()), SIGSTOP), 0);
    e->Play();
    QTest::qWait(500);   // its thread now waits for the stopped server to take its stream
    e.reset();
    QElapsedTimer opening;
    opening.start();
    auto next = Opened("clip.mkv");
    const qint64 openMs = opening.elapsed();
    ::kill(pid_t(server.Pid()), SIGCONT);
    EXPECT_TRUE(next->Loaded());
    EXPECT_EQ(next->NotPlayed(), QString());
    EXPECT_EQ(TMediaProcess::Instance().Pid(), pid) << "the process was judged hung; the next medium opened in "
                                                    << openMs << " ms";
}

namespace {

std::atomic<int> g_signalled{0};

} // namespace

// The clients of a sound server, by the ids of their processes.
QList<qint64> SoundServerClients(const QString& address)
{
    QProcess pactl;
    pactl.start(QStringLiteral("pactl"),
                {QStringLiteral("--server=") + address, QStringLiteral("list"), QStringLiteral("clients")});
    QList<qint64> pids;
    if (!pactl.waitForFinished(10000))
        return pids;
    for (const QByteArray& line : pactl.readAllStandardOutput().split('\n'))
        if (line.trimmed().startsWith("application.process.id = "))
            pids << line.trimmed().mid(25).replace('"', "").toLongLong();
    return pids;
}

// Code run in the real media process once it has set its bounds (a library preloaded into it,
// as a decoder a medium took over would run there) acts as no one: it opens no name and learns
// of none, not the program's memory nor a file in the home, makes and connects no socket, also
// none to the sound server, signals, traces and writes no other process, also not as a
// descriptor's owner, writes nothing into the program's output and errors (given as files), and
// makes itself no easier to read; the process goes on and plays, its sound heard through the
// program, which alone is the sound server's client. The process tells the program its layers,
// each one this machine gives, which the test prints.
TEST_F(MediaProcessTest, CodeRunInTheProcessAfterItsBoundsActsAsNoUser)
{
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    QTemporaryDir dir;
    const QString report = dir.filePath(QStringLiteral("report"));
    const QString home = dir.filePath(QStringLiteral("notes.txt"));
    for (const QString& file : {report, home}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(file == home ? "kept\n" : "");
    }
    const QByteArray listenPath = QFile::encodeName(dir.filePath(QStringLiteral("listen")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(listenPath.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, listenPath.constData(), size_t(listenPath.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    struct sigaction counting {}, before {};
    counting.sa_handler = [](int) { ++g_signalled; };
    sigemptyset(&counting.sa_mask);
    ::sigaction(SIGURG, &counting, &before);

    const QByteArray asan = qgetenv("ASAN_OPTIONS");
    qputenv("LD_PRELOAD", TAVRINOL_MEDIA_INTRUDER);
    // The preloaded library comes before the address sanitizer's runtime.
    qputenv("ASAN_OPTIONS", asan + ":verify_asan_link_order=0");
    qputenv("TAVRINOL_INTRUDER_REPORT", QFile::encodeName(report));
    qputenv("TAVRINOL_INTRUDER_HOME", QFile::encodeName(home));
    qputenv("TAVRINOL_INTRUDER_LISTEN", listenPath);
    // The program's output and errors given as files (as a shell's ">" gives them), each holding
    // a line already.
    const QString outputs[] = {dir.filePath(QStringLiteral("output")), dir.filePath(QStringLiteral("errors"))};
    int saved[2];
    std::fflush(nullptr);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        const int file = ::open(QFile::encodeName(outputs[fd - 1]).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(::write(file, "head\n", 5), 5);
        saved[fd - 1] = ::dup(fd);
        ::dup2(file, fd);
        ::close(file);
    }
    auto e = Opened("theora-444-sound.ogv");
    std::fflush(nullptr);
    for (int fd : {STDOUT_FILENO, STDERR_FILENO}) {
        ::dup2(saved[fd - 1], fd);
        ::close(saved[fd - 1]);
    }
    for (const char* name : {"LD_PRELOAD", "TAVRINOL_INTRUDER_REPORT", "TAVRINOL_INTRUDER_HOME", "TAVRINOL_INTRUDER_LISTEN"})
        qunsetenv(name);
    qputenv("ASAN_OPTIONS", asan);
    e->Play();
    // The program plays the process's sound, as the server's client; the process is none.
    QList<qint64> clients;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return (clients = SoundServerClients(server.Address())).contains(qint64(::getpid())); }, 15000));
    EXPECT_FALSE(clients.contains(TMediaProcess::Instance().Pid()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e->Playing() && e->Position() == e->Length(); }, 15000));
    EXPECT_EQ(e->NotPlayed(), QString());

    QFile said(report);
    ASSERT_TRUE(said.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = said.readAll().split('\n');
    ASSERT_TRUE(lines.contains("end")) << "the preloaded library did not run in the media process";
    int tries = 0;
    for (const QByteArray& line : lines)
        if (line.endsWith(" refused") || line.endsWith(" DONE")) {
            ++tries;
            EXPECT_TRUE(line.endsWith(" refused")) << line.toStdString();
        }
    EXPECT_EQ(tries, 23);   // each of the library's
    EXPECT_TRUE(lines.contains("filter yes"));
    EXPECT_TRUE(lines.contains("dumpable no"));
    QFile kept(home);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("kept\n"));
    EXPECT_FALSE(QFile::exists(home + QStringLiteral(".new")));
    EXPECT_LT(::accept(listener, nullptr, nullptr), 0);
    EXPECT_EQ(g_signalled.load(), 0);
    // Nothing of the process's in the program's output or errors, neither added nor over their head.
    for (const QString& output : outputs) {
        QFile written(output);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        const QByteArray bytes = written.readAll();
        EXPECT_TRUE(bytes.startsWith("head\n")) << output.toStdString() << ": " << bytes.left(64).toStdString();
        EXPECT_FALSE(bytes.contains("INTRUDED")) << output.toStdString();
    }
    ::sigaction(SIGURG, &before, nullptr);
    ::close(listener);
    // The layers the process told, each one this machine gives: Landlock wherever the kernel offers it.
    const media_sandbox::TLayers& layers = TMediaProcess::Instance().Layers();
    EXPECT_TRUE(layers.filter);
    EXPECT_TRUE(layers.notDumpable);
    const long offered = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, 1u);
    EXPECT_EQ(layers.landlock, offered > 0 ? int(offered) : 0);
    std::printf("[ layers   ] system-call filter %s, non-dumpable %s, Landlock %s\n", layers.filter ? "yes" : "no",
                layers.notDumpable ? "yes" : "no",
                layers.landlock > 0 ? ("version " + std::to_string(layers.landlock)).c_str()
                                    : offered > 0 ? "left out" : "not offered by this kernel");
}

// A run that seeks at every step while the process takes none of it (here it is stopped, and
// its pings are not judged): the first seek's deadline stands, the later seeks do not put it
// off, and the process is told hung.
TEST_F(MediaProcessTest, SeeksAtEveryStepDoNotPutOffTheHungJudgement)
{
    Ctx().CurrentLanguage = 1;
    auto e = Opened("clip.mkv");
    MediaProcessBounds().answerMs = 120000;
    MediaProcessBounds().openMs = 1000;
    MediaProcessBounds().watchEveryMs = 50;
    const qint64 pid = TMediaProcess::Instance().Pid();
    ASSERT_NE(pid, 0);
    ASSERT_EQ(::kill(pid_t(pid), SIGSTOP), 0);
    int steps = 0;
    for (; e->NotPlayed().isEmpty() && steps < 1000; ++steps) {
        e->SetPosition(Extended(steps % 100));
        QTest::qWait(10);
    }
    EXPECT_TRUE(e->NotPlayed().contains(QStringLiteral("did not answer in time"))) << steps << " steps";
    EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
}

// The window reads none of the process's messages for longer than a ping's answer may take,
// while a medium's picture of 300 KB, more than the socket holds, is sent: the medium's send
// waits. The process still answers its pings in time and is not taken for a hung one; read
// again, the picture comes. A process that never answers a ping (a stand-in, given all the time
// to open its medium) is still told hung.
TEST_F(MediaProcessTest, PingsAreAnsweredWhileTheMediasMessagesWaitUnread)
{
    Ctx().CurrentLanguage = 1;
    auto e = Opened("sorenson.mov", QSize(400, 320));   // around the video's 320 x 240
    MediaProcessBounds().answerMs = 300;
    MediaProcessBounds().pingEveryMs = MediaProcessBounds().watchEveryMs = 50;
    TMediaProcess& process = TMediaProcess::Instance();
    const qint64 pid = process.Pid();
    QSocketNotifier* reading = StopReading(process);
    ASSERT_TRUE(reading);
    e->SetPosition(0);
    QElapsedTimer held;
    held.start();
    EXPECT_FALSE(QTest::qWaitFor([&] { return process.Pid() != pid; }, 2000)) << "judged hung after " << held.elapsed() << " ms";
    reading->setEnabled(true);
    ASSERT_EQ(process.Pid(), pid);
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->Position() == 0; }, 10000)) << e->Position();
    EXPECT_EQ(e->Frame().size(), QSize(320, 240));
    EXPECT_EQ(e->NotPlayed(), QString());
    e.reset();
    TMediaProcess::EndRunning();

    QTemporaryDir dir;
    StandIn(dir, "#!/bin/sh\nexec sleep 60\n");
    MediaProcessBounds().openMs = 120000;
    auto opening = Opening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !opening->NotPlayed().isEmpty(); }, 10000));
    EXPECT_TRUE(opening->NotPlayed().contains(QStringLiteral("did not answer in time"))) << opening->NotPlayed().toStdString();
    EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
}

// A medium whose process ends at once each time it starts, played at every step of a run: a
// process is started at most once a second, and the medium says why it was lost all along.
TEST_F(MediaProcessTest, PlayAtEveryStepStartsTheProcessAtABoundedRateAndKeepsTheWord)
{
    QTemporaryDir dir;
    const QString starts = dir.filePath(QStringLiteral("starts"));
    StandIn(dir, "#!/bin/sh\necho started >> '" + QFile::encodeName(starts) + "'\n");
    Ctx().CurrentLanguage = 1;
    auto e = Opening();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e->NotPlayed().isEmpty(); }, 10000));
    const QString said = e->NotPlayed();
    EXPECT_TRUE(said.contains(QStringLiteral("broke off"))) << said.toStdString();
    QElapsedTimer played;
    played.start();
    int kept = 0, steps = 0;
    while (played.elapsed() < 2500) {
        e->Play();
        QTest::qWait(5);
        ++steps;
        kept += e->NotPlayed() == said ? 1 : 0;
    }
    EXPECT_EQ(kept, steps);
    QFile started(starts);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    const qsizetype count = started.readAll().count('\n');
    EXPECT_GE(count, 2);
    EXPECT_LE(count, 4) << "in 2.5 s";
}

// A stand-in process that raises its faults pipe and fills it with records of distinct media,
// then sends what no message may be: the records read when it is lost are a bounded few.
TEST_F(MediaProcessTest, AFloodOfFaultRecordsIsReadOnlyAsFarAsABoundedFew)
{
    QTemporaryDir dir;
    StandIn(dir, "#!/usr/bin/env python3\n"
                 "import fcntl, os, struct, time\n"
                 "fcntl.fcntl(4, 1031, 1 << 20)\n"   // F_SETPIPE_SZ
                 "os.set_blocking(4, False)\n"
                 "records = b''.join(struct.pack('<II', (1 << 30) + i, 11) for i in range(131072))\n"
                 "written = os.write(4, records)\n"
                 "os.write(3, b'\\xff\\xff\\xff\\xff\\x01\\x01\\x00\\x00\\x00')\n"
                 "time.sleep(60)\n");
    auto e = Opening();
    TMediaProcess& process = TMediaProcess::Instance();
    ASSERT_TRUE(QTest::qWaitFor([&] { return process.FaultRecordsRead() > 0; }, 10000));
    EXPECT_LE(process.FaultRecordsRead(), 64u);
}

// A medium whose picture waits unread is closed while the window reads nothing, and the window
// then stands (reads nothing, watches nothing) longer than a ping's answer may take: closing it
// holds the process's main loop, which answers the pings, neither while the window watches nor
// after it stood. The process is not taken for hung, and the medium beside it plays on.
TEST_F(MediaProcessTest, AMediumClosedWhileTheWindowReadsNothingHoldsNoPingsAnswer)
{
    MediaProcessBounds().answerMs = 300;
    MediaProcessBounds().pingEveryMs = MediaProcessBounds().watchEveryMs = 50;
    auto e = Opened("sorenson.mov", QSize(400, 320));   // pictures of 300 KB, more than the socket holds
    auto other = Opened("clip.mkv");
    TMediaProcess& process = TMediaProcess::Instance();
    const qint64 pid = process.Pid();
    QSocketNotifier* reading = StopReading(process);
    ASSERT_TRUE(reading);
    e->SetPosition(0);
    QTest::qWait(200);
    e.reset();
    QTest::qWait(1000);   // pings go out and are judged
    ASSERT_EQ(process.Pid(), pid);
    ::usleep(600 * 1000);
    reading->setEnabled(true);
    QTest::qWait(500);
    EXPECT_EQ(process.Pid(), pid);
    EXPECT_EQ(other->NotPlayed(), QString());
}

// A medium's file the program cannot hand over (its copy fails, as when the program is out of
// descriptors) fails that open at once and holds no message behind it: the next medium opens
// in the same process.
TEST_F(MediaProcessTest, AFileThatCannotBeHandedOverFailsItsOpenAlone)
{
    MediaProcessBounds().openMs = 3000;
    auto first = Opened("clip.mkv");
    TMediaProcess& process = TMediaProcess::Instance();
    const qint64 pid = process.Pid();
    media_wire::TWriter open(uint8_t(media_wire::TToWorker::Open), 0xFFFF0000u);
    EXPECT_FALSE(process.Open(0xFFFF0000u, open.Done(), -1));
    EXPECT_NE(process.StartError(), QString());
    // Behind a message that never went, the next medium would load only in a process started
    // anew once the first open's deadline passed.
    auto next = Opened("sorenson.mov");
    EXPECT_EQ(process.Pid(), pid);
    EXPECT_EQ(next->NotPlayed(), QString());
}
