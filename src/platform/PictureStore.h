#pragma once
// The pictures of files, decoded away from the window's thread and kept (platform/Picture.h
// decodes them). An element that shows a file's picture asks here: it gets the picture at once
// when it is there, else it is called back when it comes. So neither the window nor a run waits
// for a decode, and a projector stepping through its list while a run steps decodes each file
// once. Besides a file's picture it decodes an icon file's pictures (each size) and the bytes of
// a picture a project holds: every picture the program shows from a project is decoded here.
// A file's picture is kept with the identity of the file it was read from (device, inode, size,
// change time, as the decode found them before reading), and each ask looks at the file once
// (one stat): a file changed since is read anew, away from the window, and whoever asks is shown
// the picture read before until the new one comes, and is called then. An unchanged file is not
// read again.
// A picture of 1 or 8 bits a pixel (colour numbers, grey levels) is kept as it was decoded, and
// is converted only where it is drawn (platform/PictureDrawing.h); others are kept at 32 bits.
// A decode still running kDeadlineMs after it began is given up: the picture is not shown and says
// why, and its thread is let go; another takes its place, so a read that never returns (a network
// file system that hangs) holds up no picture after it. A thread let go still decodes, and the
// threads are bounded (kMaxThreads): once every one of them waits in such a read, a picture asked
// for is not shown, saying which files wait. Nor is a file read on a file system (the device of its
// identity) where kMaxWaitingOnDevice reads wait so: it is refused, naming those files, and takes
// no thread from the pictures of other file systems. When a let-go decode ends the picture it
// decoded is shown after all, and the pictures refused for want of a thread are decoded: whoever
// asked for them is called again. What is kept is bounded: beyond kKeptBytes the pictures asked for
// longest ago go, and are decoded again when asked for; a picture that an element still holds
// counts against the bound as long as it stays, and does not go (going, it would free nothing). In
// the GUI thread only. A decode thread touches only what it shares with the store and what its
// decode owns; the program's end waits a moment for the decodes still running and says whether one
// still runs (it must then end the process without tearing down what that decode may touch).

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSize>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>

#include "platform/Picture.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

enum class TPictureState { Coming, Shown, NotShown };

struct TFilePicture {
    TPictureState State = TPictureState::Coming;
    QImage Picture;         // when Shown, not as an icon: as kept (see above), shared
    QIcon Icon;             // when Shown and asked for as an icon: each size the file brings
    QString Why;            // when NotShown
    bool ReadAnew = false;  // the file changed and is being read anew: `ready` is called then
};

// What is decoded: a file's picture, an icon file's pictures, or the bytes of a picture.
struct TPictureSource {
    TPictureSource() = default;
    explicit TPictureSource(QString file, TPictureUse use = TPictureUse::Shown, QByteArray bytes = {})
        : File(std::move(file)), Use(use), Bytes(std::move(bytes))
    {
    }
    QString File;
    TPictureUse Use = TPictureUse::Shown;  // Icon: each size, as ReadIconFile
    QByteArray Bytes;                      // when not empty, these are decoded, not File
    QSize Size;  // when valid: the picture is brought to this size (its proportions not kept)
};

// The pictures of the source: one, or an icon's sizes; none, and *why, when not shown.
QList<QImage> DecodePictureSource(const TPictureSource& source, QString* why);

// What a file is as one stat finds it: the same file unchanged has the same identity. A name
// that leads to no file has the identity of none.
struct TFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    bool operator==(const TFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec;
    }
};

class TPictureStore {
public:
    static constexpr int kDeadlineMs = 20000;
    static constexpr qint64 kKeptBytes = qint64(512) * 1024 * 1024;
    // Two decode at a time, those let go not counted: a list of large pictures does not take
    // every core from the run.
    static constexpr int kThreads = 2;
    // The threads at most, those let go included: so many reads that never return (each a file
    // of its own) leave none to decode.
    static constexpr int kMaxThreads = 8;
    // The reads past their deadline on one file system after which its files are refused: two
    // that wait tell that it hangs, and a third would wait too. Reads of it begun before may
    // come to wait as well, up to kThreads more; the other file systems keep the rest.
    static constexpr int kMaxWaitingOnDevice = 2;
    // How long the end waits for the decodes still running.
    static constexpr int kEndWaitMs = 2000;

    // How a source is decoded, in a thread of the store's: DecodePictureSource.
    using TDecoder = std::function<QList<QImage>(const TPictureSource& source, QString* why)>;
    // How a file's identity is found, in the window's thread and in a decode's.
    using TIdentify = std::function<TFileIdentity(const QString& file)>;

    TPictureStore();
    ~TPictureStore();
    TPictureStore(const TPictureStore&) = delete;
    TPictureStore& operator=(const TPictureStore&) = delete;

    // The file's picture as far as it is decoded. Coming: its decode runs (begun now when it was
    // not), and `ready` is called once it is there, unless `context` is gone by then; one call
    // a context, however often it asks meanwhile (the first `ready` given). A file changed since
    // its picture was read is read anew: the picture read before is answered, and `ready` is
    // called when the new one is there. A picture not shown for want of time or of a thread
    // calls `ready` again once it is there.
    TFilePicture Find(const TPictureSource& source, QObject* context, std::function<void()> ready);
    TFilePicture Find(const QString& file, QObject* context, std::function<void()> ready)
    {
        return Find(TPictureSource(file), context, std::move(ready));
    }
    // Forgets every picture kept (a project is made new or read); those being read are left to
    // come, so that whoever waits for them is called.
    void ForgetAll();

