// A sound module's WAV as its stream plays it: what it holds of its sound, converted from the
// format its header names to 16-bit stereo at 44.1 kHz, whatever its sizes say; a WAV of a format
// no sound module plays is told as such, and anything else gives no sound.

#include "platform/SoundSample.h"

#include "common/PeakMemory.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray Chunk(const char* id, quint32 size, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    bytes.resize(8);
    qToLittleEndian<quint32>(size, bytes.data() + 4);
    return bytes + body;
}

// A format chunk: tag, channels, rate, bits (the block a frame of whole bytes); extensible,
// the tag in its subformat and the speakers of mask.
QByteArray Format(quint16 tag, quint16 channels, quint32 rate, quint16 bits, bool extensible = false,
                  quint32 mask = 0)
{
    QByteArray body(extensible ? 40 : 16, '\0');
    qToLittleEndian<quint16>(extensible ? 0xfffe : tag, body.data());
    qToLittleEndian<quint16>(channels, body.data() + 2);
    qToLittleEndian<quint32>(rate, body.data() + 4);
    qToLittleEndian<quint32>(rate * channels * (bits / 8), body.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * (bits / 8)), body.data() + 12);
    qToLittleEndian<quint16>(bits, body.data() + 14);
    if (extensible) {
        qToLittleEndian<quint32>(mask, body.data() + 20);
        qToLittleEndian<quint16>(tag, body.data() + 24);
    }
    return Chunk("fmt ", quint32(body.size()), body);
}

QByteArray Riff(const QByteArray& chunks)
{
    QByteArray bytes("RIFF\0\0\0\0WAVE", 12);
    qToLittleEndian<quint32>(quint32(4 + chunks.size()), bytes.data() + 4);
    return bytes + chunks;
}

// frames of one frame's bytes repeated.
QByteArray Frames(int frames, const QByteArray& frame)
{
    return frame.repeated(frames);
}

