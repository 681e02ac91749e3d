// The media player on short media the test writes: a sound, an MP3 and a video open with their
// lengths; opening (to the middle), play, stop, the component's edges and position input, its
// "POS" output with and without a medium, the hotkey reset, the stream and what is never
// published.

#include "components/media/MediaTestSupport.h"

#include "components/media/MediaPlayer.h"
#include "frontpanel/ElementTestSupport.h"
#include "frontpanel/elements/NotShown.h"
#include "frontpanel/elements/media/MediPlayer.h"
#include "platform/MediaProcess.h"
#include "platform/ModalDialogs.h"
#include "ui/Hotkey.h"
#include "ui/PropertySheet.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <cmath>
#include <limits>
#include <utility>

namespace {

// A mono 16-bit PCM wave of the given length at 8 kHz: a quiet tone.
QByteArray Wave(int milliseconds)
{
    const int rate = 8000;
    const int samples = rate * milliseconds / 1000;
    QByteArray data(samples * 2, '\0');
    for (int i = 0; i < samples; ++i)
        qToLittleEndian<int16_t>(int16_t(1000 * std::sin(i * 0.3)), data.data() + 2 * i);
    QByteArray out("RIFF");
    auto u32 = [&out](uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [&out](uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    u32(36 + data.size());
    out += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(data.size());
    return out + data;
}

// An uncompressed 32 x 24 video (32-bit pixels) of 10 frames at 5 frames a second (2 s): red for the first
// 0.6 s, green to 1.6 s, then blue.
QByteArray Video()
{
    const int w = 32, h = 24, frames = 10, fps = 5, size = w * h * 4;
    auto u32 = [](QByteArray& out, uint32_t v) {
        char b[4];
        qToLittleEndian(v, b);
        out.append(b, 4);
    };
    auto u16 = [](QByteArray& out, uint16_t v) {
        char b[2];
        qToLittleEndian(v, b);
        out.append(b, 2);
    };
    auto chunk = [&u32](const char* id, const QByteArray& data) {
        QByteArray out(id, 4);
        u32(out, uint32_t(data.size()));
        return out + data;
    };
    auto list = [&chunk](const char* type, const QByteArray& data) { return chunk("LIST", QByteArray(type, 4) + data); };
    QByteArray avih;
    for (uint32_t v : {1000000u / fps, uint32_t(size * fps), 0u, 0x10u, uint32_t(frames), 0u, 1u, uint32_t(size),
                       uint32_t(w), uint32_t(h), 0u, 0u, 0u, 0u})
        u32(avih, v);
    QByteArray strh("vidsDIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, uint32_t(fps), 0u, uint32_t(frames), uint32_t(size), 0xFFFFFFFFu, 0u})
        u32(strh, v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(w), uint16_t(h)})
        u16(strh, v);
    QByteArray strf;
    u32(strf, 40);
    u32(strf, w);
    u32(strf, h);
    u16(strf, 1);
    u16(strf, 32);
    for (uint32_t v : {0u, uint32_t(size), 0u, 0u, 0u, 0u})
        u32(strf, v);
    QByteArray movi, index;
    for (int i = 0; i < frames; ++i) {
        const char bgr[4] = {char(i >= 8 ? 255 : 0), char(i >= 3 && i < 8 ? 255 : 0), char(i < 3 ? 255 : 0), 0};
        QByteArray pixels;
        for (int k = 0; k < w * h; ++k)
            pixels.append(bgr, 4);
        index += "00db";
        u32(index, 0x10);
        u32(index, uint32_t(4 + movi.size()));
        u32(index, uint32_t(size));
        movi += chunk("00db", pixels);
    }
    const QByteArray body = QByteArray("AVI ") +
                            list("hdrl", chunk("avih", avih) + list("strl", chunk("strh", strh) + chunk("strf", strf))) +
                            list("movi", movi) + chunk("idx1", index);
    return chunk("RIFF", body);
}

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 26.1 ms each) behind an ID3v2.4 tag,
// as MP3 files come.
QByteArray Mp3(int frames)
{
    const QByteArray title("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11);
    QByteArray tag("ID3\x04\x00\x00\x00\x00\x00", 9);
    tag.append(char(title.size()));
    return tag + title + (QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(413, '\0')).repeated(frames);
}

class MediaPlayerTest : public MediaFixture {
protected:
    static void SetUpTestSuite()
    {
        // No sound output, whatever the machine has: the media process's clock runs on its own.
        qputenv("PULSE_SERVER", "unix:/nonexistent");
        TMediaProcess::EndRunning();
    }
    static void TearDownTestSuite()
    {
        TMediaProcess::EndRunning();
        qunsetenv("PULSE_SERVER");
    }
    QString SoundFile(int milliseconds = 2000)
    {
        const QString file = dir.filePath(QStringLiteral("tone.wav"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Wave(milliseconds));
        return file;
    }
    // A player with the sound open and loaded.
    std::unique_ptr<TMediPlayer> Opened(std::unique_ptr<TMediPlayer> p)
    {
        p->FileName = SoundFile();
        p->OpenMedia();
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->Loaded() && p->Length() > 0; }, 10000));
        return p;
    }
    QTemporaryDir dir;
};

bool Near(int64_t a, int64_t b)
{
    return std::llabs(a - b) <= 100;
}

} // namespace

