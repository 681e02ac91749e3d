// Sound output and audio input on devices of the test's own: plays on falling edges, the
// recorded signal path through the four buffers on a generated recording, and a missing
// device reported once while the run goes on.
#include "components/ComponentTestSupport.h"
#include "components/signal/AudioDevices.h"
#include "components/signal/AudioInput.h"
#include "components/signal/RegisterSignalBlocks.h"
#include "components/signal/Sound.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"
#include "platform/NotShownNotice.h"
#include "platform/SoundConnection.h"

#include "common/OpenWatch.h"
#include "common/LoopProbe.h"
#include "common/PassesAlone.h"
#include "common/PeakMemory.h"
#include "common/StepAllocations.h"
#include "common/SoundServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QtEndian>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstring>
#include <thread>

#include <sys/inotify.h>
#include <unistd.h>

namespace {

// A recording that hands out what the test appended to it.
struct TFakeRecording {
    QByteArray pending;
    int opens = 0;
    int closes = 0;
    bool running = false;
};

class TFakeCapture : public TAudioCapture {
public:
    explicit TFakeCapture(TFakeRecording& r) : m_r(r) { ++m_r.opens; }
    ~TFakeCapture() override { ++m_r.closes; }
    void Start() override { m_r.running = true; }
    void Stop() override { m_r.running = false; }
    int64_t Read(char* data, int64_t maxBytes) override
    {
        if (!m_r.running)
            return 0;
        const int64_t n = std::min<int64_t>(maxBytes, m_r.pending.size());
        std::memcpy(data, m_r.pending.constData(), size_t(n));
        m_r.pending.remove(0, n);
        return n;
    }

private:
    TFakeRecording& m_r;
};

class TFakeAudio : public TAudioSystem {
public:
    QStringList inputs{"Line in"};
    bool openFails = false;
    bool output = true;
    TFakeRecording recording;
    QStringList played;

    // Set: the devices are answered later, by answering() (as a sound server does).
    bool answerLater = false;
    std::function<void(QStringList, bool)> answering;

    void AskInputDevices(std::function<void(QStringList names, bool silent)> answered) override
    {
        if (answerLater)
            answering = std::move(answered);
        else
            answered(inputs, false);
    }
    std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) override
    {
        if (openFails || index < 0 || index >= inputs.size()) {
            error = QStringLiteral("busy");
            return nullptr;
        }
        return std::make_unique<TFakeCapture>(recording);
    }
    void AskOutputDevice(std::function<void(TOutputDevice)> answered) override
    {
        answered(output ? TOutputDevice::Present : TOutputDevice::Missing);
    }
    std::unique_ptr<TSoundPlayer> CreatePlayer() override
    {
        struct TPlayer : TSoundPlayer {
            QStringList& log;
            QString loaded;
            explicit TPlayer(QStringList& l) : log(l) {}
            void Load(const QString& name, std::function<void(const TSoundFormat&)>) override { loaded = name; }
            void Play() override { log << loaded; }
        };
        return std::make_unique<TPlayer>(played);
    }
};

class AudioTest : public TTimedComponentTest<RegisterSignalBlocks, true> {
protected:
    void SetUp() override
    {
        TTimedComponentTest::SetUp();
        SetAudioSystem(&audio);
        ResetAudioReports();
        TSoundConnection::Get().ForgetForTesting();
    }
    void TearDown() override
    {
        SetAudioSystem(nullptr);
        ResetAudioReports();
        qunsetenv("PULSE_SERVER");
        TTimedComponentTest::TearDown();
    }
    // The program's own devices, on the server, once it takes players.
    static bool PlayOn(TSoundServer& server)
    {
        if (!server.Ready())
            return false;
        qputenv("PULSE_SERVER", server.Address().toUtf8());
        SetAudioSystem(nullptr);
        return true;
    }
    // n frames whose left and right samples come from the functions of the frame number.
    template <class L, class R>
    static QByteArray Frames(int n, L left, R right)
    {
        QByteArray data;
        for (int i = 0; i < n; ++i) {
            const int16_t s[2] = {int16_t(left(i)), int16_t(right(i))};
            data.append(reinterpret_cast<const char*>(s), sizeof s);
        }
        return data;
    }
    static double Right(const TIOBauteil& c) { return double(c.Outputs[0]->Value); }
    static double Left(const TIOBauteil& c) { return double(c.Outputs[1]->Value); }

    TFakeAudio audio;
    TScopedMessageResponder messages;
};

constexpr int kFrames = TBTAudioTrigger::FramesPerBuffer;

TEST_F(AudioTest, RecordedBuffersReachTheOutputsOneAfterTheOther)
{
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    a->SimPrepare();
    ASSERT_TRUE(a->AudioInput.Opened());
    // Two quarter seconds: a ramp on the left with full scale on the right, then the most
    // negative sample on the left.
    audio.recording.pending = Frames(kFrames, [](int i) { return i; }, [](int) { return 32767; })
                              + Frames(kFrames, [](int) { return -32768; },
                                       [](int i) { return i % 100; });
    a->Calculate();
    EXPECT_EQ(Left(*a), 0.0);
    EXPECT_DOUBLE_EQ(Right(*a), 100.0);

    StepAfter(*a, 100 * kMs); // 4410 frames into the first buffer
    EXPECT_DOUBLE_EQ(Left(*a), 4410.0 / 32767.0 * 100.0);

    StepAfter(*a, 200 * kMs); // over: the next completed buffer plays from its frame 0
    EXPECT_NEAR(Left(*a), -100.003, 1e-3);
    EXPECT_EQ(Right(*a), 0.0);
    EXPECT_EQ(a->CurrentBuffer, 1);
    EXPECT_FALSE(a->Buffers[0].Prepared); // released; queued again by the next step

    StepAfter(*a, 10 * kMs);
    EXPECT_DOUBLE_EQ(Right(*a), 41.0 / 32767.0 * 100.0); // frame 441
    EXPECT_TRUE(a->Buffers[0].Prepared);
    // No completed buffer after this one: the last samples stay.
    StepAfter(*a, 300 * kMs);
    EXPECT_NEAR(Left(*a), -100.003, 1e-3);
    EXPECT_DOUBLE_EQ(Right(*a), 41.0 / 32767.0 * 100.0);
    EXPECT_TRUE(messages.Requests().empty());
}

