// Qt 6.4's FFmpeg backend turns a medium's sound into the output's with a resampler it makes
// from the stream's parameters when the first sound arrives, and then hands it every decoded
// piece of sound as it comes, without a look at its channels. A sound whose channels change
// midway (two MP3s joined, a chained Ogg whose links differ, a transport stream whose sound
// turns from stereo to mono) gave that resampler a piece with fewer channels than it reads, or
// of another sample format: it read a channel that is not there and ended the program (and a
// chained Ogg Opus handed it parameters it could not set up). The backend's calls of these
// functions reach the program's own (it exports them; the library of the tests exports every
// function), which call FFmpeg's: a piece the resampler cannot read is handed to it as silence
// of its length, so that the sound keeps its time and the picture its clock.

#include "platform/FFmpegFunctions.h"

#include <array>
#include <cerrno>
#include <mutex>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/frame.h>
}

namespace {

// What a decoded piece of sound holds, by the address of its channels (what the backend hands
// the resampler), from its decoding to its resampling. A piece that is never resampled (passed
// over after a seek) leaves its record until the place is needed: the backend holds a few
// pieces at a time.
struct TSoundPiece {
    const void* channels = nullptr;
    int count = 0;
    int format = -1;
};

class TSoundPieces {
public:
    void Put(const TSoundPiece& piece)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (TSoundPiece& kept : m_pieces)
            if (kept.channels == piece.channels) {
                kept = piece;
                return;
            }
        m_pieces[m_next] = piece;
        m_next = (m_next + 1) % m_pieces.size();
    }
    // The piece whose channels are at channels, taken out; none (nullptr) when not kept.
    TSoundPiece Take(const void* channels)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        for (TSoundPiece& kept : m_pieces)
            if (kept.channels == channels) {
                const TSoundPiece piece = kept;
                kept = TSoundPiece();
                return piece;
            }
        return TSoundPiece();
    }

private:
    std::mutex m_mutex;
    std::array<TSoundPiece, 64> m_pieces;
    size_t m_next = 0;
};

TSoundPieces& SoundPieces()
{
    static TSoundPieces pieces;
    return pieces;
}

} // namespace

extern "C" __attribute__((visibility("default"))) int avcodec_receive_frame(AVCodecContext* context, AVFrame* frame)
{
    const TFFmpegFunctions* sw = FFmpeg();
    if (!sw)
        return AVERROR(ENOSYS);
    const int result = sw->receiveFrame(context, frame);
    if (result >= 0 && context && frame && context->codec_type == AVMEDIA_TYPE_AUDIO)
        SoundPieces().Put({frame->extended_data, frame->ch_layout.nb_channels, frame->format});
    return result;
}

extern "C" __attribute__((visibility("default"))) int swr_convert(SwrContext* context, uint8_t** out, int outCount,
                                                               const uint8_t** in, int inCount)
{
    const TFFmpegFunctions* sw = FFmpeg();
    if (!sw)
        return AVERROR(ENOSYS);
    const TSoundPiece piece = in ? SoundPieces().Take(in) : TSoundPiece();
    if (!piece.channels || inCount <= 0)
        return sw->convert(context, out, outCount, in, inCount);
    AVChannelLayout layout{};
    AVSampleFormat format = AV_SAMPLE_FMT_NONE;
    if (sw->optionLayout(context, "in_chlayout", 0, &layout) < 0 ||
        sw->optionFormat(context, "in_sample_fmt", 0, &format) < 0)
        return AVERROR(EINVAL);
    const int channels = layout.nb_channels;
    sw->uninitLayout(&layout);
    // A piece of more channels than the resampler reads is read for its first ones where they
    // lie apart (planar); laid together, it is read only with the same count.
    const bool planar = sw->isPlanar(format) != 0;
    if (piece.format == format && (piece.count == channels || (planar && piece.count > channels)))
        return sw->convert(context, out, outCount, in, inCount);
    // Silence of the piece's length, in the channels and format the resampler reads.
    uint8_t* planes[AV_NUM_DATA_POINTERS] = {};
    if (channels <= 0 || channels > AV_NUM_DATA_POINTERS ||
        sw->allocSamples(planes, nullptr, channels, inCount, format, 0) < 0)
        return AVERROR(EINVAL);
    sw->silence(planes, 0, inCount, channels, format);
    const int result = sw->convert(context, out, outCount, const_cast<const uint8_t**>(planes), inCount);
    sw->freep(&planes[0]);
    return result;
}

extern "C" __attribute__((visibility("default"))) int swr_alloc_set_opts2(
    SwrContext** context, AVChannelLayout* outLayout, AVSampleFormat outFormat, int outRate,
    AVChannelLayout* inLayout, AVSampleFormat inFormat, int inRate, int logOffset, void* logContext)
{
    const TFFmpegFunctions* sw = FFmpeg();
    if (!sw)
        return AVERROR(ENOSYS);
    // A stream's layout the reader rewrote midway may not hold together (a count of channels
    // beside a mask of another): it is taken as the usual layout of its count.
    AVChannelLayout usual{};
    if (inLayout && !sw->checkLayout(inLayout) && inLayout->nb_channels > 0) {
        sw->defaultLayout(&usual, inLayout->nb_channels);
        inLayout = &usual;
    }
    return sw->allocResampler(context, outLayout, outFormat, outRate, inLayout, inFormat, inRate, logOffset,
                               logContext);
}
