#pragma once
// The pictures of files, decoded away from the window's thread and kept (platform/Picture.h
// decodes them). An element that shows a file's picture asks here: it gets the picture at once
// when it is there, else it is called back when it comes. So neither the window nor a run waits
// for a decode, and a projector stepping through its list while a run steps decodes each file
// once. Besides a file's picture it decodes an icon file's pictures (each size) and the bytes of
// a picture a project holds: every picture the program shows from a project is decoded here.
// A decode still running kDeadlineMs after it began is given up: the picture is not shown and
// says why, and its thread is let go. A thread let go still decodes, so it counts against the
// kThreads decodes at once: once every thread is let go, a picture asked for is not shown,
// saying why. When a let-go decode ends its thread serves again, the picture it decoded is shown
// after all, and the pictures refused for want of a thread are decoded: whoever asked for them
// is called again. What is kept is bounded: beyond kKeptBytes the pictures asked for longest ago
// go, and are decoded again when asked for. In the GUI thread only. A decode thread touches
// only what it shares with the store and what its decode owns; the program's end waits a moment
// for the decodes still running and says whether one still runs (it must then end the process
// without tearing down what that decode may touch).

#include <QByteArray>
#include <QHash>
#include <QIcon>
#include <QImage>
#include <QList>
#include <QPixmap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSize>
#include <QDeadlineTimer>
#include <QString>
#include <QTimer>

#include "platform/Picture.h"

#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <utility>
#include <vector>

enum class TPictureState { Coming, Shown, NotShown };

struct TFilePicture {
    TPictureState State = TPictureState::Coming;
    QPixmap Picture;  // when Shown: converted once, shared by whoever shows it
    QIcon Icon;       // when Shown and asked for as an icon: each size the file brings
    QString Why;      // when NotShown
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

class TPictureStore {
public:
    static constexpr int kDeadlineMs = 20000;
    static constexpr qint64 kKeptBytes = qint64(512) * 1024 * 1024;
    // Two decode at a time, those let go included: a list of large pictures does not take every
    // core from the run.
    static constexpr int kThreads = 2;
    // How long the end waits for the decodes still running.
    static constexpr int kEndWaitMs = 2000;

    // How a source is decoded, in a thread of the store's: DecodePictureSource.
    using TDecoder = std::function<QList<QImage>(const TPictureSource& source, QString* why)>;

    TPictureStore();
    ~TPictureStore();
    TPictureStore(const TPictureStore&) = delete;
    TPictureStore& operator=(const TPictureStore&) = delete;

    // The file's picture as far as it is decoded. Coming: its decode runs (begun now when it was
    // not), and `ready` is called once it is there, unless `context` is gone by then; one call
    // a context, however often it asks meanwhile (the first `ready` given).
    // A picture not shown for want of time or of a thread calls `ready` again once it is there.
    TFilePicture Find(const TPictureSource& source, QObject* context, std::function<void()> ready);
    TFilePicture Find(const QString& file, QObject* context, std::function<void()> ready)
    {
        return Find(TPictureSource(file), context, std::move(ready));
    }
    // The file (picture and icon) is decoded anew when next asked for (it may have changed); one
    // still coming is left to come, and is read anew when its read had begun: whoever waits gets
    // the file as it stands now.
    void Forget(const QString& file);
    // Every file is (a project is made new or read); those still coming are left to come, as
    // Forget leaves them.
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
    // Threads taking decodes, and threads let go whose decode has not ended yet (tests).
    struct TThreadCount {
        int Serving = 0;
        int LetGo = 0;
    };
    TThreadCount Threads() const;
    // Another decoder, deadline and end's wait (tests); empty: the usual one. Forgets what was
    // kept.
    void SetDecoder(TDecoder decoder, int deadlineMs = kDeadlineMs, int endWaitMs = kEndWaitMs);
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
        TFilePicture result;
        std::vector<TWaiting> waiting;  // called when it comes; still after a provisional answer
        uint64_t decode = 0;    // which decode answers it
        bool noThread = false;  // not shown for want of a thread: decoded once one serves again
        bool givenUp = false;   // not shown at its deadline: shown if its decode ends after all
        bool again = false;     // forgotten after its read began: read anew when it ends
        qint64 bytes = 0;       // when kept: its pictures' and the bytes they were decoded from
        bool kept = false;      // answered for good, with its place in m_used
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
    void Arrived(const QString& file, uint64_t decode, QList<QImage> pictures, const QString& why);
    // Calls those waiting; a provisional answer (not shown for want of time or of a thread)
    // keeps them waiting for the picture.
    void Answer(TEntry& entry, TFilePicture result, bool provisional = false);
    void KeepWithinBounds();
    QHash<QString, TEntry>::iterator Erase(QHash<QString, TEntry>::iterator it);
    // Forgets the entry: gone when answered, else read anew once its read that began ends (one
    // not among the decodes queued, which have not begun).
    QHash<QString, TEntry>::iterator Forget(QHash<QString, TEntry>::iterator it, const QSet<uint64_t>& queued);
    QSet<uint64_t> QueuedDecodes() const;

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
    QTimer m_deadline;
    QHash<QString, TEntry> m_entries;
    // The files whose pictures are kept, asked for longest ago first, and their bytes together:
    // a picture arriving or going costs the same however many are kept.
    std::list<QString> m_used;
    qint64 m_keptBytes = 0;
    TDecoder m_decoder;
    TBytesHash m_bytesHash;
    // How many keys a row of bytes of one size and hash has, where more than one (KeyOf).
    mutable QHash<QString, int> m_rowLengths;
    int m_deadlineMs = kDeadlineMs;
    int m_endWaitMs = kEndWaitMs;
    uint64_t m_lastDecode = 0;
    int m_decodes = 0;
    bool m_readAnew = false;  // a hand over began reading a forgotten picture anew (WaitForDecodes)
};

// The program's store, made on first use and freed while the application still exists.
TPictureStore& PictureStore();
// The program's end, while the application still exists: the store's decodes are ended (see
// EndDecodes, with the end's wait); false when one still runs.
bool EndPictureDecodes();