// The step only steps: a minute of recording, its buffers filled, played, handed back and
// queued again many times over, allocates nothing.
TEST_F(AudioTest, AnAudioInputsStepsAllocateNothing)
{
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    a->SimPrepare();
    ASSERT_TRUE(a->AudioInput.Opened());
    audio.recording.pending = Frames(60 * TBTAudioTrigger::SampleRate, [](int i) { return i % 1000; },
                                     [](int) { return 0; });
    long allocations = 0;
    for (int step = 0; step < 6000; ++step) {
        const long made = AllocationsOf([&] { StepAfter(*a, 10 * kMs); });
        ASSERT_GE(made, 0) << "the allocations cannot be counted";
        allocations += made;
    }
    EXPECT_EQ(allocations, 0);
    // The minute went through the buffers.
    EXPECT_LT(audio.recording.pending.size(), 2 * TBTAudioTrigger::SampleRate * TBTAudioTrigger::BytesPerFrame);
}

TEST_F(AudioTest, StopAndStartReopenTheDevice)
{
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    for (int run = 1; run <= 2; ++run) {
        a->SimPrepare();
        EXPECT_TRUE(audio.recording.running);
        for (const TWaveBuffer& b : a->Buffers)
            EXPECT_TRUE(b.Prepared && !b.Done);
        a->Calculate();
        a->SimEnd();
        EXPECT_FALSE(a->AudioInput.Opened());
        EXPECT_EQ(audio.recording.opens, run);
        EXPECT_EQ(audio.recording.closes, run);
    }
}

TEST_F(AudioTest, NoDeviceChosenOpensNothing)
{
    auto a = Create<TBTAudioTrigger>();
    a->SimPrepare();
    for (int i = 0; i < 20; ++i)
        StepAfter(*a, 50 * kMs);
    a->SimEnd();
    EXPECT_EQ(audio.recording.opens, 0);
    EXPECT_EQ(Left(*a), 0.0);
    EXPECT_EQ(Right(*a), 0.0);
    EXPECT_TRUE(messages.Requests().empty());
}

// A stored device that is not there, or one that cannot be opened, is reported once in the
// user's language; the runs go on without sound.
TEST_F(AudioTest, MissingDeviceIsReportedOnceAndTheRunGoesOn)
{
    Ctx().CurrentLanguage = 1;
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 3;
    audio.inputs = {};
    for (int run = 0; run < 2; ++run) {
        a->SimPrepare();
        for (int i = 0; i < 10; ++i)
            StepAfter(*a, 100 * kMs);
        a->SimEnd();
    }
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith("The recording device cannot be opened"));
    EXPECT_EQ(Left(*a), 0.0);

    ResetAudioReports();
    messages.Clear();
    audio.inputs = {"Line in"};
    audio.openFails = true;
    a->DeviceIndex = 1;
    a->SimPrepare();
    a->Calculate();
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.endsWith("\nbusy"));
}

TEST_F(AudioTest, DeviceDialogListsNoDeviceFirst)
{
    audio.inputs = {"Mic", "Line in"};
    for (int language = 0; language < 3; ++language) {
        Ctx().CurrentLanguage = uint8_t(language);
        auto a = Create<TBTAudioTrigger>();
        TScopedDialogResponder responder;
        QStringList items;
        responder.Answer([&](QDialog& d) {
            EXPECT_EQ(d.windowTitle(), a->GetTypeName());
            auto* combo = Row<TComboPropEditor>(d, 0);
            if (!combo)
                return int(mrCancel);
            for (int i = 0; i < combo->Combo->count(); ++i)
                items << combo->Combo->itemText(i);
            combo->Combo->setCurrentIndex(2);
            return int(mrOk);
        });
        EXPECT_EQ(a->EditProperties(), mrOk);
        const char* none[] = {"KEIN", "NONE", "AUCUN"};
        EXPECT_EQ(items, (QStringList{none[language], "Mic", "Line in"}));
        EXPECT_EQ(a->DeviceIndex, 2);
        auto back = Create<TBTAudioTrigger>();
        ASSERT_TRUE(Read(*back, Write(*a)));
        EXPECT_EQ(back->DeviceIndex, 2);
    }
}

// The list that comes while the sheet stands keeps the device the person chose, not its place.
TEST_F(AudioTest, TheDevicesAnsweredWhileTheSheetStandsKeepThePersonsChoice)
{
    audio.inputs = {"Mic", "Line in"};
    auto a = Create<TBTAudioTrigger>();
    {
        TScopedDialogResponder first;  // the devices known once
        first.Answer([](QDialog&) { return int(mrCancel); });
        a->EditProperties();
    }
    audio.answerLater = true;
    TScopedDialogResponder responder;
    QString shown;
    responder.Answer([&](QDialog& d) {
        auto* combo = Row<TComboPropEditor>(d, 0);
        if (!combo || !audio.answering)
            return int(mrCancel);
        combo->Combo->setCurrentIndex(2);  // "Line in"
        audio.answering({"USB", "Mic", "Line in"}, false);
        shown = combo->Combo->currentText();
        return int(mrOk);
    });
    EXPECT_EQ(a->EditProperties(), mrOk);
    EXPECT_EQ(shown, QStringLiteral("Line in"));
    EXPECT_EQ(a->DeviceIndex, 3);
}

