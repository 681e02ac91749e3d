// The program's media process as the media players meet it: when it ends (killed), stops
// answering (stopped) or takes more memory than it may while a medium plays, the test's process
// (the program) goes on, the medium that played says so in the user's language, a medium that
// only stood waits, and the next play starts a new process, in which both play. What the process
// sends is judged as a stranger's: messages of wrong sizes, counts, positions or pictures are
// refused.

#include "components/media/MediaTestSupport.h"

#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/Context.h"
#include "platform/MediaPlayback.h"
#include "platform/MediaProcess.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>

#include <sys/socket.h>
#include <sys/stat.h>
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
    }
    void TearDown() override
    {
        SetMediaProgramForTesting(QString());
        MediaProcessBounds() = bounds;
        TMediaProcess::EndRunning();
        qunsetenv("PULSE_SERVER");
        MediaFixture::TearDown();
    }
    std::unique_ptr<TMediPlayer> Opened(const char* fixture)
    {
        std::unique_ptr<TMediPlayer> e(NewElement<TMediPlayer>(nullptr));
        e->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/") + QLatin1StringView(fixture);
        e->OpenMedia();
        EXPECT_TRUE(QTest::qWaitFor([&] { return e->Loaded() && !e->Frame().isNull(); }, 20000)) << fixture;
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
            ASSERT_TRUE(QTest::qWaitFor([&] { return !playing->NotPlayed().isEmpty(); }, 10000));
            EXPECT_TRUE(playing->NotPlayed().contains(QString::fromUtf8(c.said[language])))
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
            EXPECT_EQ(playing->NotPlayed(), QString());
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
        {"loaded", TToProgram::Loaded, loaded(1000, 2, 32, 32), true},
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

// A media process that is lost at once each time it is started, for no medium it names (here a
// stand-in that answers with a message longer than any may be): the medium that waited for it
// says why, and no process is started again for it without end.
TEST_F(MediaProcessTest, AProcessLostAtEachStartIsNotStartedWithoutEnd)
{
    QTemporaryDir dir;
    const QString starts = dir.filePath(QStringLiteral("starts"));
    const QString program = dir.filePath(QStringLiteral("tvmedia"));
    QFile script(program);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\necho started >> '" + QFile::encodeName(starts) +
                 "'\nprintf '\\377\\377\\377\\377\\001\\001\\000\\000\\000' >&3\nexec sleep 60\n");
    script.close();
    ::chmod(QFile::encodeName(program).constData(), 0755);
    SetMediaProgramForTesting(program);
    Ctx().CurrentLanguage = 1;
    std::unique_ptr<TMediPlayer> e(NewElement<TMediPlayer>(nullptr));
    e->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/clip.mkv");
    e->OpenMedia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !e->NotPlayed().isEmpty(); }, 10000));
    EXPECT_TRUE(e->NotPlayed().contains(QStringLiteral("sent what it may not"))) << e->NotPlayed().toStdString();
    QTest::qWait(500);
    QFile started(starts);
    ASSERT_TRUE(started.open(QIODevice::ReadOnly));
    EXPECT_EQ(started.readAll(), QByteArray("started\n"));
    EXPECT_EQ(TMediaProcess::Instance().Pid(), 0);
}

// A sound server that takes the connection and never answers (it hangs): the medium plays to
// its end without sound, in the same process, and says nothing.
TEST_F(MediaProcessTest, ASoundServerThatNeverAnswersLeavesTheMediumToPlayWithoutSound)
{
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("native")));
    const int server = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(size_t(path.size()), sizeof address.sun_path);
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(server, 16), 0);   // connections wait, taken by no one
    qputenv("PULSE_SERVER", "unix:" + path);
    MediaProcessBounds().openMs = 4000;
    MediaProcessBounds().playingMs = 1000;
    auto e = Opened("theora-444-sound.ogv");
    const qint64 pid = TMediaProcess::Instance().Pid();
    e->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !e->Playing() && e->Position() == e->Length(); }, 15000))
        << e->Position() << " " << e->NotPlayed().toStdString();
    EXPECT_EQ(e->NotPlayed(), QString());
    EXPECT_EQ(TMediaProcess::Instance().Pid(), pid);
    ::close(server);
}
