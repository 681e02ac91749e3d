#include "platform/SoundSample.h"

#include "platform/FileIO.h"
#include "platform/SoundConnection.h"

#include <QtEndian>

#include <pulse/context.h>
#include <pulse/stream.h>

#include <algorithm>
#include <mutex>

namespace {

// The most of a sound file read.
constexpr qint64 kSoundMost = qint64(64) << 20;
// What the stream holds ahead: a short latency, as a sound answers an edge.
constexpr pa_usec_t kBufferUs = 50000;

// The WAV's format tag and bits as PulseAudio's sample format; PA_SAMPLE_INVALID for none.
pa_sample_format_t FormatOf(quint16 tag, quint16 bits)
{
    if (tag == 1 && bits == 8)
        return PA_SAMPLE_U8;
    if (tag == 1 && bits == 16)
        return PA_SAMPLE_S16LE;
    if (tag == 1 && bits == 24)
        return PA_SAMPLE_S24LE;
    if (tag == 1 && bits == 32)
        return PA_SAMPLE_S32LE;
    if (tag == 3 && bits == 32)
        return PA_SAMPLE_FLOAT32LE;
    return PA_SAMPLE_INVALID;
}

pa_sample_spec SpecOf(const TSoundSample& sample)
{
    pa_sample_spec spec{};
    spec.format = pa_sample_format_t(sample.format);
    spec.rate = sample.rate;
    spec.channels = sample.channels;
    return spec;
}

// Plays the sound modules' sounds, one at a time, in a stream of their own on the connection.
// The step hands it the sound to play (asked); the rest is the connection's thread's.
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
    // On the connection's thread: a sound asked for plays from its start, now or once the
    // connection answered.
    void Listened()
    {
        bool fresh = false;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            if (m_asks != m_taken) {
                m_taken = m_asks;
                // The step never lets go of a sound's last hold.
                m_playing = std::move(m_asked);
                fresh = true;
            }
        }
        TSoundConnection& connection = TSoundConnection::Get();
        if (m_stream && !PA_STREAM_IS_GOOD(pa_stream_get_state(m_stream)))
            EndSoundStream(m_stream);
        if (!m_playing)
            return;
        pa_context* context = connection.Context();
        if (!context) {
            // Asked without a connection: it plays once one is made, if one is to be made now;
            // once the server was given up, it is not heard.
            if ((fresh && !connection.Demand()) || (!fresh && !connection.Connecting()))
                m_playing.reset();
            return;
        }
        if (fresh || !m_stream)
            Start(context);
    }

    void Start(pa_context* context)
    {
        const pa_sample_spec spec = SpecOf(*m_playing);
        if (m_stream && (pa_stream_get_context(m_stream) != context || !pa_sample_spec_equal(&spec, &m_spec))) {
            // One stream in the making at a time: the sound starts in a stream of its own once the
            // server answered the one before (Answered), however many sounds are asked meanwhile.
            if (pa_stream_get_state(m_stream) == PA_STREAM_CREATING)
                return;
            EndSoundStream(m_stream);
        }
        m_written = 0;
        if (m_stream) {
            // What the sound before left in the server is not heard.
            if (pa_stream_get_state(m_stream) == PA_STREAM_READY) {
                if (pa_operation* flushed = pa_stream_flush(m_stream, nullptr, nullptr))
                    pa_operation_unref(flushed);
                Feed();
            }
            return;
        }
        pa_channel_map map;
        pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
        m_stream = pa_stream_new(context, "sound module", &spec, &map);
        if (!m_stream) {
            m_playing.reset();
            return;
        }
        m_spec = spec;
        pa_stream_set_state_callback(
            m_stream, [](pa_stream*, void* self) { static_cast<TSamplePlayer*>(self)->Answered(); }, this);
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

    // The stream's state changed: a sound of another format asked while it was made starts now.
    void Answered()
    {
        if (m_playing && pa_stream_get_state(m_stream) == PA_STREAM_READY) {
            const pa_sample_spec spec = SpecOf(*m_playing);
            if (!pa_sample_spec_equal(&spec, &m_spec)) {
                if (pa_context* context = TSoundConnection::Get().Context())
                    Start(context);
                return;
            }
        }
        Feed();
    }

    // Writes what the stream takes of the sound; the whole of it handed over, it plays however
    // short it is.
    void Feed()
    {
        if (!m_stream || !m_playing)
            return;
        const pa_stream_state_t state = pa_stream_get_state(m_stream);
        if (!PA_STREAM_IS_GOOD(state)) {
            m_playing.reset();   // the stream was refused, or its server went
            return;
        }
        if (state != PA_STREAM_READY)
            return;
        const size_t room = pa_stream_writable_size(m_stream);
        const size_t frame = pa_frame_size(&m_spec);
        const size_t left = size_t(m_playing->frames.size()) - m_written;
        const size_t size = room == size_t(-1) ? 0 : std::min(room, left) / frame * frame;
        if (size > 0 &&
            pa_stream_write(m_stream, m_playing->frames.constData() + m_written, size, nullptr, 0, PA_SEEK_RELATIVE) == 0)
            m_written += size;
        if (m_written < size_t(m_playing->frames.size()))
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
    size_t m_written = 0;
    pa_stream* m_stream = nullptr;
    pa_sample_spec m_spec{};
};

TSamplePlayer& Player()
{
    // Made when the first sound is read, at a run's start: the step only plays.
    static TSamplePlayer* const player = new TSamplePlayer;
    return *player;
}

} // namespace

