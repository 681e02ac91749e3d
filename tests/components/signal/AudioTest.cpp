// Sound output and audio input on devices of the test's own: plays on falling edges, the
// recorded signal path through the four buffers on a generated recording, and a missing
// device reported once while the run goes on.
#include "components/ComponentTestSupport.h"
#include "components/signal/AudioDevices.h"
#include "components/signal/AudioInput.h"
#include "components/signal/RegisterSignalBlocks.h"
#include "components/signal/Sound.h"
#include "platform/MessageBox.h"
#include "platform/ModalDialogs.h"

#include "platform/MessageBox.h"

#include "common/OpenWatch.h"
#include "common/PassesAlone.h"
#include "common/SoundServer.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>
#include <QtEndian>

#include <algorithm>
#include <cstring>

#include <sys/inotify.h>
#include <sys/stat.h>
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
    std::function<void(QStringList)> answering;

    QStringList InputDevices() override { return inputs; }
    void AskInputDevices(std::function<void(QStringList names)> answered) override
    {
        if (answerLater)
            answering = std::move(answered);
        else
            answered(inputs);
    }
    std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) override
    {
        if (openFails || index < 0 || index >= inputs.size()) {
            error = QStringLiteral("busy");
            return nullptr;
        }
        return std::make_unique<TFakeCapture>(recording);
    }
    void AskOutputDevice(std::function<void(bool)> answered) override { answered(output); }
    std::unique_ptr<TSoundPlayer> CreatePlayer() override
    {
        struct TPlayer : TSoundPlayer {
            QStringList& log;
            QString loaded;
            explicit TPlayer(QStringList& l) : log(l) {}
            bool Load(const QString& name) override
            {
                loaded = name;
                return true;
            }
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
    }
    void TearDown() override
    {
        SetAudioSystem(nullptr);
        ResetAudioReports();
        TTimedComponentTest::TearDown();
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
        audio.answering({"USB", "Mic", "Line in"});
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

// The copies of sounds the players hold (the names Qt is given lead there), each once as it reads
// now: Qt's loader opens a copy by its name for a while, a second descriptor of the same copy.
QList<QByteArray> SoundCopies()
{
    QList<QByteArray> copies;
    QSet<quint64> seen;
    for (const QString& fd : QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System)) {
        const QString path = QStringLiteral("/proc/self/fd/") + fd;
        struct stat copyOf {};
        if (QFile::symLinkTarget(path).contains(QStringLiteral("memfd:tavrinol-sound"))
            && ::stat(QFile::encodeName(path).constData(), &copyOf) == 0 && !seen.contains(quint64(copyOf.st_ino))) {
            seen.insert(quint64(copyOf.st_ino));
            QFile copy(path);
            copies << (copy.open(QIODevice::ReadOnly) ? copy.readAll() : QByteArray("unreadable"));
        }
    }
    return copies;
}

// The real player behind a sound output that is there: the file is opened at the start of
// each run, afresh, and Qt reads the program's copy of it, which stays as it was read however
// the file changes after and says no more than it holds; an edge in the step opens nothing.
TEST_F(AudioTest, TheSoundIsReadAtEachStartAndTheStepOpensNothing)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bell.wav"));
    const auto sound = [](char fill) {
        return QByteArray("RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                          "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00" "data\x00\x10\x00\x00", 44)
               + QByteArray(4096, fill);
    };
    const auto write = [&](const QByteArray& bytes) {
        QFile out(file);  // rewritten, as the same file
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write(sound('\x01'));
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
    struct TRealPlayer : TFakeAudio {
        TAudioSystem& qt = AudioSystem();
        TSoundPlayer* made = nullptr;
        std::unique_ptr<TSoundPlayer> CreatePlayer() override
        {
            std::unique_ptr<TSoundPlayer> player = qt.CreatePlayer();
            made = player.get();
            return player;
        }
    } real;
    SetAudioSystem(&real);

    auto s = Create<TBTSound>();
    s->FileName = file;
    TInputs in(*s);
    // The second run's file says it holds 4 GB: Qt's copy says what it holds.
    const auto saysMore = [&](char fill) {
        QByteArray bytes = sound(fill);
        bytes.replace(4, 4, QByteArray("\xff\xff\xff\xff", 4));
        return bytes.replace(40, 4, QByteArray("\xf0\xff\xff\xff", 4));
    };
    for (char run = 1; run <= 2; ++run) {
        SCOPED_TRACE(int(run));
        write(run == 2 ? saysMore(run) : sound(run));
        opens();
        s->SimPrepare();
        s->SimReset();
        // The program's opening alone: Qt reads the copy.
        QTest::qWait(200);
        EXPECT_EQ(opens(), 1) << "the start did not open the sound once, by the program alone";
        // Rewritten and grown after the start: the name Qt is handed leads to the program's
        // copy, which still holds what the start read.
        write(sound('\x7f') + QByteArray("LIST\x00\x00\x10\x00"));
        EXPECT_EQ(SoundCopies(), QList<QByteArray>{sound(run)});
        ASSERT_TRUE(real.made);
        const QUrl named(real.made->SourceName());
        const QString copy = named.toLocalFile();
        EXPECT_TRUE(copy.startsWith(QStringLiteral("/proc/self/fd/"))) << named.toString().toStdString();
        EXPECT_TRUE(QFile::symLinkTarget(copy).contains(QStringLiteral("memfd:tavrinol-sound")))
            << "Qt is named " << named.toString().toStdString();
        QFile namedCopy(copy);
        EXPECT_TRUE(namedCopy.open(QIODevice::ReadOnly));
        EXPECT_EQ(namedCopy.readAll(), sound(run));
        opens();
        for (double v : {5.0, 0.0, 5.0, 0.0}) {
            in.Set(0, v);
            s->Calculate();
            EXPECT_EQ(opens(), 0) << "an edge in the step opened the sound";
        }
        QTest::qWait(100);
        EXPECT_EQ(opens(), 0) << "an edge in the step had the sound opened";
    }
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
        player->Load(sound);
        if (growTo > 0)
            QFile::resize(sound, growTo);
        player->Play();
        QTest::qWait(500);
    }
    return true;
}

} // namespace

