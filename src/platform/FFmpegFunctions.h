#pragma once
// The functions of FFmpeg the program calls itself (the media judge's prober, and the calls of
// Qt's FFmpeg backend the program takes over), typed as FFmpeg's headers declare them
// (libavformat-dev). The libraries are those of the headers' versions, the ones Qt's backend
// links (Debian 12: libavformat59, libavcodec59, libswresample4): their file names carry the
// interface's major version. They are loaded through the code gate when first asked (a program
// without media does not load FFmpeg: it takes hundreds of milliseconds) and stay for the
// process: unloaded, they would leave what they allocated without their code. libavutil's
// functions are found through libswresample, which links it.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavformat/avio.h>
#include <libavutil/channel_layout.h>
#include <libavutil/mem.h>
#include <libavutil/opt.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

struct TFFmpegFunctions {
    // libavformat
    decltype(&avio_alloc_context) allocContext = nullptr;
    decltype(&avio_context_free) freeContext = nullptr;
    decltype(&av_probe_input_buffer2) probe = nullptr;
    decltype(&avformat_find_stream_info) findStreamInfo = nullptr;
    // libavcodec
    decltype(&avcodec_receive_frame) receiveFrame = nullptr;
    // libswresample
    decltype(&swr_alloc_set_opts2) allocResampler = nullptr;
    decltype(&swr_convert) convert = nullptr;
    // libavutil
    decltype(&av_opt_set) setOption = nullptr;
    decltype(&av_opt_get_chlayout) optionLayout = nullptr;
    decltype(&av_opt_get_sample_fmt) optionFormat = nullptr;
    decltype(&av_channel_layout_check) checkLayout = nullptr;
    decltype(&av_channel_layout_default) defaultLayout = nullptr;
    decltype(&av_channel_layout_uninit) uninitLayout = nullptr;
    decltype(&av_sample_fmt_is_planar) isPlanar = nullptr;
    decltype(&av_samples_alloc) allocSamples = nullptr;
    decltype(&av_samples_set_silence) silence = nullptr;
    decltype(&av_malloc) malloc = nullptr;
    decltype(&av_freep) freep = nullptr;
};

// FFmpeg's functions, loaded at the first call; nullptr when a library or one of them is
// missing.
const TFFmpegFunctions* FFmpeg();
