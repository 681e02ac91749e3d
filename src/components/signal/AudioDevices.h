#pragma once
// The sound devices of the signal blocks behind small interfaces: a run and the tests work the
// same whether a sound card is there or not. The program's devices are the sound server's, on
// the program's one connection to it (platform/SoundConnection.h), asked where the window never
// waits; a test installs its own for its lifetime.

#include "platform/SoundSample.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

// One opened recording device: PCM frames of 2 interleaved 16-bit channels at 44100 Hz.
class TAudioCapture {
public:
    virtual ~TAudioCapture() = default;
    virtual void Start() = 0;
    virtual void Stop() = 0;
    // Recorded bytes available now, at most maxBytes of them; 0 when there are none.
    virtual int64_t Read(char* data, int64_t maxBytes) = 0;
};

// Plays one wave file at a time without waiting for it.
class TSoundPlayer {
public:
    virtual ~TSoundPlayer() = default;
    // Has the file read, away from the window's thread, and makes it the sound Play starts, in
    // place of the one before: at a run's start, never in a step. A file that cannot be played
    // plays nothing; refused is called in the window's thread when it is a WAV of a format no
    // sound module plays.
    virtual void Load(const QString& fileName, std::function<void(const TSoundFormat&)> refused) = 0;
    // Starts the loaded sound in place of any sound playing (once it is read); nothing when
    // there is none. Opens and reads nothing: a step's.
    virtual void Play() = 0;
};

// What a run's sound output is.
enum class TOutputDevice {
    Present,
    Missing,      // no sound server, or one without an output
    Unanswered,   // a sound server takes the connection and does not answer
};

class TAudioSystem {
public:
    virtual ~TAudioSystem() = default;
    // The names of the recording devices, in device order, asked where the caller never waits:
    // answered is called in the window's thread once the sound server answered or was given up
    // (no devices then; silent: it takes the connection and does not answer).
    virtual void AskInputDevices(std::function<void(QStringList names, bool silent)> answered) = 0;
    // Opens recording device `index` in the recording format; null with a reason in error
    // when that fails.
    virtual std::unique_ptr<TAudioCapture> OpenInput(int index, QString& error) = 0;
    // Asks whether there is a device to play sound on, where the caller never waits: answered
    // is called with the answer in the window's thread, at once when it is known, else once
    // the sound server answered or was given up.
    virtual void AskOutputDevice(std::function<void(TOutputDevice output)> answered) = 0;
    virtual std::unique_ptr<TSoundPlayer> CreatePlayer() = 0;
};

// The devices in use: the sound server's unless a test installed others.
TAudioSystem& AudioSystem();
// Installs a system (not owned); nullptr restores the sound server's.
void SetAudioSystem(TAudioSystem* system);

// Tells the user once per program session that the sound output, or a recording device, is
// missing, or that the sound server does not answer the sound modules or the audio inputs, in
// the current language; later calls of the same kind say nothing.
enum class TAudioKind { Output, OutputUnanswered, Input, InputUnanswered };
void ReportMissingAudioDevice(TAudioKind kind, const QString& detail = QString());
// "The device is not present." in the current language.
QString DeviceNotPresentText();
// For tests: the next missing device of every kind is reported again.
void ResetAudioReports();
