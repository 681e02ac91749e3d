#include "platform/SoundSample.h"

#include "platform/OpenedFile.h"
#include "platform/SoundConnection.h"
#include "platform/SoundResampler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QtEndian>

#include <pulse/context.h>
#include <pulse/stream.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <time.h>
#include <unistd.h>

class TSoundSample {
public:
    QString file;
    std::function<void(const TSoundFormat&)> refused;
    std::shared_ptr<const TSoundFrames> sound;   // the reader's, set before `read`
    std::atomic<bool> read{false};
    std::shared_ptr<const TSoundSample> before;   // held until it is read
    uint64_t asked = 0;   // its place among the reader's asks
};

namespace {

// The most of a sound file read.
constexpr int64_t kSoundMost = int64_t(64) << 20;
constexpr int kStreamRate = kSoundModuleRate;
constexpr size_t kStreamFrameBytes = 2 * sizeof(int16_t);
// The most of a sound kept: ten minutes.
constexpr int64_t kMostSoundFrames = int64_t(kStreamRate) * 600;
// What the stream holds ahead: a short latency, as a sound answers an edge.
constexpr pa_usec_t kBufferUs = 50000;
// Frames read and converted at a time: a piece of some kilobytes, which the allocator keeps.
constexpr int64_t kPieceFrames = 4096;
// How long before its reading a file's last change is, at least, for its sound to be kept for
// the next reading of the file unchanged.
constexpr time_t kSettledSeconds = 2;

// Reads up to count bytes at an offset; the count read (fewer at the file's end or on an error).
using TReadAt = std::function<int64_t(int64_t at, void* into, int64_t count)>;

bool Played(const TSoundFormat& f)
{
    const bool pcm = f.tag == 1 && (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    const bool floats = f.tag == 3 && f.bits == 32;
    return (pcm || floats) && f.channels >= 1 && f.channels <= 32 && f.rate >= 1 && f.rate <= 384000;
}

// A sample of the file as a 16-bit value (the top 16 bits of a wider one), by its format.
int32_t FloatSample(const uint8_t* p)
{
    float v;
    std::memcpy(&v, p, sizeof v);
    return v == v ? int32_t(std::lrint(std::clamp(v, -1.0f, 1.0f) * 32767.0f)) : 0;
}
int32_t Sample8(const uint8_t* p)
{
    return (int32_t(p[0]) - 128) * 256;
}
template <int kBytes>
int32_t SampleTop16(const uint8_t* p)
{
    return int16_t(uint16_t(p[kBytes - 2] | p[kBytes - 1] << 8));
}

// How a WAV's channels make left and right: each channel by where its speaker stands (the WAV's
// speaker order, or the positions an extensible format's mask names), left ones to the left,
// right ones to the right, middle ones to both, the low-frequency one to neither, each side the
// mean of what it takes so that nothing clips.
struct TMix {
    int channels = 0;
    bool plain = false;   // one channel to both, or left and right as they are
    float left[32] = {}, right[32] = {};

    TMix(const TSoundFormat& f, uint32_t mask)
    {
        channels = f.channels;
        int positions[32];
        const bool masked = mask != 0 && std::popcount(mask) == channels;
        for (int c = 0, bit = 0; c < channels; ++c, ++bit) {
            while (masked && !(mask & (1u << bit)))
                ++bit;
            positions[c] = bit;
        }
        plain = channels == 1 || (channels == 2 && positions[0] == 0 && positions[1] == 1);
        // FL FR FC LFE BL BR FLC FRC BC SL SR TC TFL TFC TFR TBL TBC TBR
        static constexpr char kSides[] = "LRCNLRLRCLRCLCRLCR";
        float leftSum = 0, rightSum = 0;
        for (int c = 0; c < channels; ++c) {
            const char side = positions[c] < 18 ? kSides[positions[c]] : 'N';
            left[c] = side == 'L' ? 1.0f : side == 'C' ? 0.5f : 0.0f;
            right[c] = side == 'R' ? 1.0f : side == 'C' ? 0.5f : 0.0f;
            leftSum += left[c];
            rightSum += right[c];
        }
        for (int c = 0; c < channels; ++c) {
            left[c] = leftSum > 0 ? left[c] / leftSum : 1.0f / float(channels);
            right[c] = rightSum > 0 ? right[c] / rightSum : 1.0f / float(channels);
        }
    }

    // frames of the file's into interleaved stereo.
    void Stereo(const uint8_t* in, int64_t frames, const TSoundFormat& f, int16_t* out) const
    {
        if (f.tag == 3)
            return Stereo(in, frames, 4, &FloatSample, out);
        switch (f.bits) {
        case 8:
            return Stereo(in, frames, 1, &Sample8, out);
        case 16:
            return Stereo(in, frames, 2, &SampleTop16<2>, out);
        case 24:
            return Stereo(in, frames, 3, &SampleTop16<3>, out);
        default:
            return Stereo(in, frames, 4, &SampleTop16<4>, out);
        }
    }

private:
    template <class TSample>
    void Stereo(const uint8_t* in, int64_t frames, int bytes, TSample sample, int16_t* out) const
    {
        for (int64_t i = 0; i < frames; ++i, in += bytes * channels, out += 2) {
            if (channels == 1) {
                out[0] = out[1] = int16_t(sample(in));
            } else if (plain) {
                out[0] = int16_t(sample(in));
                out[1] = int16_t(sample(in + bytes));
            } else {
                float l = 0, r = 0;
                for (int c = 0; c < channels; ++c) {
                    const float v = float(sample(in + c * bytes));
                    l += left[c] * v;
                    r += right[c] * v;
                }
                out[0] = int16_t(std::lrint(l));
                out[1] = int16_t(std::lrint(r));
            }
        }
    }
};

// Converts the frames of a data chunk at `at` as the stream plays them; fewer where the file
// ends sooner or the sound is no longer wanted.
void Convert(const TReadAt& read, int64_t at, int64_t frames, const TSoundFormat& f, uint32_t mask,
             const std::function<bool()>& wanted, TSoundFrames& sound)
{
    const int64_t frameBytes = int64_t(f.channels) * (f.bits / 8);
    const bool resampled = f.rate != uint32_t(kStreamRate);
    // Resampled, a sound cut at ten minutes is read on until its room is full, so that its last
    // frames' filter takes the file's frames after the cut: silence there faded them out (the last
    // seconds of a sound of a few frames a second).
    if (!resampled)
        frames = std::min(frames, kMostSoundFrames);
    const int64_t room = std::min(kMostSoundFrames, resampled ? (frames * kStreamRate + f.rate - 1) / f.rate : frames);
    sound.samples = std::make_unique_for_overwrite<int16_t[]>(size_t(room) * 2);
    int16_t* const out = sound.samples.get();
    const bool asStored = !resampled && f.tag == 1 && f.bits == 16 && f.channels == 2 && mask == 0 &&
                          std::endian::native == std::endian::little;
    const TMix mix(f, mask);
    const auto piece = std::make_unique_for_overwrite<uint8_t[]>(asStored ? 0 : size_t(kPieceFrames * frameBytes));
    const auto stereo = std::make_unique_for_overwrite<int16_t[]>(resampled ? size_t(kPieceFrames) * 2 : 0);
    std::optional<TSoundResampler> resampler;
    if (resampled)
        resampler.emplace(f.rate, uint32_t(kStreamRate), f.channels == 1);
    int64_t written = 0;
    for (int64_t done = 0; done < frames && written < room && wanted();) {
        const int64_t n = std::min(kPieceFrames, frames - done);
        if (asStored) {
            // Read straight into the sound: its format is the stream's.
            const int64_t got = read(at + done * frameBytes, out + written * 2, n * frameBytes) / frameBytes;
            written += got;
            done += got;
            if (got < n)
                break;
            continue;
        }
        const int64_t got = read(at + done * frameBytes, piece.get(), n * frameBytes) / frameBytes;
        if (resampler) {
            mix.Stereo(piece.get(), got, f, stereo.get());
            written += resampler->Put(stereo.get(), got, out + written * 2, room - written);
        } else {
            mix.Stereo(piece.get(), got, f, out + written * 2);
            written += got;
        }
        done += got;
        if (got < n)
            break;
    }
    if (resampler)
        written += resampler->End(out + written * 2, room - written);
    sound.frames = size_t(written);
    sound.played = true;
}

TSoundFrames ReadWave(const TReadAt& read, int64_t size, const std::function<bool()>& wanted)
{
    TSoundFrames sound;
    uint8_t head[12];
    if (size < 12 || read(0, head, 12) != 12 || std::memcmp(head, "RIFF", 4) != 0 ||
        std::memcmp(head + 8, "WAVE", 4) != 0)
        return sound;
    uint32_t mask = 0;
    bool named = false, whole = false;
    for (int64_t chunk = 12; chunk + 8 <= size;) {
        uint8_t h[8];
        if (read(chunk, h, 8) != 8)
            break;
        const int64_t told = qFromLittleEndian<quint32>(h + 4);
        const int64_t body = chunk + 8;
        // What the file holds of it, whatever its size says.
        const int64_t held = std::min(told, size - body);
        if (std::memcmp(h, "fmt ", 4) == 0 && held >= 16) {
            uint8_t f[40] = {};
            if (read(body, f, std::min<int64_t>(held, 40)) < std::min<int64_t>(held, 40))
                break;
            TSoundFormat& format = sound.format;
            format.tag = qFromLittleEndian<quint16>(f);
            format.channels = qFromLittleEndian<quint16>(f + 2);
            format.rate = qFromLittleEndian<quint32>(f + 4);
            format.bits = qFromLittleEndian<quint16>(f + 14);
            // WAVE_FORMAT_EXTENSIBLE names its speakers, then its tag in its subformat's first bytes.
            mask = 0;
            if (format.tag == 0xfffe && held >= 40) {
                mask = qFromLittleEndian<quint32>(f + 20);
                format.tag = qFromLittleEndian<quint16>(f + 24);
            }
            named = true;
            // A frame of whole samples, as its block says: else its header is damaged.
            whole = format.bits % 8 == 0 && qFromLittleEndian<quint16>(f + 12) == format.channels * (format.bits / 8);
        } else if (std::memcmp(h, "data", 4) == 0 && named) {
            if (whole && Played(sound.format))
                Convert(read, body, held / (sound.format.channels * (sound.format.bits / 8)), sound.format, mask,
                        wanted, sound);
            break;
        }
        // After the chunk and its pad byte.
        chunk = body + told + (told & 1);
    }
    sound.refused = named && !Played(sound.format);
    return sound;
}

// The reader: one thread, the sounds in the order asked. A file not changed since it was read
// for another sample (or for the same module's run before) shares that sound.
class TSoundReader {
public:
    static TSoundReader& Get()
    {
        static TSoundReader* const reader = new TSoundReader;
        return *reader;
    }

    void Ask(std::shared_ptr<TSoundSample> sample)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            sample->asked = ++m_asks;
            m_asked.push_back(std::move(sample));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { Run(); });
        }
        m_wake.notify_one();
    }

