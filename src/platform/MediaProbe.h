#pragma once
// Which of FFmpeg's readers picks a medium, asked of FFmpeg's own prober: FFmpeg picks its
// reader by the bytes it reads from the start (past a leading ID3 tag) and by the name's ending.
// The media process (tools/mediaworker) then reads the medium with the reader picked here and
// no other. FFmpeg is declared by its own headers (libavformat-dev) and is the libavformat of
// their version, the one the media process links; it is loaded through the code gate when the
// first medium is judged.

#include <QByteArray>

#include <cstdint>
#include <functional>

// Reads up to size bytes from where the last read ended into data; the count read, 0 at the
// end, negative on an error.
using TMediaRead = std::function<int64_t(char* data, int64_t size)>;

// The reader FFmpeg picks for a medium, and how sure it is.
struct TMediaPick {
    // FFmpeg's name of the reader ("mov,mp4,m4a,3gp,3g2,mj2", "wav" ...); empty when it picks
    // none or cannot be loaded.
    QByteArray reader;
    // Picked with a score FFmpeg itself doubts (AVPROBE_SCORE_RETRY or less): the content did
    // not tell it enough, as for an MP3 of a few frames or one whose first frame does not
    // start the file, or the name's ending alone gave it.
    bool doubted = false;
    // The name's ending is one of the reader's own (FFmpeg's list for it: "mp2,mp3,m2a,mpa" for
    // MP3).
    bool ownEnding = false;
};

// The pick for the medium that read gives from its start, handed under name.
TMediaPick MediaReaderFor(const QByteArray& name, const TMediaRead& read);
