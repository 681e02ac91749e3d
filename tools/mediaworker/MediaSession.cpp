#include "MediaSession.h"

#include "SoundOutput.h"

#include <algorithm>
#include <chrono>
#include <memory>

#include <unistd.h>

using media_wire::TToProgram;
using media_wire::TToWorker;
using media_wire::TWriter;

namespace {

thread_local uint32_t t_medium = 0;

using TClock = std::chrono::steady_clock;

// Sound written at a time, in frames (20 ms).
constexpr size_t kChunk = kSoundRate / 50;
// What is decoded ahead while playing.
constexpr int64_t kSoundAheadMs = 300;
constexpr size_t kPicturesAhead = 8;
constexpr int64_t kMostSoundAheadMs = 3000;
// How often the position is sent while playing, and a picture at most.
constexpr auto kPositionEvery = std::chrono::milliseconds(50);
constexpr auto kPictureEvery = std::chrono::milliseconds(20);
// A sound server that has not answered for this long since its stall was found is told: the
// medium plays on without sound, and is heard again should the server answer.
constexpr auto kStallTold = std::chrono::seconds(5);

int64_t SoundQueuedMs(const TMediaDecoder& decoder)
{
    return int64_t(decoder.sound.size() / kSoundChannels) * 1000 / kSoundRate;
}

} // namespace

uint32_t CurrentMedium()
{
    return t_medium;
}

TMediaSession::TMediaSession(uint32_t medium, TSender& sender, TMediumBytes bytes, int sound, std::string reader,
                             std::string ending, int boxWidth, int boxHeight)
    : m_medium(medium)
    , m_sender(sender)
    , m_sound(sound)
    , m_reader(std::move(reader))
    , m_ending(std::move(ending))
    , m_boxWidth(boxWidth)
    , m_boxHeight(boxHeight)
{
    m_thread = std::thread([this, b = std::move(bytes)]() mutable { Run(std::move(b)); });
}

TMediaSession::~TMediaSession()
{
    // FFmpeg's reading of the medium and every wait on the sound server stop at once: a medium
    // closed while it opens or plays holds the process's main thread no longer than a picture's
    // decoding, whatever the sound server does.
    m_closed = true;
    m_sound.Stop();
    m_sender.Shut(m_channel);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
}

void TMediaSession::Command(TToWorker kind, int64_t value, int width, int height)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_commands.push_back({kind, value, width, height});
    }
    m_wake.notify_all();
}