TEST_F(AudioTest, SoundPlaysOncePerFallingEdge)
{
    auto s = Create<TBTSound>();
    s->FileName = QStringLiteral("/data/bell.wav");
    s->SimPrepare();
    s->SimReset();
    TInputs in(*s);
    const double levels[] = {0, 5, 5, 0, 0, 0, 5, 0, 5};
    for (double v : levels) {
        in.Set(0, v);
        s->Calculate();
    }
    EXPECT_EQ(audio.played, (QStringList{"/data/bell.wav", "/data/bell.wav"}));
    EXPECT_TRUE(messages.Requests().empty());

    // A name changed during a run plays from the next start.
    s->FileName = QStringLiteral("/data/horn.wav");
    in.Set(0, 0);
    s->Calculate();
    in.Set(0, 5);
    s->Calculate();
    in.Set(0, 0);
    s->Calculate();
    EXPECT_EQ(audio.played.last(), "/data/bell.wav");
}

TEST_F(AudioTest, SoundWithoutOutputDeviceIsReportedOnce)
{
    Ctx().CurrentLanguage = 0;
    audio.output = false;
    auto s1 = Create<TBTSound>();
    auto s2 = Create<TBTSound>();
    for (TBTSound* s : {s1.get(), s2.get()}) {
        s->SimPrepare();
        s->SimReset();
        TInputs in(*s);
        for (double v : {5.0, 0.0, 5.0, 0.0}) {
            in.Set(0, v);
            s->Calculate();
        }
    }
    EXPECT_TRUE(audio.played.isEmpty());
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith("Es ist kein Gerät zur Tonausgabe"));
}

// A bell of 1 kHz at half of full scale, 16-bit mono at 8 kHz, ms long.
QByteArray Bell(int ms, char fill = 0)
{
    const int frames = 8 * ms;
    QByteArray bytes("RIFF\0\0\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0\x02\0\x10\0data\0\0\0\0", 44);
    for (int i = 0; i < frames; ++i) {
        const auto v = int16_t(fill ? fill : 16384 * std::sin(2 * M_PI * i / 8));
        bytes.append(reinterpret_cast<const char*>(&v), 2);
    }
    qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
    qToLittleEndian<quint32>(quint32(frames * 2), bytes.data() + 40);
    return bytes;
}

// The file of a bell of ms, written into dir.
QString BellFile(const QTemporaryDir& dir, int ms)
{
    const QString file = dir.filePath(QStringLiteral("bell.wav"));
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(Bell(ms));
    return file;
}

// The real player: the file is opened at the start of each run, afresh, by the program alone,
// and an edge in the step opens nothing.
TEST_F(AudioTest, TheSoundIsReadAtEachStartAndTheStepOpensNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bell.wav"));
    const auto write = [&](const QByteArray& bytes) {
        QFile out(file);  // rewritten, as the same file
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write(Bell(100, 1));
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(file).constData(), IN_OPEN), 0);
    const auto opens = [&] {
        int count = 0;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(watch, events, sizeof events)) > 0;)
            count += int(n / sizeof(inotify_event));  // no names: the file itself is watched
        return count;
    };
    opens();
    SetAudioSystem(nullptr);
    qputenv("PULSE_SERVER", "unix:/nonexistent");
    auto s = Create<TBTSound>();
    s->FileName = file;
    TInputs in(*s);
    for (char run = 1; run <= 2; ++run) {
        SCOPED_TRACE(int(run));
        write(Bell(100, run));
        opens();
        s->SimPrepare();
        s->SimReset();
        QTest::qWait(100);
        EXPECT_EQ(opens(), 1) << "the start did not open the sound once, by the program alone";
        for (double v : {5.0, 0.0, 5.0, 0.0}) {
            in.Set(0, v);
            s->Calculate();
            EXPECT_EQ(opens(), 0) << "an edge in the step opened the sound";
        }
        QTest::qWait(100);
        EXPECT_EQ(opens(), 0) << "an edge in the step had the sound opened";
    }
    qunsetenv("PULSE_SERVER");
    ::close(watch);
}

TEST_F(AudioTest, SoundRecordAndDialog)
{
    Ctx().CurrentLanguage = 1;
    auto s = Create<TBTSound>();
    s->FileName = QStringLiteral("/nowhere/gong.wav");
    const QByteArray data = Write(*s);
    const QByteArray name = data.right(256); // a length byte and 255 characters
    EXPECT_EQ(int(name[0]), 17);
    EXPECT_EQ(name.mid(1, 17), "/nowhere/gong.wav");
    auto back = Create<TBTSound>();
    ASSERT_TRUE(Read(*back, data));
    EXPECT_TRUE(back->FileName.endsWith("gong.wav"));
    EXPECT_TRUE(back->GetHint().endsWith("\rgong.wav"));

    TScopedDialogResponder responder;
    QString caption;
    responder.Answer([&](QDialog& d) {
        EXPECT_EQ(Host(d).HelpContext, 18550);
        auto* file = Row<TFilePropEditor>(d, 0);
        if (!file)
            return int(mrCancel);
        caption = file->NameLabel->text();
        return int(mrCancel);
    });
    s->EditProperties();
    EXPECT_EQ(caption, "File [*.wav]");
}

} // namespace

namespace {

constexpr char kSoundsToPlay[] = "TAVRINOL_SOUNDS_TO_PLAY";
constexpr char kSoundsGrowTo[] = "TAVRINOL_SOUNDS_GROW_TO";

// Plays sounds (one name a line) with the real player in a process of its own, this test
// binary again running only test (which calls PlayToldSounds first), told so by
// kSoundsToPlay; each file is made growTo bytes right after it is loaded, when growTo is not 0.
bool PlaysAndEnds(const char* test, const QString& sounds, qint64 growTo = 0)
{
    QProcessEnvironment environment;
    environment.insert(QString::fromLatin1(kSoundsToPlay), sounds);
    environment.insert(QString::fromLatin1(kSoundsGrowTo), QString::number(growTo));
    return PassesAlone(QStringLiteral("SoundFileTest.") + QLatin1StringView(test), environment);
}

// In the process PlaysAndEnds started: plays the sounds it was told and says so.
bool PlayToldSounds()
{
    if (!qEnvironmentVariableIsSet(kSoundsToPlay))
        return false;
    const qint64 growTo = qEnvironmentVariable(kSoundsGrowTo).toLongLong();
    const std::unique_ptr<TSoundPlayer> player = AudioSystem().CreatePlayer();
    for (const QString& sound : qEnvironmentVariable(kSoundsToPlay).split(u'\n')) {
        player->Load(sound, {});
        QTest::qWait(100);   // read
        if (growTo > 0)
            QFile::resize(sound, growTo);
        player->Play();
        QTest::qWait(500);
    }
    return true;
}

} // namespace

