#pragma once
// The media player of the front panel: plays a sound or video file (Qt Multimedia). A video
// shows inside the element's frame (its frames painted by the element, scaled to the frame);
// the player has no buttons of its own. Its component plays,
// stops and positions it in its step; hotkeys play, stop and reset it. The player is made when
// a file is first opened; a file that cannot be played leaves the element silent, and the
// element says in its frame and its tool tip which file and why (NotPlayed). The player reads
// only the file the element opened and judged (platform/MediaSource.h), and shows a video only
// when the backend can time its pictures (BackendVideo.h).

#include "frontpanel/FP_Element.h"

#include <QStringList>

#include <functional>
#include <memory>

class QAudioOutput;
class QMediaPlayer;
class QVideoSink;
class TMediaSource;

class TMediPlayer : public TFP_Element {
public:
    FP_CLASS_NAME(TMediPlayer)

    explicit TMediPlayer(QWidget* owner = nullptr);
    ~TMediPlayer() override;

    QString FileName;                  // the media file
    std::function<void()> OnReset;     // hotkey action "= RST"; bound by the component
    QStringList ActionNames;

    // Opens FileName, shows a video in the frame and seeks to the middle once the medium is
    // loaded (a video shows a still picture from there). Failures are silent.
    void OpenMedia();
    void Play();
    // Stops where it is (the position is kept).
    void Stop();
    // Length and position in milliseconds; 0 without a medium.
    int64_t Length() const;
    int64_t Position() const;
    // Rounded to whole milliseconds and limited to the medium; no number counts as 0.
    void SetPosition(Extended ms);
    bool Playing() const;
    // Whether a medium is open and loaded.
    bool Loaded() const;
    QMediaPlayer* Player() const { return m_player; }
    // The video frame shown; null without a video.
    const QImage& Frame() const { return m_frame; }
    // Why the file is not played, or its pictures not shown, in the user's language; empty
    // while it plays as it is or no file is named.
    const QString& NotPlayed() const { return m_notPlayed; }

    void HotkeyAction(int32_t action);

    void Paint(TCanvas& canvas) override;
    void WriteElementData(TWriter& writer) override;
    void ReadElementData(TReader& reader, uint8_t version) override;
    int EditProperties() override;
    void SimStopped() override;
    void PaintToBitmap(QImage& bitmap) override;
    bool IsPublished() const override;

private:
    enum class TNotPlayed { CannotOpen, NoFormat, CannotRead, VideoUnread, PicturesUnread };
    void MakePlayer();
    // The text of why, naming the file, in the user's language.
    QString Said(TNotPlayed why) const;
    // Keeps why the file is not played (empty: it plays) and has the element tell it.
    void SayNotPlayed(const QString& text);
    // Says why the file is not played and lets the medium go.
    void Refuse(TNotPlayed why);
    // The backend could not read the medium: says so, once.
    void NotRead();
    QMediaPlayer* m_player = nullptr;
    QAudioOutput* m_audio = nullptr;
    QVideoSink* m_sink = nullptr;
    std::unique_ptr<TMediaSource> m_source;   // what the player reads; outlives its use there
    QImage m_frame;
    bool m_seekMiddle = false;   // the medium being opened goes to its middle once loaded
    bool m_failed = false;       // the open medium cannot be played
    QString m_notPlayed;
};
