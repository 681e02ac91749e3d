/*
 * Drives one medium in the media process by messages and keeps its state here. Open judges the
 * file and sends it; the answers arrive in MediaMessage, which checks them against the current
 * state and limits before acting on them. Commands are counted, and the process reports how many
 * it has taken, so a late report cannot overwrite what was asked for since. Expect sets the time
 * allowed for the next answer, and 0 ends the wait. A lost medium either fails or is opened anew,
 * and the Loaded message then restores its place.
 */
#include "platform/MediaPlayback.h"

#include "platform/MediaSource.h"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

// The longest medium taken as told: some 31 years in ms.
constexpr int64_t kMostLength = int64_t(1) << 50;

} // namespace

TMediaPlayback::TMediaPlayback()
    : m_medium(TMediaProcess::Instance().Add(this))
    , m_later(std::make_unique<QObject>())
{
    // Needs m_medium, whose id is written into the message.
    MakeSeek();
}

void TMediaPlayback::MakeSeek()
{
    // The 0 only holds the place of the position, which Seek writes over directly behind the
    // header.
    m_seek = media_wire::TWriter(uint8_t(media_wire::TToWorker::Seek), m_medium).I64(0).Done();
}

TMediaPlayback::~TMediaPlayback()
{
    TMediaProcess::Instance().Remove(m_medium);
}

void TMediaPlayback::Changed()
{
    // An empty std::function throws when called, so an unset callback is skipped.
    if (OnChange)
        OnChange();
}

void TMediaPlayback::Close()
{
    TMediaProcess& process = TMediaProcess::Instance();
    if (m_state == TState::Opening || m_state == TState::Loaded) {
        // A medium of its own each time: what the process still sends of the last is not this one's.
        process.Remove(m_medium);
        m_medium = process.Add(this);
        // The seek message carries the medium's id, so a new id needs a new message.
        MakeSeek();
    }
    m_source.reset();
    // A reopening still waiting on its timer finds the state no longer ToOpen and does nothing.
    m_state = TState::None;
    m_length = m_position = 0;
    m_playing = m_restore = m_restorePlaying = false;
    m_picture = QImage();
    m_problem = TProblem::None;
    m_problemSize = QSize();
    m_problemText.clear();
}

void TMediaPlayback::Open(const QString& file, QSize box)
{
    Close();
    m_box = box;
    TMediaRefusal refusal = TMediaRefusal::None;
    m_source = TMediaSource::Open(file, &refusal);
    if (!m_source)
        return Fail(refusal == TMediaRefusal::NotOpened ? TProblem::CannotOpen : TProblem::NotAMedium);
    SendOpen();
}

void TMediaPlayback::SendOpen()
{
    TMediaProcess& process = TMediaProcess::Instance();
    const QByteArray& judged = m_source->Judged();
    media_wire::TWriter message(uint8_t(media_wire::TToWorker::Open), m_medium);
    // The file itself goes along as a handle; the message carries its size and the bytes already
    // judged, preceded by their count. A box without a size is sent as 1 by 1, and one beyond the
    // limits is cut to them.
    message.I64(m_source->size())
        .Text(m_source->Reader().toStdString())
        .Text(m_source->Ending().toStdString())
        .U16(uint16_t(std::clamp(m_box.width(), 1, media_wire::kMostPictureWidth)))
        .U16(uint16_t(std::clamp(m_box.height(), 1, media_wire::kMostPictureHeight)))
        .U32(uint32_t(judged.size()))
        .Bytes(judged.constData(), size_t(judged.size()));
    // Counting starts over with each open. The state changes before the process is asked, since
    // Loaded and Failed are accepted only while Opening.
    m_sent = m_taken = 0;
    m_state = TState::Opening;
    if (!process.Open(m_medium, message.Done(), m_source->Handle())) {
        m_problemText = process.StartError();
        return Fail(TProblem::NotStarted);
    }
    process.Expect(m_medium, MediaProcessBounds().openMs);
}

void TMediaPlayback::OpenAnew()
{
    m_state = TState::ToOpen;
    const auto wait = std::chrono::milliseconds(TMediaProcess::Instance().StartWaitMs());
    // Even a wait of 0 runs from the event loop, not within the current call. The id and state are
    // compared again then, because the medium may have been closed in between; m_later as context
    // drops the timer when this object goes.
    QTimer::singleShot(wait, m_later.get(), [this, medium = m_medium] {
        if (m_medium == medium && m_state == TState::ToOpen && m_source)
            SendOpen();
    });
}

void TMediaPlayback::Fail(TProblem problem)
{
    // Source, length and position are kept, so that Play can open a lost medium anew at its place.
    // Changed comes last, when the callback can see the finished state.
    m_state = TState::Failed;
    m_problem = problem;
    m_playing = false;
    m_picture = QImage();
    TMediaProcess::Instance().Expect(m_medium, 0);
    Changed();
}