// The sound output's real player (Qt's sound effect, which opens the name it is given in a
// thread of its own) is given a pipe and a link to a terminal under the names of sounds: it
// opens neither. Qt's loading of a pipe never ended, and the sound after it waited for that
// for ever.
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
// large when loaded, and one of a few bytes then that grows to that right after. Qt read
// such a file to its end, gigabytes into memory, and the process's end waited minutes for it;
// now Qt gets the program's copy of at most 64 MB, which stays as it was read.
TEST(SoundFileTest, ASoundLargeOrGrownAfterItWasLoadedIsNotReadOnByQt)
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
    EXPECT_TRUE(PlaysAndEnds("ASoundLargeOrGrownAfterItWasLoadedIsNotReadOnByQt", sounds.join(u'\n'), kLarge));
}

// Sounds whose chunks say more than the file holds, each header saying 4 GB, in the ways Qt's
// reading of a WAV goes past its end: it skips no pad byte after a chunk of odd size, takes the
// first sound after the format and loads for ever a sound of an odd number of bytes. Qt's
// loading of such a copy never ended, nor did the process.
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
// output plays a sound in pieces of 20 ms and divides by their size, which holds nothing for
// them; the process ended (SIGFPE) at the first play of each. They are not played; one of 50
// frames a second plays and ends nothing either.
TEST(SoundFileTest, ASoundTooSlowForQtsOutputIsNotPlayed)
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
    EXPECT_TRUE(PlaysAndEnds("ASoundTooSlowForQtsOutputIsNotPlayed", names.join(u'\n')));
    qunsetenv("PULSE_SERVER");
}

