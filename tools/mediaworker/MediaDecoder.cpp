#include "MediaDecoder.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/avstring.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <unistd.h>

namespace {

constexpr int kBufferSize = 32768;
// The readers the program's judge takes (platform/MediaSource.cpp), by one of FFmpeg's names
// for each: nothing else reads a medium here.
const char kReaders[] = "wav,mp3,aac,ac3,eac3,aiff,amr,au,flac,ogg,asf,avi,mov,matroska,mpeg,mpegts";
// What the medium's start is read for until a sound or a picture comes out of it.
constexpr int kMostPacketsBeforeOutput = 4000;
// The most channels FFmpeg's resampler takes.
constexpr int kResamplerChannels = 64;
constexpr int kUnnamedSoundRate = 8000;
// Sound above this rate (samples a second) is not played.
constexpr int kMostSoundRate = 8000000;
// Where a picture's lines and planes start in its buffer, and what follows each plane: at least
// what FFmpeg's own buffers give a decoder.
constexpr size_t kPictureAlign = 64;

size_t Aligned(size_t size)
{
    return (size + kPictureAlign - 1) / kPictureAlign * kPictureAlign;
}

int ReadBytes(void* opaque, uint8_t* buffer, int size)
{
    TMediumBytes& bytes = *static_cast<TMediumBytes*>(opaque);
    const int64_t want = std::min<int64_t>(size, bytes.size - bytes.at);
    if (want <= 0)
        return AVERROR_EOF;
    int64_t done = 0;
    const auto judged = int64_t(bytes.judged.size());
    if (bytes.at < judged) {
        done = std::min(want, judged - bytes.at);
        std::memcpy(buffer, bytes.judged.data() + bytes.at, size_t(done));
    }
    while (done < want) {
        const ssize_t n = ::pread(bytes.fd, buffer + done, size_t(want - done), bytes.at + done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += n;
    }
    bytes.at += done;
    return done > 0 ? int(done) : AVERROR_EOF;
}

int64_t SeekBytes(void* opaque, int64_t offset, int whence)
{
    TMediumBytes& bytes = *static_cast<TMediumBytes*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return bytes.size;
    const int64_t to = whence == SEEK_SET ? offset
                       : whence == SEEK_CUR ? bytes.at + offset
                       : whence == SEEK_END ? bytes.size + offset
                                            : -1;
    if (to < 0 || to > bytes.size)
        return AVERROR(EINVAL);
    bytes.at = to;
    return to;
}

// A reader may open no other file or stream (a list's entries, a clip's parts, an index's data).
int RefuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**)
{
    return AVERROR(EPERM);
}

bool TooLarge(const AVCodecParameters* p)
{
    return p->codec_type == AVMEDIA_TYPE_VIDEO && p->width > 0 && p->height > 0 &&
           !media_wire::PictureSizeDecodable(uint32_t(p->width), uint32_t(p->height));
}

} // namespace

TMediaDecoder::TMediaDecoder()
    : m_packet(av_packet_alloc())
    , m_frame(av_frame_alloc())
{
}

TMediaDecoder::~TMediaDecoder()
{
    CloseStreams();
    sws_freeContext(m_scaler);
    av_buffer_pool_uninit(&m_pictureBuffers);   // freed once the last picture is let go
    av_frame_free(&m_frame);
    av_packet_free(&m_packet);
    if (m_bytes.fd >= 0)
        ::close(m_bytes.fd);
}

