#include "platform/PictureWork.h"

#include <QByteArray>
#include <QIODevice>
#include <QScopeGuard>
#include <QVarLengthArray>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstring>

namespace {

constexpr qint64 kChunk = 64 * 1024;

// The components of a JPEG frame the decoder takes at most.
constexpr int kMaxJpegComponents = 10;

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
    // The next marker of a JPEG as its decoder finds it, past the bytes that are none (coded
    // data, FF 00, the fill bytes FF before a marker); -1 at the end.
    int NextMarker()
    {
        bool afterFF = false;  // the chunk before ended in FF
        for (;;) {
            if (m_at == m_chunk.size() && !Fill())
                return -1;
            // Kept in locals while the chunk is searched, so that nothing is read again.
            const char* const bytes = m_chunk.constData();
            const qsizetype size = m_chunk.size();
            qsizetype at = m_at;
            for (;;) {
                if (!afterFF) {
                    const void* found = std::memchr(bytes + at, 0xFF, size_t(size - at));
                    if (!found)
                        break;
                    at = static_cast<const char*>(found) - bytes + 1;
                    if (at < size && bytes[at] == 0) {  // an FF of the coded data, the most
                        ++at;
                        continue;
                    }
                }
                while (at < size && uint8_t(bytes[at]) == 0xFF)
                    ++at;
                afterFF = at == size;  // the byte after the FF comes in the next chunk
                if (afterFF)
                    break;
                const int c = uint8_t(bytes[at++]);
                if (c != 0) {
                    m_at = at;
                    return c;
                }
            }
            m_at = size;
        }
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

// The pixels the LZW codes of one GIF picture make, from its least code size through its
// sub-blocks, counted as long as they make no more than the budget, the codes taken as Qt's GIF
// reader takes them. Each code stands for a string of the table, which grows by one string per
// code after the first after a clear: the string the code before stood for and one pixel more.
// Only lengths are kept. A code that stands for no string yet (the first after a clear naming a
// string of the table, or one past the next string) is drawn as one pixel, or as the string before
// and one pixel, but the reader takes it as the start of the next string, whatever that code
// stands for when the string is drawn: such a string is counted as the longest the reader draws.
qint64 LzwPixels(TByteStream& in, qint64 budget)
{
    constexpr int kMaxCodes = 4096;
    constexpr int kLongest = 8192;  // Qt's reader stops at a longer string
    const int least = in.Next();
    if (least < 0 || least > 12)
        return 0;  // the reader stops at once at a larger code size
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
            return made;
        if (ended) {
            in.SkipSubBlocks();  // the reader only skips the sub-blocks after the end code
            return made;
        }
        if (got < n)
            return made;
    }
    return made;
}

} // namespace

TJpegWork JpegWork(QIODevice& device)
{
    TJpegWork work;
    TByteStream in(device);
    if (in.Next() != 0xFF || in.Next() != 0xD8)
        return work;
    struct TComponent {
        int id, h, v;
    };
    std::array<TComponent, kMaxJpegComponents> components{};
    int count = 0, hMax = 1, vMax = 1;
    bool progressive = false;
    // The frame's MCUs across and down, of `across` x `down` blocks each; a component's own blocks.
    const auto mcus = [&work](int across, int down) {
        const qint64 width = work.size.width(), height = work.size.height();
        return std::pair((width + 8 * across - 1) / (8 * across), (height + 8 * down - 1) / (8 * down));
    };
    const auto ownBlocks = [&](const TComponent& c) {
        const qint64 width = (qint64(work.size.width()) * c.h + hMax - 1) / hMax;
        const qint64 height = (qint64(work.size.height()) * c.v + vMax - 1) / vMax;
        return ((width + 7) / 8) * ((height + 7) / 8);
    };
    const auto bigWord = [&in] {
        const int high = in.Next();
        const int low = in.Next();
        return high < 0 || low < 0 ? -1 : high << 8 | low;
    };
    for (;;) {
        const int marker = in.NextMarker();
        if (marker < 0 || marker == 0xD9)
            break;  // the end: the decoder takes it for an end of picture
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01)
            continue;  // markers of no length
        const int length = bigWord();
        if (length < 0)
            break;
        switch (marker) {
        case 0xC0: case 0xC1: case 0xC2: case 0xC9: case 0xCA: {  // a frame the decoder takes
            if (count > 0)
                return work;  // a second frame: the decoder stops
            in.Next();  // the sample precision
            const int height = bigWord(), width = bigWord(), n = in.Next();
            if (height <= 0 || width <= 0 || n < 1 || n > kMaxJpegComponents || length != 8 + 3 * n)
                return work;  // the decoder stops at such a frame
            for (int k = 0; k < n; ++k) {
                const int id = in.Next(), sampling = in.Next();
                in.Next();  // its quantisation table
                const int h = sampling >> 4, v = sampling & 15;
                if (id < 0 || h < 1 || h > 4 || v < 1 || v > 4)
                    return work;
                components[size_t(k)] = {id, h, v};
                hMax = std::max(hMax, h);
                vMax = std::max(vMax, v);
            }
            count = n;
            work.size = QSize(width, height);
            work.components = n;
            progressive = marker == 0xC2 || marker == 0xCA;
            work.arithmetic = marker >= 0xC9;
            break;
        }
        case 0xDA: {  // a scan: its components and the band of coefficients it codes
            const int n = in.Next();
            if (count == 0 || n < 1 || n > 4 || length != 6 + 2 * n)
                return work;  // the decoder stops at a scan it cannot take
            if (++work.scans > kMaxJpegScans)
                return work;
            qint64 blocks = 0;
            int blocksOfAnMcu = 0;
            for (int k = 0; k < n; ++k) {
                const int id = in.Next();
                in.Next();  // its tables
                const auto c = std::find_if(components.begin(), components.begin() + count,
                                            [id](const TComponent& c) { return c.id == id; });
                if (c == components.begin() + count)
                    return work;
                blocks = ownBlocks(*c);
                blocksOfAnMcu += c->h * c->v;
            }
            if (n > 1) {
                const auto [across, down] = mcus(hMax, vMax);
                blocks = across * down * blocksOfAnMcu;
            }
            const int first = in.Next(), last = in.Next();
            in.Next();  // the successive approximation
            // A sequential scan decodes every coefficient, a progressive one its band.
            const int band = !progressive ? 64 : first == 0 ? 1 : std::clamp(last - first + 1, 1, 63);
            const qint64 perBlock = !work.arithmetic ? kJpegHuffmanBlockSteps
                : progressive && first == 0 ? kJpegArithmeticDcBlockSteps
                                            : kJpegArithmeticBlockSteps + band * kJpegArithmeticCoefficientSteps;
            work.steps += blocks * perBlock;
            break;
        }
        case 0xC4: case 0xCC: case 0xDB: case 0xDD: case 0xDC: case 0xFE:  // tables, notes
        case 0xE0: case 0xE1: case 0xE2: case 0xE3: case 0xE4: case 0xE5: case 0xE6: case 0xE7:
        case 0xE8: case 0xE9: case 0xEA: case 0xEB: case 0xEC: case 0xED: case 0xEE: case 0xEF:
            if (length > 2 && !in.Skip(length - 2))
                return work;
            break;
        default:  // a frame or marker the decoder does not take: it stops
            return work;
        }
    }
    if (count > 0) {
        // Every pixel is put out once in each component; the coded bytes of a Huffman-coded
        // picture are decoded.
        work.steps += qint64(work.size.width()) * work.size.height() * count * kJpegSampleSteps;
        if (!work.arithmetic)
            work.steps += in.Taken() * kJpegHuffmanByteSteps;
    }
    return work;
}

