#pragma once
// The media player of the front panel: plays a sound or video file, read, decoded and played in
// the program's media process (platform/MediaPlayback.h); a video's pictures come back from
// there and are painted inside the element's frame, scaled to it. The player has no buttons of
// its own. Its component plays, stops and positions it in its step, reading the last known
// position and length; hotkeys play, stop and reset it. A file that cannot be played leaves the
// element silent, and the element says in its frame and its tool tip which file and why
// (NotPlayed), also when the media process ended or stopped answering while playing it, and
// when a medium with sound plays without it.

#include "frontpanel/FP_Element.h"

#include <QStringList>

#include <functional>
#include <memory>

class TMediaPlayback;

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
    // The video frame shown; null without a video.
    const QImage& Frame() const;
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

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // The box the pictures are shown in: the frame's inside.
    QSize Box() const;
    // Says why the medium is not played, or its pictures not shown (empty for neither).
    void TellProblem();
    // Keeps why the file is not played (empty: it plays) and has the element tell it.
    void SayNotPlayed(const QString& text);
    std::unique_ptr<TMediaPlayback> m_playback;
    QString m_notPlayed;
};