private:
    struct TKept {
        dev_t device;
        ino_t inode;
        off_t size;
        timespec changed, modified;
        std::weak_ptr<const TSoundFrames> sound;
        // Of a file changed shortly before it was read: the last ask it is for (those made while
        // it was read, a run's start); 0: any.
        uint64_t lastAsk;
    };

    void Run()
    {
        for (;;) {
            std::shared_ptr<TSoundSample> sample;
            {
                std::unique_lock<std::mutex> lock(m_mutex);
                m_wake.wait(lock, [this] { return !m_asked.empty(); });
                sample = std::move(m_asked.front());
                m_asked.pop_front();
            }
            // A sample nobody holds any more (its module was told there is no output) is not read.
            const auto wanted = [&sample] { return sample.use_count() > 1; };
            if (wanted())
                sample->sound = Read(*sample, wanted);
            sample->before.reset();
            sample->read.store(true, std::memory_order_release);
            const TSoundFrames* sound = sample->sound.get();
            if (sound && sound->refused && sample->refused && QCoreApplication::instance())
                QMetaObject::invokeMethod(
                    QCoreApplication::instance(), [sample] { sample->refused(sample->sound->format); },
                    Qt::QueuedConnection);
            // A sound played before it was read plays now.
            TSoundConnection::Get().Nudge();
        }
    }

    std::shared_ptr<const TSoundFrames> Read(const TSoundSample& sample, const std::function<bool()>& wanted)
    {
        timespec began{};
        clock_gettime(CLOCK_REALTIME, &began);
        const TOpenedFile opened = TOpenedFile::Open(sample.file, TNameLinks::Follow, TRealPath::NotAsked);
        if (!opened.IsOpen())
            return nullptr;
        const struct stat& s = opened.Status();
        if (s.st_size > kSoundMost)
            return nullptr;
        const auto same = [&s, &sample](const TKept& k) {
            return (k.lastAsk == 0 || sample.asked <= k.lastAsk) && k.device == s.st_dev && k.inode == s.st_ino &&
                   k.size == s.st_size && k.changed.tv_sec == s.st_ctim.tv_sec &&
                   k.changed.tv_nsec == s.st_ctim.tv_nsec && k.modified.tv_sec == s.st_mtim.tv_sec &&
                   k.modified.tv_nsec == s.st_mtim.tv_nsec;
        };
        m_kept.erase(std::remove_if(m_kept.begin(), m_kept.end(), [](const TKept& k) { return k.sound.expired(); }),
                     m_kept.end());
        for (const TKept& k : m_kept)
            if (same(k))
                if (auto sound = k.sound.lock())
                    return sound;
        const int fd = opened.Handle();
        const TReadAt read = [fd](int64_t at, void* into, int64_t count) {
            int64_t done = 0;
            while (done < count) {
                const ssize_t n = ::pread(fd, static_cast<char*>(into) + done, size_t(count - done), off_t(at + done));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0)
                    break;
                done += n;
            }
            return done;
        };
        bool abandoned = false;
        auto sound = std::make_shared<TSoundFrames>(ReadWave(read, s.st_size, [&] {
            abandoned = abandoned || !wanted();
            return !abandoned;
        }));
        // A file's times come from a clock that may advance a tick at a time (some milliseconds, a
        // FAT stick's two seconds): one changed in the tick it was looked at in may change again
        // and keep them. Its sound is kept for later asks only where it was changed well before,
        // as git reads again a file no older than its index; else for those made while it was read.
        const auto settled = [&began](const timespec& t) { return t.tv_sec + kSettledSeconds < began.tv_sec; };
        uint64_t lastAsk = 0;
        if (!settled(s.st_ctim) || !settled(s.st_mtim)) {
            const std::lock_guard<std::mutex> lock(m_mutex);
            lastAsk = m_asks;
        }
        if (!abandoned)
            m_kept.push_back({s.st_dev, s.st_ino, s.st_size, s.st_ctim, s.st_mtim, sound, lastAsk});
        return sound;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<TSoundSample>> m_asked;
    uint64_t m_asks = 0;
    std::thread m_thread;
    // The reader's thread alone.
    std::vector<TKept> m_kept;
};