// The sound output's real player is given a pipe and a link to a terminal under the names of
// sounds: it opens neither (Qt's sound effect, which played them before and opened the name it
// was given itself, never ended its loading of a pipe, and the sound after it waited for that).
TEST(SoundFileTest, APipeOrALinkToASerialLineNamedAsTheSoundIsNotOpened)
{
    if (PlayToldSounds())
        return;
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("pipe.wav"));
    TOpenWatch watch(pipe);
    const QString link = dir.filePath(QStringLiteral("line.wav"));
    ASSERT_TRUE(QFile::link(watch.Terminal(), link));
    EXPECT_TRUE(PlaysAndEnds("APipeOrALinkToASerialLineNamedAsTheSoundIsNotOpened", pipe + u'\n' + link));
    EXPECT_FALSE(watch.PipeOpened());
    EXPECT_FALSE(watch.TerminalOpened());
}

// Sounds whose header says they go on for 4 GB, in sparse files that cost no disk: one that
// large when loaded, and one of a few bytes then that grows to that right after. Qt's sound
// effect read such a file to its end, gigabytes into memory, and the process's end waited
// minutes for it; the player reads at most 64 MB, once, at the load.
TEST(SoundFileTest, ASoundLargeOrGrownAfterItWasLoadedIsNotReadOn)
{
    if (PlayToldSounds())
        return;
    constexpr qint64 kLarge = qint64(4) << 30;
    QTemporaryDir dir;
    const QByteArray header("RIFF\xff\xff\xff\xffWAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                            "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00" "data\xf0\xff\xff\xff", 44);
    QStringList sounds;
    for (const qint64 size : {kLarge, qint64(4096)}) {
        sounds << dir.filePath(QStringLiteral("sound%1.wav").arg(sounds.size()));
        QFile out(sounds.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(header + QByteArray(4096, '\x01'));
        ASSERT_TRUE(out.resize(size));
    }
    EXPECT_TRUE(PlaysAndEnds("ASoundLargeOrGrownAfterItWasLoadedIsNotReadOn", sounds.join(u'\n'), kLarge));
}

// Sounds whose chunks say more than the file holds, each header saying 4 GB: a sound before the
// format, a sound of an odd number of bytes, a chunk of odd size with its pad byte (Qt's loading
// of such a sound never ended, nor did the process). Each plays what it holds and ends.
TEST(SoundFileTest, ASoundWhoseChunksSayMoreThanItHoldsIsLoadedToItsEnd)
{
    if (PlayToldSounds())
        return;
    const auto chunk = [](const char* id, quint32 size, const QByteArray& body) {
        QByteArray bytes(id, 4);
        bytes.resize(8);
        qToLittleEndian<quint32>(size, bytes.data() + 4);
        return bytes + body;
    };
    const QByteArray format = chunk("fmt ", 16, QByteArray("\x01\x00\x01\x00\x40\x1f\x00\x00"
                                                           "\x80\x3e\x00\x00\x02\x00\x10\x00", 16));
    const QByteArray sound(4096, '\x01');
    constexpr quint32 k4G = 0xfffffff0;
    QTemporaryDir dir;
    QStringList sounds;
    for (const QByteArray& chunks :
         {chunk("data", 2, "\x01\x01") + format + chunk("data", k4G, sound),  // a sound before the format
          format + chunk("data", k4G, sound + '\x01'),                        // an odd number of bytes
          format + chunk("LIST", 3, QByteArray("abc", 4)) + chunk("data", k4G, sound)}) {  // padded
        sounds << dir.filePath(QStringLiteral("sound%1.wav").arg(sounds.size()));
        QFile out(sounds.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(QByteArray("RIFF\xff\xff\xff\xffWAVE", 12) + chunks);
    }
    EXPECT_TRUE(PlaysAndEnds("ASoundWhoseChunksSayMoreThanItHoldsIsLoadedToItsEnd", sounds.join(u'\n')));
}

// Sounds of fewer than 50 frames a second, played into a sound server of the test's own: Qt's
// output played a sound in pieces of 20 ms and divided by their size, which held nothing for
// them; the process ended (SIGFPE) at the first play of each. They end nothing now, nor does one
// of 50 frames a second.
TEST(SoundFileTest, ASoundOfFewFramesASecondEndsNothing)
{
    if (PlayToldSounds())
        return;
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    const auto wave = [](quint32 rate, quint16 channels, quint16 bits) {
        const quint16 frame = quint16(channels * bits / 8);
        QByteArray format(16, '\0');
        qToLittleEndian<quint16>(1, format.data());
        qToLittleEndian<quint16>(channels, format.data() + 2);
        qToLittleEndian<quint32>(rate, format.data() + 4);
        qToLittleEndian<quint32>(rate * frame, format.data() + 8);
        qToLittleEndian<quint16>(frame, format.data() + 12);
        qToLittleEndian<quint16>(bits, format.data() + 14);
        const QByteArray samples(int(std::max<quint32>(rate, 10) * frame), '\x10');
        QByteArray bytes("RIFF\0\0\0\0WAVEfmt \x10\0\0\0", 20);
        bytes += format + QByteArray("data", 4) + QByteArray(4, '\0') + samples;
        qToLittleEndian<quint32>(quint32(bytes.size() - 8), bytes.data() + 4);
        qToLittleEndian<quint32>(quint32(samples.size()), bytes.data() + 40);
        return bytes;
    };
    const struct {
        quint32 rate;
        quint16 channels, bits;
    } sounds[] = {{1, 1, 16}, {10, 2, 16}, {49, 1, 8}, {50, 1, 8}};
    QTemporaryDir dir;
    QStringList names;
    for (const auto& s : sounds) {
        names << dir.filePath(QStringLiteral("slow%1.wav").arg(names.size()));
        QFile out(names.last());
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(wave(s.rate, s.channels, s.bits));
    }
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    EXPECT_TRUE(PlaysAndEnds("ASoundOfFewFramesASecondEndsNothing", names.join(u'\n')));
    qunsetenv("PULSE_SERVER");
}

// The run's start of two sound modules and an audio input with the real devices, and the input's
// property sheet, with a sound server that takes the connection and never answers, or one that
// answers, in a process of its own (told so by kServer), which is ended if the start holds it.
// A probe of the window's event loop sees no gap of 100 ms while the run starts and goes on: Qt,
// asked at the start, waited for the silent server for ever, and a start that waited 2 s for it
// in the window's thread passed. The silent server is given up and told once for each kind of
// device as a server that does not answer (it was told to the sound modules as no sound output
// device, to the audio input as a recording device that is not present); with the answering one
// nothing is told, and the sheet lists its recording device.
TEST_F(AudioTest, ARunStartWaitsForNoSoundServer)
{
    static constexpr char kServer[] = "TAVRINOL_SOUND_SERVER_ANSWERS";
    if (!qEnvironmentVariableIsSet(kServer)) {
        const TSilentSoundServer silent;
        ASSERT_TRUE(silent.Ok());
        TSoundServer answering(true, QString(), {QStringLiteral("module-sine-source")});
        ASSERT_TRUE(answering.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        for (const auto& [server, answers] : {std::pair{QString::fromUtf8(silent.Address()), false},
                                              std::pair{answering.Address(), true}}) {
            SCOPED_TRACE(answers ? "answering" : "silent");
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("PULSE_SERVER"), server);
            environment.insert(QString::fromLatin1(kServer), QString::number(answers));
            EXPECT_TRUE(PassesAlone(QStringLiteral("AudioTest.ARunStartWaitsForNoSoundServer"), environment));
        }
        return;
    }
    const bool answers = qEnvironmentVariableIntValue(kServer) != 0;
    SetAudioSystem(nullptr);
    Ctx().CurrentLanguage = 1;
    QTemporaryDir dir;
    const QString file = BellFile(dir, 100);
    auto s1 = Create<TBTSound>();
    auto s2 = Create<TBTSound>();
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    for (TBTSound* s : {s1.get(), s2.get()})
        s->FileName = file;
    const TLoopProbe probe;
    // The start from the event loop, as the window starts a run, then steps beside it for 3 s,
    // more than a server is given to answer.
    QTimer::singleShot(0, [&] {
        for (TBTSound* s : {s1.get(), s2.get()}) {
            s->SimPrepare();
            s->SimReset();
        }
        a->SimPrepare();
    });
    TInputs in(*s1);
    QElapsedTimer running;
    running.start();
    for (int steps = 0; running.elapsed() < 3000; ++steps) {
        in.Set(0, steps % 2 ? 5.0 : 0.0);
        s1->Calculate();
        a->Calculate();
        QTest::qWait(5);
    }
    EXPECT_LT(probe.LongestMs(), 100);
    if (answers) {
        EXPECT_TRUE(messages.Requests().empty());
        EXPECT_TRUE(a->AudioInput.Opened());
    } else {
        ASSERT_EQ(messages.Requests().size(), 2u);
        // As what it is, not as a missing device.
        EXPECT_EQ(messages.Requests()[0].text.toStdString(),
                  "The system's sound server does not answer; the sound module stays silent. Restart it; the sound "
                  "module is then heard from the next start of the simulation.");
        EXPECT_EQ(messages.Requests()[1].text.toStdString(),
                  "The system's sound server does not answer; the audio input gives no values. Restart it; the "
                  "audio input then records from the next start of the simulation.");
        EXPECT_FALSE(a->AudioInput.Opened());
    }
    a->SimEnd();
    // The sheet shows the devices last known at once and the system's as they come, keeping the
    // device chosen (shown once before, so that what the first dialog of a process costs is not
    // counted).
    {
        TScopedDialogResponder first;
        first.Answer([](QDialog&) { return int(mrCancel); });
        a->EditProperties();
    }
    TScopedDialogResponder responder;
    QStringList shown;
    responder.Answer([&](QDialog& d) {
        QTest::qWait(2500);
        if (auto* combo = Row<TComboPropEditor>(d, 0))
            for (int i = 0; i < combo->Combo->count(); ++i)
                shown << combo->Combo->itemText(i);
        return int(mrOk);
    });
    const TLoopProbe sheet;
    EXPECT_EQ(a->EditProperties(), mrOk);
    EXPECT_LT(sheet.LongestMs(), 100);
    EXPECT_EQ(a->DeviceIndex, 1);
    EXPECT_EQ(shown.size(), answers ? 2 : 1) << shown.join(QStringLiteral(", ")).toStdString();
}

// A sound module plays a bell every 300 ms into a sound server of the test's own, which is
// stopped (SIGSTOP) for 6 s in the middle: the window's event loop goes on as before, no gap of
// 100 ms (Qt's sound output held it for the whole 6 s at the first edge after the stop), and once
// the server goes on the bell is heard again.
TEST_F(AudioTest, AStoppedSoundServerHoldsNoWindowWhileASoundModulePlays)
{
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    SetAudioSystem(nullptr);
    QTemporaryDir dir;
    auto s = Create<TBTSound>();
    s->FileName = BellFile(dir, 100);
    s->SimPrepare();
    s->SimReset();
    TInputs in(*s);
    // The server stopped from 1 s to 7 s by a thread of the test's, whatever the window does.
    const pid_t pid = pid_t(server.Pid());
    std::thread stopping([pid] {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        ::kill(pid, SIGSTOP);
        std::this_thread::sleep_for(std::chrono::seconds(6));
        ::kill(pid, SIGCONT);
    });
    const TLoopProbe probe;
    QElapsedTimer running;
    running.start();
    std::unique_ptr<TRecording> after;
    for (int steps = 0; running.elapsed() < 8500; ++steps) {
        if (!after && running.elapsed() > 7300)
            after = std::make_unique<TRecording>(server.Address());
        in.Set(0, steps % 2 ? 5.0 : 0.0);
        s->Calculate();
        QTest::qWait(150);
    }
    stopping.join();
    EXPECT_LT(probe.LongestMs(), 100);
    ASSERT_TRUE(after && after->Started()) << "parec (scripts/deps.sh) did not start";
    EXPECT_GT(after->LoudMs(), 100);
    EXPECT_TRUE(messages.Requests().empty());
    qunsetenv("PULSE_SERVER");
}

// An edge in the first step of a run, before the sound server has answered, is heard once it
// has (it played nothing), and so is the next, once each.
TEST_F(AudioTest, AnEdgeBeforeTheSoundServerAnsweredIsHeard)
{
    TSoundServer server;
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    QTest::qWait(300);   // the recording runs
    SetAudioSystem(nullptr);
    QTemporaryDir dir;
    auto s = Create<TBTSound>();
    s->FileName = BellFile(dir, 400);
    s->SimPrepare();
    s->SimReset();
    TInputs in(*s);
    // A falling edge at once, and one 200 ms later, in the middle of the first bell.
    for (const double v : {5.0, 0.0}) {
        in.Set(0, v);
        s->Calculate();
    }
    QTest::qWait(200);
    for (const double v : {5.0, 0.0}) {
        in.Set(0, v);
        s->Calculate();
    }
    QTest::qWait(800);
    // The first bell until the second, and the second whole: nothing twice.
    const double loud = recording.LoudMs();
    EXPECT_GT(loud, 500) << "heard " << loud << " ms";
    EXPECT_LT(loud, 700) << "heard " << loud << " ms";
    EXPECT_TRUE(messages.Requests().empty());
    qunsetenv("PULSE_SERVER");
}

// Streams ended before the server answered their making leave nothing in it, and one is made at
// a time: sound modules of four formats, one after the other at every step while the server is
// stopped and while it runs, and audio inputs opened and closed at once. Each stayed in the
// server for the connection's life, up to the 256 it takes, after which nothing more was heard;
// and the server stopped, the client made as many as sounds were asked.
TEST_F(AudioTest, StreamsEndedBeforeTheServerAnsweredStayNotInIt)
{
    TSoundServer server(true, QString(), {QStringLiteral("module-sine-source")});
    ASSERT_TRUE(server.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    qputenv("PULSE_SERVER", server.Address().toUtf8());
    SetAudioSystem(nullptr);
    QTemporaryDir dir;
    std::vector<std::unique_ptr<TBTSound>> sounds;
    std::vector<std::unique_ptr<TInputs>> inputs;
    for (const quint32 rate : {8000, 11025, 16000, 22050}) {
        QByteArray bell = Bell(100);
        qToLittleEndian<quint32>(rate, bell.data() + 24);
        qToLittleEndian<quint32>(rate * 2, bell.data() + 28);
        const QString file = dir.filePath(QStringLiteral("bell%1.wav").arg(rate));
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bell);
        out.close();
        sounds.push_back(Create<TBTSound>());
        sounds.back()->FileName = file;
        sounds.back()->SimPrepare();
        sounds.back()->SimReset();
        inputs.push_back(std::make_unique<TInputs>(*sounds.back()));
    }
    const auto edges = [&](int steps) {
        for (int step = 0; step < steps; ++step) {
            const size_t i = size_t(step / 2) % sounds.size();
            inputs[i]->Set(0, step % 2 ? 0.0 : 5.0);
            sounds[i]->Calculate();
            QTest::qWait(1);
        }
    };
    // The index the server gave the last stream made, of the streams it holds.
    const auto lastMade = [&] {
        const QList<QByteArray> held = server.Holds(QStringLiteral("sink-inputs"));
        return held.isEmpty() ? -1 : held.last().split('\t').first().toInt();
    };
    edges(2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return lastMade() >= 0; }, 5000));
    const int before = lastMade();
    ::kill(pid_t(server.Pid()), SIGSTOP);
    edges(400);
    ::kill(pid_t(server.Pid()), SIGCONT);
    QTest::qWait(500);
    EXPECT_LE(lastMade() - before, 2);
    edges(400);
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    for (int run = 0; run < 20; ++run) {
        a->SimPrepare();
        ASSERT_TRUE(QTest::qWaitFor([&] { return a->AudioInput.Opened(); }, 5000));
        a->SimEnd();
    }
    // The last sound's stream, and nothing recorded.
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Holds(QStringLiteral("sink-inputs")).size() <= 1; }, 3000))
        << server.Holds(QStringLiteral("sink-inputs")).size();
    EXPECT_TRUE(QTest::qWaitFor([&] { return server.Holds(QStringLiteral("source-outputs")).isEmpty(); }, 3000))
        << server.Holds(QStringLiteral("source-outputs")).size();
    EXPECT_TRUE(messages.Requests().empty());
    qunsetenv("PULSE_SERVER");
}