void TMediaPlayback::Command(media_wire::TToWorker kind)
{
    media_wire::TWriter message(uint8_t(kind), m_medium);
    if (kind == media_wire::TToWorker::Resize)
        message.U16(uint16_t(std::clamp(m_box.width(), 1, media_wire::kMostPictureWidth)))
            .U16(uint16_t(std::clamp(m_box.height(), 1, media_wire::kMostPictureHeight)));
    // Counted before sending, so that a report can be compared with it.
    ++m_sent;
    TMediaProcess::Instance().Send(m_medium, message.Done());
}

void TMediaPlayback::Play()
{
    // A medium the process lost opens anew, and plays once loaded; what it said stands until
    // then.
    if (Lost() && m_source) {
        m_restore = true;
        m_restorePlaying = true;
        // Further plays while a reopening waits only set the flags and start no second timer.
        if (m_state != TState::ToOpen)
            OpenAnew();
        return;
    }
    if (!Loaded() || m_playing)
        return;
    m_playing = true;
    Command(media_wire::TToWorker::Play);
    // The first report after a play gets openMs on top; once reports come in, MediaMessage allows
    // playingMs alone.
    TMediaProcess::Instance().Expect(m_medium, MediaProcessBounds().playingMs + MediaProcessBounds().openMs);
}

void TMediaPlayback::Pause()
{
    if (!Loaded() || !m_playing)
        return;
    m_playing = false;
    Command(media_wire::TToWorker::Pause);
    TMediaProcess::Instance().Expect(m_medium, MediaProcessBounds().openMs);
}

void TMediaPlayback::Seek(int64_t ms)
{
    // A medium the process lost plays from there when it is played.
    if (Lost())
        m_position = std::clamp<int64_t>(ms, 0, m_length);
    if (!Loaded())
        return;
    // With a length of 10000, a seek to 12000 lands on 10000 and one to -5 on 0.
    m_position = std::clamp<int64_t>(ms, 0, m_length);
    // Sought at every step of a run: a seek still waiting is given the newest position, and no
    // message is made for it.
    TMediaProcess& process = TMediaProcess::Instance();
    media_wire::PutI64(m_seek.data() + media_wire::kHeaderSize, m_position);
    // A seek that only replaces the position of a waiting one is no new command. Counting it would
    // leave the process's count below m_sent, and its later positions would all be dropped as
    // outdated.
    if (process.SendLatest(m_medium, m_seek))
        ++m_sent;
    process.Expect(m_medium, MediaProcessBounds().openMs);
}

void TMediaPlayback::Resize(QSize box)
{
    if (box == m_box)
        return;
    // Kept in every state, as SendOpen puts it into the next open message.
    m_box = box;
    if (Loaded())
        Command(media_wire::TToWorker::Resize);
}