bool TMediaDecoder::Open(TMediumBytes bytes, const std::string& reader, const std::string& ending,
                         media_wire::TFault* fault, int* width, int* height)
{
    *fault = media_wire::TFault::Unreadable;
    m_bytes = std::move(bytes);
    m_reader = reader;
    m_ending = ending;
    if (!m_packet || !m_frame || !OpenStreams(fault, width, height))
        return false;
    // Read until something comes out: a file that only its name made a medium (words, raw
    // samples under an MP3's name) gives nothing.
    for (int i = 0; i < kMostPacketsBeforeOutput && pictures.empty() && sound.empty() && Step(); ++i) {
    }
    if (pictures.empty() && sound.empty() && m_held.pixels.empty())
        return false;
    // The size the program is told is one it takes (none yet, 0 x 0, is taken): a decoder may
    // set a size of its own.
    if ((VideoWidth() != 0 || VideoHeight() != 0) &&
        !media_wire::PictureSizeDecodable(uint32_t(VideoWidth()), uint32_t(VideoHeight()))) {
        *fault = media_wire::TFault::TooLarge;
        *width = VideoWidth();
        *height = VideoHeight();
        return false;
    }
    if (pictures.empty() && !m_held.pixels.empty())
        pictures.push_back(std::move(m_held));
    if (m_lengthMs == 0 && m_ended && !sound.empty())
        m_lengthMs = soundMs + int64_t(sound.size() / kSoundChannels) * 1000 / kSoundRate;
    return true;
}

void TMediaDecoder::CloseStreams()
{
    swr_free(&m_resampler);
    m_inChannels = 0;
    avcodec_free_context(&m_video);
    avcodec_free_context(&m_sound);
    avformat_close_input(&m_format);
    if (m_io) {
        av_freep(&m_io->buffer);
        avio_context_free(&m_io);
    }
    m_videoStream = m_soundStream = -1;
    m_bytes.at = 0;
}

bool TMediaDecoder::OpenStreams(media_wire::TFault* fault, int* width, int* height)
{
    const std::string& reader = m_reader;
    const std::string& ending = m_ending;
    // The judge's reader, and only one of those it takes.
    const std::string first = reader.substr(0, reader.find(','));
    if (first.empty() || first.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") != std::string::npos ||
        av_match_list(first.c_str(), kReaders, ',') <= 0)
        return false;
    const AVInputFormat* format = av_find_input_format(first.c_str());
    if (!format)
        return false;
    m_format = avformat_alloc_context();
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferSize));
    m_io = buffer ? avio_alloc_context(buffer, kBufferSize, 0, &m_bytes, &ReadBytes, nullptr, &SeekBytes) : nullptr;
    if (!m_format || !m_io) {
        av_free(buffer);
        return false;
    }
    m_format->pb = m_io;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->interrupt_callback = {&TMediaDecoder::Stopped, this};
    m_format->io_open = &RefuseOpen;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "format_whitelist", kReaders, 0);
    // A name that leads to no file and no protocol; its ending is weighed as the judge weighed it.
    std::string name = "tavrinol-medium:medium";
    if (!ending.empty() && ending.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789") == std::string::npos)
        name += "." + ending;
    const int opened = avformat_open_input(&m_format, name.c_str(), format, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;   // FFmpeg has freed the context
    // A picture of a size FFmpeg decodes not at all is told before its streams are read.
    const auto tooLarge = [&] {
        for (unsigned i = 0; i < m_format->nb_streams; ++i) {
            const AVCodecParameters* p = m_format->streams[i]->codecpar;
            if (TooLarge(p) && !(m_format->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC)) {
                *fault = media_wire::TFault::TooLarge;
                *width = p->width;
                *height = p->height;
                return true;
            }
        }
        return false;
    };
    if (tooLarge())
        return false;
    std::vector<AVDictionary*> perStream(m_format->nb_streams, nullptr);
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        av_dict_set(&perStream[i], "threads", "1", 0);
        // A video shown at half its size or less is not decoded to learn what its stream
        // declares: its pictures are the largest part of what a decoder takes.
        const AVCodecParameters* p = m_format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_VIDEO && Halved(p->width, p->height))
            av_dict_set(&perStream[i], "skip_frame", "all", 0);
    }
    const int found = avformat_find_stream_info(m_format, perStream.data());
    for (AVDictionary*& d : perStream)
        av_dict_free(&d);
    if (found < 0 || tooLarge())
        return false;
    m_startMs = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time / 1000 : 0;
    // A sound stream that names no rate (a Matroska track of samples that says 0) is taken at
    // 8000 Hz, what Matroska assumes where a track names none.
    for (unsigned i = 0; i < m_format->nb_streams; ++i) {
        AVCodecParameters* p = m_format->streams[i]->codecpar;
        if (p->codec_type == AVMEDIA_TYPE_AUDIO && p->sample_rate <= 0)
            p->sample_rate = kUnnamedSoundRate;
    }

    // The video: a stream of pictures that is no cover (FFmpeg marks a sound's cover as an
    // attached picture), the default one first.
    for (int pass = 0; pass < 2 && m_videoStream < 0; ++pass)
        for (unsigned i = 0; i < m_format->nb_streams && m_videoStream < 0; ++i) {
            const AVStream* s = m_format->streams[i];
            if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO && !(s->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
                (pass == 1 || (s->disposition & AV_DISPOSITION_DEFAULT)))
                m_videoStream = int(i);
        }
    if (m_videoStream >= 0 && !OpenCodec(m_videoStream, &m_video)) {
        m_picturesUnread = true;
        m_videoStream = -1;
    }
    m_soundStream = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    if (m_soundStream >= 0 && !OpenCodec(m_soundStream, &m_sound))
        m_soundStream = -1;
    if (!m_video && !m_sound)
        return false;
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (int(i) != m_videoStream && int(i) != m_soundStream)
            m_format->streams[i]->discard = AVDISCARD_ALL;

    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0)
        m_lengthMs = m_format->duration / 1000;
    else
        for (const int stream : {m_videoStream, m_soundStream})
            if (stream >= 0 && m_format->streams[stream]->duration > 0)
                m_lengthMs = std::max(m_lengthMs, av_rescale_q(m_format->streams[stream]->duration,
                                                               m_format->streams[stream]->time_base, {1, 1000}));
    return true;
}