// Plays the sound modules' sounds, one at a time, in one stream of theirs on the connection, made
// when a sound is first to play there (and anew on a connection made anew). The step hands it the
// sound to play (asked); the rest is the connection's thread's.
class TSamplePlayer {
public:
    TSamplePlayer() { TSoundConnection::Get().Listen([this] { Listened(); }); }

    void Play(const std::shared_ptr<const TSoundSample>& sample)
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_asked = sample;
            ++m_asks;
        }
        TSoundConnection::Get().Nudge();
    }

private:
    // On the connection's thread: a sound asked for plays from its start, once it is read and
    // the connection answered.
    void Listened()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_asks != m_taken) {
                m_taken = m_asks;
                // The step never lets go of a sound's last hold.
                m_playing = std::move(m_asked);
                m_begun = m_demanded = false;
            }
        }
        TSoundConnection& connection = TSoundConnection::Get();
        if (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            EndSoundStream(m_stream);
        if (!m_playing || m_begun || !m_playing->read.load(std::memory_order_acquire))
            return;
        const TSoundFrames* sound = m_playing->sound.get();
        if (!sound || sound->frames == 0) {
            m_playing.reset();
            return;
        }
        pa_context* context = connection.Context();
        if (!context) {
            // Asked without a connection: it plays once one is made, if one is to be made now;
            // once the server was given up, it is not heard.
            const bool coming = m_demanded ? connection.Connecting() : connection.Demand();
            m_demanded = true;
            if (!coming)
                m_playing.reset();
            return;
        }
        m_begun = true;
        m_written = 0;
        if (m_stream && pa_stream_get_context(m_stream) != context)
            EndSoundStream(m_stream);
        if (!m_stream)
            return MakeStream(context);
        if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            // What the sound before left in the server is not heard.
            if (pa_operation* flushed = pa_stream_flush(m_stream, nullptr, nullptr))
                pa_operation_unref(flushed);
            Feed();
        }
        // A stream still being made is fed once the server answered it.
    }

    void MakeStream(pa_context* context)
    {
        pa_sample_spec spec{};
        spec.format = PA_SAMPLE_S16LE;
        spec.rate = kStreamRate;
        spec.channels = 2;
        m_stream = pa_stream_new(context, "sound module", &spec, nullptr);
        if (!m_stream) {
            m_playing.reset();
            return;
        }
        pa_stream_set_state_callback(
            m_stream, [](pa_stream*, void* self) { static_cast<TSamplePlayer*>(self)->Feed(); }, this);
        pa_stream_set_write_callback(
            m_stream, [](pa_stream*, size_t, void* self) { static_cast<TSamplePlayer*>(self)->Feed(); }, this);
        pa_buffer_attr buffer{};
        buffer.maxlength = uint32_t(-1);
        buffer.tlength = uint32_t(pa_usec_to_bytes(kBufferUs, &spec));
        buffer.prebuf = uint32_t(-1);
        buffer.minreq = uint32_t(-1);
        buffer.fragsize = uint32_t(-1);
        if (pa_stream_connect_playback(m_stream, nullptr, &buffer, PA_STREAM_ADJUST_LATENCY, nullptr, nullptr) < 0) {
            EndSoundStream(m_stream);
            m_playing.reset();
        }
    }

    // Writes what the stream takes of the sound; the whole of it handed over, it plays however
    // short it is.
    void Feed()
    {
        if (!m_stream || !m_playing || !m_begun)
            return;
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (!PA_STREAM_IS_GOOD(state)) {
            m_playing.reset();   // the stream was refused, or its server went
            return;
        }
        if (state != PA_STREAM_READY)
            return;
        const TSoundFrames& sound = *m_playing->sound;
        const size_t room = pa_stream_writable_size(m_stream);
        const size_t left = sound.frames - m_written;
        const size_t frames = room == size_t(-1) ? 0 : std::min(room / kStreamFrameBytes, left);
        if (frames > 0 && pa_stream_write(m_stream, sound.samples.get() + m_written * 2, frames * kStreamFrameBytes, nullptr,
                                          0, PA_SEEK_RELATIVE) == 0)
            m_written += frames;
        if (m_written < sound.frames)
            return;
        if (pa_operation* started = pa_stream_trigger(m_stream, nullptr, nullptr))
            pa_operation_unref(started);
        m_playing.reset();
    }

    std::mutex m_mutex;
    std::shared_ptr<const TSoundSample> m_asked;
    uint64_t m_asks = 0;
    // The connection's thread alone.
    uint64_t m_taken = 0;
    std::shared_ptr<const TSoundSample> m_playing;   // not yet handed over whole
    bool m_begun = false;      // its writing began (or waits for the stream being made)
    bool m_demanded = false;   // the connection was asked for it
    size_t m_written = 0;      // frames
    pa_stream* m_stream = nullptr;
};

