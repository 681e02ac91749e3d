#include "platform/MediaProbe.h"

#include "platform/FFmpegFunctions.h"

#include <QList>

#include <cerrno>

extern "C" {
#include <libavutil/error.h>
}

namespace {

// The reading buffer, as the media process makes it; the size changes what is read ahead, never
// which reader is picked.
constexpr int kBufferSize = 32768;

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
