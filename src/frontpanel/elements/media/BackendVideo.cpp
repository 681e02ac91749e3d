#include "frontpanel/elements/media/BackendVideo.h"

#include <QMediaMetaData>
#include <QMediaPlayer>

#include <cmath>

TBackendVideo BackendVideo(const QMediaPlayer& player, bool sound)
{
    // The stream the backend shows: the one it reports active (the first of the default ones,
    // else the first).
    const QList<QMediaMetaData> tracks = player.videoTracks();
    const int active = player.activeVideoTrack();
    if (active < 0 || active >= tracks.size())
        return TBackendVideo::None;
    const QMediaMetaData& track = tracks[active];
    // The backend reports the rate as its numerator over its denominator: a numerator of 0 is a
    // rate of 0, or no number at all for 0/0 (then no rate is reported).
    const QVariant reported = track.value(QMediaMetaData::VideoFrameRate);
    const double rate = reported.isValid() ? reported.toDouble() : std::nan("");
    if (rate != 0 && !std::isnan(rate))
        return TBackendVideo::Moving;
    return sound && !player.audioTracks().isEmpty() ? TBackendVideo::Cover : TBackendVideo::Untimed;
}