// The sound modules' run start with the real sound output and a sound server that takes the
// connection and never answers, or one that answers, in a process of its own (told so by
// kServerAnswers), which is ended if the start holds it: Qt, asked at the start, waited for the
// silent server for ever. The start returns at once and the run goes on; the silent server is
// given up and told once, the answering one gets the sound loaded, telling nothing.
TEST_F(AudioTest, ARunStartWaitsForNoSoundServer)
{
    static constexpr char kServerAnswers[] = "TAVRINOL_SOUND_SERVER_ANSWERS";
    if (!qEnvironmentVariableIsSet(kServerAnswers)) {
        const TSilentSoundServer silent;
        ASSERT_TRUE(silent.Ok());
        TSoundServer answering;
        ASSERT_TRUE(answering.Ready()) << "PulseAudio (scripts/deps.sh) did not start";
        for (const auto& [server, answers] : {std::pair{QString::fromUtf8(silent.Address()), false},
                                              std::pair{answering.Address(), true}}) {
            SCOPED_TRACE(answers ? "answering" : "silent");
            QProcessEnvironment environment;
            environment.insert(QStringLiteral("PULSE_SERVER"), server);
            environment.insert(QString::fromLatin1(kServerAnswers), QString::number(answers));
            EXPECT_TRUE(PassesAlone(QStringLiteral("AudioTest.ARunStartWaitsForNoSoundServer"), environment));
        }
        return;
    }
    const bool answers = qEnvironmentVariableIntValue(kServerAnswers) != 0;
    SetAudioSystem(nullptr);
    Ctx().CurrentLanguage = 1;
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("bell.wav"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray("RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                         "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00" "data\x00\x10\x00\x00", 44)
              + QByteArray(4096, '\x01'));
    out.close();
    auto s1 = Create<TBTSound>();
    auto s2 = Create<TBTSound>();
    for (TBTSound* s : {s1.get(), s2.get()}) {
        s->FileName = file;
        s->SimPrepare();
        s->SimReset();
    }
    // The run goes on, its edges playing what is loaded, until the output is known.
    TInputs in(*s1);
    int steps = 0;
    const auto known = [&] { return !messages.Requests().empty() || SoundCopies().size() == 2; };
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            in.Set(0, ++steps % 2 ? 5.0 : 0.0);
            s1->Calculate();
            return known();
        },
        10000));
    if (answers) {
        EXPECT_TRUE(messages.Requests().empty());
        EXPECT_EQ(SoundCopies().size(), 2);
    } else {
        ASSERT_EQ(messages.Requests().size(), 1u);
        EXPECT_TRUE(messages.Requests()[0].text.startsWith("There is no sound output device"));
        EXPECT_TRUE(SoundCopies().isEmpty());
    }
}

// The audio input's run start and its property sheet with the real recording devices and a sound
// server that takes the connection and never answers, in a process of its own (told so by
// kSilentServer) that is ended if either holds it: Qt, asked for the devices there, waited for
// the server for ever. The start returns, the run goes on, and the missing device is told once;
// the sheet shows and keeps the chosen device.
TEST_F(AudioTest, AnAudioInputsRunStartAndSheetWaitForNoSoundServer)
{
    static constexpr char kSilentServer[] = "TAVRINOL_SILENT_SOUND_SERVER";
    if (!qEnvironmentVariableIsSet(kSilentServer)) {
        const TSilentSoundServer silent;
        ASSERT_TRUE(silent.Ok());
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PULSE_SERVER"), QString::fromUtf8(silent.Address()));
        environment.insert(QString::fromLatin1(kSilentServer), QStringLiteral("1"));
        EXPECT_TRUE(PassesAlone(QStringLiteral("AudioTest.AnAudioInputsRunStartAndSheetWaitForNoSoundServer"), environment));
        return;
    }
    SetAudioSystem(nullptr);
    Ctx().CurrentLanguage = 1;
    auto a = Create<TBTAudioTrigger>();
    a->DeviceIndex = 1;
    a->SimPrepare();
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            a->Calculate();
            return !messages.Requests().empty();
        },
        10000));
    ASSERT_EQ(messages.Requests().size(), 1u);
    EXPECT_TRUE(messages.Requests()[0].text.startsWith("The recording device cannot be opened"));
    EXPECT_FALSE(a->AudioInput.Opened());
    a->SimEnd();
    TScopedDialogResponder responder;
    bool shown = false;
    responder.Answer([&](QDialog&) {
        shown = true;
        return int(mrOk);
    });
    EXPECT_EQ(a->EditProperties(), mrOk);
    EXPECT_TRUE(shown);
    EXPECT_EQ(a->DeviceIndex, 1);
}
