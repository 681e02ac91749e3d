// A medium a project's media player names: the input's first line is the file's ending, the
// rest its content. The media player's judge opens the file once and asks FFmpeg's prober which
// reader it picks (platform/MediaSource.h); a medium it takes is handed to Qt's FFmpeg backend,
// which reads its streams, and the element's question whether the backend can time its video's
// pictures is asked (frontpanel/elements/media/BackendVideo.h). No video output is given, so
// nothing is decoded or shown.

#include "FuzzSupport.h"

#include "frontpanel/elements/media/BackendVideo.h"
#include "platform/MediaBackend.h"
#include "platform/MediaSource.h"
#include "platform/MessageBox.h"

#include <QMediaPlayer>

#include <map>

namespace {

// A reader per format the player takes, each reached by a medium of the corpus.
TFuzzReader wav("a WAV sound taken");
TFuzzReader mp3("an MP3 taken");
TFuzzReader aac("a raw AAC sound taken");
TFuzzReader ac3("an AC-3 sound taken");
TFuzzReader aiff("an AIFF sound taken");
TFuzzReader amr("an AMR sound taken");
TFuzzReader au("a Sun AU sound taken");
TFuzzReader flac("a FLAC sound taken");
TFuzzReader ogg("an Ogg medium taken");
TFuzzReader asf("an ASF medium taken");
TFuzzReader avi("an AVI medium taken");
TFuzzReader mov("an MP4 medium taken");
TFuzzReader matroska("a Matroska medium taken");
TFuzzReader mpeg("an MPEG program stream taken");
TFuzzReader mpegts("an MPEG transport stream taken");
TFuzzReader refused("a file refused as no medium");
TFuzzReader moving("a video the backend times");
TFuzzReader untimed("a video the backend cannot time");
TFuzzReader cover("a cover beside a sound");

const std::map<QByteArray, TFuzzReader*>& ByReader()
{
    static const std::map<QByteArray, TFuzzReader*> readers = {
        {"wav", &wav}, {"mp3", &mp3}, {"aac", &aac}, {"ac3", &ac3}, {"aiff", &aiff}, {"amr", &amr},
        {"au", &au}, {"flac", &flac}, {"ogg", &ogg}, {"asf", &asf}, {"avi", &avi},
        {"mov,mp4,m4a,3gp,3g2,mj2", &mov}, {"matroska,webm", &matroska}, {"mpeg", &mpeg},
        {"mpegts", &mpegts}};
    return readers;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static const bool chosen = [] {
        ChooseMediaBackend();
        return true;
    }();
    (void)chosen;
    const QByteArray input = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype end = input.indexOf('\n');
    // The ending as a name's: letters and digits only, so that the scratch file stays where it is.
    QByteArray ending = end < 0 ? QByteArray() : input.left(std::min<qsizetype>(end, 8));
    ending.removeIf([](char c) { return !QChar::isLetterOrNumber(uchar(c)); });
    const qsizetype at = end < 0 ? 0 : end + 1;
    const QString file = WriteFuzzInput(data + at, size - size_t(at), ("." + ending).constData());

    TMediaRefusal refusal = TMediaRefusal::None;
    const std::unique_ptr<TMediaSource> source = TMediaSource::Open(file, &refusal);
    if (!source) {
        if (refusal == TMediaRefusal::NotAMedium)
            refused.Reached();
        boxes.Clear();
        return 0;
    }
    const auto reader = ByReader().find(source->Reader());
    if (reader != ByReader().end())
        reader->second->Reached();
    QMediaPlayer player;
    player.setSourceDevice(source.get(), source->Hint());
    switch (BackendVideo(player, source->IsSound())) {
    case TBackendVideo::Moving:
        moving.Reached();
        break;
    case TBackendVideo::Untimed:
        untimed.Reached();
        break;
    case TBackendVideo::Cover:
        cover.Reached();
        break;
    case TBackendVideo::None:
        break;
    }
    player.setSource(QUrl());
    boxes.Clear();
    return 0;
}
