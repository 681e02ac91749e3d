#include "platform/MediaProbe.h"

#include "platform/CodeGate.h"
#include "platform/DynamicLibrary.h"

#include <QString>

#include <cerrno>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/error.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
}

namespace {

// The libavformat whose headers the program is built with: the one Qt's FFmpeg backend links
// (Debian 12: libavformat59 for both). Its file name carries the interface's major version, so
// what is loaded by that name is what the headers declare.
constexpr char kAvFormatFile[] = "libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR);
// The backend's device buffer, as Qt's FFmpeg backend makes it; the size changes what is read
// ahead, never which reader is picked.
constexpr int kBufferSize = 32768;

// The functions the probe calls, typed as FFmpeg's headers declare them. av_malloc and
// av_freep are libavutil's, found through libavformat, which links it.
struct TAvFormat {
    std::unique_ptr<TDynamicLibrary> library;
    decltype(&avio_alloc_context) allocContext = nullptr;
    decltype(&avio_context_free) freeContext = nullptr;
    decltype(&av_probe_input_buffer2) probe = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    decltype(&av_opt_set) setOption = nullptr;
    decltype(&av_malloc) malloc = nullptr;
    decltype(&av_freep) freep = nullptr;
};

template <typename F>
void Find(const TDynamicLibrary& library, const char* name, F& function)
{
    function = reinterpret_cast<F>(library.Symbol(name));
}

// Loaded when the first medium is judged, as the backend loads it when the first medium
// plays: a program without media does not load FFmpeg (it takes hundreds of milliseconds).
// It stays for the process: unloaded at the end, it would leave what it allocated without
// its code.
const TAvFormat* AvFormat()
{
    static const std::unique_ptr<TAvFormat> loaded = [] {
        auto av = std::make_unique<TAvFormat>();
        av->library = LoadInstalledLibrary(QString::fromLatin1(kAvFormatFile), nullptr,
                                           TLibraryLife::Process);
        if (!av->library)
            return std::unique_ptr<TAvFormat>();
        const TDynamicLibrary& lib = *av->library;
        Find(lib, "avio_alloc_context", av->allocContext);
        Find(lib, "avio_context_free", av->freeContext);
        Find(lib, "av_probe_input_buffer2", av->probe);
        Find(lib, "avformat_find_stream_info", av->findStreamInfo);
        Find(lib, "av_opt_set", av->setOption);
        Find(lib, "av_malloc", av->malloc);
        Find(lib, "av_freep", av->freep);
        if (!av->allocContext || !av->freeContext || !av->probe || !av->findStreamInfo ||
            !av->setOption || !av->malloc || !av->freep)
            return std::unique_ptr<TAvFormat>();
        return av;
    }();
    return loaded.get();
}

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
    const TAvFormat* av = AvFormat();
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
// table it read (its option skip_changes; no other reader has it).
extern "C" __attribute__((visibility("default"))) int avformat_find_stream_info(AVFormatContext* context,
                                                                             AVDictionary** options)
{
    const TAvFormat* av = AvFormat();
    if (!av)
        return AVERROR(ENOSYS);
    const int result = av->findStreamInfo(context, options);
    if (context) {
        context->max_streams = int(context->nb_streams);
        av->setOption(context, "skip_changes", "1", AV_OPT_SEARCH_CHILDREN);
    }
    return result;
}