// The audio input records the sound server's source (a sine of PulseAudio's own) on the
// program's connection: the step shows its samples. So too where the connection went for a moment
// as the devices were answered, before the input opened on them: its step asks for it anew (it
// recorded nothing for the whole run).
TEST_F(AudioTest, AnAudioInputRecordsTheServersSource)
{
    TSoundServer server(true, QString(), {QStringLiteral("module-sine-source frequency=100")});
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    for (const bool gone : {false, true}) {
        SCOPED_TRACE(gone ? "the connection gone as the input opens" : "the connection kept");
        auto a = Create<TBTAudioTrigger>();
        a->DeviceIndex = 1;
        // Asked first, so answered first: the connection goes before the input opens.
        if (gone)
            AudioSystem().AskInputDevices([](const QStringList&, bool) { TSoundConnection::Get().ForgetForTesting(); });
        a->SimPrepare();
        double loudest = 0;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                StepAfter(*a, 10 * kMs);
                loudest = std::max(loudest, std::abs(Left(*a)));
                return loudest > 5;
            },
            10000))
            << loudest;
        EXPECT_TRUE(a->AudioInput.Opened());
        a->SimEnd();
    }
    EXPECT_TRUE(messages.Requests().empty());
}

namespace {

// The file name in dir that bytes were written as.
QString SoundFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes)
{
    const QString file = dir.filePath(name);
    QFile out(file);
    EXPECT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    return file;
}