TEST(SoundSampleTest, AWavesSoundIsWhatItHoldsAsTheStreamPlaysIt)
{
    const QByteArray s16 = Frames(2048, QByteArray("\x11\x11", 2));
    const QByteArray halfFloat = [] {
        QByteArray b(4, '\0');
        qToLittleEndian<float>(0.5f, b.data());
        return b;
    }();
    // A frame of six channels (FL FR FC LFE BL BR): each side the mean of its front, half the
    // middle and its back, (1200 + 300 + 1200) / 2.5; the low frequencies are heard on neither.
    const QByteArray six = [] {
        QByteArray b(12, '\0');
        const qint16 v[] = {1200, -1200, 600, 30000, 1200, -1200};
        for (int c = 0; c < 6; ++c)
            qToLittleEndian<qint16>(v[c], b.data() + 2 * c);
        return b;
    }();
    const struct {
        const char* what;
        QByteArray wave;
        bool played;
        qint64 frames;      // -1: (held frames) * 44100 / rate, rounded up
        qint64 held;        // frames of the file's
        uint32_t rate;
        int16_t left, right;   // the middle frame's
    } cases[] = {
        {"16-bit stereo at 44.1 kHz, as stored", Riff(Format(1, 2, 44100, 16) + Chunk("data", 8192, s16 + s16)), true,
         2048, 2048, 44100, 0x1111, 0x1111},
        {"16-bit mono at 8 kHz", Riff(Format(1, 1, 8000, 16) + Chunk("data", 4096, s16)), true, -1, 2048, 8000,
         0x1111, 0x1111},
        {"8-bit stereo at 22.05 kHz", Riff(Format(1, 2, 22050, 8) + Chunk("data", 4096, s16)), true, -1, 2048,
         22050, -28416, -28416},
        {"24-bit stereo, a frame cut",
         Riff(Format(1, 2, 44100, 24) + Chunk("data", 6 * 683 + 4, Frames(684, QByteArray(6, '\x11')))), true, 683,
         683, 44100, 0x1111, 0x1111},
        {"32-bit at 48 kHz", Riff(Format(1, 1, 48000, 32) + Chunk("data", 4096, s16)), true, -1, 1024, 48000, 0x1111,
         0x1111},
        {"floats", Riff(Format(3, 1, 44100, 32) + Chunk("data", 4096, Frames(1024, halfFloat))), true, 1024, 1024,
         44100, 16384, 16384},
        {"six channels, extensible", Riff(Format(1, 6, 44100, 16, true, 0x3f) + Chunk("data", 12 * 1000,
                                                                                    Frames(1000, six))),
         true, 1000, 1000, 44100, 1080, -840},
        {"its size says 4 GB", Riff(Format(1, 2, 44100, 16) + Chunk("data", 0xfffffff0, s16)), true, 1024, 1024,
         44100, 0x1111, 0x1111},
        {"an odd number of bytes", Riff(Format(1, 1, 44100, 16) + Chunk("data", 4097, s16 + '\x01')), true, 2048,
         2048, 44100, 0x1111, 0x1111},
        {"a chunk of odd size and its pad byte before it",
         Riff(Format(1, 1, 44100, 16) + Chunk("LIST", 3, QByteArray("abc", 4)) + Chunk("data", 4096, s16)), true,
         2048, 2048, 44100, 0x1111, 0x1111},
        {"a sound before the format: the one after it",
         Riff(Chunk("data", 2, "\x01\x01") + Format(1, 1, 44100, 16) + Chunk("data", 4096, s16)), true, 2048, 2048,
         44100, 0x1111, 0x1111},
        {"one frame a second", Riff(Format(1, 1, 1, 16) + Chunk("data", 128, s16.left(128))), true, -1, 64, 1, 0x1111,
         0x1111},
        {"no sound after the format", Riff(Chunk("data", 4096, s16) + Format(1, 1, 8000, 16)), false, 0, 0, 0, 0, 0},
        {"a block that is no whole frame",
         Riff(Format(1, 2, 44100, 16).replace(20, 2, QByteArray("\x03\x00", 2)) + Chunk("data", 4096, s16)), false, 0,
         0, 0, 0, 0},
        {"no WAV", QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + s16, false, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TSoundFrames sound = SoundOfWave(c.wave);
        EXPECT_FALSE(sound.refused);
        ASSERT_EQ(sound.played, c.played);
        if (!c.played)
            continue;
        EXPECT_EQ(qint64(sound.frames), c.frames >= 0 ? c.frames : (c.held * kSoundModuleRate + c.rate - 1) / c.rate);
        ASSERT_GT(sound.frames, 0u);
        // Resampled too, exactly: each step of the filter sums to one.
        const size_t middle = sound.frames / 2;
        EXPECT_EQ(sound.samples[2 * middle], c.left);
        EXPECT_EQ(sound.samples[2 * middle + 1], c.right);
    }
}

// A sound at another rate is heard as it was: a tone within the band both rates carry keeps its
// pitch and loudness, in its own channel, with little besides it (50 dB down and more), and a
// tone well above what the stream carries is not heard (50 dB down), not mirrored into it.
TEST(SoundSampleTest, AResampledSoundKeepsItsTonesAndLosesWhatTheStreamCannotCarry)
{
    const double kPi = 3.141592653589793;
    const struct {
        uint32_t rate;
        int channels;
        double hz;          // the tone, in the left channel; the right one silent
        bool carried;       // below 45 % of the lower rate: kept, else lost
    } cases[] = {
        {8000, 1, 1000, true},      {11025, 1, 3000, true},  {22050, 1, 6000, true},
        {22050, 2, 440, true},      {32000, 2, 8000, true},  {48000, 2, 1000, true},
        {48000, 2, 14000, true},    {96000, 2, 5000, true},  {96000, 2, 30000, false},
        {96000, 2, 40000, false},   {384000, 1, 10000, true}, {384000, 1, 100000, false},
        {64000, 2, 14000, true},    {64000, 2, 27000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, " << c.channels << " channels, a tone of " << c.hz << " Hz");
        const int frames = int(c.rate / 4);   // a quarter of a second
        QByteArray data(frames * c.channels * 2, '\0');
        for (int i = 0; i < frames; ++i)
            qToLittleEndian<qint16>(qint16(std::lrint(16000 * std::sin(2 * kPi * c.hz * i / c.rate))),
                                    data.data() + 2 * c.channels * i);
        const TSoundFrames sound =
            SoundOfWave(Riff(Format(1, quint16(c.channels), c.rate, 16) + Chunk("data", quint32(data.size()), data)));
        ASSERT_TRUE(sound.played);
        ASSERT_EQ(qint64(sound.frames), (qint64(frames) * kSoundModuleRate + c.rate - 1) / c.rate);
        // Its middle, away from where the sound begins and ends: the tone's best fit (its phase
        // and loudness), and what is left besides it.
        const int64_t from = int64_t(sound.frames) / 4, to = int64_t(sound.frames) * 3 / 4;
        const auto tone = [&](int64_t i) { return 2 * kPi * c.hz * double(i) / kSoundModuleRate; };
        double cosine = 0, sine = 0, all = 0, right = 0;
        for (int64_t i = from; i < to; ++i) {
            const double v = sound.samples[size_t(2 * i)];
            cosine += v * std::cos(tone(i));
            sine += v * std::sin(tone(i));
            all += v * v;
            right += double(sound.samples[size_t(2 * i + 1)]) * sound.samples[size_t(2 * i + 1)];
        }
        const double n = double(to - from);
        cosine *= 2 / n;
        sine *= 2 / n;
        double besides = 0;
        for (int64_t i = from; i < to; ++i) {
            const double e = sound.samples[size_t(2 * i)] - cosine * std::cos(tone(i)) - sine * std::sin(tone(i));
            besides += e * e;
        }
        const double loudness = std::hypot(cosine, sine);   // the tone's peak
        const double rest = std::sqrt(besides / n);
        if (c.channels == 1)
            EXPECT_EQ(right, all);
        else
            EXPECT_EQ(right, 0);
        if (c.carried) {
            EXPECT_NEAR(loudness, 16000, 16000 * 0.02);
            EXPECT_LT(rest, 16000 * 0.003);
        } else {
            EXPECT_LT(std::sqrt(all / n), 16000 * 0.003);
        }
    }
}

// What no sound module plays is told with its format as the header names it.
TEST(SoundSampleTest, AFormatNoSoundModulePlaysIsTold)
{
    const QByteArray sound(4096, '\x11');
    const struct {
        const char* what;
        QByteArray format;
        uint16_t tag, bits, channels;
        uint32_t rate;
    } cases[] = {
        {"Microsoft ADPCM", Format(2, 1, 8000, 4), 2, 4, 1, 8000},
        {"A-law", Format(6, 1, 8000, 8), 6, 8, 1, 8000},
        {"µ-law, extensible", Format(7, 2, 8000, 8, true), 7, 8, 2, 8000},
        {"floats of 64 bits", Format(3, 1, 8000, 64), 3, 64, 1, 8000},
        {"33 channels", Format(1, 33, 8000, 16), 1, 16, 33, 8000},
        {"500 kHz", Format(1, 1, 500000, 16), 1, 16, 1, 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TSoundFrames refused = SoundOfWave(Riff(c.format + Chunk("data", 4096, sound)));
        EXPECT_TRUE(refused.refused);
        EXPECT_FALSE(refused.played);
        EXPECT_EQ(refused.format.tag, c.tag);
        EXPECT_EQ(refused.format.bits, c.bits);
        EXPECT_EQ(refused.format.channels, c.channels);
        EXPECT_EQ(refused.format.rate, c.rate);
    }
}

// A long sound of few bytes (8-bit mono at 8 kHz, eleven minutes: 5 MB) is kept for its first
// ten minutes as the stream plays it, 106 MB, not the 116 MB the whole would take, and made with
// little more memory than that (a resampler that made buffers of the whole sound's size took some
// 300 MB above it). Its steady value lasts to the cut, which the sound goes on after: silence
// after it faded its last frames.
TEST(SoundSampleTest, AtMostTenMinutesOfASoundAreKept)
{
    const QByteArray wave = Riff(Format(1, 1, 8000, 8) + Chunk("data", 8000 * 660, QByteArray(8000 * 660, '\x90')));
    const qint64 resident = MemoryKB("VmRSS:");
    ASSERT_TRUE(ResetPeakMemory());
    const TSoundFrames sound = SoundOfWave(wave);
    ASSERT_TRUE(sound.played);
    EXPECT_EQ(sound.frames, size_t(kSoundModuleRate) * 600);
    const int16_t* const last = sound.samples.get() + 2 * (sound.frames - 100);
    EXPECT_TRUE(std::all_of(last, last + 200, [](int16_t v) { return v == 0x10 * 256; }));
    const qint64 kept = qint64(sound.frames) * 4 / 1024;
    EXPECT_LT(MemoryKB("VmHWM:") - resident, kept + kept / 4);
}

// A file changed as it is read may change again and keep its device, inode, size and times: the
// clock of a file's times may advance a tick of milliseconds at a time (a FAT stick's, two
// seconds), and a page written through a mapping takes the time of its first write only. Such a
// file is read anew at the next ask (the next run's start), where it was taken for unchanged and
// its first sound played on.
TEST(SoundSampleTest, AFileChangedKeepingItsTimesIsReadAgain)
{
    QTemporaryDir dir;
    const QString name = dir.filePath(QStringLiteral("alarm.wav"));
    const QByteArray wave = Riff(Format(1, 2, 44100, 16) + Chunk("data", 4096, QByteArray(4096, '\x11')));
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite) && file.write(wave) == wave.size() && file.flush());
    auto* const bytes = static_cast<char*>(
        ::mmap(nullptr, size_t(wave.size()), PROT_READ | PROT_WRITE, MAP_SHARED, file.handle(), 0));
    ASSERT_NE(bytes, MAP_FAILED);
    const auto read = [&name](std::shared_ptr<const TSoundSample> before) {
        auto sample = ReadSoundSample(name, {}, std::move(before));
        for (int waited = 0; !SoundSampleFrames(*sample) && waited < 500; ++waited)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return sample;
    };
    const auto times = [&file] {
        struct stat status {};
        ::fstat(file.handle(), &status);
        return std::make_pair(status.st_ctim.tv_nsec, status.st_mtim.tv_nsec);
    };
    std::memset(bytes + 44, 0x11, 4096);   // every page of its sound written through the mapping
    const auto stamped = times();
    const auto first = read({});
    std::memset(bytes + 44, 0x22, 4096);
    ASSERT_EQ(times(), stamped) << "the change is not one that keeps the file's times";
    const auto second = read(first);
    ::munmap(bytes, size_t(wave.size()));
    const TSoundFrames* before = SoundSampleFrames(*first);
    const TSoundFrames* after = SoundSampleFrames(*second);
    ASSERT_TRUE(before && before->played && after && after->played);
    EXPECT_EQ(before->samples[0], 0x1111);
    EXPECT_EQ(after->samples[0], 0x2222);
}

// The program ends while a sound is read: its statics are destroyed while the reader's thread
// converts on. Statics made before the reader are destroyed after it; one of them here takes its
// time, as the reader reads on. In a process of its own, whose reader is its own.
TEST(SoundSampleDeathTest, TheProgramEndsWhileASoundIsRead)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            struct TLingering {
                ~TLingering() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }
            };
            static TLingering lingering;
            // Eleven minutes of 8-bit mono at 8 kHz (a file of memory, gone with the process): the
            // reader converts ten of them, for some hundreds of milliseconds.
            const QByteArray head = Riff(Format(1, 1, 8000, 8) + Chunk("data", 8000 * 660, {}));
            const int fd = ::memfd_create("sound", MFD_CLOEXEC);
            if (fd < 0 || ::write(fd, head.constData(), size_t(head.size())) != head.size() ||
                ::ftruncate(fd, head.size() + 8000 * 660) != 0)
                std::_Exit(3);
            // Held to the end, so that the reader does not give it up.
            const qint64 resident = MemoryKB("VmRSS:");
            static const auto* const held = new std::shared_ptr<const TSoundSample>(
                ReadSoundSample(QStringLiteral("/proc/self/fd/") + QString::number(fd)));
            // Until the reader has converted some seconds (its sound takes memory as it grows).
            for (int waited = 0; MemoryKB("VmRSS:") - resident < 4096; ++waited) {
                if (waited == 1000)
                    std::_Exit(4);
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            // Read already: this machine reads too fast for the test to show anything.
            if (SoundSampleFrames(**held))
                std::_Exit(5);
            std::exit(0);
        },
        testing::ExitedWithCode(0), "");
}

} // namespace