TEST_F(MediaPlayerTest, OpensAtTheMiddleAndPlaysAndStopsWhereItIs)
{
    auto p = Opened(std::unique_ptr<TMediPlayer>(NewElement<TMediPlayer>(nullptr)));
    EXPECT_TRUE(Near(p->Length(), 2000)) << p->Length();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Near(p->Position(), 1000); }, 5000)) << p->Position();
    p->Play();
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->Playing(); }, 5000));
    p->Stop();
    EXPECT_FALSE(p->Playing());
    EXPECT_GE(p->Position(), 900);  // not rewound
}

TEST_F(MediaPlayerTest, AVideoShowsItsMiddlePictureInTheFrameAtAnySize)
{
    const QString file = dir.filePath(QStringLiteral("clip.avi"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Video());
    f.close();
    std::unique_ptr<TMediPlayer> p(NewElement<TMediPlayer>(nullptr));
    p->FileName = file;
    p->OpenMedia();
    // The picture from the middle (green) comes once the medium has gone there.
    const auto green = [&p] {
        const QImage& frame = p->Frame();
        return !frame.isNull() && frame.pixelColor(16, 12).green() > 200 && frame.pixelColor(16, 12).red() < 50;
    };
    ASSERT_TRUE(QTest::qWaitFor(green, 10000));
    EXPECT_TRUE(Near(p->Length(), 2000)) << p->Length();
    EXPECT_FALSE(p->Playing());
    // Painted into the frame, also after a resize.
    p->resize(200, 60);
    const QImage shown = p->grab().toImage();
    EXPECT_GT(shown.pixelColor(190, 50).green(), 200);
    EXPECT_GT(shown.pixelColor(10, 10).green(), 200);
}

TEST_F(MediaPlayerTest, ASoundAnMp3AndAVideoOpenWithTheirLength)
{
    const struct {
        const char* name;
        QByteArray bytes;
        int64_t ms;
    } cases[] = {{"tone.wav", Wave(1500), 1500}, {"song.mp3", Mp3(77), 2011}, {"clip.avi", Video(), 2000}};
    for (const auto& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.name));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        std::unique_ptr<TMediPlayer> p(NewElement<TMediPlayer>(nullptr));
        p->FileName = file;
        p->OpenMedia();
        EXPECT_TRUE(QTest::qWaitFor([&] { return p->Loaded() && Near(p->Length(), c.ms); }, 10000))
            << c.name << ": " << p->Length();
    }
}

