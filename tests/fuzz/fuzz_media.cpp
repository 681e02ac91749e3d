// A medium a project's media player names: the input's first line is the file's ending, the
// rest its content. The media player's judge opens the file once and asks FFmpeg's prober which
// reader it picks (platform/MediaSource.h); a medium it takes is read and decoded as the media
// process plays it (tools/mediaworker/MediaDecoder.h): with that reader, its pictures converted
// for the element's box and its sound resampled for the sound output, from its start and after
// a seek to its middle, as the element opens it.

#include "FuzzSupport.h"

#include "MediaDecoder.h"
#include "platform/MediaSource.h"
#include "platform/MessageBox.h"

#include <QFile>

#include <map>

#include <fcntl.h>

namespace {

// A reader per format the player takes, each reached by a medium of the corpus.
TFuzzReader wav("a WAV sound taken");
TFuzzReader mp3("an MP3 taken");
TFuzzReader aac("a raw AAC sound taken");
TFuzzReader ac3("an AC-3 sound taken");
TFuzzReader eac3("an E-AC-3 sound taken");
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
TFuzzReader pictures("a video's pictures converted");
TFuzzReader paletted("a paletted video's pictures converted");
TFuzzReader sound("a sound resampled");
TFuzzReader manyChannels("a sound of more channels than the resampler takes");
TFuzzReader tooLarge("a video too large to decode");
TFuzzReader unreadable("a medium nothing is decoded from");

const std::map<QByteArray, TFuzzReader*>& ByReader()
{
    static const std::map<QByteArray, TFuzzReader*> readers = {
        {"wav", &wav}, {"mp3", &mp3}, {"aac", &aac}, {"ac3", &ac3}, {"eac3", &eac3}, {"aiff", &aiff},
        {"amr", &amr}, {"au", &au}, {"flac", &flac}, {"ogg", &ogg}, {"asf", &asf}, {"avi", &avi},
        {"mov,mp4,m4a,3gp,3g2,mj2", &mov}, {"matroska,webm", &matroska}, {"mpeg", &mpeg},
        {"mpegts", &mpegts}};
    return readers;
}

// What a medium is decoded for at most, from its start and from its middle.
constexpr int kSteps = 300;

void Drain(TMediaDecoder& decoder, const TMediaSource& source)
{
    for (int i = 0; i < kSteps && decoder.Step(); ++i) {
        if (!decoder.pictures.empty()) {
            pictures.Reached();
            decoder.pictures.clear();
        }
        if (!decoder.sound.empty()) {
            sound.Reached();
            decoder.sound.clear();
        }
    }
    (void)source;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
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
    // What the media process is handed: the bytes judged and the file, opened anew here as the
    // descriptor the process gets.
    TMediumBytes bytes;
    bytes.fd = ::open(QFile::encodeName(file).constData(), O_RDONLY | O_CLOEXEC);
    bytes.judged.assign(source->Judged().begin(), source->Judged().end());
    bytes.size = source->size();
    TMediaDecoder decoder;
    decoder.SetBox(64, 48);
    media_wire::TFault fault = media_wire::TFault::Unreadable;
    int width = 0, height = 0;
    if (!decoder.Open(std::move(bytes), source->Reader().toStdString(), source->Ending().toStdString(), &fault,
                      &width, &height)) {
        (fault == media_wire::TFault::TooLarge ? tooLarge : unreadable).Reached();
        boxes.Clear();
        return 0;
    }
    if (decoder.Paletted())
        paletted.Reached();
    if (decoder.ManyChannels())
        manyChannels.Reached();
    Drain(decoder, *source);
    decoder.Seek(decoder.LengthMs() / 2);
    Drain(decoder, *source);
    boxes.Clear();
    return 0;
}
