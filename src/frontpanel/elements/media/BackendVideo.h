#pragma once
// What the media players' backend (Qt 6.4's FFmpeg backend, platform/MediaBackend.h) would show
// of the video of the medium a player was just given, asked before the player gets a video
// output. The backend reads the medium's streams when the medium is set, and times each
// picture it shows by the video stream's frame rate in its picture thread, dividing by the
// rate's numerator: a stream for which FFmpeg finds no frame rate (0/0: every Ogg video, a clip
// of one picture in an MPEG stream or ASF, a cover beside a sound) ended the program with
// SIGFPE at its first picture. That thread is made only when the player has a video output.

class QMediaPlayer;

enum class TBackendVideo {
    None,     // no video stream: nothing to show
    Moving,   // a video with a frame rate: shown
    Untimed,  // a video stream without a frame rate: its pictures cannot be shown
    Cover,    // a picture without a frame rate beside the sound of a sound medium: its cover
};
// sound: the medium is a sound (TMediaSource::IsSound), so a picture beside its sound is its
// cover, not a video.
TBackendVideo BackendVideo(const QMediaPlayer& player, bool sound);
