#pragma once
// One media player's medium as the program sees it: judged here (platform/MediaSource.h), read,
// decoded and played in the media process (platform/MediaProcess.h), which gets the bytes
// judged and the file's descriptor, never a name. What the process sends back is judged as a
// stranger's (a position within the medium, a picture of the sizes it may have, whole
// messages); what the program asks for is kept here at once (the position sought, playing or
// not), so that a run's step reads the last known position and length and never waits. When
// the process loses the medium, it says why (Problem); another medium's fault only has it
// opened anew where it was. The next play of a lost medium opens it anew, once the window's
// thread is free (a run's step starts no process) and at most once a second, and says why it
// was lost until it has loaded again.

#include "platform/MediaProcess.h"

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class TMediaSource;

class TMediaPlayback : public TMediaProcessClient {
public:
    enum class TProblem {
        None,
        CannotOpen,      // missing, unreadable, no regular file
        NotAMedium,      // no reader of the player's
        Unreadable,      // the media process read nothing it can play from it
        TooLarge,        // pictures larger than the player decodes (ProblemSize)
        PicturesUnread,  // a video whose pictures no decoder reads: only its sound plays
        NoSoundOutput,   // it plays without sound: there is no sound server
        SoundRefused,    // it plays without sound: the sound server did not take it
        SoundUnanswered, // it plays without sound: the sound server stopped answering
        SoundNotAnswering, // it plays without sound: a sound server does not answer
        SoundEnded,      // it plays without sound: the sound server went while it played
        Ended,           // the media process ended while working on it
        Hung,            // the media process did not answer in time
        Memory,          // the media process took more memory than it may
        BadAnswer,       // the media process sent what it may not
        NotStarted,      // the media program could not be started (ProblemText)
    };

    TMediaPlayback();
    ~TMediaPlayback() override;
    TMediaPlayback(const TMediaPlayback&) = delete;
    TMediaPlayback& operator=(const TMediaPlayback&) = delete;

    // Judges the file and hands it to the media process, to be shown in a box of that size.
    void Open(const QString& file, QSize box);
    void Close();
    void Play();
    void Pause();
    void Seek(int64_t ms);
    void Resize(QSize box);

    // Loaded and playable.
    bool Loaded() const { return m_state == TState::Loaded; }
    bool Playing() const { return Loaded() && m_playing; }
    // In ms, 0 when not loaded; the last known ones of a medium the process lost.
    int64_t Length() const { return Loaded() || Lost() ? m_length : 0; }
    int64_t Position() const { return Loaded() || Lost() ? m_position : 0; }
    const QImage& Picture() const { return m_picture; }
    TProblem Problem() const { return m_problem; }
    QSize ProblemSize() const { return m_problemSize; }
    const QString& ProblemText() const { return m_problemText; }
    // Whether a problem keeps it from playing (PicturesUnread and the silent ones do not).
    bool Failed() const { return m_state == TState::Failed; }
    // Whether it plays without sound.
    bool Silent() const { return m_problem >= TProblem::NoSoundOutput && m_problem <= TProblem::SoundEnded; }

    // Called when it has loaded (the element goes to its middle), and when what it shows or
    // says has changed.
    std::function<void()> OnLoaded;
    std::function<void()> OnChange;

    // TMediaProcessClient
    bool MediaMessage(media_wire::TToProgram kind, media_wire::TReader& content) override;
    void MediaLost(TMediaLoss why) override;

private:
    // ToOpen: lost, and opened anew once the window's thread is free.
    enum class TState { None, Opening, Loaded, Failed, Lost, ToOpen };
    // The process lost it: for another medium's fault, or its own (it says why); the next play
    // opens it anew.
    bool Lost() const
    {
        return m_state == TState::Lost || m_state == TState::ToOpen ||
               (m_state == TState::Failed && m_problem >= TProblem::Ended);
    }
    void SendOpen();
    // Opens it anew in the media process, once the window's thread is free.
    void OpenAnew();
    void Command(media_wire::TToWorker kind);
    // The seek message of the medium, made once and given each position anew.
    void MakeSeek();
    void Fail(TProblem problem);
    void Changed();

    uint32_t m_medium = 0;
    std::unique_ptr<QObject> m_later;   // what is done later goes with it
    std::unique_ptr<TMediaSource> m_source;
    QSize m_box;
    TState m_state = TState::None;
    int64_t m_length = 0, m_position = 0;
    bool m_playing = false;
    // After an open anew: where it was, and whether it played.
    bool m_restore = false, m_restorePlaying = false;
    // Commands sent since the open, and taken as the process last said: what it says before it
    // took the last is no longer so.
    uint32_t m_sent = 0, m_taken = 0;
    std::vector<uint8_t> m_seek;
    QImage m_picture;
    TProblem m_problem = TProblem::None;
    QSize m_problemSize;
    QString m_problemText;
};
