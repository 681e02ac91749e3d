#pragma once
// A medium for the media players (played in the media process, platform/MediaProcess.h, with
// FFmpeg's readers and decoders): a regular file opened once
// without blocking and read only through that opening. FFmpeg has hundreds of readers, and
// some open further names or streams by themselves (playlists, a clip's numbered parts, a
// subtitle index's data file, session descriptions). So a medium is taken only when the reader
// FFmpeg picks for it is one of the sound and video readers this player is meant for (the list
// in MediaSource.cpp), asked of FFmpeg's own prober (platform/MediaProbe.h) over the bytes read
// here and under the name FFmpeg is handed; a pick FFmpeg doubts only where the file's
// ending is one of that reader's own. The bytes the prober read are kept and are what the media
// process reads there, with the reader picked, whatever the file holds by then.
// The name has a scheme that no FFmpeg protocol has: a name a reader makes from it opens
// nothing, whatever the current folder is.

#include "platform/OpenedFile.h"

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <QUrl>

#include <memory>

// Why a file is no medium for the player.
enum class TMediaRefusal {
    None,
    NotOpened,   // missing, unreadable, or no regular file (a pipe, a device, a folder)
    NotAMedium,  // FFmpeg reads it with no reader of the player's, or with one only in doubt
};

class TMediaSource : public QIODevice {
public:
    // Opens and judges the file; null when it is no regular file or no medium of the list,
    // with the reason in refusal when one is given.
    static std::unique_ptr<TMediaSource> Open(const QString& name, TMediaRefusal* refusal = nullptr);

    // The name FFmpeg is handed with the medium: "tavrinol-medium:medium", with the file's
    // ending when it is one of ordinary media (FFmpeg weighs it where a medium's start alone
    // does not tell its format).
    const QUrl& Hint() const { return m_hint; }
    // The name's ending in the hint ("wav" ...), empty for none.
    const QByteArray& Ending() const { return m_ending; }
    // The reader FFmpeg picks for it.
    const QByteArray& Reader() const { return m_reader; }
    // The start the prober read, which is what is read there; the rest comes from the file
    // (Handle), up to size().
    const QByteArray& Judged() const { return m_judged; }
    int Handle() const { return m_file.Handle(); }
    bool isSequential() const override { return false; }
    qint64 size() const override { return m_size; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    TMediaSource() = default;

    TOpenedFile m_file;
    QByteArray m_judged;   // the start the prober read, handed out as it was read
    qint64 m_size = 0;     // where the medium ends: where the prober met the end, else the file's size
    QUrl m_hint;
    QByteArray m_ending;
    QByteArray m_reader;
};
