#pragma once
// One medium read and decoded in the media process: its bytes (those the program judged, then
// the rest of its file up to where the program said the medium ends) are read by the FFmpeg
// reader the program's judge picked, and by no other; no reader may open another file or
// stream. Its pictures come out converted to 4 bytes a pixel at most the size of the box they
// are shown in, its sound as 16-bit stereo at 48 kHz, each with its position in the medium.
// Pictures of any size FFmpeg decodes are decoded; a sound whose channels, format or rate
// change is resampled anew from each change; more channels than the resampler takes are read
// for their first two.

#include "platform/MediaWire.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct AVBufferPool;
struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct AVFrame;
struct AVPacket;
struct SwrContext;
struct SwsContext;

constexpr int kSoundRate = 48000;
constexpr int kSoundChannels = 2;

// The medium's bytes: the start the judge read, then its file (read, never reopened) up to size.
struct TMediumBytes {
    int fd = -1;   // owned
    std::vector<uint8_t> judged;
    int64_t size = 0;
    int64_t at = 0;
};

struct TPicture {
    int64_t ms = 0;
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;   // width * height * 4
};

class TMediaDecoder {
public:
    TMediaDecoder();
    ~TMediaDecoder();
    TMediaDecoder(const TMediaDecoder&) = delete;
    TMediaDecoder& operator=(const TMediaDecoder&) = delete;

    // Opens the medium with the reader of that name (FFmpeg's) and reads up to its first
    // decoded sound or picture. False with the fault (and for TooLarge the picture's size).
    bool Open(TMediumBytes bytes, const std::string& reader, const std::string& ending,
              media_wire::TFault* fault, int* width, int* height);
    int64_t LengthMs() const { return m_lengthMs; }
    bool HasSound() const { return m_sound != nullptr; }
    bool HasPictures() const { return m_video != nullptr; }
    // A video stream whose pictures no decoder here reads.
    bool PicturesUnread() const { return m_picturesUnread; }
    // Whether a paletted picture was converted, and a sound read for its first channels (more
    // than the resampler takes, or in no order it knows).
    bool Paletted() const { return m_paletted; }
    bool ManyChannels() const { return m_manyChannels; }
    int VideoWidth() const;
    int VideoHeight() const;
    // The box the pictures are shown in: they come out at most that large.
    void SetBox(int width, int height);
    // Reading the medium stops once *stop is set: Step reads nothing more, and FFmpeg's reading
    // of its streams stops.
    void StopWhen(const std::atomic<bool>* stop) { m_stop = stop; }
    // Reads and decodes one packet; false at the medium's end.
    bool Step();
    bool Ended() const { return m_ended; }
    // Goes to ms: what comes out then starts there.
    void Seek(int64_t ms);

    // What came out, in the medium's order.
    std::deque<TPicture> pictures;
    std::vector<int16_t> sound;   // interleaved stereo samples
    int64_t soundMs = 0;          // the position of sound's first sample

private:
    // Reads the medium's streams from its start and opens their decoders; CloseStreams lets them go.
    bool OpenStreams(media_wire::TFault* fault, int* width, int* height);
    void CloseStreams();
    bool OpenCodec(int stream, AVCodecContext** codec);
    void Decode(AVCodecContext* codec, const AVPacket* packet);
    void TakePicture(const AVFrame* frame);
    void TakeSound(const AVFrame* frame);
    bool Resampler(const AVFrame* frame);
    int64_t FrameMs(const AVFrame* frame, int stream) const;
    // Whether a picture of that size is shown at half its size or less, each way.
    bool Halved(int width, int height) const;
    // How the video is decoded for the box it is shown in: a picture shown at half its size or
    // less is decoded without its loop filter (and smaller where its decoder can, at its open).
    void FitToBox(AVCodecContext* codec) const;

    static int Stopped(void* decoder);
    // A picture's buffer, from the medium's own pool (FFmpeg's own zeroes each new one).
    static int PictureBuffer(AVCodecContext* codec, AVFrame* frame, int flags);

    TMediumBytes m_bytes;
    const std::atomic<bool>* m_stop = nullptr;
    std::string m_reader, m_ending;
    AVFormatContext* m_format = nullptr;
    AVIOContext* m_io = nullptr;
    AVCodecContext* m_video = nullptr;
    AVCodecContext* m_sound = nullptr;
    int m_videoStream = -1, m_soundStream = -1;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    SwsContext* m_scaler = nullptr;
    // The video's picture buffers, of one size, kept from picture to picture and while its
    // streams are read anew: an 8192 x 8192 picture's are 100 MB.
    AVBufferPool* m_pictureBuffers = nullptr;
    size_t m_pictureBufferSize = 0;
    std::mutex m_pictureBuffersLock;   // the two above, asked from the decoder's threads
    int m_videoWidth = 0, m_videoHeight = 0;   // as the stream says, whatever size it is decoded at
    SwrContext* m_resampler = nullptr;
    // What the resampler was made for: channels, their order, format, rate; and whether it reads
    // only the first channels (taken by hand).
    int m_inChannels = 0, m_inOrder = -1, m_inFormat = -1, m_inRate = 0;
    uint64_t m_inMask = 0;
    bool m_firstChannels = false;
    std::vector<uint8_t> m_picked;
    int m_boxWidth = 128, m_boxHeight = 96;
    int64_t m_lengthMs = 0;
    int64_t m_skipUntilMs = 0;   // after a seek: what comes out before it is dropped
    int64_t m_startMs = 0;       // the medium's first position, as FFmpeg gives it
    int64_t m_lastPictureMs = 0;
    int m_picturesSinceSeek = 0;
    bool m_readFromStart = true;   // read from the start since the last seek
    TPicture m_held;             // the last picture dropped before m_skipUntilMs
    bool m_ended = false;
    bool m_picturesUnread = false;
    bool m_paletted = false;
    bool m_manyChannels = false;
};