// A falling edge at the module's input, as two steps.
void Edge(TBTSound& sound, TInputs& in)
{
    in.Set(0, 5.0);
    sound.Calculate();
    in.Set(0, 0.0);
    sound.Calculate();
}

// The index the server gave the last stream made of those it holds; -1 for none.
int LastStreamMade(const TSoundServer& server)
{
    const QList<QByteArray> held = server.Holds(QStringLiteral("sink-inputs"));
    return held.isEmpty() ? -1 : held.last().split('\t').first().toInt();
}

} // namespace

// A beep of 8 kHz mono and a louder alarm of 22.05 kHz stereo on two sound modules, played in
// turn, recorded from the sink's monitor: each edge is heard as the rule has it, the whole beep,
// the alarm until the next beep stops it, the beep, and the alarm again, in the one stream of the
// sound modules made for the first edge, into whose format each sound was converted once as it
// was read. A stream was made at each change of format, and the alarm was never heard.
TEST_F(AudioTest, TwoSoundModulesOfTwoFormatsAreHeardEdgeByEdge)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    TRecording recording(server.Address());
    ASSERT_TRUE(recording.Started()) << "parec (scripts/deps.sh) did not start";
    QTemporaryDir dir;
    auto beep = Create<TBTSound>();
    beep->FileName = SoundFile(dir, QStringLiteral("beep.wav"), ToneWave(8000, 1, 200, 0.25));
    auto alarm = Create<TBTSound>();
    alarm->FileName = SoundFile(dir, QStringLiteral("alarm.wav"), ToneWave(22050, 2, 2500, 0.6));
    for (TBTSound* s : {beep.get(), alarm.get()}) {
        s->SimPrepare();
        s->SimReset();
    }
    TInputs beeps(*beep), alarms(*alarm);
    QElapsedTimer since;
    since.start();
    const auto at = [&](qint64 ms) { QTest::qWait(int(std::max<qint64>(0, ms - since.elapsed()))); };
    Edge(*beep, beeps);
    ASSERT_TRUE(QTest::qWaitFor([&] { return LastStreamMade(server) >= 0; }, 5000));
    const int made = LastStreamMade(server);
    at(500);
    Edge(*alarm, alarms);
    at(1500);
    Edge(*beep, beeps);
    at(2000);
    Edge(*alarm, alarms);
    at(3000);
    // What was heard, as runs of 30 ms or more of one sound: b the beep, A the alarm, a space
    // quiet; a shorter run is where one sound goes over into the next.
    QString heard;
    int run = 0;
    QChar was;
    for (const int peak : recording.PeaksOf10Ms()) {
        const QChar sound = peak < 1500 ? u' ' : peak < 12000 ? u'b' : u'A';
        run = sound == was ? run + 1 : 1;
        was = sound;
        if (run == 3 && (heard.isEmpty() || heard.back() != sound))
            heard += sound;
    }
    EXPECT_EQ(heard.trimmed().toStdString(), "b Ab A");
    EXPECT_EQ(LastStreamMade(server), made) << "an edge made a stream";
    EXPECT_TRUE(messages.Requests().empty());
}