bool TMediaDecoder::OpenCodec(int stream, AVCodecContext** out)
{
    const AVStream* s = m_format->streams[stream];
    const AVCodec* codec = avcodec_find_decoder(s->codecpar->codec_id);
    if (!codec || TooLarge(s->codecpar))
        return false;
    AVCodecContext* context = avcodec_alloc_context3(codec);
    if (!context || avcodec_parameters_to_context(context, s->codecpar) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    context->pkt_timebase = s->time_base;
    context->thread_count = 1;
    if (s->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
        m_videoWidth = s->codecpar->width;
        m_videoHeight = s->codecpar->height;
        // A picture larger than any player shows is decoded in one thread: each thread holds
        // pictures of its own, and an 8K picture's are a hundred megabytes.
        const bool large = int64_t(m_videoWidth) * m_videoHeight >
                           int64_t(media_wire::kMostPictureWidth) * media_wire::kMostPictureHeight;
        context->thread_count = large ? 1 : 2;
        // Decoded smaller where the decoder can, as far as the box is still filled.
        int lowres = 0;
        while (lowres < codec->max_lowres && (m_videoWidth >> (lowres + 1)) >= m_boxWidth &&
               (m_videoHeight >> (lowres + 1)) >= m_boxHeight)
            ++lowres;
        context->lowres = lowres;
        FitToBox(context);
        context->opaque = this;
        if (codec->capabilities & AV_CODEC_CAP_DR1)
            context->get_buffer2 = &TMediaDecoder::PictureBuffer;
    }
    if (avcodec_open2(context, codec, nullptr) < 0) {
        avcodec_free_context(&context);
        return false;
    }
    *out = context;
    return true;
}

int TMediaDecoder::Stopped(void* decoder)
{
    const std::atomic<bool>* stop = static_cast<TMediaDecoder*>(decoder)->m_stop;
    return stop && stop->load() ? 1 : 0;
}

int TMediaDecoder::PictureBuffer(AVCodecContext* codec, AVFrame* frame, int flags)
{
    auto* self = static_cast<TMediaDecoder*>(codec->opaque);
    const auto format = AVPixelFormat(frame->format);
    const AVPixFmtDescriptor* described = av_pix_fmt_desc_get(format);
    if (!described || (described->flags & (AV_PIX_FMT_FLAG_PAL | AV_PIX_FMT_FLAG_HWACCEL | AV_PIX_FMT_FLAG_BITSTREAM)) ||
        frame->width <= 0 || frame->height <= 0)
        return avcodec_default_get_buffer2(codec, frame, flags);
    // The size the decoder writes into, its lines aligned as it needs them.
    int width = frame->width, height = frame->height;
    int lineAligns[AV_NUM_DATA_POINTERS];
    avcodec_align_dimensions2(codec, &width, &height, lineAligns);
    int lines[4];
    if (av_image_fill_linesizes(lines, format, width) < 0)
        return AVERROR(EINVAL);
    ptrdiff_t strides[4];
    for (int i = 0; i < 4; ++i) {
        lines[i] = int(Aligned(size_t(lines[i])));
        strides[i] = lines[i];
    }
    size_t planes[4];
    if (av_image_fill_plane_sizes(planes, format, height, strides) < 0)
        return AVERROR(EINVAL);
    size_t size = kPictureAlign;
    for (const size_t plane : planes)
        size += plane ? Aligned(plane) + kPictureAlign : 0;
    // One size at a time: a stream whose pictures change size lets the buffers of the old go.
    // Several of the decoder's threads may ask at once.
    AVBufferRef* buffer = nullptr;
    {
        const std::lock_guard<std::mutex> lock(self->m_pictureBuffersLock);
        if (!self->m_pictureBuffers || size != self->m_pictureBufferSize) {
            av_buffer_pool_uninit(&self->m_pictureBuffers);
            self->m_pictureBuffers = av_buffer_pool_init(size, &av_buffer_alloc);
            self->m_pictureBufferSize = self->m_pictureBuffers ? size : 0;
        }
        if (self->m_pictureBuffers)
            buffer = av_buffer_pool_get(self->m_pictureBuffers);
    }
    if (!buffer)
        return AVERROR(ENOMEM);
    frame->buf[0] = buffer;
    auto at = (reinterpret_cast<uintptr_t>(buffer->data) + kPictureAlign - 1) / kPictureAlign * kPictureAlign;
    for (int i = 0; i < 4; ++i) {
        frame->data[i] = planes[i] ? reinterpret_cast<uint8_t*>(at) : nullptr;
        frame->linesize[i] = planes[i] ? lines[i] : 0;
        at += planes[i] ? Aligned(planes[i]) + kPictureAlign : 0;
    }
    frame->extended_data = frame->data;
    return 0;
}

bool TMediaDecoder::Halved(int width, int height) const
{
    return width >= 2 * m_boxWidth && height >= 2 * m_boxHeight;
}

void TMediaDecoder::FitToBox(AVCodecContext* codec) const
{
    codec->skip_loop_filter = Halved(m_videoWidth, m_videoHeight) ? AVDISCARD_ALL : AVDISCARD_DEFAULT;
}

int TMediaDecoder::VideoWidth() const
{
    return m_video ? (m_video->lowres ? m_videoWidth : m_video->width) : 0;
}

int TMediaDecoder::VideoHeight() const
{
    return m_video ? (m_video->lowres ? m_videoHeight : m_video->height) : 0;
}

void TMediaDecoder::SetBox(int width, int height)
{
    m_boxWidth = std::clamp(width, 1, media_wire::kMostPictureWidth);
    m_boxHeight = std::clamp(height, 1, media_wire::kMostPictureHeight);
    if (m_video)
        FitToBox(m_video);
}

bool TMediaDecoder::Step()
{
    if (m_ended || !m_format || Stopped(this))
        return false;
    const int read = av_read_frame(m_format, m_packet);
    if (read == AVERROR(EAGAIN))
        return true;
    if (read < 0) {
        // What the decoders still hold comes out.
        if (m_video)
            Decode(m_video, nullptr);
        if (m_sound)
            Decode(m_sound, nullptr);
        // A seek that led to no picture up to the end (a stream whose reader finds no picture a
        // decoder can start from before the position, as a transport stream's) is read anew from
        // the start, passing over what lies before the position.
        if (m_video && m_skipUntilMs > 0 && m_picturesSinceSeek == 0 && !m_readFromStart) {
            m_readFromStart = true;
            CloseStreams();
            media_wire::TFault fault;
            int width = 0, height = 0;
            if (OpenStreams(&fault, &width, &height))
                return true;
            CloseStreams();
        }
        m_ended = true;
        if (pictures.empty() && !m_held.pixels.empty())
            pictures.push_back(std::move(m_held));
        return false;
    }
    if (m_packet->stream_index == m_videoStream)
        Decode(m_video, m_packet);
    else if (m_packet->stream_index == m_soundStream)
        Decode(m_sound, m_packet);
    av_packet_unref(m_packet);
    return true;
}

void TMediaDecoder::Decode(AVCodecContext* codec, const AVPacket* packet)
{
    // A packet the decoder refuses is passed over; what it has decoded comes out.
    avcodec_send_packet(codec, packet);
    while (avcodec_receive_frame(codec, m_frame) >= 0) {
        if (codec == m_video)
            TakePicture(m_frame);
        else
            TakeSound(m_frame);
        av_frame_unref(m_frame);
    }
}

int64_t TMediaDecoder::FrameMs(const AVFrame* frame, int stream) const
{
    int64_t pts = frame->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = frame->pts;
    if (pts == AV_NOPTS_VALUE)
        return -1;
    return av_rescale_q(pts, m_format->streams[stream]->time_base, {1, 1000}) - m_startMs;
}

void TMediaDecoder::TakePicture(const AVFrame* frame)
{
    if (frame->width <= 0 || frame->height <= 0)
        return;
    ++m_picturesSinceSeek;
    int64_t ms = FrameMs(frame, m_videoStream);
    if (ms < 0)
        ms = m_lastPictureMs;
    m_lastPictureMs = ms;
    const int width = std::min(frame->width, m_boxWidth);
    const int height = std::min(frame->height, m_boxHeight);
    m_scaler = sws_getCachedContext(m_scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                    height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!m_scaler) {
        m_picturesUnread = true;
        return;
    }
    TPicture picture;
    picture.ms = ms;
    picture.width = width;
    picture.height = height;
    picture.pixels.resize(size_t(width) * size_t(height) * 4);
    uint8_t* planes[4] = {picture.pixels.data(), nullptr, nullptr, nullptr};
    const int lines[4] = {width * 4, 0, 0, 0};
    if (sws_scale(m_scaler, frame->data, frame->linesize, 0, frame->height, planes, lines) != height)
        return;
    for (size_t i = 3; i < picture.pixels.size(); i += 4)
        picture.pixels[i] = 255;
    m_paletted = m_paletted || frame->format == AV_PIX_FMT_PAL8;
    if (ms < m_skipUntilMs)
        m_held = std::move(picture);
    else
        pictures.push_back(std::move(picture));
}

bool TMediaDecoder::Resampler(const AVFrame* frame)
{
    const AVChannelLayout& layout = frame->ch_layout;
    const int channels = layout.nb_channels;
    if (channels <= 0 || frame->sample_rate <= 0 || frame->sample_rate > kMostSoundRate || frame->format < 0)
        return false;
    const uint64_t mask = layout.order == AV_CHANNEL_ORDER_NATIVE ? layout.u.mask : 0;
    if (m_resampler && channels == m_inChannels && int(layout.order) == m_inOrder && mask == m_inMask &&
        frame->format == m_inFormat && frame->sample_rate == m_inRate)
        return true;
    swr_free(&m_resampler);
    m_inChannels = channels;
    m_inOrder = int(layout.order);
    m_inMask = mask;
    m_inFormat = frame->format;
    m_inRate = frame->sample_rate;
    // The layout as it stands where the resampler takes it; else the first two channels (or the
    // one) are read, as stereo (or mono).
    const bool whole = layout.order == AV_CHANNEL_ORDER_NATIVE && channels <= kResamplerChannels &&
                       av_channel_layout_check(&layout);
    for (const bool first : {!whole, true}) {
        AVChannelLayout in{};
        if (first)
            av_channel_layout_default(&in, channels >= 2 ? 2 : 1);
        else if (av_channel_layout_copy(&in, &layout) < 0)
            continue;
        AVChannelLayout out{};
        av_channel_layout_default(&out, kSoundChannels);
        const int made = swr_alloc_set_opts2(&m_resampler, &out, AV_SAMPLE_FMT_S16, kSoundRate, &in,
                                             AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
        av_channel_layout_uninit(&in);
        av_channel_layout_uninit(&out);
        if (made >= 0 && swr_init(m_resampler) >= 0) {
            m_firstChannels = first;
            m_manyChannels = m_manyChannels || (first && channels > 2);
            return true;
        }
        swr_free(&m_resampler);
        if (first)
            break;
    }
    m_inChannels = 0;
    return false;
}

void TMediaDecoder::TakeSound(const AVFrame* frame)
{
    if (frame->nb_samples <= 0 || !Resampler(frame))
        return;
    const auto* const* in = const_cast<const uint8_t* const*>(frame->extended_data);
    const uint8_t* firstTwo[2] = {};
    if (m_firstChannels) {
        const int channels = frame->ch_layout.nb_channels;
        const int taken = std::min(channels, 2);
        const auto format = AVSampleFormat(frame->format);
        if (av_sample_fmt_is_planar(format)) {
            for (int c = 0; c < taken; ++c)
                firstTwo[c] = frame->extended_data[c];
        } else {
            const int size = av_get_bytes_per_sample(format);
            m_picked.resize(size_t(frame->nb_samples) * size_t(taken) * size_t(size));
            for (int s = 0; s < frame->nb_samples; ++s)
                std::memcpy(m_picked.data() + size_t(s) * taken * size,
                            frame->extended_data[0] + size_t(s) * channels * size, size_t(taken * size));
            firstTwo[0] = m_picked.data();
        }
        in = firstTwo;
    }
    const int most = swr_get_out_samples(m_resampler, frame->nb_samples);
    if (most <= 0)
        return;
    const int64_t frameMs = FrameMs(frame, m_soundStream);
    if (sound.empty())
        soundMs = frameMs >= 0 ? frameMs : std::max<int64_t>(soundMs, m_skipUntilMs);
    const size_t at = sound.size();
    sound.resize(at + size_t(most) * kSoundChannels);
    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(sound.data() + at)};
    const int got = swr_convert(m_resampler, out, most, const_cast<const uint8_t**>(in), frame->nb_samples);
    sound.resize(at + size_t(std::max(got, 0)) * kSoundChannels);
    // After a seek into the medium, what lies before the position is dropped. From its start,
    // all of it is played: the samples FFmpeg gives a reader's start before 0 (an MP3's decoder
    // delay, where the reader cannot say it after a seek) hold sound of the medium's own.
    if (at == 0 && m_skipUntilMs > 0 && soundMs < m_skipUntilMs) {
        const int64_t drop = std::min<int64_t>((m_skipUntilMs - soundMs) * kSoundRate / 1000,
                                               int64_t(sound.size() / kSoundChannels));
        sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(drop * kSoundChannels));
        soundMs = sound.empty() ? soundMs : m_skipUntilMs;
    }
}