TEST_F(MediaPlayerTest, AFileThatCannotBePlayedLeavesTheElementSilent)
{
    std::unique_ptr<TMediPlayer> p(NewElement<TMediPlayer>(nullptr));
    const QString bad = dir.filePath(QStringLiteral("bad.wav"));
    QFile f(bad);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no sound at all");
    f.close();
    TScopedDialogResponder dialogs;  // no message may come
    for (const QString& file : {bad, dir.filePath(QStringLiteral("gone.mp3")), QString()}) {
        p->FileName = file;
        p->OpenMedia();
        QTest::qWait(300);
        p->Play();
        p->SetPosition(500);
        EXPECT_EQ(p->Length(), 0) << file.toStdString();
        EXPECT_EQ(p->Position(), 0);
        // Why, whole in the element at its size, as a picture not shown is (and in its tip).
        EXPECT_EQ(p->NotShownWord(), p->NotPlayed());
        EXPECT_EQ(NotShownPainting(*p).text, p->NotPlayed());
        EXPECT_EQ(p->NotPlayed().isEmpty(), file.isEmpty());
    }
    EXPECT_EQ(dialogs.Count(), 0);
}

TEST_F(MediaPlayerTest, PositionOutputIsZeroWithoutAMedium)
{
    auto c = Create<TBTMediaPlayer>();
    ASSERT_TRUE(c);
    EXPECT_EQ(PinNames(c->Inputs), QStringList({"|RUN", "|STP", "|RST", "POS"}));
    EXPECT_EQ(PinNames(c->Outputs), QStringList({"POS"}));
    auto e = LinkNew<TMediPlayer>(*c);
    TInputs in(*c);
    in.Set(3, 40);
    c->SimReset();
    c->Calculate();
    EXPECT_EQ(c->Outputs[0]->Value, 0.0L);
    EXPECT_TRUE(std::isfinite(double(c->Outputs[0]->Value.Get())));
    c->SetLink(nullptr);
}

TEST_F(MediaPlayerTest, PositionInputSeeksAtOnceAndTheOutputFollows)
{
    auto c = Create<TBTMediaPlayer>();
    auto e = Opened(LinkNew<TMediPlayer>(*c));
    TDrivers in(*c, true);
    const struct {
        Extended pos;
        int64_t ms;
    } cases[] = {{25, 500}, {150, 2000}, {-5, 0}, {std::numeric_limits<Extended>::quiet_NaN(), 0}, {50, 1000}};
    c->SimReset();
    for (const auto& k : cases) {
        in.pins[3]->Value = k.pos;
        c->Calculate();
        ASSERT_TRUE(QTest::qWaitFor([&] { return Near(e->Position(), k.ms); }, 5000))
            << double(k.pos) << " at " << e->Position();
        c->Calculate();
        EXPECT_NEAR(double(c->Outputs[0]->Value.Get()), double(e->Position()) / e->Length() * 100, 5);
    }
    c->SetLink(nullptr);
}

TEST_F(MediaPlayerTest, EdgesPlayStopAndRewindToThePositionInput)
{
    auto c = Create<TBTMediaPlayer>();
    auto e = Opened(LinkNew<TMediPlayer>(*c));
    TDrivers in(*c, true);
    in.pins[3]->Value = 10;
    c->SimReset();
    c->Calculate();  // the first step of a run applies the position
    ASSERT_TRUE(QTest::qWaitFor([&] { return Near(e->Position(), 200); }, 5000));
    in.Set(0, false);  // "|RUN" falls
    c->Calculate();
    EXPECT_TRUE(QTest::qWaitFor([&] { return e->Playing(); }, 5000));
    in.Set(1, false);  // "|STP" falls
    c->Calculate();
    EXPECT_FALSE(e->Playing());
    // "|RST" falls: stopped at the position input again.
    e->Play();
    in.Set(2, false);
    c->Calculate();
    EXPECT_FALSE(e->Playing());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Near(e->Position(), 200); }, 5000));
    c->SetLink(nullptr);
}

