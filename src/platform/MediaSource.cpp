#include "platform/MediaSource.h"

#include "platform/MediaProbe.h"

#include <QFileInfo>
#include <QLatin1StringView>

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include <sys/types.h>
#include <unistd.h>

namespace {

// The most FFmpeg's prober reads of a medium's start (its largest probe).
constexpr qsizetype kProbeMost = qsizetype(1) << 20;

// The readers of the sound and video formats the player is meant for, as FFmpeg names them:
// those of the endings ordinary media have (MediaHint). None of them opens another name or a
// stream by itself (QuickTime's references to other files stay off, as FFmpeg keeps them).
bool PlayerReader(const QByteArray& reader)
{
    for (const char* known : {"wav", "mp3", "aac", "ac3", "eac3", "aiff", "amr", "au", "flac", "ogg",
                              "asf", "avi", "mov,mp4,m4a,3gp,3g2,mj2", "matroska,webm", "mpeg",
                              "mpegts"})
        if (reader == known)
            return true;
    return false;
}

// The name's ending where it is one of ordinary media; empty otherwise.
QByteArray MediaEnding(const QString& name)
{
    const QString ending = QFileInfo(name).suffix().toLower();
    for (const char* known : {"wav", "mp3", "mp2", "m2a", "mpa", "aac", "ac3", "eac3", "m4a", "mp4", "m4v",
                              "mov", "3gp", "avi", "mkv", "mka", "webm", "ogg", "oga", "ogv",
                              "opus", "flac", "wma", "wmv", "asf", "mpg", "mpeg", "ts", "aif",
                              "aiff", "amr", "au"})
        if (ending == QLatin1StringView(known))
            return QByteArray(known);
    return QByteArray();
}

// "tavrinol-medium" is no FFmpeg protocol, so neither this name nor one a reader makes from it
// (another ending, a list's entry resolved against it) leads to a file or a stream.
QUrl MediaHint(const QByteArray& ending)
{
    QByteArray hint("tavrinol-medium:medium");
    if (!ending.isEmpty())
        hint += '.' + ending;
    return QUrl::fromEncoded(hint, QUrl::StrictMode);
}

} // namespace

std::unique_ptr<TMediaSource> TMediaSource::Open(const QString& name, TMediaRefusal* refusal)
{
    TMediaRefusal ignored;
    TMediaRefusal& why = refusal ? *refusal : ignored;
    why = TMediaRefusal::NotOpened;
    TOpenedFile file = TOpenedFile::Open(name);
    if (!file.IsOpen())
        return nullptr;
    why = TMediaRefusal::NotAMedium;
    std::unique_ptr<TMediaSource> source(new TMediaSource);
    source->m_ending = MediaEnding(name);
    source->m_hint = MediaHint(source->m_ending);
    // The prober reads the file once, from its start; what it read is kept.
    bool ended = false;
    const int fd = file.Handle();
    QByteArray& judged = source->m_judged;
    // Room for the most the prober reads, taken at once: its bytes are appended without being
    // moved, and the memory is only reserved, not touched beyond what it reads. Given back when
    // the source goes, a block of that size also tells the C library's allocator to keep
    // blocks up to that size (the backend's packets and frames) in its heap rather than map and
    // unmap each, which made letting one medium go and opening the next cost more.
    judged.reserve(kProbeMost);
    const TMediaRead read = [fd, &judged, &ended](char* data, int64_t size) -> int64_t {
        const ssize_t n = ::pread(fd, data, size_t(size), judged.size());
        if (n > 0)
            judged.append(data, qsizetype(n));
        else
            ended = true;
        return n;
    };
    // The name exactly as the backend hands it to FFmpeg. A pick FFmpeg doubts is taken where
    // the file's ending is the reader's own: the content of a sound of a few frames, or of one
    // whose first frame does not start the file, gives the reader only a low score, and the
    // backend, given the same bytes and name, picks the same reader and plays it. A file whose
    // ending names another reader, or none, is not taken on a doubt.
    const TMediaPick pick = MediaReaderFor(source->m_hint.toEncoded(QUrl::PreferLocalFile), read);
    if (judged.isEmpty() || !PlayerReader(pick.reader) || (pick.doubted && !pick.ownEnding))
        return nullptr;
    source->m_reader = pick.reader;
    // A medium is its whole file; a hole reads as the zeros it stands for. Holes are ordinary:
    // a clone of a repository, a sparse copy or a download tool leaves them where a medium's
    // blocks are zeros. However long a file, its reading holds only the media process, whose
    // answers are timed.
    source->m_size = ended ? judged.size() : std::max<qint64>(judged.size(), file.Status().st_size);
    source->m_file = std::move(file);
    source->open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    why = TMediaRefusal::None;
    return source;
}

qint64 TMediaSource::readData(char* data, qint64 maxSize)
{
    const qint64 at = pos();
    const qint64 want = std::max<qint64>(0, std::min(maxSize, m_size - at));
    qint64 done = 0;
    if (at < m_judged.size()) {
        done = std::min(want, m_judged.size() - at);
        std::memcpy(data, m_judged.constData() + at, size_t(done));
    }
    if (done < want) {
        const ssize_t n = ::pread(m_file.Handle(), data + done, size_t(want - done), at + done);
        if (n < 0)
            return done > 0 ? done : -1;
        done += n;
    }
    return done;
}
