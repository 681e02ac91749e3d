// What the media player hands its backend: a regular file judged by its content, never by its
// name. Lists of other files or streams are refused wherever FFmpeg would see them, and what
// was judged is what the backend reads, whatever the file holds later.

#include "platform/MediaSource.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <sys/stat.h>

namespace {

// An ID3v2.4 tag around the body, as it leads many MP3 files.
QByteArray Id3Tag(const QByteArray& body)
{
    QByteArray tag("ID3\x04\x00\x00", 6);
    for (const int shift : {21, 14, 7, 0})
        tag.append(char((body.size() >> shift) & 0x7f));
    return tag + body;
}

const QByteArray kWave = QByteArray("RIFF\x24\x10\x00\x00WAVEfmt \x10\x00\x00\x00", 20) + QByteArray(1024, '\x01');
const QByteArray kPlaylist("#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nseg.wav\n#EXT-X-ENDLIST\n");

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

TEST_F(MediaSourceTest, ListsOfOtherFilesAreRefusedByTheirContentWhateverTheirName)
{
    const QByteArray mp3Frame("\xff\xfb\x90\x64\x00\x0f\xf0\x00", 8);
    const struct {
        const char* name;
        QByteArray bytes;
        bool opens;
    } cases[] = {
        {"tone.wav", kWave, true},
        {"clip.mp4", QByteArray("\x00\x00\x00\x18" "ftypisom\x00\x00\x02\x00", 16) + kWave, true},
        {"song.mp3", Id3Tag(QByteArray("TIT2\x00\x00\x00\x02\x00\x00\x00x", 11)) + mp3Frame.repeated(50), true},
        {"list.m3u8", kPlaylist, false},
        {"song.mp3", kPlaylist, false},
        {"list.wav", kPlaylist + QByteArray(1, '\0') + kWave, false},
        {"song.wav", "ffconcat version 1.0\nfile seg.wav\n", false},
        {"clip.mp4", "<?xml version=\"1.0\"?>\n<MPD profiles=\"urn:mpeg:dash:profile:isoff-live:2011\"/>", false},
        {"film.avi", "<?xml version=\"1.0\"?>\n<CompositionPlaylist><ContentTitle/></CompositionPlaylist>", false},
        {"stream.wav", "v=0\no=- 0 0 IN IP4 127.0.0.1\nc=IN IP4 127.0.0.1\nm=audio 5004 RTP/AVP 0\n", false},
        // A zero inside a line does not end what the session-description probe reads.
        {"stream.wav", QByteArray("x\0\nc=IN IP4 127.0.0.1\nm=audio 5004 RTP/AVP 0\n", 45), false},
        // Behind a leading ID3 tag, where FFmpeg looks too, and through a tag holding no zero.
        {"tagged.mp3", Id3Tag(QByteArray(64, '\0')) + kPlaylist, false},
        {"tagged.mp3", QByteArray("ID3\x04\x01\x01\x01\x01\x01\x01<MPD dash:profile>", 28) + QByteArray(200, '\0'), false},
        // Text without a zero byte, and nothing at all, are no media.
        {"notes.wav", "just words", false},
        {"empty.wav", "", false},
    };
    for (const auto& c : cases) {
        const QString file = Write(QString::fromLatin1(c.name), c.bytes);
        EXPECT_EQ(TMediaSource::Open(file) != nullptr, c.opens) << c.name << ": " << c.bytes.left(40).toStdString();
    }
    // What is no regular file is not opened.
    const QString fifo = dir.filePath(QStringLiteral("fifo.wav"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_EQ(TMediaSource::Open(fifo), nullptr);
    EXPECT_EQ(TMediaSource::Open(dir.filePath(QStringLiteral("gone.wav"))), nullptr);
}

TEST_F(MediaSourceTest, TheBackendReadsWhatWasJudgedAndOnlyAnOrdinaryEndingAsAHint)
{
    const QString file = Write(QStringLiteral("Tone.WAV"), kWave);
    const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->Hint().toString(), QStringLiteral("medium.wav"));
    // The file is made a playlist after it was judged: the judged head is what is read.
    QFile rewrite(file);
    ASSERT_TRUE(rewrite.open(QIODevice::ReadWrite));
    rewrite.write(kPlaylist);
    rewrite.close();
    const QByteArray read = source->read(kWave.size());
    EXPECT_TRUE(read.startsWith(kWave.left(kWave.indexOf('\0') + 1))) << read.left(20).toStdString();
    EXPECT_EQ(source->size(), kWave.size());
    // A name that FFmpeg could read as a series of files, or of a list, gives no hint.
    for (const char* name : {"img%03d.png", "list.m3u8", "clip"})
        EXPECT_TRUE(TMediaSource::Open(Write(QString::fromLatin1(name), kWave))->Hint().isEmpty()) << name;
}

} // namespace