    // Hands over the decodes that ended: their pictures are kept and whoever waits is called,
    // now (where a window shows before the event loop runs).
    void HandOver();
    // Waits for every decode begun but those given up at their deadline, and hands over what
    // came, also what is read anew as it came (tests, fuzzing).
    void WaitForDecodes();
    // The end: no decode begins or is handed over from now on, and those running (let go ones
    // too) are waited for up to waitMs. False when one still runs then. The store going does so
    // with the end's wait.
    bool EndDecodes(int waitMs);
    // How many decodes began so far.
    int Decodes() const { return m_decodes; }
    // Threads taking decodes, and threads let go whose decode has not ended yet.
    struct TThreadCount {
        int Serving = 0;
        int LetGo = 0;
    };
    TThreadCount Threads() const;
    // Another decoder, deadline and end's wait (tests); empty: the usual one. Forgets what was
    // kept.
    void SetDecoder(TDecoder decoder, int deadlineMs = kDeadlineMs, int endWaitMs = kEndWaitMs);
    // Another way of finding a file's identity (tests); empty: its stat. Forgets what was kept.
    void SetIdentify(TIdentify identify);
    // Another hash of a picture's bytes (tests); empty: the usual one. Forgets what was kept.
    using TBytesHash = std::function<size_t(const QByteArray& bytes)>;
    void SetBytesHash(TBytesHash hash);

private:
    struct TThreads;  // what the threads share with the store; outlives it while one runs
    struct TWaiting {
        QPointer<QObject> context;
        std::function<void()> ready;
    };
    struct TEntry {
        TPictureSource source;
        TFilePicture result;  // Coming until the first decode ends; then what the last one gave
        TFileIdentity identity;  // of the file, as the last decode of it found it
        std::vector<TWaiting> waiting;  // called when it comes; still after a provisional answer
        uint64_t decode = 0;    // which decode answers it
        bool reading = false;   // that decode is queued or runs
        bool noThread = false;  // not read for want of a thread: read once one serves again
        bool givenUp = false;   // not shown at its deadline: shown if its decode ends after all
        qint64 bytes = 0;       // when kept: its pictures' and the bytes they were decoded from
        bool kept = false;      // answered, with its place in m_used
        std::list<QString>::iterator used;
    };

    static void Serve(std::shared_ptr<TThreads> t);
    QString KeyOf(const TPictureSource& source) const;
    static void Spawn(const std::shared_ptr<TThreads>& t);
    void Begin(const QString& key, TEntry& entry);
    void ServesAgain();
    void Started(const QString& file, uint64_t decode);
    void CheckDeadlines();
    void PastDeadline(const QString& file, uint64_t decode);
    // A decode ended or was refused: its deadline is no longer watched, and the entry it answers
    // reads no more and takes the identity the decode found; none (end) where the entry was
    // forgotten or read anew meanwhile.
    QHash<QString, TEntry>::iterator Answered(const QString& file, uint64_t decode, const TFileIdentity& identity);
    void Arrived(const QString& file, uint64_t decode, QList<QImage> pictures, const QString& why,
                 const TFileIdentity& identity);
    // A decode found its file on a file system where too many reads wait, and did not read it.
    void Refused(const QString& file, uint64_t decode, const TFileIdentity& identity);
    // A let-go decode ended: its file waits no more.
    void LetGoEnded(uint64_t decode);
    // Calls those waiting; a provisional answer (not shown for want of time or of a thread)
    // keeps them waiting for the picture.
    void Answer(TEntry& entry, TFilePicture result, bool provisional = false);
    void KeepWithinBounds();
    QHash<QString, TEntry>::iterator Erase(QHash<QString, TEntry>::iterator it);
    // Why a picture is not read for want of a thread: the files whose reads wait (those of the
    // decodes given, or all).
    TFilePicture NoThreadLeft(const std::vector<uint64_t>* decodes = nullptr) const;

    std::shared_ptr<TThreads> m_threads;
    QObject m_receiver;  // where the decodes' results arrive, in the GUI thread
    // The decodes running, and when each is due: one timer for the nearest, so a decode costs
    // no timer that outlives it.
    struct TStarted {
        uint64_t decode = 0;
        QString file;
        QDeadlineTimer due;
    };
    std::vector<TStarted> m_started;
    // The reads let go at their deadline that have not ended: their decodes and what they read.
    std::vector<std::pair<uint64_t, QString>> m_waitingReads;
    QTimer m_deadline;
    QHash<QString, TEntry> m_entries;
    // The files whose pictures are kept, asked for longest ago first, and their bytes together:
    // a picture arriving or going costs the same however many are kept.
    std::list<QString> m_used;
    qint64 m_keptBytes = 0;
    TDecoder m_decoder;
    TIdentify m_identify;
    TBytesHash m_bytesHash;
    // How many keys a row of bytes of one size and hash has, where more than one (KeyOf).
    mutable QHash<QString, int> m_rowLengths;
    int m_deadlineMs = kDeadlineMs;
    int m_endWaitMs = kEndWaitMs;
    uint64_t m_lastDecode = 0;
    int m_decodes = 0;
};

// The program's store, made on first use and freed while the application still exists.
TPictureStore& PictureStore();
// The program's end, while the application still exists: the store's decodes are ended (see
// EndDecodes, with the end's wait); false when one still runs.
bool EndPictureDecodes();