// Four sound modules naming one WAV of 64 MB, started as the window starts a run, the first with
// an edge at once: the window's event loop shows no gap of 100 ms, with a sound server and
// without one (the start read the file in the window's thread, once for each module, 3.7 to
// 6.5 s); with the server the file is read once for the four, into the sound without a second
// copy (the process's peak memory grows by less than one and a half times the file), and the
// early edge is heard once its sound is read.
TEST_F(AudioTest, ARunStartOfFourModulesOfALargeWaveReadsNothingInTheWindow)
{
    constexpr qsizetype kFile = qsizetype(64) << 20;
    QTemporaryDir dir;
    // 16-bit stereo at 44.1 kHz, as the stream plays it: read as it is stored.
    const QByteArray second = ToneWave(44100, 2, 1000);
    QByteArray wave = second.left(44) + second.mid(44).repeated(kFile / (second.size() - 44) + 1);
    wave.truncate(kFile);
    qToLittleEndian<quint32>(quint32(kFile - 8), wave.data() + 4);
    qToLittleEndian<quint32>(quint32(kFile - 44), wave.data() + 40);
    const QString file = SoundFile(dir, QStringLiteral("alarm.wav"), wave);
    wave.clear();
    SetAudioSystem(nullptr);
    for (const bool answers : {true, false}) {
        SCOPED_TRACE(answers ? "a sound server" : "none");
        std::unique_ptr<TSoundServer> server;
        std::unique_ptr<TRecording> recording;
        if (answers) {
            server = std::make_unique<TSoundServer>();
            ASSERT_TRUE(server->Ready()) << "PulseAudio (scripts/deps.sh) did not start";
            qputenv("PULSE_SERVER", server->Address().toUtf8());
            recording = std::make_unique<TRecording>(server->Address());
            ASSERT_TRUE(recording->Started()) << "parec (scripts/deps.sh) did not start";
            QTest::qWait(300);   // the recording runs
        } else {
            qputenv("PULSE_SERVER", "unix:/nonexistent");
        }
        TSoundConnection::Get().ForgetForTesting();
        std::vector<std::unique_ptr<TBTSound>> modules;
        for (int i = 0; i < 4; ++i) {
            modules.push_back(Create<TBTSound>());
            modules.back()->FileName = file;
        }
        TInputs in(*modules.front());
        const qint64 resident = MemoryKB("VmRSS:");
        ASSERT_TRUE(ResetPeakMemory());
        const TLoopProbe probe;
        QTimer::singleShot(0, [&] {
            for (const auto& s : modules) {
                s->SimPrepare();
                s->SimReset();
            }
            Edge(*modules.front(), in);
        });
        QTest::qWait(3000);
        EXPECT_LT(probe.LongestMs(), 100);
        if (answers) {
            EXPECT_LT(MemoryKB("VmHWM:") - resident, kFile * 3 / 2 / 1024) << "read more than once, or copied";
            const double loud = recording->LoudMs();
            EXPECT_GT(loud, 500) << "heard " << loud << " ms";
        }
    }
    EXPECT_TRUE(messages.Requests().size() <= 1u);   // no sound output, without the server
}