std::shared_ptr<const TSoundSample> SoundSampleOf(const QByteArray& wave)
{
    if (wave.size() < 12 || !wave.startsWith("RIFF") || wave.mid(8, 4) != "WAVE")
        return nullptr;
    const char* const at = wave.constData();
    pa_sample_spec spec{};
    spec.format = PA_SAMPLE_INVALID;
    for (qint64 chunk = 12; chunk + 8 <= wave.size();) {
        const QByteArray id = wave.mid(chunk, 4);
        const qint64 told = qFromLittleEndian<quint32>(at + chunk + 4);
        const qint64 body = chunk + 8;
        // What the file holds of it, whatever its size says.
        const qint64 held = std::min<qint64>(told, wave.size() - body);
        if (id == "fmt " && held >= 16) {
            quint16 tag = qFromLittleEndian<quint16>(at + body);
            const quint16 channels = qFromLittleEndian<quint16>(at + body + 2);
            const quint16 bits = qFromLittleEndian<quint16>(at + body + 14);
            // WAVE_FORMAT_EXTENSIBLE names its tag in the first bytes of its subformat.
            if (tag == 0xfffe && held >= 40)
                tag = qFromLittleEndian<quint16>(at + body + 24);
            spec.format = FormatOf(tag, bits);
            spec.rate = qFromLittleEndian<quint32>(at + body + 4);
            spec.channels = uint8_t(std::min<quint16>(channels, 255));
            const bool whole = qFromLittleEndian<quint16>(at + body + 12) == channels * (bits / 8);
            if (channels > PA_CHANNELS_MAX || !whole || !pa_sample_spec_valid(&spec))
                return nullptr;
        } else if (id == "data" && spec.format != PA_SAMPLE_INVALID) {
            auto sample = std::make_shared<TSoundSample>();
            sample->format = spec.format;
            sample->rate = spec.rate;
            sample->channels = spec.channels;
            sample->frames = wave.mid(body, held - held % qint64(pa_frame_size(&spec)));
            return sample;
        }
        // After the chunk and its pad byte.
        chunk = body + told + (told & 1);
    }
    return nullptr;
}

std::shared_ptr<const TSoundSample> ReadSoundSample(const QString& file)
{
    Player();
    QByteArray bytes;
    if (!ReadWholeFile(file, kSoundMost, &bytes))
        return nullptr;
    return SoundSampleOf(bytes);
}

void PlaySoundSample(const std::shared_ptr<const TSoundSample>& sample)
{
    Player().Play(sample);
}
