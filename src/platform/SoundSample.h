#pragma once
// The sound modules' sounds. A WAV file is read by a reader thread of its own, never in the
// window's, once however many sound modules name it, and converted once, as it is read, to the
// format of the sound modules' one stream on the program's connection (platform/SoundConnection.h):
// 16-bit stereo at 44.1 kHz, the rate of most WAV files, whose sounds are then only brought to two
// channels. One sound plays at a time, as the system's player played them: a sound played stops
// the one that plays, whichever sound module played it, and plays from its beginning, in the same
// stream. A sound played before it is read, or before the connection answered, plays once it is;
// without a server (or one that does not answer) it is not heard.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>

// The rate of the sound modules' stream.
constexpr int kSoundModuleRate = 44100;

// A WAV's format as its header names it.
struct TSoundFormat {
    uint16_t tag = 0;   // WAVE_FORMAT_*, the subformat's for WAVE_FORMAT_EXTENSIBLE
    uint16_t bits = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
};

// A WAV's sound as the stream plays it: the first data chunk after the format, as far as the
// file holds it (whatever its size says), in whole frames, converted to 16-bit stereo at
// kSoundModuleRate; at most ten minutes of it. Played: PCM of 8, 16, 24 or 32 bits or floats of
// 32 bits, in 1 to 32 channels (mixed to two by where their speakers stand), at 1 to 384000
// frames a second, also as WAVE_FORMAT_EXTENSIBLE.
struct TSoundFrames {
    TSoundFormat format;    // a WAV's, as its format chunk names it
    bool refused = false;   // a WAV of a format no sound module plays
    bool played = false;    // samples hold its sound
    std::unique_ptr<int16_t[]> samples;   // interleaved left, right
    size_t frames = 0;
};

// The sound of a WAV's bytes (for tests and fuzzing: a module's file is read by the reader).
TSoundFrames SoundOfWave(const QByteArray& wave);

// One sound module's sound of one run, as the reader has it.
class TSoundSample;

// Has the reader read a regular file of at most 64 MB (six minutes of CD sound), opened once;
// the sample is handed back at once, and plays once it is read. A file that cannot be read or is
// no WAV plays nothing; one the same sound module or another asked for before and that has not
// changed since (its device, inode, size and times) is not read again, unless it had changed
// within seconds before that reading, which then serves only the asks made while it went on (a
// run's start); before, the sample this one follows (the module's of the run before), is held
// until then, so that its sound stays for it. refused: called in the window's thread once the
// file is found to be a WAV of a format no sound module plays.
std::shared_ptr<const TSoundSample> ReadSoundSample(const QString& file,
                                                    std::function<void(const TSoundFormat&)> refused = {},
                                                    std::shared_ptr<const TSoundSample> before = {});
// Its sound once the reader is done with it; null before, and for a file it could not read.
const TSoundFrames* SoundSampleFrames(const TSoundSample& sample);
// Plays the sound in place of the one that plays. Never waits and allocates nothing: a step's.
void PlaySoundSample(const std::shared_ptr<const TSoundSample>& sample);
