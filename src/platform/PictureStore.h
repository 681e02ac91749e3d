#pragma once
// The pictures of files, decoded away from the window's thread and kept (platform/Picture.h
// decodes them). An element that shows a file's picture asks here: it gets the picture at once
// when it is there, else it is called back when it comes. So neither the window nor a run waits
// for a decode, and a projector stepping through its list while a run steps decodes each file
// once. Besides a file's picture it decodes an icon file's pictures (each size) and the bytes of
// a picture a project holds: every picture the program shows from a project is decoded here.
// A file's picture is kept with the identity of the file it was read from (device, inode, size,
// change time, as the decode found them before reading). The window's thread never looks at a
// file: each ask of a kept picture is answered at once with it, and a thread of the store's looks
// at the file (one stat; for a name that may stand for one of a few files, as a project's data
// file, one stat of each place it may lie in and of its folder up to the first file found, which
// that thread finds once for the name and again where one of those folders changed); a file
// changed since is read anew there, and whoever asked is called when the new picture has come.
// One who takes the file only as it is now is not given the picture kept until a look found the
// file unchanged, and where no look can be made in time (it waits past its deadline, or its file
// system is one where reads wait) is told so. An unchanged file is not read again; an ask while
// the file is looked at or read has it looked at once more after that.
// A picture of 1 or 8 bits a pixel (colour numbers, grey levels) is kept as it was decoded, and
// is converted only where it is drawn (platform/PictureDrawing.h); others are kept at 32 bits.
// A decode or look still running kDeadlineMs after it began is given up: a picture not yet there
// is not shown and says why (one kept stays shown), and its thread is let go; another takes its
// place, so a read or stat that never returns (a network file system that hangs) holds up no
// picture after it. A thread let go still runs, and the threads are bounded (kMaxThreads): once
// every one of them waits so, a picture asked for is not shown, saying which files wait. Nor is a
// file read or looked at on a file system (the device of its identity) where kMaxWaitingOnDevice
// reads or looks wait so: a picture not kept is refused, naming those files, a kept one stays
// shown, and neither takes a thread from the pictures of other file systems. When a let-go decode
// ends the picture it decoded is shown after all, and the pictures refused for want of a thread
// are decoded: whoever asked for them is called again. What is kept is bounded: beyond kKeptBytes
// the pictures asked for longest ago go, and are decoded again when asked for; a picture that an
// element still holds counts against the bound as long as it stays, and does not go (going, it
// would free nothing). In the GUI thread only. A decode thread touches only what it shares with
// the store and what its decode owns; the program's end waits a moment for the decodes still
// running and says whether one still runs (it must then end the process without tearing down
// what that decode may touch).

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
#include <QStringList>
#include <QTimer>

#include "platform/Picture.h"

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

enum class TPictureState { Coming, Shown, NotShown };

struct TFilePicture {
    TPictureState State = TPictureState::Coming;
    QImage Picture;         // when Shown, not as an icon: as kept (see above), shared
    QIcon Icon;             // when Shown and asked for as an icon: each size the file brings
    QString Why;            // when NotShown
    QString File;           // the file it is of: the place a look found it in, once one has; else as asked
    bool ReadAnew = false;  // kept, its file looked at or read anew (see TPictureStore::Find)
};

// What a file is as one stat finds it: the same file unchanged has the same identity. A name
// that leads to no file has the identity of none.
struct TFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    timespec changed{};
    bool regular = false;  // a regular file
    bool operator==(const TFileIdentity& other) const
    {
        return device == other.device && inode == other.inode && size == other.size &&
               changed.tv_sec == other.changed.tv_sec && changed.tv_nsec == other.changed.tv_nsec &&
               regular == other.regular;
    }
};

// Where a name may stand for a file: the first of Files that is a regular file; where none is,
// None (the file named where the picture is not shown).
struct TPlaces {
    QStringList Files;
    QString None;
    // The folders of the first of Files as the store's looks found them since it placed the
    // name (none after the place a file was found in): a name added, gone or renamed in one
    // changes it, and the name is placed anew.
    std::vector<TFileIdentity> Folders = {};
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
    // When given, File is a name as a project stores it (a project's data file, a file of the
    // program's folder), and Locate gives the places it may stand for, in a thread of the
    // store's, once while the picture is kept and again only where one of their folders changed:
    // each look stats the places in turn, each after its folder, none after the first file found.
    // Where tells apart what it may find: the folders it looks in.
    std::function<TPlaces(const QString& name)> Locate;
    QString Where;
};

