#include "platform/MediaProbe.h"

#include "platform/CodeGate.h"
#include "platform/DynamicLibrary.h"

#include <QString>

#include <cstring>
#include <link.h>
#include <memory>

namespace {

// What of FFmpeg's interface the probe uses (libavformat 59 to 61 alike): the functions by
// name, and of its structures only the first fields, which its headers keep in place.
using TReadPacket = int (*)(void* opaque, uint8_t* buffer, int size);
using TAvioAllocContext = void* (*)(unsigned char* buffer, int size, int writable, void* opaque,
                                    TReadPacket read, TReadPacket write,
                                    int64_t (*seek)(void*, int64_t, int));
using TAvioContextFree = void (*)(void** context);
using TProbeInputBuffer = int (*)(void* context, const void** format, const char* url,
                                  void* logContext, unsigned offset, unsigned maxProbeSize);
using TAvMalloc = void* (*)(size_t size);
using TAvFreep = void (*)(void* pointer);

// The start of an AVIOContext: its buffer, which FFmpeg may have replaced while probing.
struct TAvioContextHead {
    const void* avClass;
    unsigned char* buffer;
};
// The start of an AVInputFormat: its name.
struct TInputFormatHead {
    const char* name;
};

// The libavformat Qt 6.4's FFmpeg backend links on Debian 12 (libqt6multimedia6), loaded when
// no other is yet.
constexpr char kBackendAvFormat[] = "libavformat.so.59";
constexpr int kAvErrorEof = -0x20464f45;   // FFmpeg's end of the stream ("EOF ")
// The score up to which FFmpeg doubts its pick (AVPROBE_SCORE_RETRY): an ending alone gives
// a reader at most this much where the content does not tell it.
constexpr int kDoubtedScore = 25;
// The backend's device buffer, as Qt's FFmpeg backend makes it; the size changes what is read
// ahead, never which reader is picked.
constexpr int kBufferSize = 32768;

struct TAvFormat {
    std::unique_ptr<TDynamicLibrary> library;
    TAvioAllocContext allocContext = nullptr;
    TAvioContextFree freeContext = nullptr;
    TProbeInputBuffer probe = nullptr;
    TAvMalloc malloc = nullptr;
    TAvFreep freep = nullptr;
};

// The file name of the libavformat already loaded (the backend's); empty when none is.
QString LoadedAvFormat()
{
    QString found;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* path = info->dlpi_name ? info->dlpi_name : "";
            const char* slash = std::strrchr(path, '/');
            const char* name = slash ? slash + 1 : path;
            if (std::strncmp(name, "libavformat.so.", 15) != 0)
                return 0;
            *static_cast<QString*>(out) = QString::fromLocal8Bit(name);
            return 1;
        },
        &found);
    return found;
}

const TAvFormat* AvFormat()
{
    static const std::unique_ptr<TAvFormat> loaded = [] {
        QString name = LoadedAvFormat();
        if (name.isEmpty())
            name = QString::fromLatin1(kBackendAvFormat);
        auto av = std::make_unique<TAvFormat>();
        av->library = LoadInstalledLibrary(name, nullptr);
        if (!av->library)
            return std::unique_ptr<TAvFormat>();
        const TDynamicLibrary& lib = *av->library;
        av->allocContext = reinterpret_cast<TAvioAllocContext>(lib.Symbol("avio_alloc_context"));
        av->freeContext = reinterpret_cast<TAvioContextFree>(lib.Symbol("avio_context_free"));
        av->probe = reinterpret_cast<TProbeInputBuffer>(lib.Symbol("av_probe_input_buffer2"));
        av->malloc = reinterpret_cast<TAvMalloc>(lib.Symbol("av_malloc"));
        av->freep = reinterpret_cast<TAvFreep>(lib.Symbol("av_freep"));
        if (!av->allocContext || !av->freeContext || !av->probe || !av->malloc || !av->freep)
            return std::unique_ptr<TAvFormat>();
        return av;
    }();
    return loaded.get();
}

int ReadPacket(void* opaque, uint8_t* buffer, int size)
{
    const int64_t n = (*static_cast<const TMediaRead*>(opaque))(reinterpret_cast<char*>(buffer), size);
    return n > 0 ? int(n) : kAvErrorEof;
}

} // namespace

QByteArray MediaReaderFor(const QByteArray& name, const TMediaRead& read)
{
    const TAvFormat* av = AvFormat();
    if (!av)
        return QByteArray();
    auto* buffer = static_cast<unsigned char*>(av->malloc(kBufferSize));
    if (!buffer)
        return QByteArray();
    void* context = av->allocContext(buffer, kBufferSize, 0, const_cast<TMediaRead*>(&read),
                                     &ReadPacket, nullptr, nullptr);
    if (!context) {
        av->freep(&buffer);
        return QByteArray();
    }
    // As the backend's open does: no format given, the prober's own largest size.
    const void* format = nullptr;
    const int score = av->probe(context, &format, name.constData(), nullptr, 0, 0);
    av->freep(&static_cast<TAvioContextHead*>(context)->buffer);
    av->freeContext(&context);
    if (score <= kDoubtedScore || !format)
        return QByteArray();
    return QByteArray(static_cast<const TInputFormatHead*>(format)->name);
}