TSamplePlayer& Player()
{
    // Made when the first sound is asked for, at a run's start: the step only plays.
    static TSamplePlayer* const player = new TSamplePlayer;
    return *player;
}

} // namespace

TSoundFrames SoundOfWave(const QByteArray& wave)
{
    const TReadAt read = [&wave](int64_t at, void* into, int64_t count) {
        const int64_t n = std::clamp<int64_t>(wave.size() - at, 0, count);
        std::memcpy(into, wave.constData() + at, size_t(n));
        return n;
    };
    return ReadWave(read, wave.size(), [] { return true; });
}

std::shared_ptr<const TSoundSample> ReadSoundSample(const QString& file, std::function<void(const TSoundFormat&)> refused,
                                                    std::shared_ptr<const TSoundSample> before)
{
    Player();
    auto sample = std::make_shared<TSoundSample>();
    sample->file = file;
    sample->refused = std::move(refused);
    sample->before = std::move(before);
    TSoundReader::Get().Ask(sample);
    return sample;
}

const TSoundFrames* SoundSampleFrames(const TSoundSample& sample)
{
    return sample.read.load(std::memory_order_acquire) ? sample.sound.get() : nullptr;
}

void PlaySoundSample(const std::shared_ptr<const TSoundSample>& sample)
{
    Player().Play(sample);
}