// The pictures of the source: one, or an icon's sizes; none, and *why, when not shown.
QList<QImage> DecodePictureSource(const TPictureSource& source, QString* why);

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
    // How a file's identity is found, in a thread of the store's.
    using TIdentify = std::function<TFileIdentity(const QString& file)>;

    TPictureStore();
    ~TPictureStore();
    TPictureStore(const TPictureStore&) = delete;
    TPictureStore& operator=(const TPictureStore&) = delete;

    // The file's picture as far as it is decoded. Coming: its decode runs (begun now when it was
    // not), and `ready` is called once it is there, unless `context` is gone by then; one call
    // a context, however often it asks meanwhile (the first `ready` given). A picture kept is
    // answered at once, and while a thread looks at its file (ReadAnew) `ready` is called when
    // the file was read anew as it changed. An asker who takes the file only as it is `now` is
    // called when it was found unchanged too, and while its look waits past its deadline or cannot
    // be made for want of a thread is answered NotShown, saying so. A picture not shown for want
    // of time or of a thread calls `ready` again once it is there. An ask from a `ready` being
    // called starts no look: the file was just looked at.
    TFilePicture Find(const TPictureSource& source, QObject* context, std::function<void()> ready, bool now = false);
    TFilePicture Find(const QString& file, QObject* context, std::function<void()> ready, bool now = false)
    {
        return Find(TPictureSource(file), context, std::move(ready), now);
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
    // How many decodes began so far (a look that finds its file unchanged reads nothing).
    int Decodes() const;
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
        bool now = false;  // called when a look finds the file unchanged too
    };
    struct TEntry {
        TPictureSource source;
        TFilePicture result;  // Coming until the first decode ends; then what the last one gave
        TFileIdentity identity;  // of the file, as the last decode of it found it
        TFileIdentity seen;      // as the last decode or look found it: its device is where it waits
        QString file;            // the file that decode read (the place a look found it in)
        std::optional<TPlaces> places;  // where its name may stand for a file, once found
        QString notNow;  // why the file is not looked at now, where its look cannot answer
        std::vector<TWaiting> waiting;  // called when it comes; still after a provisional answer
        uint64_t decode = 0;    // which decode (or look) answers it
        bool reading = false;   // that decode or look is queued or runs
        bool askedAgain = false;  // asked while it reads: looked at again once it ends
        bool noThread = false;  // not read for want of a thread: read once one serves again
        bool givenUp = false;   // not shown at its deadline: shown if its decode ends after all
        qint64 bytes = 0;       // when kept: its pictures' and the bytes they were decoded from
        bool kept = false;      // answered, with its place in m_used
        std::list<QString>::iterator used;
    };

    struct TDecoded;  // what a decode or look hands over
    static void Serve(std::shared_ptr<TThreads> t);
    QString KeyOf(const TPictureSource& source) const;
    static void Spawn(const std::shared_ptr<TThreads>& t);
    // Queues its decode; one of a file kept is a look, which reads it only where it changed.
    void Begin(const QString& key, TEntry& entry);
    void ServesAgain();
    void Started(const QString& file, uint64_t decode);
    void CheckDeadlines();
    void PastDeadline(const QString& file, uint64_t decode);
    // A decode ended or was refused: its deadline is no longer watched, and the entry it answers
    // reads no more; none (end) where the entry was forgotten or read anew meanwhile.
    QHash<QString, TEntry>::iterator Answered(const QString& key, uint64_t decode);
    void Arrived(const QString& key, uint64_t decode, TDecoded decoded);
    // A decode found its file on a file system where too many reads wait, and did not read it.
    void Refused(const QString& key, uint64_t decode, const TFileIdentity& seen);
    // A let-go decode ended: its file waits no more.
    void LetGoEnded(uint64_t decode);
    // Calls those waiting: all, or on a provisional answer (not shown for want of time or of a
    // thread) all, kept waiting for the picture, or where a look found the file unchanged those
    // who wait for it as it is now. What they ask of the key meanwhile starts no look.
    enum class TAnswer { Final, Provisional, Unchanged };
    void Answer(const QString& key, TEntry& entry, TFilePicture result, TAnswer how = TAnswer::Final);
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
    QString m_answering;  // the key whose waiting are called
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
    int m_decodes = 0;  // those begun as reads (the threads count the looks that read)
    bool m_spawned = false;  // the threads begin with the first decode
};

// The program's store, made on first use and freed while the application still exists.
TPictureStore& PictureStore();
// The program's end, while the application still exists: the store's decodes are ended (see
// EndDecodes, with the end's wait); false when one still runs.
bool EndPictureDecodes();