// Returns false for a message it does not accept: incomplete, of an unknown kind, out of range or
// not fitting the state.
bool TMediaPlayback::MediaMessage(media_wire::TToProgram kind, media_wire::TReader& r)
{
    TMediaProcess& process = TMediaProcess::Instance();
    switch (kind) {
    case media_wire::TToProgram::Loaded: {
        const int64_t length = r.I64();
        const uint8_t holds = r.U8();
        const uint32_t width = r.U32(), height = r.U32();
        // Only the three lowest bits of holds may be set, so 8 is refused. A size of 0 by 0
        // passes; any other must be decodable.
        if (!r.Whole() || m_state != TState::Opening || length < 0 || length > kMostLength || (holds & ~7) != 0 ||
            ((width != 0 || height != 0) && !media_wire::PictureSizeDecodable(width, height)))
            return false;
        m_state = TState::Loaded;
        m_length = length;
        m_playing = false;
        m_taken = 0;
        process.Expect(m_medium, 0);
        m_problem = (holds & media_wire::kPicturesUnread) && !(holds & media_wire::kHasPictures) &&
                            (holds & media_wire::kHasSound)
                        ? TProblem::PicturesUnread
                        : TProblem::None;
        if (m_restore) {
            // Opened anew: where it was, as it was.
            m_restore = false;
            // Works only now that state and length are set: Seek clamps to the new length, and
            // Play needs a loaded medium that is not playing.
            Seek(m_position);
            if (m_restorePlaying)
                Play();
            m_restorePlaying = false;
        } else if (OnLoaded) {
            // Not called after a restore, where going to the middle would lose the place. A first
            // open that had to be repeated still comes here.
            OnLoaded();
        }
        Changed();
        return true;
    }
    case media_wire::TToProgram::Failed: {
        const uint8_t fault = r.U8();
        const uint32_t width = r.U32(), height = r.U32();
        // A size as FFmpeg keeps it (an int), however large a header said it is.
        if (!r.Whole() || m_state != TState::Opening || width > uint32_t(INT32_MAX) || height > uint32_t(INT32_MAX))
            return false;
        if (fault == uint8_t(media_wire::TFault::TooLarge)) {
            // Set before Fail, whose callback may already ask for the size.
            m_problemSize = QSize(int(width), int(height));
            Fail(TProblem::TooLarge);
        } else if (fault == uint8_t(media_wire::TFault::Unreadable)) {
            Fail(TProblem::Unreadable);
        } else {
            return false;
        }
        return true;
    }
    case media_wire::TToProgram::Position: {
        const int64_t ms = r.I64();
        const uint8_t playing = r.U8();
        const uint32_t taken = r.U32();
        if (!r.Whole() || m_state != TState::Loaded || ms < 0 || ms > kMostLength || playing > 1 || taken > m_sent)
            return false;
        const bool tookMore = taken > m_taken;
        m_taken = std::max(m_taken, taken);
        // With 5 commands sent and 4 taken, the position is dropped; if 3 were taken before, the
        // wait for the fifth starts over.
        if (taken < m_sent) {
            // Said before the last command; having taken more, the rest is waited for anew.
            if (tookMore) {
                process.Expect(m_medium, 0);
                process.Expect(m_medium, MediaProcessBounds().openMs);
            }
            return true;
        }
        // A length of 0 sets no upper bound, and the position is taken as told.
        m_position = m_length > 0 ? std::min(ms, m_length) : ms;
        m_playing = playing != 0;
        process.Expect(m_medium, 0);
        process.Expect(m_medium, m_playing ? MediaProcessBounds().playingMs : 0);
        return true;
    }
    case media_wire::TToProgram::Picture: {
        const int64_t ms = r.I64();
        const int width = r.U16(), height = r.U16();
        // Checked before the multiplication, which bounds the byte count: 320 by 240 at 4 bytes a
        // pixel is 307200.
        if (width < 1 || height < 1 || width > media_wire::kMostPictureWidth ||
            height > media_wire::kMostPictureHeight || ms < 0 || ms > kMostLength)
            return false;
        const uint8_t* pixels = r.Bytes(size_t(width) * size_t(height) * 4);
        if (!pixels || !r.Whole() || m_state != TState::Loaded)
            return false;
        QImage picture(width, height, QImage::Format_RGB32);
        // Copied row by row through scanLine, which leaves the distance between rows to QImage.
        for (int y = 0; y < height; ++y)
            std::memcpy(picture.scanLine(y), pixels + size_t(y) * size_t(width) * 4, size_t(width) * 4);
        m_picture = std::move(picture);
        Changed();
        return true;
    }
    case media_wire::TToProgram::Ended: {
        const uint32_t taken = r.U32();
        if (!r.Whole() || m_state != TState::Loaded || taken > m_sent)
            return false;
        // An end reported before the last command was taken is passed over: a seek back may have
        // been on its way, and the medium plays on from there.
        if (taken == m_sent) {
            m_playing = false;
            m_position = m_length;
            process.Expect(m_medium, 0);
            Changed();
        }
        return true;
    }
    case media_wire::TToProgram::Silent: {
        const uint8_t why = r.U8();
        // In the order of TSilence from NoOutput to Heard, the last of which clears the problem.
        // The range check below keeps the index inside, so a change to that enum has to be made
        // here too.
        static constexpr TProblem kSilences[] = {TProblem::NoSoundOutput, TProblem::SoundRefused,
                                                 TProblem::SoundUnanswered, TProblem::SoundNotAnswering,
                                                 TProblem::SoundEnded, TProblem::None};
        if (!r.Whole() || m_state != TState::Loaded || why < uint8_t(media_wire::TSilence::NoOutput) ||
            why > uint8_t(media_wire::TSilence::Heard))
            return false;
        // Said while it is so: a word of its own it had (its pictures unread) stands.
        if (m_problem == TProblem::None || Silent()) {
            m_problem = kSilences[why - uint8_t(media_wire::TSilence::NoOutput)];
            Changed();
        }
        return true;
    }
    default:
        return false;
    }
}

void TMediaPlayback::MediaLost(TMediaLoss why)
{
    // A medium that has failed or is already lost keeps its first reason.
    if (m_state != TState::Opening && m_state != TState::Loaded)
        return;
    // Another medium's fault: opened anew where it was, once the window's thread is free (and
    // lost again while it opens, still where it was and as it was).
    if (why == TMediaLoss::Again) {
        // Both are read before the state is overwritten. A paused medium just stays Lost until the
        // next Play.
        const bool wasPlaying = m_playing;
        const bool wasOpening = m_state == TState::Opening;
        m_state = TState::Lost;
        m_playing = false;
        if (wasPlaying || wasOpening) {
            // A loaded medium is to be restored; one lost while opening keeps what was noted
            // before, so a first open still ends in OnLoaded.
            m_restore = m_restore || !wasOpening;
            m_restorePlaying = m_restorePlaying || wasPlaying;
            OpenAnew();
        }
        return;
    }
    // Indexed by the value of TMediaLoss, so the order must follow that enum.
    static constexpr TProblem kProblems[] = {TProblem::None,   TProblem::Ended,     TProblem::Hung,
                                             TProblem::Memory, TProblem::BadAnswer, TProblem::NotStarted};
    Fail(kProblems[int(why)]);
}
