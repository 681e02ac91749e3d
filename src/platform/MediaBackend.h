#pragma once
// Qt Multimedia's backend, which the sound output and the audio input use (the media players
// play in the program's media process, platform/MediaProcess.h): Qt's FFmpeg backend. Another
// backend named in QT_MEDIA_BACKEND is not taken: Qt's GStreamer backend ended the program at
// its first media player on a system without GStreamer's base plugins, and it reads media by
// ways of its own.

// Before the application object: QT_MEDIA_BACKEND names FFmpeg's backend from now on; another
// one the user named is noted.
void ChooseMediaBackend();
// Tells once (after the running step) that the backend the user named is not used; nothing
// when he named none.
void TellMediaBackendNotUsed();
