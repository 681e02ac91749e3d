#pragma once
// The program's media process (tools/mediaworker: the program "tvmedia" beside this one), in
// which every medium of the media players is read, decoded and played: whatever FFmpeg does
// with a medium's streams and decoders happens there, not in the program, which only plays the
// sound it decoded (TSoundRelay), on a socket a medium. One process
// serves all the media of the program; it is started, through the code gate, when the first
// medium is opened (a program without media starts none), and again when one is opened or
// played after it ended.
//
// The window never waits for it: its messages are read as they come, by the window's event
// loop, without blocking, and written as the socket takes them. It is bounded: it must answer a
// ping, open or seek a medium and report a playing medium's position within set times, and its
// memory must stay below a bound; otherwise it is ended, at once (the pings and their answers
// go on a socket of their own, so that a process whose media's messages wait for the window to
// read them is not taken for a hung one). Ended (or ended by a fault of its own), each medium it
// worked on is told why, where the process says which medium the fault came from or the bound
// names it, else every medium waiting for it; the others are told only that they must be opened
// anew.
// Everything it sends is judged by the medium it is about (TMediaProcessClient), as a
// stranger's; one that reads it as wrong ends the process.

#include "platform/MediaSandbox.h"
#include "platform/MediaWire.h"
#include "platform/OpenedFile.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <vector>

class QSocketNotifier;
class QTimer;
class TChildProgram;
class TSoundRelay;

// The media program beside the running program ("tvmedia").
QString MediaProgramFile();
// Tests start another program in its place (empty: tvmedia again).
void SetMediaProgramForTesting(const QString& file);

// Why the media process lost a medium.
enum class TMediaLoss {
    Again,      // the process ended for another medium: open it anew
    Ended,      // the process ended (a fault) while working on it
    Hung,       // it did not answer in time
    Memory,     // the process took more memory than it may
    BadAnswer,  // it sent what no medium's messages may be
    NotStarted, // the media program could not be started
};

class TMediaProcessClient {
public:
    virtual ~TMediaProcessClient() = default;
    // A message about this medium; false when it is not what such a message may be.
    virtual bool MediaMessage(media_wire::TToProgram kind, media_wire::TReader& content) = 0;
    // The process lost the medium.
    virtual void MediaLost(TMediaLoss why) = 0;
};

// The bounds of the media process; tests may narrow them.
struct TMediaProcessBounds {
    int answerMs = 5000;     // a ping's answer
    int openMs = 15000;      // a medium opened or sought
    int playingMs = 5000;    // between two positions of a playing medium
    int64_t memoryBytes = (int64_t(1) << 30) * (media_wire::kAddressSanitized ? 3 : 1);
    int pingEveryMs = 1000;
    int watchEveryMs = 200;
};
TMediaProcessBounds& MediaProcessBounds();

class TMediaProcess : public QObject {
public:
    // The program's one media process (not started until a medium needs it).
    static TMediaProcess& Instance();
    ~TMediaProcess() override;

    uint32_t Add(TMediaProcessClient* client);
    // The medium goes: the process is told to close it.
    void Remove(uint32_t medium);
    // Sends a message about a medium; starts the process first when none runs. False when it
    // cannot be started: the medium is told NotStarted then, with the reason in StartError.
    bool Send(uint32_t medium, const std::vector<uint8_t>& message);
    // Sends a medium's Open with its file (duplicated) and a socket for its sound, whose sound
    // the program plays (TSoundRelay); as Send.
    bool Open(uint32_t medium, const std::vector<uint8_t>& message, int file);
    // Sends a message that says where a running medium is to be now (a seek), where only the
    // newest counts: when the medium's last message still waits whole to be sent and is of the
    // same kind and size, it takes this one's bytes instead, so that a medium sought at every
    // step waits with one such message at most, and the order of its others stays. True when it
    // went as a message of its own (the process takes it as one more command); false when it
    // took the waiting one's place, or no process runs.
    bool SendLatest(uint32_t medium, const std::vector<uint8_t>& message);
    // Messages waiting to be sent whole.
    size_t Waiting() const { return m_out.size(); }
    // The medium waits for an answer within ms (0: no longer); the process is ended as hung,
    // at this medium's fault, when none comes in time. While it waits, a later command does not
    // put the deadline off: a medium sought at every step still has it judged.
    void Expect(uint32_t medium, int ms);
    // How long a start must wait now, so that the process starts at most once a second.
    int64_t StartWaitMs() const;
    // The fault records read when the process was last lost.
    size_t FaultRecordsRead() const { return m_faultRecordsRead; }
    // The layers that bound the running process, as it told them (none: all off).
    const media_sandbox::TLayers& Layers() const { return m_layers; }
    // Why the media program could not be started, in the user's language.
    const QString& StartError() const { return m_startError; }
    // The running process's id, 0 when none runs.
    qint64 Pid() const;
    // Ends the process (the program's end).
    void End();
    // Ends the process where one was made.
    static void EndRunning();

private:
    TMediaProcess();
    bool Start();
    void Read();
    // Takes the whole messages read, at most those left of a read's share; false when the
    // process was lost over one.
    bool TakeMessages(size_t& left);
    // The process's layers, told once; false when it is no such message.
    bool TakeLayers(const media_wire::THead& head, media_wire::TReader& content);
    void Write();
    void Watch();
    // Ends the process; the media it worked on learn why (at fault: those named).
    void Lose(TMediaLoss why, const std::vector<uint32_t>& atFault);
    // Lets go of the ended process: its notifiers, descriptors, messages and deadlines.
    void LetGo();
    // Sends the message of a medium (0: of none), at once while none waits; what the socket does
    // not take waits.
    void QueueMessage(uint32_t medium, const std::vector<uint8_t>& message, std::vector<int> descriptors = {});
    // Writes what the socket takes now of the bytes, the descriptors with the first; the count
    // taken (0 when full, or gone: the reading side learns it).
    size_t SendSome(const uint8_t* bytes, size_t size, const std::vector<int>& descriptors);

    struct TOutgoing {
        std::vector<uint8_t> bytes;
        size_t sent = 0;
        std::vector<int> descriptors;   // owned until sent
    };
    // The media hold two descriptors each (their file and their sound's socket), four while
    // their open waits: the program may hold as many as the system lets it from its first medium
    // on (256 media beside the program's other files passed the usual 1024).
    TManyOpenFiles m_openFiles;
    std::map<uint32_t, TMediaProcessClient*> m_clients;
    std::map<uint32_t, int64_t> m_deadlines;   // ms of the clock
    uint32_t m_next = 1;
    std::unique_ptr<TChildProgram> m_child;
    std::unique_ptr<TSoundRelay> m_sound;   // the sound of the running process's media
    int m_socket = -1, m_faults = -1, m_pings = -1;
    QSocketNotifier* m_readable = nullptr;
    QSocketNotifier* m_writable = nullptr;
    QTimer* m_watch = nullptr;
    std::vector<uint8_t> m_in;
    std::deque<TOutgoing> m_out;
    // The number of m_out's first message in the count of all that waited, and each medium's
    // last waiting message by that count (one below m_outFirst: sent meanwhile).
    uint64_t m_outFirst = 0;
    std::map<uint32_t, uint64_t> m_lastOut;
    uint32_t m_ping = 0;
    int64_t m_pingSent = 0, m_pongAt = 0;
    int64_t m_startedAt = -1;
    size_t m_faultRecordsRead = 0;
    QString m_startError;
    media_sandbox::TLayers m_layers;
    bool m_layersTold = false;
};
