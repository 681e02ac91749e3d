#include "platform/PictureWork.h"

#include <QByteArray>
#include <QIODevice>
#include <QtEndian>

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
// make no more pixels than the budget, the codes taken as Qt's GIF reader takes them. Each code
// stands for a string of the table, which grows by one string per code after the first after a
// clear: the string the code before stood for and one pixel more. Only lengths are kept. A code
// that stands for no string yet (the first after a clear naming a string of the table, or one
// past the next string) is drawn as one pixel, or as the string before and one pixel, but the
// reader takes it as the start of the next string, whatever that code stands for when the string
// is drawn: such a string is counted as the longest the reader draws.
bool LzwWithinBudget(TByteStream& in, qint64 budget)
{
    constexpr int kMaxCodes = 4096;
    constexpr int kLongest = 8192;  // Qt's reader stops at a longer string
    const int least = in.Next();
    if (least < 0 || least > 12)
        return true;  // the reader stops at once at a larger code size
    const int clear = 1 << least;
    // The lengths of the one-pixel strings, and from clear + 2 to next of the strings the table
    // holds. The first code after a clear adds no string: it is counted as adding one in the slot
    // of the end code, which nothing reads, so that every other code is counted alike.
    std::array<int, kMaxCodes + 2> lengths;
    std::fill_n(lengths.begin(), std::min(clear, kMaxCodes), 1);
    // Where the code size first grows after a clear, as the reader's: once the table holds its
    // codes' worth (for the least code sizes 0 and 1 one string before).
    const int growsFirst = std::max(2 * clear, clear + 3);
    int codeSize = 0, next = 0, grows = 0, lastLength = 0;
    const auto restart = [&] {
        codeSize = least + 1;
        next = clear + 1;
        grows = growsFirst;
        lastLength = 0;
    };
    restart();
    qint64 made = 0;
    uint64_t bits = 0;  // the bits not taken yet, from the lowest; above `held` none or those to come
    int held = 0;
    // Takes one code: false at the end code. Kept in the loops (called, the count took twice as
    // long).
    const auto take = [&]() __attribute__((always_inline)) -> bool {
        const int code = int(bits & ((1u << codeSize) - 1));
        bits >>= codeSize;
        held -= codeSize;
        if (unsigned(code - clear) <= 1u) {
            if (code == clear + 1)
                return false;
            restart();
            return true;
        }
        const int length = code < next ? lengths[size_t(code)] : lastLength + 1;
        const bool known = code <= next;
        made += length;
        if (next < kMaxCodes) {
            lengths[size_t(next)] = lastLength + 1;
            if (++next >= grows && codeSize < 12)
                grows = 1 << ++codeSize;
        }
        lastLength = known ? length : kLongest;
        return true;
    };
    std::array<uint8_t, 255> block{};
    for (int n = in.Next(); n > 0; n = in.Next()) {
        const int got = in.Take(block.data(), n);
        const uint8_t* at = block.data();
        const uint8_t* const end = at + got;
        bool ended = false;
        // Eight bytes at a time while the sub-block has them: at least 56 bits, four codes.
        while (end - at >= 8 && !ended) {
            uint64_t word = 0;
            std::memcpy(&word, at, sizeof word);
            word = qFromLittleEndian(word);
            bits |= word << held;
            const int bytes = (63 - held) >> 3;
            at += bytes;
            held += 8 * bytes;
            ended = !take() || !take() || !take() || !take();
        }
        // The rest byte by byte.
        while (!ended) {
            while (held <= 56 && at < end) {
                bits |= uint64_t(*at++) << held;
                held += 8;
            }
            if (held < codeSize)
                break;
            while (held >= codeSize && !ended)
                ended = !take();
        }
        if (made > budget)
            return false;
        if (ended) {
            in.SkipSubBlocks();  // the reader only skips the sub-blocks after the end code
            return true;
        }
        if (got < n)
            return true;
    }
    return made <= budget;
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

bool GifWorkBounded(QIODevice& device, int frames, qint64 mostPixels, TGifFirstPicture* first)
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
        case 0x21: {  // an extension: its label and sub-blocks
            // The decoder takes the first block of a graphic control or application extension by
            // its size alone, an empty one too: only the blocks after it end at an empty one.
            const int label = in.Next();
            if (label == 0xF9 || label == 0xFF) {
                const int n = in.Next();
                if (n < 0 || !in.Skip(n))
                    return true;
            }
            if (label < 0 || !in.SkipSubBlocks())
                return true;
            break;
        }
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
            if (!LzwWithinBudget(in, 2 * std::min(qint64(width) * height, mostPixels) + kGifSlackPixels))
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
