// What the media player hands its media process: a regular file whose content FFmpeg reads with
// one of the sound and video readers of the player's list. What the prober read is what the
// process reads, whatever the file holds later; the process reads with the reader judged and no
// other, and no reader opens a file by a name it makes.

#include "MediaDecoder.h"
#include "platform/MediaSource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// An ID3v2 tag around the body, as it leads many MP3 files (version 2.4 unless another is
// given).
QByteArray Id3Tag(const QByteArray& body, char version = '\x04')
{
    QByteArray tag("ID3");
    tag += QByteArray(1, version) + QByteArray(2, '\0');
    for (const int shift : {21, 14, 7, 0})
        tag.append(char((body.size() >> shift) & 0x7f));
    return tag + body;
}

const QByteArray kWave = QByteArray("RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00\x01\x00\x01\x00"
                                    "\x40\x1f\x00\x00\x80\x3e\x00\x00\x02\x00\x10\x00" "data\x00\x10\x00\x00", 44)
                         + QByteArray(4096, '\x01');
// Silent MPEG-1 layer III frames (128 kbit/s, 44.1 kHz).
const QByteArray kMp3 = (QByteArray("\xff\xfb\x90\x64", 4) + QByteArray(413, '\0')).repeated(20);
const QByteArray kPlaylist("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\na.ts\n#EXT-X-ENDLIST\n");
// A clip of numbered parts (medium.m00 ...) and a subtitle index whose data file has the
// index's name with the ending .sub: FFmpeg's readers of both open those names beside the one
// they were handed.
const QByteArray kClipOfParts = QByteArray("MLVI\x34\x00\x00\x00v2.0", 12) + QByteArray(40, '\0');
const QByteArray kSubtitleIndex("# VobSub index file, v7\n\0\n", 26);

class MediaSourceTest : public ::testing::Test {
protected:
    QString Write(const QString& name, const QByteArray& bytes)
    {
        const QString path = dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }
    QTemporaryDir dir;
};