QSize GifScreenAsDecoded(QSize said, int left, int top, int width, int height)
{
    int screenWidth = said.width(), screenHeight = said.height();
    if (screenWidth / 10 > std::max(width, 16384))
        screenWidth = 0;
    if (screenHeight / 10 > std::max(height, 16384))
        screenHeight = 0;
    return {screenWidth > 0 ? screenWidth : left + width, screenHeight > 0 ? screenHeight : top + height};
}

bool GifWorkBounded(QIODevice& device, int frames, qint64 mostPixels, TGifFirstPicture* first)
{
    TByteStream in(device);
    // The signature, the screen's size, its flags (a global colour table of 2 << (flags & 7)
    // colours), the background and the aspect.
    if (!in.Skip(6))
        return true;
    const int screenWidth = in.Word();
    const int screenHeight = in.Word();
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
            const int left = in.Word();
            const int top = in.Word();
            const int width = in.Word();
            const int height = in.Word();
            const int own = in.Next();
            if (own < 0)
                return true;
            if (first && done == 0)
                *first = {placeAt, (own & 0x80) != 0,
                          GifScreenAsDecoded({screenWidth, screenHeight}, left, top, width, height), 0};
            if ((own & 0x80) && !in.Skip(3 * (2 << (own & 7))))
                return true;
            const qint64 budget = 2 * std::min(qint64(width) * height, mostPixels) + kGifSlackPixels;
            const qint64 made = LzwPixels(in, budget);
            if (first && done == 0)
                first->madePixels = made;
            if (made > budget)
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

QList<QSize> IconPictureSizes(QIODevice& device, int most)
{
    QList<QSize> sizes;
    const qint64 stood = device.pos();
    const auto back = qScopeGuard([&device, stood] { device.seek(stood); });
    // Read into buffers of their own: no memory taken for them.
    const auto read = [&device](qint64 at, char* to, qint64 n) {
        return device.seek(at) && device.read(to, n) == n;
    };
    char head[6];
    if (!read(0, head, sizeof head))
        return sizes;
    const int count = std::min<int>(qFromLittleEndian<quint16>(head + 4), most);
    QVarLengthArray<char, 16 * 16> entries(16 * std::max(count, 0));
    if (count <= 0 || !read(6, entries.data(), entries.size()))
        return sizes;
    for (int k = 0; k < count; ++k) {
        const char* const entry = entries.data() + 16 * k;
        std::array<char, 24> picture;
        if (!read(qFromLittleEndian<quint32>(entry + 12), picture.data(), 24)) {
            sizes << QSize();
        } else if (std::memcmp(picture.data(), "\x89PNG\r\n\x1A\n", 8) == 0) {
            const auto side = [&picture](int at) {
                return int(std::min<quint32>(qFromBigEndian<quint32>(picture.data() + at), INT_MAX));
            };
            sizes << QSize(side(16), side(20));
        } else {
            const int width = uint8_t(entry[0]), height = uint8_t(entry[1]);
            sizes << QSize(width ? width : qFromLittleEndian<qint32>(picture.data() + 4),
                           height ? height : int(qFromLittleEndian<quint32>(picture.data() + 8) / 2));
        }
    }
    return sizes;
}
