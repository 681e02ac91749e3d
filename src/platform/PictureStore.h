#pragma once
// The pictures of files, decoded away from the window's thread and kept (platform/Picture.h
// decodes them). An element that shows a file's picture asks here: it gets the picture at once
// when it is there, else it is called back when it comes. So neither the window nor a run waits
// for a decode, and a projector stepping through its list while a run steps decodes each file
// once. A decode that takes longer than the deadline is given up: the picture is not shown and
// says why. What is kept is bounded: beyond kKeptBytes the pictures asked for longest ago go,
// and are decoded again when asked for. In the GUI thread only.

#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>
#include <vector>

enum class TPictureState { Coming, Shown, NotShown };

struct TFilePicture {
    TPictureState State = TPictureState::Coming;
    QPixmap Picture;  // when Shown: converted once, shared by whoever shows it
    QString Why;     // when NotShown
};

class TPictureStore {
public:
    static constexpr int kDeadlineMs = 20000;
    static constexpr qint64 kKeptBytes = qint64(512) * 1024 * 1024;

    // How a file is decoded, in a thread of the store's: ReadPictureFile for what is shown.
    using TDecoder = std::function<QImage(const QString& file, QString* why)>;

    TPictureStore();
    ~TPictureStore();
    TPictureStore(const TPictureStore&) = delete;
    TPictureStore& operator=(const TPictureStore&) = delete;

    // The file's picture as far as it is decoded. Coming: its decode runs (begun now when it was
    // not), and `ready` is called once it is there, unless `context` is gone by then; one call
    // a context, however often it asks meanwhile (the first `ready` given).
    TFilePicture Find(const QString& file, QObject* context, std::function<void()> ready);
    // The file is decoded anew when next asked for (it may have changed); one still coming is
    // left to come.
    void Forget(const QString& file);
    // Every file is (a project is made new or read).
    void ForgetAll();

    // Waits for every decode begun and hands over what came (tests, fuzzing).
    void WaitForDecodes();
    // How many decodes began so far.
    int Decodes() const { return m_decodes; }
    // Another decoder (tests); empty: the usual one. Forgets what was kept.
    void SetDecoder(TDecoder decoder);

private:
    struct TWaiting {
        QPointer<QObject> context;
        std::function<void()> ready;
    };
    struct TEntry {
        TFilePicture result;
        std::vector<TWaiting> waiting;
        uint64_t lastUse = 0;
        uint64_t decode = 0;  // which decode answers it
    };

    void Begin(const QString& file, TEntry& entry);
    void Arrived(const QString& file, uint64_t decode, QImage picture, const QString& why);
    void Answer(TEntry& entry, TFilePicture result);
    void KeepWithinBounds();

    QThreadPool m_pool;
    QObject m_receiver;  // where the decodes' results arrive, in the GUI thread
    QHash<QString, TEntry> m_entries;
    TDecoder m_decoder;
    uint64_t m_uses = 0;
    uint64_t m_lastDecode = 0;
    int m_decodes = 0;
};

// The program's store, made on first use and freed while the application still exists.
TPictureStore& PictureStore();
