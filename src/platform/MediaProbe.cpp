#include "platform/MediaProbe.h"

#include "platform/FFmpegFunctions.h"

#include <QList>

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace {

// The backend's device buffer, as Qt's FFmpeg backend makes it; the size changes what is read
// ahead, never which reader is picked.
constexpr int kBufferSize = 32768;
// The sample rate of a sound stream that names none (Matroska's own assumption).
constexpr int kUnnamedSampleRate = 8000;

int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    const int64_t n = (*static_cast<const TMediaRead*>(opaque))(reinterpret_cast<char*>(buffer), size);
    return n > 0 ? int(n) : AVERROR_EOF;
}

// Whether name ends in one of the comma-separated endings, as FFmpeg matches them (without
// regard to case).
bool EndsInOneOf(const QByteArray& name, const char* endings)
{
    const qsizetype dot = name.lastIndexOf('.');
    if (dot < 0 || !endings)
        return false;
    const QByteArray ending = name.mid(dot + 1).toLower();
    for (const QByteArray& own : QByteArray(endings).toLower().split(','))
        if (!own.isEmpty() && own == ending)
            return true;
    return false;
}

} // namespace

TMediaPick MediaReaderFor(const QByteArray& name, const TMediaRead& read)
{
    const TFFmpegFunctions* av = FFmpeg();
    if (!av)
        return {};
    auto* buffer = static_cast<unsigned char*>(av->malloc(kBufferSize));
    if (!buffer)
        return {};
    AVIOContext* context = av->allocContext(buffer, kBufferSize, 0, const_cast<TMediaRead*>(&read),
                                            &ReadPacket, nullptr, nullptr);
    if (!context) {
        av->freep(&buffer);
        return {};
    }
    // As the backend's open does: no format given, the prober's own largest size. FFmpeg may
    // have replaced the buffer while probing; the context's is freed.
    const AVInputFormat* format = nullptr;
    const int score = av->probe(context, &format, name.constData(), nullptr, 0, 0);
    av->freep(&context->buffer);
    av->freeContext(&context);
    if (score < 0 || !format)
        return {};
    // Up to AVPROBE_SCORE_RETRY FFmpeg doubts its pick: a name's ending alone gives a reader at
    // most that much where the content does not tell it, and so does the content of a short MP3.
    return {QByteArray(format->name), score <= AVPROBE_SCORE_RETRY, EndsInOneOf(name, format->extensions)};
}

// Taken by Qt's FFmpeg backend in place of libavformat's own (the program exports it, and a
// library a plugin links is searched after the program): the backend keeps one slot per stream
// read here and looks each packet's stream up in them without a bound. A stream a reader adds
// later (a new stream of an MPEG program or transport stream, a chained Ogg's next link) had it
// take whatever lies behind the slots for a stream: the program ended, or hung on what it took
// for a lock. Once the streams are read, the reader may add none; FFmpeg then passes over what
// a new stream carries, and the streams read play on. A transport stream's reader would also
// drop the packets of the streams it has while a changed table of streams holds: it keeps the
// table it read (its option skip_changes; no other reader has it). A sound stream without a
// sample rate (a Matroska track that says 0, with no parser to find the rate in its packets)
// had the backend open a sound output for that format, which refused it, and write into the
// output it did not get: the program ended. Such a stream is taken at 8000 Hz, what Matroska
// assumes where a track names no rate; a stream whose packets carry their rate gets it from them.
extern "C" __attribute__((visibility("default"))) int avformat_find_stream_info(AVFormatContext* context,
                                                                             AVDictionary** options)
{
    const TFFmpegFunctions* av = FFmpeg();
    if (!av)
        return AVERROR(ENOSYS);
    const int result = av->findStreamInfo(context, options);
    if (context) {
        context->max_streams = int(context->nb_streams);
        av->setOption(context, "skip_changes", "1", AV_OPT_SEARCH_CHILDREN);
        for (unsigned i = 0; i < context->nb_streams; ++i) {
            AVCodecParameters* stream = context->streams[i]->codecpar;
            if (stream->codec_type == AVMEDIA_TYPE_AUDIO && stream->sample_rate <= 0)
                stream->sample_rate = kUnnamedSampleRate;
        }
    }
    return result;
}