void TMediaDecoder::Seek(int64_t ms)
{
    if (!m_format)
        return;
    ms = std::max<int64_t>(0, m_lengthMs > 0 ? std::min(ms, m_lengthMs) : ms);
    if (ms == 0) {
        // To the start, the medium is read anew from its first byte: a reader's seek to its first
        // packet skips what comes before it (an MP3's first frames, whose bits the next frames'
        // sound needs, and the decoder delay the reader says only at the start).
        CloseStreams();
        media_wire::TFault fault;
        int width = 0, height = 0;
        if (!OpenStreams(&fault, &width, &height))
            CloseStreams();
    } else {
        const int64_t start = m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0;
        const int64_t at = ms * 1000 + start;
        if (avformat_seek_file(m_format, -1, INT64_MIN, at, at, 0) < 0)
            av_seek_frame(m_format, -1, at, AVSEEK_FLAG_BACKWARD);
        if (m_video)
            avcodec_flush_buffers(m_video);
        if (m_sound)
            avcodec_flush_buffers(m_sound);
    }
    swr_free(&m_resampler);
    m_inChannels = 0;
    pictures.clear();
    sound.clear();
    m_held = TPicture();
    soundMs = ms;
    m_skipUntilMs = ms;
    m_lastPictureMs = ms;
    m_picturesSinceSeek = 0;
    m_readFromStart = ms == 0;
    m_ended = !m_format;   // read anew, it could not be opened again
}
