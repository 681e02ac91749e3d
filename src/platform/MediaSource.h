#pragma once
// A medium for the media player's backend: a regular file opened once without blocking, judged
// by its content and read only through that opening. The backend (FFmpeg) tells a format by the
// first bytes and reads some formats as lists of other files or streams, which it then opens by
// name itself, in the window's thread (HLS playlists, concat lists, DASH and IMF manifests, SDP
// session descriptions). Such text is refused where FFmpeg looks for a format: at the start and
// after a leading ID3 tag, up to the first zero byte that begins a line (the SDP probe steps
// over a zero inside a line), within the part FFmpeg probes. A medium always holds a zero byte
// there; text without one, or an empty file, is refused too. What was
// judged is what the backend reads later, whatever the file holds by then.

#include "platform/OpenedFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QUrl>

#include <memory>
#include <vector>

class TMediaSource : public QIODevice {
public:
    // Opens and judges the file; null when it is no regular file or its content is refused.
    static std::unique_ptr<TMediaSource> Open(const QString& name);

    // The name to hand the backend with the device: the backend takes only its ending, as a
    // hint to the kind of medium, and only one of ordinary media is passed on; empty otherwise.
    const QUrl& Hint() const { return m_hint; }

    bool isSequential() const override { return false; }
    qint64 size() const override;

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    struct TJudged {
        qint64 at = 0;
        QByteArray bytes;
    };
    TMediaSource() = default;

    TOpenedFile m_file;
    std::vector<TJudged> m_judged;   // the bytes judged, handed out as they were judged
    QUrl m_hint;
};
