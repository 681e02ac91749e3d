#pragma once
// What the media process and the program say on the socket of one medium's sound: the process
// asks, the program answers each ask with one number, in order. The program holds the only
// connection to the sound server and plays there what the process decoded; the process asks no
// more of the server than these few things. Plain C++, so that the media process needs no Qt.

#include <cstdint>

namespace sound_wire {

// An ask: its kind and, for Write, the frames of 16-bit stereo at 48 kHz that follow it.
struct TAsk {
    uint32_t kind;
    uint32_t frames;
};

enum class TKind : uint32_t {
    Open = 1,    // a stream, kept while it plays, else made anew; answered by TOpened
    Write,       // frames; answered by TWritten
    Answering,   // whether the server answers again, asked without waiting; TWritten
    Latency,     // ms written and not yet heard
    Flush,       // drops what is not yet heard; 0
    Drain,       // waits until all written is heard (at most 2 s); 0
};

// Refused: the server did not take the stream; NoOutput: there is no server; Unanswered: one
// takes the connection and does not answer.
enum class TOpened : int64_t { Playing = 0, Refused, NoOutput, Unanswered };

// All: written (or the server answers again). NotYet: the server answers but has read nothing
// of this stream for a while (it mixes only so many streams at once, and this one waits its
// turn). Unanswered: the server has not answered for 2 s; the stream stands. Gone: the server
// dropped the stream. Ended: the server went (ended, or started again).
enum class TWritten : int64_t { All = 0, NotYet, Unanswered, Gone, Ended };

constexpr int kRate = 48000;
constexpr int kChannels = 2;
constexpr uint32_t kFrameBytes = kChannels * sizeof(int16_t);
// The most frames one Write carries (0.1 s); an ask of more ends the stream.
constexpr uint32_t kMostFrames = kRate / 10;

} // namespace sound_wire
