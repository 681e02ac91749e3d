#pragma once
// The sound modules' sounds: a WAV file read whole at a run's start into frames as the sound
// server takes them, and played on the program's one connection (platform/SoundConnection.h), in
// a stream of the sound modules'. One sound plays at a time, as the system's player played them:
// a sound played stops the one that plays, whichever sound module played it, and plays from its
// beginning. A sound played before the connection answered plays once it has; without a server
// (or one that does not answer) it is not heard.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

struct TSoundSample {
    int format = 0;      // PulseAudio's sample format
    uint32_t rate = 0;   // frames a second
    uint8_t channels = 0;
    QByteArray frames;   // whole frames, interleaved
};

// A WAV's sound: PCM of 8, 16, 24 or 32 bits or floats of 32 bits, in at most 32 channels at
// 1 to 384000 frames a second (also as WAVE_FORMAT_EXTENSIBLE), the first data chunk after the
// format, as far as the bytes hold it (whatever its size says). Null for anything else.
std::shared_ptr<const TSoundSample> SoundSampleOf(const QByteArray& wave);
// The sound of a regular file of at most 64 MB (six minutes of CD sound), read once
// (platform/FileIO.h); null when it cannot be read or is no WAV SoundSampleOf takes.
std::shared_ptr<const TSoundSample> ReadSoundSample(const QString& file);
// Plays the sound in place of the one that plays. Never waits and allocates nothing: a step's.
void PlaySoundSample(const std::shared_ptr<const TSoundSample>& sample);
