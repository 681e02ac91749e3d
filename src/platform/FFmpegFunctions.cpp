#include "platform/FFmpegFunctions.h"

#include "platform/CodeGate.h"
#include "platform/DynamicLibrary.h"

#include <QString>

#include <iterator>
#include <memory>

namespace {

constexpr const char* kFiles[] = {"libavformat.so." AV_STRINGIFY(LIBAVFORMAT_VERSION_MAJOR),
                                  "libavutil.so." AV_STRINGIFY(LIBAVUTIL_VERSION_MAJOR)};

// What is loaded stays for the process, as the libraries do: threads that are never ended (the
// sound modules' reader) may call them while the program's statics are destroyed.
struct TLoaded {
    std::unique_ptr<TDynamicLibrary> libraries[std::size(kFiles)];
    TFFmpegFunctions functions;
};

bool FindAll(const TDynamicLibrary&)
{
    return true;
}

// Sets each function to the library's function of the name before it; false when one is
// missing.
template <typename F, typename... Rest>
bool FindAll(const TDynamicLibrary& library, const char* name, F& function, Rest&... rest)
{
    function = reinterpret_cast<F>(library.Symbol(name));
    return function && FindAll(library, rest...);
}

} // namespace

const TFFmpegFunctions* FFmpeg()
{
    static const TLoaded* const loaded = [] {
        auto l = std::make_unique<TLoaded>();
        for (size_t i = 0; i < std::size(kFiles); ++i)
            if (!(l->libraries[i] = LoadInstalledLibrary(QString::fromLatin1(kFiles[i]), nullptr,
                                                         TLibraryLife::Process)))
                return static_cast<TLoaded*>(nullptr);
        TFFmpegFunctions& f = l->functions;
        const bool all = FindAll(*l->libraries[0], "avio_alloc_context", f.allocContext, "avio_context_free",
                                 f.freeContext, "av_probe_input_buffer2", f.probe) &&
                         FindAll(*l->libraries[1], "av_malloc", f.malloc, "av_freep", f.freep);
        return all ? l.release() : nullptr;
    }();
    return loaded ? &loaded->functions : nullptr;
}