// A sound module's edges with the program's own player and a sound server that answers: the step
// hands the sound over and allocates nothing.
TEST_F(AudioTest, ASoundModulesEdgesAllocateNothing)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    QTemporaryDir dir;
    auto s = Create<TBTSound>();
    s->FileName = BellFile(dir, 100);
    s->SimPrepare();
    s->SimReset();
    QTest::qWait(500);   // read, and the server answered
    TInputs in(*s);
    long allocations = 0;
    for (int edge = 0; edge < 200; ++edge) {
        for (const double level : {5.0, 0.0}) {
            in.Set(0, level);
            const long made = AllocationsOf([&] { s->Calculate(); });
            ASSERT_GE(made, 0) << "the allocations cannot be counted";
            allocations += made;
        }
        if (edge % 20 == 0)
            QTest::qWait(20);   // the sounds are played meanwhile
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(messages.Requests().empty());
}

// A WAV of a format no sound module plays (A-law, µ-law, ADPCM) is told once, naming the file and
// its format, in the person's language, whichever modules and runs name it: it stayed silent
// with no word.
TEST_F(AudioTest, AWaveOfAFormatNotPlayedIsToldOnce)
{
    TSoundServer server;
    ASSERT_TRUE(PlayOn(server)) << "PulseAudio (scripts/deps.sh) did not start";
    QTemporaryDir dir;
    // The bell with its format's tag made A-law's (6) and its samples 8 bits.
    QByteArray alaw = Bell(100);
    qToLittleEndian<quint16>(6, alaw.data() + 20);
    qToLittleEndian<quint32>(8000, alaw.data() + 28);
    qToLittleEndian<quint16>(1, alaw.data() + 32);
    qToLittleEndian<quint16>(8, alaw.data() + 34);
    const QString file = SoundFile(dir, QStringLiteral("Glocke.wav"), alaw);
    const char* const said[] = {
        "Das Soundmodul spielt „Glocke.wav“ nicht ab: Sein Format (A-law, 8 Bit, 1 Kanal, 8000 Hz) liest es nicht. "
        "Speichern Sie den Ton als PCM-WAV mit 8, 16, 24 oder 32 Bit (bis 32 Kanäle, bis 384000 Hz).",
        "The sound module does not play \"Glocke.wav\": it does not read its format (A-law, 8 bits, 1 channel, "
        "8000 Hz). Save the sound as a PCM WAV of 8, 16, 24 or 32 bits (up to 32 channels, up to 384000 Hz).",
        "Le module sonore ne lit pas « Glocke.wav » : il ne lit pas son format (A-law, 8 bits, 1 canal, 8000 Hz). "
        "Enregistrez le son en WAV PCM de 8, 16, 24 ou 32 bits (jusqu'à 32 canaux, jusqu'à 384000 Hz)."};
    for (int language = 0; language < 3; ++language) {
        SCOPED_TRACE(language);
        Ctx().CurrentLanguage = uint8_t(language);
        ForgetNotShownTold();
        messages.Clear();
        auto s1 = Create<TBTSound>();
        auto s2 = Create<TBTSound>();
        for (int run = 0; run < 2; ++run)
            for (TBTSound* s : {s1.get(), s2.get()}) {
                s->FileName = file;
                s->SimPrepare();
                s->SimReset();
            }
        QTest::qWait(500);   // read, and told
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_EQ(messages.Requests()[0].text.toStdString(), said[language]);
    }
}

// An audio input records again once its sound server is back, ended and started again at its
// address while the run goes on: it recorded nothing more for the rest of the run. The steps that
// ask for the stream anew allocate nothing.
TEST_F(AudioTest, AnAudioInputRecordsAgainAfterItsServerStartedAgain)
{
    QTemporaryDir folder;   // where each server lives, at one address
    qputenv("PULSE_SERVER", "unix:" + QFile::encodeName(folder.path()) + "/native");
    // A tone whose period is no whole number of the steps' 441 frames.
    const QStringList sine{QStringLiteral("module-sine-source frequency=440")};
    auto first = std::make_unique<TSoundServer>(true, folder.path(), sine);
    ASSERT_TRUE(first->Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    SetAudioSystem(nullptr);
    TSoundConnection::Get().ForgetForTesting();
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    a->SimPrepare();
    // Steps until the left channel took more than `values` values (a sine that is recorded
    // changes, one held stays).
    long allocations = 0;
    const auto records = [&](int values, int withinMs) {
        QSet<double> seen;
        return QTest::qWaitFor(
            [&] {
                allocations += std::max(AllocationsOf([&] { StepAfter(*a, 10 * kMs); }), 0L);
                seen.insert(Left(*a));
                return seen.size() > values;
            },
            withinMs);
    };
    ASSERT_TRUE(records(20, 10000));
    first.reset();
    QFile::remove(folder.filePath(QStringLiteral("native")));   // a socket it may have left
    // What was recorded before plays out; then the outputs hold their last values.
    records(1000, 1500);
    ASSERT_FALSE(records(1, 1000)) << "recorded without a server";
    TSoundServer again(true, folder.path(), sine);
    ASSERT_TRUE(again.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
    EXPECT_TRUE(records(20, 10000));
    a->SimEnd();
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(messages.Requests().empty());
}
