#include "platform/MediaSource.h"

#include <QFileInfo>
#include <QLatin1StringView>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <unistd.h>

namespace {

// FFmpeg tells a format by at most this much of a medium's start.
constexpr qint64 kProbeWindow = qint64(1) << 20;

// Marks of the text formats that FFmpeg reads as lists of other files or streams.
bool NamesOthers(const QByteArray& text)
{
    const QLatin1StringView seen(text);
    for (const char* mark : {"#EXTM3U", "ffconcat", "<MPD", "<CompositionPlaylist", "c=IN IP"})
        if (seen.contains(QLatin1StringView(mark), Qt::CaseInsensitive))
            return true;
    return false;
}

// Where FFmpeg's text probes stop reading from `from`: at the first zero byte that begins a
// line (the SDP probe steps over a zero inside a line), else at the end of what was read.
qint64 TextEnd(const QByteArray& head, qint64 from)
{
    for (qint64 i = head.indexOf('\0', from); i >= 0; i = head.indexOf('\0', i + 1))
        if (i == from || head[i - 1] == '\n'
            || (head[i - 1] == '\r' && i - 2 >= from && head[i - 2] == '\n'))
            return i;
    return head.size();
}

// Where a leading ID3 tag ends, from the first ten bytes; -1 without one.
qint64 Id3TagEnd(const QByteArray& head)
{
    if (head.size() < 10 || !head.startsWith("ID3"))
        return -1;
    qint64 size = 0;
    for (int i = 6; i < 10; ++i)
        size = size << 7 | (uchar(head[i]) & 0x7f);
    const bool footer = uchar(head[5]) & 0x10;
    return 10 + size + (footer ? 10 : 0);
}

QUrl MediaHint(const QString& name)
{
    const QString ending = QFileInfo(name).suffix().toLower();
    for (const char* known : {"wav", "mp3", "mp2", "mpa", "aac", "ac3", "m4a", "mp4", "m4v",
                              "mov", "3gp", "avi", "mkv", "mka", "webm", "ogg", "oga", "ogv",
                              "opus", "flac", "wma", "wmv", "asf", "mpg", "mpeg", "aif", "aiff",
                              "amr", "au"})
        if (ending == QLatin1StringView(known))
            return QUrl(QStringLiteral("medium.") + ending);
    return QUrl();
}

} // namespace

std::unique_ptr<TMediaSource> TMediaSource::Open(const QString& name)
{
    TOpenedFile file = TOpenedFile::Open(name);
    if (!file.IsOpen())
        return nullptr;
    // The head FFmpeg may look at is read once, so that the start and the end of a leading ID3
    // tag are judged from one reading.
    QByteArray head;
    qint64 tagEnd = -1;
    while (head.size() < kProbeWindow) {
        char chunk[65536];
        const qint64 want = std::min<qint64>(qint64(sizeof chunk), kProbeWindow - head.size());
        const ssize_t n = ::pread(file.Handle(), chunk, size_t(want), head.size());
        if (n <= 0)
            break;
        head.append(chunk, qsizetype(n));
        if (tagEnd < 0)
            tagEnd = Id3TagEnd(head);
    }
    std::unique_ptr<TMediaSource> source(new TMediaSource);
    for (const qint64 at : {qint64(0), tagEnd}) {
        if (at < 0 || at >= head.size())
            continue;
        // Text without a zero byte is no medium.
        if (head.indexOf('\0', at) < 0)
            return nullptr;
        const qint64 end = TextEnd(head, at);
        const QByteArray text = head.mid(at, end - at);
        if (NamesOthers(text))
            return nullptr;
        source->m_judged.push_back({at, head.mid(at, end - at + (end < head.size() ? 1 : 0))});
    }
    if (head.isEmpty())
        return nullptr;
    source->m_file = std::move(file);
    source->m_hint = MediaHint(name);
    source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    return source;
}

qint64 TMediaSource::size() const
{
    return m_file.Status().st_size;
}

qint64 TMediaSource::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const ssize_t n = ::pread(m_file.Handle(), data, size_t(maxSize), at);
    if (n < 0)
        return -1;
    for (const TJudged& judged : m_judged) {
        const qint64 from = std::max(at, judged.at);
        const qint64 to = std::min(at + qint64(n), judged.at + qint64(judged.bytes.size()));
        if (from < to)
            std::memcpy(data + (from - at), judged.bytes.constData() + (from - judged.at), size_t(to - from));
    }
    return n;
}