void TMediaSession::Run(TMediumBytes bytes)
{
    t_medium = m_medium;
    const auto send = [this](TWriter& message) { m_sender.Send(m_channel, std::move(message.Done())); };
    TMediaDecoder decoder;
    decoder.SetBox(m_boxWidth, m_boxHeight);
    decoder.StopWhen(&m_closed);
    media_wire::TFault fault = media_wire::TFault::Unreadable;
    int width = 0, height = 0;
    if (!decoder.Open(std::move(bytes), m_reader, m_ending, &fault, &width, &height)) {
        TWriter failed(uint8_t(TToProgram::Failed), m_medium);
        send(failed.U8(uint8_t(fault)).U32(uint32_t(std::max(width, 0))).U32(uint32_t(std::max(height, 0))));
        std::unique_lock<std::mutex> lock(m_mutex);
        m_wake.wait(lock, [this] { return m_quit; });
        return;
    }
    const int64_t length = decoder.LengthMs();
    {
        uint8_t holds = 0;
        if (decoder.HasSound())
            holds |= media_wire::kHasSound;
        if (decoder.HasPictures())
            holds |= media_wire::kHasPictures;
        if (decoder.PicturesUnread())
            holds |= media_wire::kPicturesUnread;
        TWriter loaded(uint8_t(TToProgram::Loaded), m_medium);
        send(loaded.I64(length).U8(holds).U32(uint32_t(decoder.VideoWidth())).U32(uint32_t(decoder.VideoHeight())));
    }

    bool playing = false, ended = false;
    bool wantPicture = decoder.HasPictures();
    int64_t position = 0;
    std::unique_ptr<TSoundOutput> output;
    // The server stopped answering: the clock runs on its own until it answers again, and the
    // sound goes on from there.
    bool stalled = false;
    TClock::time_point stalledSince{};
    int64_t writtenMs = 0;   // where the sound written to the output ends
    int64_t anchorMs = 0;    // the clock without sound: the position at anchorTime
    TClock::time_point anchorTime = TClock::now();
    TClock::time_point positionSent{}, pictureSent{};
    std::vector<int16_t> chunk(kChunk * kSoundChannels);
    size_t held = 0;   // frames of the chunk the server has not taken yet: written first
    uint32_t taken = 0;   // commands taken: what is sent after says so

    const auto sendPosition = [&] {
        TWriter message(uint8_t(TToProgram::Position), m_medium);
        send(message.I64(position).U8(playing ? 1 : 0).U32(taken));
        positionSent = TClock::now();
    };
    const auto sendPicture = [&](const TPicture& picture) {
        TWriter message(uint8_t(TToProgram::Picture), m_medium);
        message.I64(picture.ms).U16(uint16_t(picture.width)).U16(uint16_t(picture.height));
        send(message.Bytes(picture.pixels.data(), picture.pixels.size()));
        pictureSent = TClock::now();
    };
    // Whether it plays without sound and why, or with it again, told as that changes.
    auto told = media_wire::TSilence::Heard;
    const auto tell = [&](media_wire::TSilence why) {
        if (told == why || m_closed)
            return;
        told = why;
        TWriter message(uint8_t(TToProgram::Silent), m_medium);
        send(message.U8(uint8_t(why)));
    };
    // The stream's loss: the server went, or dropped it.
    const auto lose = [&](TSoundOutput::TWritten why) {
        output.reset();
        tell(why == TSoundOutput::TWritten::Ended ? media_wire::TSilence::Ended : media_wire::TSilence::Refused);
    };
    const auto limit = [length](int64_t ms) { return std::max<int64_t>(0, length > 0 ? std::min(ms, length) : ms); };
    const auto restart = [&](int64_t ms) {
        held = 0;
        anchorMs = writtenMs = ms;
        anchorTime = TClock::now();
    };

    // The first picture at once: the program shows it until it asks for another.
    if (!decoder.pictures.empty()) {
        sendPicture(decoder.pictures.front());
        decoder.pictures.pop_front();
        wantPicture = false;
    }
    for (;;) {
        std::deque<TCommand> commands;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            if (!playing && !wantPicture)
                m_wake.wait(lock, [this] { return m_quit || !m_commands.empty(); });
            if (m_quit)
                return;
            commands.swap(m_commands);
        }
        for (const TCommand& c : commands) {
            ++taken;
            switch (c.kind) {
            case TToWorker::Play:
                if (playing)
                    break;
                if (ended) {
                    decoder.Seek(0);
                    position = 0;
                    ended = false;
                }
                playing = true;
                if (decoder.HasSound()) {
                    // At each play: the stream it has while that still plays, else one on the
                    // connection as it is now (a server started again, or since).
                    sound_wire::TOpened why = sound_wire::TOpened::Refused;
                    output = TSoundOutput::Open(m_sound, &why);
                    if (!output)
                        tell(why == sound_wire::TOpened::NoOutput     ? media_wire::TSilence::NoOutput
                             : why == sound_wire::TOpened::Unanswered ? media_wire::TSilence::NotAnswering
                                                                      : media_wire::TSilence::Refused);
                    else if (!stalled)
                        tell(media_wire::TSilence::Heard);
                }
                restart(position);
                sendPosition();
                break;
            case TToWorker::Pause:
                if (!playing)
                    break;
                playing = false;
                if (output && !stalled) {
                    // What the server still held is not heard: the medium goes on from what was.
                    output->Flush();
                    decoder.Seek(position);
                    held = 0;
                }
                sendPosition();
                break;
            case TToWorker::Seek:
                position = limit(c.value);
                decoder.Seek(position);
                ended = false;
                wantPicture = decoder.HasPictures();
                if (output && !stalled)
                    output->Flush();
                restart(position);
                sendPosition();
                break;
            case TToWorker::Resize:
                decoder.SetBox(c.width, c.height);
                break;
            default:
                break;
            }
        }

        // Decoded ahead, within bounds.
        const auto needMore = [&] {
            if (decoder.Ended() || decoder.pictures.size() >= kPicturesAhead)
                return false;
            if (wantPicture)
                return decoder.pictures.empty();
            if (SoundQueuedMs(decoder) > kMostSoundAheadMs)
                return false;
            return playing && ((decoder.HasSound() && SoundQueuedMs(decoder) < kSoundAheadMs) ||
                               (decoder.HasPictures() && decoder.pictures.size() < 3));
        };
        for (int budget = 64; budget > 0 && needMore(); --budget) {
            decoder.Step();
            // Looking far for a picture, the sound before it is not kept without bound.
            auto& sound = decoder.sound;
            if (SoundQueuedMs(decoder) > kMostSoundAheadMs) {
                const size_t dropped = sound.size() / kSoundChannels / 2;
                sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(dropped * kSoundChannels));
                decoder.soundMs += int64_t(dropped) * 1000 / kSoundRate;
            }
        }

        if (wantPicture && !decoder.pictures.empty()) {
            sendPicture(decoder.pictures.front());
            if (!playing)
                decoder.pictures.pop_front();
            wantPicture = false;
        } else if (wantPicture && decoder.Ended()) {
            wantPicture = false;
        }
        if (!playing)
            continue;

        if (output && stalled) {
            const TSoundOutput::TWritten answer = output->Answering();
            if (answer == TSoundOutput::TWritten::Gone || answer == TSoundOutput::TWritten::Ended) {
                stalled = false;
                lose(answer);
            } else if (answer == TSoundOutput::TWritten::All) {
                stalled = false;
                output->Flush();   // what it held from before the stall is past
                restart(position);
                tell(media_wire::TSilence::Heard);
            } else if (TClock::now() - stalledSince >= kStallTold) {
                tell(media_wire::TSilence::Unanswered);
            }
        }
        int64_t clock = 0;
        if (output && !stalled) {
            // The next 20 ms of sound, or silence where the medium has none then; or the chunk
            // the server did not take yet.
            size_t frames = held;
            auto& sound = decoder.sound;
            if (held == 0) {
                frames = kChunk;
                if (!sound.empty() && decoder.soundMs < writtenMs) {
                    const size_t late = std::min<size_t>(size_t((writtenMs - decoder.soundMs) * kSoundRate / 1000),
                                                         sound.size() / kSoundChannels);
                    sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(late * kSoundChannels));
                    decoder.soundMs += int64_t(late) * 1000 / kSoundRate;
                }
                const bool starved = sound.empty() && needMore();
                if (starved)
                    continue;   // decoded first
                if (!sound.empty() && decoder.soundMs <= writtenMs + 1) {
                    frames = std::min(kChunk, sound.size() / kSoundChannels);
                    std::copy(sound.begin(), sound.begin() + std::ptrdiff_t(frames * kSoundChannels), chunk.begin());
                    sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(frames * kSoundChannels));
                    decoder.soundMs += int64_t(frames) * 1000 / kSoundRate;
                } else {
                    std::fill(chunk.begin(), chunk.end(), int16_t(0));
                    if (!sound.empty())
                        frames = std::min<size_t>(kChunk, size_t((decoder.soundMs - writtenMs) * kSoundRate / 1000) + 1);
                }
            }
            const TSoundOutput::TWritten written = output->Write(chunk.data(), frames);
            if (written == TSoundOutput::TWritten::Gone || written == TSoundOutput::TWritten::Ended) {
                lose(written);   // the clock runs on its own, until the next play asks again
                restart(position);
                continue;
            }
            if (written == TSoundOutput::TWritten::Unanswered) {
                stalled = true;
                stalledSince = TClock::now();
                restart(position);
                continue;
            }
            held = written == TSoundOutput::TWritten::NotYet ? frames : 0;
            if (held > 0) {
                // The medium stays where it is until the server reads its stream.
                if (TClock::now() - positionSent >= kPositionEvery)
                    sendPosition();
                continue;
            }
            writtenMs += int64_t(frames) * 1000 / kSoundRate;
            clock = std::max(anchorMs, writtenMs - output->LatencyMs());
        } else {
            clock = anchorMs + std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - anchorTime).count();
            // Without a sound output the sound is passed over as the clock goes.
            auto& sound = decoder.sound;
            const int64_t passed = std::min<int64_t>(std::max<int64_t>(0, (clock - decoder.soundMs) * kSoundRate / 1000),
                                                     int64_t(sound.size() / kSoundChannels));
            sound.erase(sound.begin(), sound.begin() + std::ptrdiff_t(passed * kSoundChannels));
            decoder.soundMs += passed * 1000 / kSoundRate;
        }
        position = limit(clock);

        // The last picture due.
        const TPicture* due = nullptr;
        TPicture latest;
        while (!decoder.pictures.empty() && decoder.pictures.front().ms <= clock) {
            latest = std::move(decoder.pictures.front());
            decoder.pictures.pop_front();
            due = &latest;
        }
        const auto now = TClock::now();
        if (due && now - pictureSent >= kPictureEvery)
            sendPicture(*due);
        if (now - positionSent >= kPositionEvery)
            sendPosition();

        const bool sounding = output && !stalled;
        const bool soundDone = !sounding || decoder.sound.empty();
        if (decoder.Ended() && soundDone && decoder.pictures.empty() && (length <= 0 || clock >= length || sounding)) {
            if (sounding) {
                // Silence after the last sample, so that the server's buffer fills and plays it.
                std::fill(chunk.begin(), chunk.end(), int16_t(0));
                bool heard = true;
                for (int64_t ms = 0; ms < 2 * TSoundOutput::kBufferMs && heard; ms += 20) {
                    const TSoundOutput::TWritten written = output->Write(chunk.data(), kChunk);
                    heard = written == TSoundOutput::TWritten::All || written == TSoundOutput::TWritten::NotYet;
                }
                if (heard)
                    output->Drain();
            }
            playing = false;
            ended = true;
            position = length > 0 ? length : clock;
            sendPosition();
            TWriter message(uint8_t(TToProgram::Ended), m_medium);
            send(message.U32(taken));
            continue;
        }
        if (!sounding) {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait_for(lock, std::chrono::milliseconds(10), [this] { return m_quit || !m_commands.empty(); });
        }
    }
}
