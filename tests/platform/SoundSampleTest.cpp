// A sound module's WAV as the sound server takes it: what it holds of its sound, in the format
// its header names, whatever its sizes say; anything the server does not play gives no sound.

#include "platform/SoundSample.h"

#include <QtEndian>

#include <gtest/gtest.h>

#include <pulse/sample.h>

namespace {

QByteArray Chunk(const char* id, quint32 size, const QByteArray& body)
{
    QByteArray bytes(id, 4);
    bytes.resize(8);
    qToLittleEndian<quint32>(size, bytes.data() + 4);
    return bytes + body;
}

// A format chunk: tag, channels, rate, bits (the block a frame of whole bytes); extensible,
// the tag in its subformat.
QByteArray Format(quint16 tag, quint16 channels, quint32 rate, quint16 bits, bool extensible = false)
{
    QByteArray body(extensible ? 40 : 16, '\0');
    qToLittleEndian<quint16>(extensible ? 0xfffe : tag, body.data());
    qToLittleEndian<quint16>(channels, body.data() + 2);
    qToLittleEndian<quint32>(rate, body.data() + 4);
    qToLittleEndian<quint32>(rate * channels * (bits / 8), body.data() + 8);
    qToLittleEndian<quint16>(quint16(channels * (bits / 8)), body.data() + 12);
    qToLittleEndian<quint16>(bits, body.data() + 14);
    if (extensible)
        qToLittleEndian<quint16>(tag, body.data() + 24);
    return Chunk("fmt ", quint32(body.size()), body);
}

QByteArray Riff(const QByteArray& chunks)
{
    QByteArray bytes("RIFF\0\0\0\0WAVE", 12);
    qToLittleEndian<quint32>(quint32(4 + chunks.size()), bytes.data() + 4);
    return bytes + chunks;
}

TEST(SoundSampleTest, AWavesSoundIsWhatItHoldsInItsOwnFormat)
{
    const QByteArray sound(4096, '\x11');
    const struct {
        const char* what;
        QByteArray wave;
        int format;   // PA_SAMPLE_INVALID: no sound
        int channels;
        uint32_t rate;
        qsizetype bytes;
    } cases[] = {
        {"16-bit mono", Riff(Format(1, 1, 8000, 16) + Chunk("data", 4096, sound)), PA_SAMPLE_S16LE, 1, 8000, 4096},
        {"8-bit stereo", Riff(Format(1, 2, 22050, 8) + Chunk("data", 4096, sound)), PA_SAMPLE_U8, 2, 22050, 4096},
        {"24-bit stereo, a frame cut", Riff(Format(1, 2, 48000, 24) + Chunk("data", 4096, sound)), PA_SAMPLE_S24LE, 2,
         48000, 4092},
        {"32-bit", Riff(Format(1, 1, 96000, 32) + Chunk("data", 4096, sound)), PA_SAMPLE_S32LE, 1, 96000, 4096},
        {"floats", Riff(Format(3, 2, 44100, 32) + Chunk("data", 4096, sound)), PA_SAMPLE_FLOAT32LE, 2, 44100, 4096},
        {"extensible", Riff(Format(1, 6, 48000, 16, true) + Chunk("data", 4096, sound)), PA_SAMPLE_S16LE, 6, 48000,
         4092},
        {"its size says 4 GB", Riff(Format(1, 1, 8000, 16) + Chunk("data", 0xfffffff0, sound)), PA_SAMPLE_S16LE, 1,
         8000, 4096},
        {"an odd number of bytes", Riff(Format(1, 1, 8000, 16) + Chunk("data", 4097, sound + '\x01')), PA_SAMPLE_S16LE,
         1, 8000, 4096},
        {"a chunk of odd size and its pad byte before it",
         Riff(Format(1, 1, 8000, 16) + Chunk("LIST", 3, QByteArray("abc", 4)) + Chunk("data", 4096, sound)),
         PA_SAMPLE_S16LE, 1, 8000, 4096},
        {"a sound before the format: the one after it",
         Riff(Chunk("data", 2, "\x01\x01") + Format(1, 1, 8000, 16) + Chunk("data", 4096, sound)), PA_SAMPLE_S16LE, 1,
         8000, 4096},
        {"one frame a second", Riff(Format(1, 1, 1, 16) + Chunk("data", 4096, sound)), PA_SAMPLE_S16LE, 1, 1, 4096},
        {"ADPCM", Riff(Format(2, 1, 8000, 4) + Chunk("data", 4096, sound)), PA_SAMPLE_INVALID, 0, 0, 0},
        {"floats of 64 bits", Riff(Format(3, 1, 8000, 64) + Chunk("data", 4096, sound)), PA_SAMPLE_INVALID, 0, 0, 0},
        {"33 channels", Riff(Format(1, 33, 8000, 16) + Chunk("data", 4096, sound)), PA_SAMPLE_INVALID, 0, 0, 0},
        {"500 kHz", Riff(Format(1, 1, 500000, 16) + Chunk("data", 4096, sound)), PA_SAMPLE_INVALID, 0, 0, 0},
        {"no sound after the format", Riff(Chunk("data", 4096, sound) + Format(1, 1, 8000, 16)), PA_SAMPLE_INVALID, 0,
         0, 0},
        {"no WAV", QByteArray("RIFF\x10\0\0\0AVI LIST", 16) + sound, PA_SAMPLE_INVALID, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::shared_ptr<const TSoundSample> sample = SoundSampleOf(c.wave);
        ASSERT_EQ(sample != nullptr, c.format != PA_SAMPLE_INVALID);
        if (!sample)
            continue;
        EXPECT_EQ(sample->format, c.format);
        EXPECT_EQ(sample->channels, c.channels);
        EXPECT_EQ(sample->rate, c.rate);
        EXPECT_EQ(sample->frames, sound.left(c.bytes));
    }
}

} // namespace