TEST_F(MediaPlayerTest, HotkeyResetSeeksToTheUnlimitedInputOnceTheRunHasBound)
{
    auto c = Create<TBTMediaPlayer>();
    auto e = Opened(LinkNew<TMediPlayer>(*c));
    TDrivers in(*c, true);
    e->Hotkeys[0]->Key = 'R';
    e->Hotkeys[0]->Action = 3;
    auto press = [&e] {
        e->HotkeyDown('R', 0);
        e->HotkeyUp('R', 0);
    };
    in.pins[3]->Value = 75;
    press();  // not bound yet
    c->SimReset();
    in.pins[3]->Value = 40;
    press();
    EXPECT_TRUE(QTest::qWaitFor([&] { return Near(e->Position(), 800); }, 5000)) << e->Position();
    EXPECT_EQ(c->LastPosition, 40.0L);
    c.reset();  // the element forgets its component (as the core's unlinking does)
    e->Component = nullptr;
    EXPECT_FALSE(e->OnReset);
    press();
}

// The dialog's OK opens the medium anew (which rewinds and stops it) only for another file; a
// cancel or a file left as it was leaves what plays alone.
TEST_F(MediaPlayerTest, TheDialogOpensTheMediumAnewOnlyForAnotherFile)
{
    auto p = Opened(std::unique_ptr<TMediPlayer>(NewElement<TMediPlayer>(nullptr)));
    p->Play();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->Playing(); }, 5000));
    TScopedDialogResponder dialogs;
    // The person names a file and answers the dialog.
    const auto edit = [&](const QString& typed, int answer) {
        dialogs.Answer([typed, answer](QDialog& d) {
            Row<TFilePropEditor>(d, 1)->FileEdit->SetText(typed);
            return answer;
        });
        return p->EditProperties();
    };
    const QString other = dir.filePath(QStringLiteral("other.wav"));
    ASSERT_TRUE(QFile::copy(p->FileName, other));
    const QString played = p->FileName;
    // Another file cancelled, the same file confirmed.
    const std::pair<QString, int> kept[] = {{other, 2}, {played, 1}};
    for (const auto& [typed, answer] : kept) {
        SCOPED_TRACE(answer);
        EXPECT_EQ(edit(typed, answer), answer);
        EXPECT_TRUE(p->Playing());
        EXPECT_EQ(p->FileName, played);
    }
    EXPECT_EQ(edit(other, 1), 1);
    EXPECT_FALSE(p->Playing());
    EXPECT_EQ(p->FileName, other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return p->Loaded(); }, 10000));
}

TEST_F(MediaPlayerTest, StreamKeepsTheFileAndTheElementIsNeverPublished)
{
    auto p = Opened(std::unique_ptr<TMediPlayer>(NewElement<TMediPlayer>(nullptr)));
    const QByteArray bytes = BytesOf([&](TWriter& w) { p->WriteElementData(w); });
    std::unique_ptr<TMediPlayer> q(NewElement<TMediPlayer>(nullptr));
    EXPECT_EQ(ReadBytes(bytes, [&](TReader& r) { q->ReadElementData(r, 44); }), 0);
    EXPECT_EQ(q->FileName, p->FileName);
    EXPECT_TRUE(QTest::qWaitFor([&] { return q->Loaded(); }, 10000));  // opened on reading
    q->WebPublish = true;
    EXPECT_FALSE(q->IsPublished());
    EXPECT_FALSE(q->CanPublish());
}

TEST_F(MediaPlayerTest, ATransportStreamWhoseTableOfStreamsChangesOpensAtItsMiddlePicture)
{
    // From its middle on, its table names three sounds more, which FFmpeg is not let add after
    // the backend read the streams: the video goes on through that part (its reader dropped
    // it, and the element showed no picture).
    std::unique_ptr<TMediPlayer> p(NewElement<TMediPlayer>(nullptr));
    p->FileName = QStringLiteral(TAVRINOL_MEDIA_FIXTURES "/late-streams.ts");
    p->OpenMedia();
    ASSERT_TRUE(QTest::qWaitFor([&] { return p->Loaded() && !p->Frame().isNull(); }, 10000));
    EXPECT_LT(std::llabs(p->Position() - p->Length() / 2), 1000) << p->Position() << " of " << p->Length();
}
