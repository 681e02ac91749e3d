#include "platform/PictureWork.h"

#include <QByteArray>
#include <QIODevice>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kChunk = 64 * 1024;

// The device's bytes one by one, read in chunks.
class TByteStream {
public:
    explicit TByteStream(QIODevice& device)
        : m_device(device)
    {
    }
    // The next byte, or -1 at the end.
    int Next()
    {
        if (m_at == m_chunk.size() && !Fill())
            return -1;
        return uint8_t(m_chunk.constData()[m_at++]);
    }
    int Word()
    {
        const int low = Next();
        const int high = Next();
        return low < 0 || high < 0 ? -1 : low | high << 8;
    }
    bool Skip(qint64 n)
    {
        while (n > 0) {
            if (m_at == m_chunk.size() && !Fill())
                return false;
            const qint64 step = std::min<qint64>(n, m_chunk.size() - m_at);
            m_at += qsizetype(step);
            n -= step;
        }
        return true;
    }
    // Takes up to n bytes into `to`; how many there were.
    int Take(uint8_t* to, int n)
    {
        int got = 0;
        while (got < n) {
            if (m_at == m_chunk.size() && !Fill())
                break;
            const int step = int(std::min<qsizetype>(n - got, m_chunk.size() - m_at));
            std::memcpy(to + got, m_chunk.constData() + m_at, size_t(step));
            m_at += step;
            got += step;
        }
        return got;
    }
    // The bytes taken so far.
    qint64 Taken() const { return m_before + m_at; }
    // Skips sub-blocks (a count byte, that many bytes) to the empty one that ends them.
    bool SkipSubBlocks()
    {
        for (int n = Next(); n > 0; n = Next())
            if (!Skip(n))
                return false;
        return true;
    }

private:
    bool Fill()
    {
        m_before += m_chunk.size();
        m_chunk = m_device.read(kChunk);
        m_at = 0;
        return !m_chunk.isEmpty();
    }

    QIODevice& m_device;
    QByteArray m_chunk;
    qsizetype m_at = 0;
    qint64 m_before = 0;  // the bytes of the chunks before this one
};

// Whether the LZW codes of one GIF picture, from its least code size through its sub-blocks,
// make no more pixels than the budget: each code stands for a string of the table, which grows
// by one string per code, one longer than the string of the code before. Only lengths are kept.
// A sub-block is taken whole and its codes read from a word of bits held in a register.
bool LzwWithinBudget(TByteStream& in, qint64 budget)
{
    constexpr int kMaxCodes = 4096;
    const int least = in.Next();
    if (least < 0)
        return true;
    if (least > 11)
        return false;  // no GIF has one; its codes of 13 bits would pass the table's end
    const int clear = 1 << least;
    int codeSize = least + 1;
    uint32_t mask = (1u << codeSize) - 1;
    int next = clear + 2;
    int grows = 1 << codeSize;  // where the code size grows
    bool first = true;
    qint64 lastLength = 0;
    qint64 made = 0;
    std::array<int, kMaxCodes> lengths{};
    std::array<uint8_t, 255> block{};
    uint64_t bits = 0;
    int held = 0;
    for (int n = in.Next(); n > 0; n = in.Next()) {
        const int got = in.Take(block.data(), n);
        for (int k = 0; k < got; ++k) {
            bits |= uint64_t(block[size_t(k)]) << held;
            held += 8;
            while (held >= codeSize) {
                const int code = int(bits & mask);
                bits >>= codeSize;
                held -= codeSize;
                if (code == clear) {
                    codeSize = least + 1;
                    mask = (1u << codeSize) - 1;
                    grows = 1 << codeSize;
                    next = clear + 2;
                    first = true;
                    continue;
                }
                if (code == clear + 1) {  // the end: the decoder only skips the sub-blocks after it
                    in.SkipSubBlocks();
                    return true;
                }
                qint64 length = 1;
                if (!first) {
                    if (code > clear)
                        length = code < next ? lengths[size_t(code)] : lastLength + 1;
                    if (next < kMaxCodes) {
                        lengths[size_t(next)] = int(lastLength + 1);
                        if (++next == grows && codeSize < 12) {
                            ++codeSize;
                            mask = (1u << codeSize) - 1;
                            grows <<= 1;
                        }
                    }
                }
                first = false;
                lastLength = length;
                made += length;
                if (made > budget)
                    return false;
            }
        }
        if (got < n)
            return true;
    }
    return true;
}

} // namespace

int JpegScans(QIODevice& device, int most)
{
    int scans = 0;
    bool afterMarkerByte = false;
    for (;;) {
        const QByteArray chunk = device.read(kChunk);
        if (chunk.isEmpty())
            return scans;
        const char* at = chunk.constData();
        const char* const end = at + chunk.size();
        if (afterMarkerByte && uint8_t(*at) == 0xDA && ++scans > most)
            return scans;
        while (at < end) {
            const void* found = std::memchr(at, 0xFF, size_t(end - at));
            if (!found)
                break;
            at = static_cast<const char*>(found) + 1;
            if (at < end && uint8_t(*at) == 0xDA && ++scans > most)
                return scans;
        }
        afterMarkerByte = uint8_t(end[-1]) == 0xFF;
    }
}

bool GifWorkBounded(QIODevice& device, int frames, TGifFirstPicture* first)
{
    TByteStream in(device);
    // The signature, the screen's size, its flags (a global colour table of 2 << (flags & 7)
    // colours), the background and the aspect.
    if (!in.Skip(6 + 4))
        return true;
    const int flags = in.Next();
    if (flags < 0 || !in.Skip(2))
        return true;
    if ((flags & 0x80) && !in.Skip(3 * (2 << (flags & 7))))
        return true;
    for (int done = 0; done < frames;) {
        switch (in.Next()) {
        case 0x21:  // an extension: its label and sub-blocks
            if (in.Next() < 0 || !in.SkipSubBlocks())
                return true;
            break;
        case 0x2C: {  // a picture: where it stands, its size, its flags and colour table, its codes
            const qint64 placeAt = in.Taken();
            if (!in.Skip(4))
                return true;
            const int width = in.Word();
            const int height = in.Word();
            const int own = in.Next();
            if (first && done == 0 && own >= 0)
                *first = {placeAt, (own & 0x80) != 0};
            if (own < 0 || ((own & 0x80) && !in.Skip(3 * (2 << (own & 7)))))
                return true;
            if (!LzwWithinBudget(in, 2 * qint64(width) * height + kGifSlackPixels))
                return false;
            ++done;
            break;
        }
        default:  // the trailer, the end of the bytes or what the decoder stops at
            return true;
        }
    }
    return true;
}