TEST_F(MediaSourceTest, OnlyMediaFfmpegReadsWithAReaderOfTheListAreTaken)
{
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"tone.wav", kWave, true},
        {"clip.mp4", QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00", 16) + kWave, true},
        {"song.mp3", Id3Tag(QByteArray("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11)) + kMp3, true},
        // Whatever their names, readers outside the list: numbered parts, a subtitle index,
        // lists of other files or streams, a picture that names others.
        {"clip.mp4", kClipOfParts, false},
        {"film.mpg", kSubtitleIndex, false},
        {"list.m3u8", kPlaylist, false},
        {"song.mp3", kPlaylist, false},
        {"song.wav", "ffconcat version 1.0\nfile seg.wav\n", false},
        {"clip.mp4", "<?xml version=\"1.0\"?>\n<MPD profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"/>", false},
        {"stream.wav", QByteArray("x\0\nc=IN IP4 127.0.0.1\nm=audio 5004 RTP/AVP 0\n", 45), false},
        {"logo.bmp", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"pipe\"/></svg>", false},
        // Behind a leading ID3 tag, where FFmpeg looks too, and through a tag holding no zero.
        {"tagged.mp3", Id3Tag(QByteArray(64, '\0')) + kClipOfParts, false},
        {"tagged.mp3", QByteArray("ID3\x04\x01\x01\x01\x01\x01\x01<MPD dash:profile>", 28) + QByteArray(200, '\0'), false},
        // A pick FFmpeg doubts, taken where the file's ending is the reader's own (the backend
        // picks the same reader): an MP3 of three frames, and words and a picture under the
        // names of media, which the backend then fails to read. Under another reader's ending or none, not taken.
        {"click.mp3", kMp3.left(3 * 417), true},
        {"notes.mp3", "just words", true},
        {"logo.avi", "<svg xmlns=\"http://www.w3.org/2000/svg\"><image href=\"pipe\"/></svg>", true},
        {"click.avi", kMp3.left(3 * 417), false},
        {"click.dat", kMp3.left(3 * 417), false},
        {"empty.wav", "", false},
    };
    for (const auto& c : cases) {
        const std::unique_ptr<TMediaSource> source = TMediaSource::Open(Write(QString::fromLatin1(c.name), c.bytes));
        EXPECT_EQ(source != nullptr, c.opens)
            << c.name << " read as " << (source ? source->Reader().toStdString() : "nothing");
    }
    // What is no regular file is not opened, and the reason says which it is.
    const QString fifo = dir.filePath(QStringLiteral("fifo.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    TMediaRefusal refusal = TMediaRefusal::None;
    EXPECT_EQ(TMediaSource::Open(fifo, &refusal), nullptr);
    EXPECT_EQ(refusal, TMediaRefusal::NotOpened);
    EXPECT_EQ(TMediaSource::Open(dir.filePath(QStringLiteral("gone.wav")), &refusal), nullptr);
    EXPECT_EQ(refusal, TMediaRefusal::NotOpened);
    EXPECT_EQ(TMediaSource::Open(Write(QStringLiteral("list.mp3"), kPlaylist), &refusal), nullptr);
    EXPECT_EQ(refusal, TMediaRefusal::NotAMedium);
    EXPECT_NE(TMediaSource::Open(Write(QStringLiteral("tone.wav"), kWave), &refusal), nullptr);
    EXPECT_EQ(refusal, TMediaRefusal::None);
}

TEST_F(MediaSourceTest, TheBackendReadsWhatTheProberReadWhateverTheFileHoldsLater)
{
    // Judged: a sound behind a 16-byte tag. Read: a 100-byte tag with a playlist behind it, the
    // tag's size where the first tag had its own. The tag's version is a line end, so that its
    // start reads as a line of text.
    const QByteArray judged = Id3Tag(QByteArray(16, '\0'), '\n') + kWave;
    const QByteArray later = Id3Tag(QByteArray(100, '\0'), '\n') + kPlaylist + QByteArray(4096, '\0');
    const QString file = Write(QStringLiteral("Tone.WAV"), judged);
    const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
    ASSERT_TRUE(source);
    QFile rewrite(file);
    ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite));
    rewrite.write(later);
    rewrite.close();
    EXPECT_EQ(source->size(), judged.size());
    const QByteArray read = source->readAll();
    EXPECT_EQ(read.size(), judged.size());
    EXPECT_TRUE(read == judged) << "differs from byte " << std::mismatch(read.begin(), read.end(), judged.begin()).first - read.begin();
    // Past what the prober read, a long medium is read from the file.
    const QByteArray longer = kWave + QByteArray(1 << 21, '\x02');
    const std::unique_ptr<TMediaSource> large = TMediaSource::Open(Write(QStringLiteral("long.wav"), longer));
    ASSERT_TRUE(large);
    EXPECT_EQ(large->size(), longer.size());
    EXPECT_TRUE(large->readAll() == longer);
}

// A sparse medium is read whole, its holes as zeros: a clone of a repository writes a medium's
// blocks of zeros as holes, and a medium that ended at its first hole could not be read.
TEST_F(MediaSourceTest, ASparseMediumIsReadWholeItsHolesAsZeros)
{
    const QByteArray data = kWave + QByteArray(2 << 20, '\x02');  // past what the prober reads
    const QString file = Write(QStringLiteral("long.wav"), data);
    constexpr qint64 kHole = qint64(4) << 20;
    QFile sparse(file);
    ASSERT_TRUE(sparse.open(QIODevice::ReadWrite));
    ASSERT_TRUE(sparse.seek(data.size() + kHole));  // data again after the hole
    sparse.write(QByteArray(4096, '\x03'));
    sparse.close();
    const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->size(), data.size() + kHole + 4096);
    EXPECT_TRUE(source->readAll() == data + QByteArray(kHole, '\0') + QByteArray(4096, '\x03'));
}

// The media process reads a medium only with the reader the judge picked, and only with one of
// the player's: handed another reader's name, or bytes its reader cannot read, it reads nothing.
TEST_F(MediaSourceTest, TheMediaProcessReadsOnlyWithTheReaderJudged)
{
    const QByteArray mp4 = QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00", 16) + kWave;
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reader;   // null: the judge's
        bool reads;
    } cases[] = {
        {"tone.wav", kWave, nullptr, true},
        {"song.mp3", Id3Tag(QByteArray("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11)) + kMp3, nullptr, true},
        // Readers outside the player's list, for bytes they would read.
        {"list.mp3", kPlaylist, "hls", false},
        {"clip.mp4", kClipOfParts, "mlv", false},
        {"film.mpg", kSubtitleIndex, "vobsub", false},
        {"song.wav", "ffconcat version 1.0\nfile seg.wav\n", "concat", false},
        // A reader of the list for bytes it cannot read; raw samples, which any bytes are.
        {"tone.wav", mp4, "wav", false},
        {"tone.wav", kWave, "s16le", false},
    };
    for (const auto& c : cases) {
        const QString file = Write(QString::fromLatin1(c.name), c.bytes);
        TMediumBytes bytes;
        bytes.fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        bytes.judged.assign(c.bytes.begin(), c.bytes.end());
        bytes.size = c.bytes.size();
        std::string reader = c.reader ? c.reader : "";
        if (!c.reader) {
            const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
            ASSERT_TRUE(source) << c.name;
            reader = source->Reader().toStdString();
        }
        TMediaDecoder decoder;
        media_wire::TFault fault;
        int width = 0, height = 0;
        EXPECT_EQ(decoder.Open(std::move(bytes), reader, QFileInfo(file).suffix().toStdString(), &fault, &width, &height),
                  c.reads)
            << c.name << " as " << reader;
    }
}

// Notes the files opened in a folder while it lives.
class TFolderOpens {
public:
    explicit TFolderOpens(const QString& folder)
        : m_watch(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        EXPECT_GE(::inotify_add_watch(m_watch, QFile::encodeName(folder).constData(), IN_OPEN), 0);
    }
    ~TFolderOpens() { ::close(m_watch); }
    QStringList Opened()
    {
        QStringList names;
        alignas(inotify_event) char events[4096];
        for (ssize_t n; (n = ::read(m_watch, events, sizeof events)) > 0;)
            for (char* at = events; at < events + n; at += sizeof(inotify_event) + reinterpret_cast<inotify_event*>(at)->len)
                names << QString::fromLocal8Bit(reinterpret_cast<inotify_event*>(at)->name);
        return names;
    }

private:
    int m_watch;
};

TEST_F(MediaSourceTest, ANameAReaderMakesFromTheOneHandedOpensNoFile)
{
    // The readers that make names are outside the list; handed them by name, or their media
    // under the player's readers, the media process opens no file beside the medium or in the
    // current folder, which holds every file their names would reach.
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    for (const char* beside : {"medium.m00", "medium.m01", "medium.sub", "medium.mp4", "medium", "a.ts"})
        Write(QString::fromLatin1(beside), kClipOfParts);
    const struct {
        QByteArray bytes;
        const char* reader;
    } cases[] = {{kClipOfParts, "mlv"}, {kSubtitleIndex, "vobsub"}, {kPlaylist, "hls"},
                 {kClipOfParts, "mov"}, {kSubtitleIndex, "mpeg"}, {kPlaylist, "mp3"}};
    for (const auto& c : cases) {
        const QString file = Write(QStringLiteral("clip.mp4"), c.bytes);
        TFolderOpens opens(dir.path());
        TMediumBytes bytes;
        bytes.fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
        bytes.judged.assign(c.bytes.begin(), c.bytes.end());
        bytes.size = c.bytes.size();
        TMediaDecoder decoder;
        media_wire::TFault fault;
        int width = 0, height = 0;
        EXPECT_FALSE(decoder.Open(std::move(bytes), c.reader, "mp4", &fault, &width, &height)) << c.reader;
        QStringList opened = opens.Opened();
        opened.removeAll(QStringLiteral("clip.mp4"));   // the test's own open of the medium
        EXPECT_EQ(opened, QStringList()) << c.reader;
    }
    ASSERT_TRUE(QDir::setCurrent(before));
}

} // namespace
