#pragma once
// The functions of FFmpeg the program calls itself (the media judge's prober), typed as FFmpeg's
// headers declare them (libavformat-dev). The libraries are those of the headers' versions, the
// ones the media process links (Debian 12: libavformat59, libavutil57): their file names carry
// the interface's major version. They are loaded through the code gate when first asked (a
// program without media does not load FFmpeg: it takes hundreds of milliseconds) and stay for the
// process: unloaded, they would leave what they allocated without their code. Everything else
// FFmpeg does with a medium happens in the media process (platform/MediaProcess.h).

extern "C" {
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/mem.h>
}

struct TFFmpegFunctions {
    // libavformat
    decltype(&avio_alloc_context) allocContext = nullptr;
    decltype(&avio_context_free) freeContext = nullptr;
    decltype(&av_probe_input_buffer2) probe = nullptr;
    // libavutil
    decltype(&av_malloc) malloc = nullptr;
    decltype(&av_freep) freep = nullptr;
};

// FFmpeg's functions, loaded at the first call; nullptr when a library or one of them is
// missing.
const TFFmpegFunctions* FFmpeg();
