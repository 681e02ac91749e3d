#pragma once
// Media files the benchmarks open, written as the media people play come: a mono wave, an MP3
// behind an ID3 tag, an uncompressed AVI with its index at the end.

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QtEndian>

#include <cstdint>

namespace bench_media {

inline void U32(QFile& out, uint32_t v)
{
    char b[4];
    qToLittleEndian(v, b);
    out.write(b, 4);
}

inline void U16(QFile& out, uint16_t v)
{
    char b[2];
    qToLittleEndian(v, b);
    out.write(b, 2);
}

// A mono 16-bit wave of a second at 8 kHz (16 kB).
inline bool WriteSound(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const int samples = 8000;
    out.write("RIFF");
    U32(out, 36 + samples * 2);
    out.write("WAVEfmt ");
    U32(out, 16);
    U16(out, 1);
    U16(out, 1);
    U32(out, 8000);
    U32(out, 16000);
    U16(out, 2);
    U16(out, 16);
    out.write("data");
    U32(out, samples * 2);
    return out.write(QByteArray(samples * 2, '\x10')) == samples * 2;
}

// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz, 26.1 ms each) behind an ID3v2.4 tag
// holding a title, as MP3 files come: 10 s (160 kB).
inline bool WriteMp3(const QString& path)
{
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    const QByteArray title("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11);
    out.write(QByteArray("ID3\x04\x00\x00\x00\x00\x00", 9) + char(title.size()) + title);
    const QByteArray frame = QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(413, '\0');
    return out.write(frame.repeated(383)) == frame.size() * 383;
}

// An uncompressed AVI of 32-bit frames at 25 a second, written frame by frame, its index at
// the end.
inline bool WriteVideo(const QString& path, uint32_t w, uint32_t h, uint32_t frames)
{
    const uint32_t fps = 25, size = w * h * 4;
    const uint32_t movi = 4 + frames * (8 + size), index = frames * 16;
    const uint32_t strl = 4 + (8 + 56) + (8 + 40), hdrl = 4 + (8 + 56) + (8 + strl);
    QFile out(path);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("RIFF");
    U32(out, 4 + (8 + hdrl) + (8 + movi) + (8 + index));
    out.write("AVI LIST");
    U32(out, hdrl);
    out.write("hdrlavih");
    U32(out, 56);
    for (uint32_t v : {1000000u / fps, size * fps, 0u, 0x10u, frames, 0u, 1u, size, w, h, 0u, 0u, 0u, 0u})
        U32(out, v);
    out.write("LIST");
    U32(out, strl);
    out.write("strlstrh");
    U32(out, 56);
    out.write("vidsDIB ");
    for (uint32_t v : {0u, 0u, 0u, 1u, fps, 0u, frames, size, 0xFFFFFFFFu, 0u})
        U32(out, v);
    for (uint16_t v : {uint16_t(0), uint16_t(0), uint16_t(w), uint16_t(h)})
        U16(out, v);
    out.write("strf");
    U32(out, 40);
    for (uint32_t v : {40u, w, h})
        U32(out, v);
    U16(out, 1);
    U16(out, 32);
    for (uint32_t v : {0u, size, 0u, 0u, 0u, 0u})
        U32(out, v);
    out.write("LIST");
    U32(out, movi);
    out.write("movi");
    const QByteArray pixels(int(size), '\x40');
    for (uint32_t i = 0; i < frames; ++i) {
        out.write("00db");
        U32(out, size);
        if (out.write(pixels) != pixels.size())
            return false;
    }
    out.write("idx1");
    U32(out, index);
    for (uint32_t i = 0; i < frames; ++i) {
        out.write("00db");
        U32(out, 0x10);
        U32(out, 4 + i * (8 + size));
        U32(out, size);
    }
    return true;
}

} // namespace bench_media
