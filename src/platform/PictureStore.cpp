#include "platform/PictureStore.h"

#include "platform/Context.h"
#include "platform/Picture.h"

#include <QCoreApplication>
#include <QFile>
#include <QPixmap>
#include <QStringList>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include <sys/stat.h>

namespace {

TPictureStore* g_pictureStore = nullptr;

TFileIdentity FileIdentity(const QString& file)
{
    TFileIdentity identity;
    struct stat status {};
    if (!file.isEmpty() && ::stat(QFile::encodeName(file).constData(), &status) == 0) {
        identity.device = status.st_dev;
        identity.inode = status.st_ino;
        identity.size = status.st_size;
        identity.changed = status.st_ctim;
        identity.regular = S_ISREG(status.st_mode);
    }
    return identity;
}

} // namespace

// Where a source's picture is kept: a file's by its name, one Locate places by the name and the
// folders looked in, an icon's by the name marked (no name holds a NUL), a size brought to by a
// mark of its own. Bytes by their size and hash, and among other bytes of that size and hash by
// their place in a row of keys numbered on: the bytes themselves decide, the first entry of the
// same bytes or the first free key.
QString TPictureStore::KeyOf(const TPictureSource& source) const
{
    QString key;
    if (!source.Bytes.isEmpty())
        key = QStringLiteral("%1b%2:%3")
                  .arg(QChar(u'\0'))
                  .arg(source.Bytes.size())
                  .arg(m_bytesHash ? m_bytesHash(source.Bytes) : qHash(source.Bytes, QHashSeed::globalSeed()));
    else if (source.Locate)
        key = QStringLiteral("%1l%2%1%3").arg(QChar(u'\0'), source.Where, source.File);
    else
        key = source.File;
    if (source.Bytes.isEmpty() && source.Use == TPictureUse::Icon)
        key = QStringLiteral("%1i%2").arg(QChar(u'\0'), key);
    if (source.Size.isValid())
        key += QStringLiteral("%1s%2x%3").arg(QChar(u'\0')).arg(source.Size.width()).arg(source.Size.height());
    if (source.Bytes.isEmpty())
        return key;
    // Bytes of one size and hash share a row of keys (key, key#1, ...), and the bytes decide
    // which is theirs; a key let go leaves a gap the next new bytes of the row fill.
    const auto numbered = [&key](int n) { return n == 0 ? key : QStringLiteral("%1#%2").arg(key).arg(n); };
    const int row = m_rowLengths.value(key, 1);
    int free = -1;
    for (int n = 0; n < row; ++n) {
        const auto it = m_entries.constFind(numbered(n));
        if (it == m_entries.cend()) {
            free = free < 0 ? n : free;
            continue;
        }
        // The same data shared is the same bytes without comparing them.
        if (it->source.Bytes.constData() == source.Bytes.constData() || it->source.Bytes == source.Bytes)
            return numbered(n);
    }
    if (free >= 0)
        return numbered(free);
    m_rowLengths[key] = row + 1;
    return numbered(row);
}

QList<QImage> DecodePictureSource(const TPictureSource& source, QString* why)
{
    if (source.Use == TPictureUse::Icon && source.Bytes.isEmpty())
        return ReadIconPictures(source.File, why);
    QImage picture = source.Bytes.isEmpty() ? ReadPictureFile(source.File, source.Use, why)
                                            : DecodePicture(source.Bytes, source.Use, why);
    if (picture.isNull())
        return {};
    if (source.Size.isValid() && picture.size() != source.Size)
        picture = picture.scaled(source.Size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return {picture};
}

// A decode waiting for a thread. A look reads the file only where it is not the one known.
struct TDecodeJob {
    QString key;
    TPictureSource source;
    uint64_t decode = 0;
    TPictureStore::TDecoder decoder;
    TPictureStore::TIdentify identify;
    bool look = false;
    TFileIdentity known;
    QString knownFile;
    std::optional<TPlaces> places;  // where the name may stand for a file, where known
};

struct TPictureStore::TDecoded {
    QList<QImage> pictures;
    QString why;
    QString file;  // the place found
    TFileIdentity identity;
    std::optional<TPlaces> places;  // found by this decode
    bool look = false;
    bool unchanged = false;  // a look that found the file known: nothing read
    bool refused = false;    // too many reads wait on its file system: nothing read
};

// Where a decode or look waits: the file system of its file, where a look at it found one, and
// its folder as named (for a name still to be placed, the folders it is looked for in), which
// tells where a look waits before its file system is known: all of a folder lie on one.
struct TWaitsAt {
    std::optional<dev_t> device;
    QString folder;
    bool operator%(const TWaitsAt& other) const
    {
        return (device && other.device && *device == *other.device) || (!folder.isEmpty() && folder == other.folder);
    }
};

TWaitsAt WaitsAt(const TPictureSource& source, const QString& file, const TFileIdentity& identity)
{
    TWaitsAt at;
    if (identity.size >= 0)
        at.device = identity.device;
    const QString named = file.isEmpty() && !source.Locate ? source.File : file;
    at.folder = named.isEmpty() ? source.Where : named.left(std::max<qsizetype>(named.lastIndexOf(u'/'), 0));
    while (at.folder.size() > 1 && at.folder.endsWith(u'/'))
        at.folder.chop(1);
    return at;
}

struct TPictureStore::TThreads {
    std::mutex lock;
    std::condition_variable work;   // a job queued, or the store gone
    std::condition_variable ended;  // a decode ended or was given up
    std::deque<TDecodeJob> queue;
    std::unordered_set<uint64_t> running;  // the decodes of the threads serving, not let go
    // The decodes and looks at a file, let go or not, and where they wait.
    std::unordered_map<uint64_t, TWaitsAt> reading;
    QObject* receiver = nullptr;           // the store's; null once the store is gone
    TPictureStore* store = nullptr;
    int serving = 0;  // kThreads once the threads began, unless kMaxThreads are reached
    int letGo = 0;
    int decoding = 0;  // threads holding a job, until everything of it is let go
    std::atomic<int> looksRead{0};  // looks that found their file changed and read it

    // The let-go decodes and looks still waiting where `at` would.
    std::vector<uint64_t> WaitingAt(const TWaitsAt& at) const
    {
        std::vector<uint64_t> waiting;
        for (const auto& [decode, on] : reading)
            if (on % at && !running.contains(decode))
                waiting.push_back(decode);
        return waiting;
    }
    bool Full(const TWaitsAt& at) const { return WaitingAt(at).size() >= std::size_t(kMaxWaitingOnDevice); }
};

namespace {

// The place of a file source and what it is there: the first of its places that is a regular
// file, else the one named where none is; each place looked at once, in turn, none after the one
// found. Where `placed`, each place's folder is looked at before it: one changed since the name
// was placed (a name added, gone or renamed there) ends the look, false, as the name is to be
// placed anew; one not yet looked at since is noted.
bool Look(TPlaces& places, bool placed, const TPictureStore::TIdentify& identify,
          std::pair<QString, TFileIdentity>* found)
{
    std::optional<TFileIdentity> none;
    for (qsizetype k = 0; k < places.Files.size(); ++k) {
        const QString& file = places.Files[k];
        if (placed) {
            const TFileIdentity folder = identify(file.left(std::max<qsizetype>(file.lastIndexOf(u'/'), 1)));
            if (std::size_t(k) < places.Folders.size() && !(places.Folders[std::size_t(k)] == folder))
                return false;
            if (std::size_t(k) == places.Folders.size())
                places.Folders.push_back(folder);
        }
        const TFileIdentity identity = identify(file);
        if (identity.regular) {
            *found = {file, identity};
            return true;
        }
        if (file == places.None)
            none = identity;
    }
    *found = {places.None, none ? *none : identify(places.None)};
    return true;
}

// The job's pictures as they are kept: those of colour numbers or grey levels (1 or 8 bits a
// pixel) as decoded, the others at 32 bits, premultiplied where they have alpha, so that they are
// drawn as they are. Its decoder and source are let go here.
QList<QImage> Decoded(TDecodeJob job, QString* why)
{
    QList<QImage> pictures = job.decoder(job.source, why);
    for (QImage& picture : pictures)
        if (!picture.isNull() && picture.depth() > 8)
            picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
    return pictures;
}

} // namespace

// A thread of the store's: takes a job, decodes, hands the result to the store while it exists.
// Let go at its deadline, it hands its result over all the same when its decode ends, and serves
// again where another has not taken its place meanwhile; else it ends. Once the store has ended,
// everything of the job is let go before the end hears of it: from then on the thread touches
// only what it shares with the store, so nothing the end tears down.
void TPictureStore::Serve(std::shared_ptr<TThreads> t)
{
    std::unique_lock<std::mutex> held(t->lock);
    for (;;) {
        t->work.wait(held, [&t] { return !t->queue.empty() || !t->receiver; });
        if (!t->receiver)
            return;
        TDecodeJob job = std::move(t->queue.front());
        t->queue.pop_front();
        t->running.insert(job.decode);
        // A decode or look counts where its file was known to be from its start: where its stat
        // waits, it is known to wait there. Where too many wait there already, it does not look.
        const bool file = job.source.Bytes.isEmpty();
        const TWaitsAt at = WaitsAt(job.source, job.knownFile, job.known);
        const bool knownFull = file && t->Full(at);
        if (file && !knownFull)
            t->reading.emplace(job.decode, at);
        ++t->decoding;
        TPictureStore* store = t->store;
        QString key = std::move(job.key);
        const uint64_t decode = job.decode;
        QMetaObject::invokeMethod(
            t->receiver, [store, key, decode] { store->Started(key, decode); }, Qt::QueuedConnection);
        held.unlock();
        // Where the file is and what it is before it is read: changed after this, it is read
        // again when next looked at.
        TDecoded decoded;
        decoded.look = job.look;
        if (knownFull) {
            decoded.identity = job.known;
        } else if (job.source.Bytes.isEmpty()) {
            // A name is placed while its picture is kept only anew where a folder it may lie
            // in changed (placing it may list folders): so a file that comes into one under a
            // name written in another case is found too.
            std::pair<QString, TFileIdentity> found;
            if (!job.source.Locate) {
                TPlaces named{{job.source.File}, job.source.File};
                Look(named, false, job.identify, &found);
            } else {
                if (job.places && !Look(*job.places, true, job.identify, &found))
                    job.places.reset();
                if (!job.places) {
                    job.places = job.source.Locate(job.source.File);
                    Look(*job.places, true, job.identify, &found);
                }
                decoded.places = job.places;
            }
            std::tie(decoded.file, decoded.identity) = std::move(found);
        }
        decoded.unchanged = !knownFull && job.look && decoded.identity == job.known && decoded.file == job.knownFile;
        // Where too many reads wait on its file system, the file is not read: this one would wait
        // too. Asked here, after the stat, as the window's thread does not stat a file.
        held.lock();
        t->reading.erase(decode);
        const TWaitsAt found = WaitsAt(job.source, decoded.file, decoded.identity);
        decoded.refused = knownFull || (!decoded.unchanged && decoded.identity.size >= 0 && t->Full(found));
        if (file && !decoded.refused && !decoded.unchanged)
            t->reading.emplace(decode, found);
        held.unlock();
        if (!decoded.refused && !decoded.unchanged) {
            if (job.look)
                ++t->looksRead;
            job.source.File = decoded.file;
            decoded.pictures = Decoded(std::move(job), &decoded.why);
        }
        job = {};
        held.lock();
        t->reading.erase(decode);
        const bool letGo = t->running.erase(decode) == 0;
        bool ends = false;
        if (letGo) {
            --t->letGo;
            if (t->serving < kThreads)
                ++t->serving;
            else
                ends = true;  // another took its place
        }
        if (t->receiver) {
            QMetaObject::invokeMethod(
                t->receiver,
                [store, key = std::move(key), decode, decoded = std::move(decoded), letGo]() mutable {
                    if (letGo)
                        store->LetGoEnded(decode);
                    if (decoded.refused)
                        store->Refused(key, decode, decoded.identity);
                    else
                        store->Arrived(key, decode, std::move(decoded));
                    if (letGo)
                        store->ServesAgain();
                },
                Qt::QueuedConnection);
        } else {
            decoded = {};
            key.clear();
        }
        --t->decoding;
        t->ended.notify_all();
        if (ends)
            return;
    }
}

void TPictureStore::Spawn(const std::shared_ptr<TThreads>& t)
{
    ++t->serving;
    std::thread(Serve, t).detach();
}

TPictureStore::TPictureStore()
    : m_threads(std::make_shared<TThreads>())
    , m_decoder(DecodePictureSource)
    , m_identify(FileIdentity)
{
    m_threads->receiver = &m_receiver;
    m_threads->store = this;
    m_deadline.setSingleShot(true);
    QObject::connect(&m_deadline, &QTimer::timeout, &m_receiver, [this] { CheckDeadlines(); });
}

TPictureStore::~TPictureStore()
{
    // A decode that hangs is not waited for beyond the end's wait: its thread ends on its own
    // and hands nothing to the store.
    EndDecodes(m_endWaitMs);
}

bool TPictureStore::EndDecodes(int waitMs)
{
    std::unique_lock<std::mutex> held(m_threads->lock);
    m_threads->receiver = nullptr;
    m_threads->queue.clear();
    m_threads->work.notify_all();
    return m_threads->ended.wait_for(held, std::chrono::milliseconds(waitMs),
                                     [this] { return m_threads->decoding == 0; });
}

int TPictureStore::Decodes() const
{
    return m_decodes + m_threads->looksRead;
}

TPictureStore::TThreadCount TPictureStore::Threads() const
{
    const std::lock_guard<std::mutex> held(m_threads->lock);
    return {m_threads->serving, m_threads->letGo};
}

namespace {

TFilePicture NotShownFor(QString why)
{
    TFilePicture picture;
    picture.State = TPictureState::NotShown;
    picture.Why = std::move(why);
    return picture;
}

} // namespace

TFilePicture TPictureStore::Find(const TPictureSource& source, QObject* context, std::function<void()> ready, bool now)
{
    const QString key = KeyOf(source);
    TEntry& entry = m_entries[key];
    if (entry.kept)
        m_used.splice(m_used.end(), m_used, entry.used);
    if (entry.decode == 0)
        entry.source = source;
    // A file read before is looked at again, by a thread of the store's: changed, it is read
    // anew. Not where the ask comes from those just told of a look or read of it.
    if (entry.decode == 0 || entry.noThread)
        Begin(key, entry);
    else if (entry.source.Bytes.isEmpty() && key != m_answering) {
        if (entry.reading)
            entry.askedAgain = true;
        else
            Begin(key, entry);
    }
    const auto waits = std::find_if(entry.waiting.begin(), entry.waiting.end(),
                                    [context](const TWaiting& w) { return w.context == context; });
    if (waits != entry.waiting.end())
        waits->now = waits->now || now;
    else if ((entry.reading || entry.noThread) && ready)
        entry.waiting.push_back({context, std::move(ready), now});
    // The picture kept is not the file as it is now where its look cannot answer.
    const bool notNow = now && entry.kept && !entry.notNow.isEmpty();
    TFilePicture found = notNow ? NotShownFor(entry.notNow) : entry.result;
    found.File = entry.file.isEmpty() ? entry.source.File : entry.file;
    found.ReadAnew = entry.reading && entry.kept && !notNow;
    return found;
}

void TPictureStore::ForgetAll()
{
    // One being read is left to come: others wait for it.
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = it->reading ? std::next(it) : Erase(it);
    if (m_entries.isEmpty())
        m_rowLengths.clear();
}

QHash<QString, TPictureStore::TEntry>::iterator TPictureStore::Erase(QHash<QString, TEntry>::iterator it)
{
    if (it->kept) {
        m_keptBytes -= it->bytes;
        m_used.erase(it->used);
    }
    return m_entries.erase(it);
}

TFilePicture TPictureStore::NoThreadLeft(const std::vector<uint64_t>* decodes) const
{
    QStringList waiting;
    for (const auto& [decode, name] : m_waitingReads)
        if (!decodes || std::find(decodes->begin(), decodes->end(), decode) != decodes->end())
            waiting << (name.isEmpty() ? Lang3Q("ein gespeichertes Bild", "a stored picture", "une image enregistrée")
                                       : Lang3Q("„%1“", "\"%1\"", "« %1 »").arg(name));
    // Those of one drive hold up only its other pictures; every thread waiting, all others.
    const QString word =
        decodes ? Lang3Q("%1 Bilder werden schon länger als %2 Sekunden gelesen (%3); kein weiteres Bild dieses "
                         "Laufwerks wird gelesen, bis eines davon fertig ist",
                         "%1 pictures have been read for more than %2 seconds (%3); no other picture of that drive "
                         "is read until one of them ends",
                         "%1 images sont en lecture depuis plus de %2 secondes (%3) ; aucune autre image de ce "
                         "lecteur n'est lue avant que l'une d'elles ne soit finie")
                : Lang3Q("%1 Bilder werden schon länger als %2 Sekunden gelesen (%3); kein weiteres wird "
                         "gelesen, bis eines davon fertig ist",
                         "%1 pictures have been read for more than %2 seconds (%3); no other is read until "
                         "one of them ends",
                         "%1 images sont en lecture depuis plus de %2 secondes (%3) ; aucune autre n'est lue "
                         "avant que l'une d'elles ne soit finie");
    return NotShownFor(word.arg(waiting.size()).arg(m_deadlineMs / 1000).arg(waiting.join(QStringLiteral(", "))));
}

void TPictureStore::Begin(const QString& key, TEntry& entry)
{
    const uint64_t decode = ++m_lastDecode;
    entry.decode = decode;
    entry.noThread = false;
    entry.givenUp = false;
    entry.askedAgain = false;
    entry.notNow.clear();
    const bool look = entry.kept && entry.source.Bytes.isEmpty();
    const std::lock_guard<std::mutex> held(m_threads->lock);
    if (!m_spawned) {
        m_spawned = true;
        for (int i = 0; i < kThreads; ++i)
            Spawn(m_threads);
    }
    // A file on a file system where too many reads wait, as a decode of it found it, is not read
    // or looked at either, and names those reads.
    const std::vector<uint64_t> waitingThere = entry.source.Bytes.isEmpty()
                                                   ? m_threads->WaitingAt(WaitsAt(entry.source, entry.file, entry.seen))
                                                   : std::vector<uint64_t>();
    const bool deviceFull = waitingThere.size() >= std::size_t(kMaxWaitingOnDevice);
    if (m_threads->serving == 0 || deviceFull) {
        // Read once a thread serves again; a picture read before is shown meanwhile.
        entry.noThread = true;
        entry.reading = false;
        const TFilePicture refused = NoThreadLeft(deviceFull ? &waitingThere : nullptr);
        if (entry.result.State != TPictureState::Shown)
            entry.result = refused;
        else
            entry.notNow = refused.Why;
        return;
    }
    if (!look)
        ++m_decodes;
    entry.reading = true;
    m_threads->queue.push_back(
        {key, entry.source, decode, m_decoder, m_identify, look, entry.identity, entry.file, entry.places});
    m_threads->work.notify_one();
}

void TPictureStore::Started(const QString& file, uint64_t decode)
{
    m_started.push_back({decode, file, QDeadlineTimer(m_deadlineMs)});
    CheckDeadlines();
}

void TPictureStore::CheckDeadlines()
{
    std::vector<TStarted> due;
    qint64 nextMs = -1;
    for (auto it = m_started.begin(); it != m_started.end();) {
        if (it->due.hasExpired()) {
            due.push_back(std::move(*it));
            it = m_started.erase(it);
            continue;
        }
        const qint64 left = it->due.remainingTime();
        nextMs = nextMs < 0 ? left : std::min(nextMs, left);
        ++it;
    }
    if (nextMs < 0)
        m_deadline.stop();
    else
        m_deadline.start(int(nextMs));
    for (const TStarted& started : due)
        PastDeadline(started.file, started.decode);
}

QHash<QString, TPictureStore::TEntry>::iterator TPictureStore::Answered(const QString& key, uint64_t decode)
{
    m_started.erase(std::remove_if(m_started.begin(), m_started.end(),
                                   [decode](const TStarted& s) { return s.decode == decode; }),
                    m_started.end());
    auto it = m_entries.find(key);
    // Forgotten or read anew meanwhile; one given up at its deadline is taken after all.
    if (it == m_entries.end() || it->decode != decode || !it->reading)
        return m_entries.end();
    it->reading = false;
    return it;
}

void TPictureStore::PastDeadline(const QString& file, uint64_t decode)
{
    // The thread is let go, still reading; another takes its place while there are fewer than
    // kMaxThreads, so that the pictures after it are read.
    std::deque<TDecodeJob> unserved;
    {
        const std::lock_guard<std::mutex> held(m_threads->lock);
        if (m_threads->running.erase(decode) == 0)
            return;  // ended meanwhile: its result is on its way
        --m_threads->serving;
        ++m_threads->letGo;
        if (m_threads->serving + m_threads->letGo < kMaxThreads)
            Spawn(m_threads);
        else if (m_threads->serving == 0)
            unserved.swap(m_threads->queue);
        m_threads->ended.notify_all();
    }
    const auto it = m_entries.find(file);
    m_waitingReads.emplace_back(decode, it == m_entries.end() ? QString()
                                        : it->file.isEmpty()  ? it->source.File
                                                              : it->file);
    // A picture read before stays shown; who takes the file only as it is now is told.
    if (it != m_entries.end() && it->decode == decode && it->reading) {
        const QString why = Lang3Q("es zu lesen dauert länger als %1 Sekunden", "reading it takes longer than %1 seconds",
                                   "sa lecture prend plus de %1 secondes")
                                .arg(m_deadlineMs / 1000);
        if (it->result.State != TPictureState::Shown) {
            it->givenUp = true;
            Answer(file, *it, NotShownFor(why), TAnswer::Provisional);
        } else {
            it->notNow = why;
            Answer(file, *it, it->result, TAnswer::Provisional);
        }
    }
    for (const TDecodeJob& job : unserved) {
        const auto waiting = m_entries.find(job.key);
        if (waiting == m_entries.end() || waiting->decode != job.decode)
            continue;
        waiting->reading = false;
        waiting->noThread = true;
        if (waiting->result.State != TPictureState::Shown)
            Answer(job.key, *waiting, NoThreadLeft(), TAnswer::Provisional);
    }
}

void TPictureStore::Refused(const QString& key, uint64_t decode, const TFileIdentity& seen)
{
    const auto it = Answered(key, decode);
    if (it == m_entries.end())
        return;
    it->seen = seen;
    // Refused again at once while the reads there wait, without a thread; read if one ended
    // meanwhile. Whoever waits takes what there is (a picture kept stays).
    Begin(key, *it);
    if (it->noThread)
        Answer(key, *it, it->result, TAnswer::Provisional);
}

void TPictureStore::LetGoEnded(uint64_t decode)
{
    m_waitingReads.erase(std::remove_if(m_waitingReads.begin(), m_waitingReads.end(),
                                        [decode](const auto& read) { return read.first == decode; }),
                         m_waitingReads.end());
}

void TPictureStore::ServesAgain()
{
    // The pictures refused for want of a thread are decoded now; whoever asked is called then.
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
        if (it->noThread)
            Begin(it.key(), *it);
}

void TPictureStore::Arrived(const QString& key, uint64_t decode, TDecoded decoded)
{
    const auto it = Answered(key, decode);
    if (it == m_entries.end())
        return;
    it->givenUp = false;
    it->notNow.clear();
    it->seen = decoded.identity;
    if (decoded.places)
        it->places = std::move(decoded.places);
    if (decoded.unchanged) {
        // Nothing read: asked meanwhile, looked at once more; else whoever waits for the file as it
        // is now takes what is kept.
        if (it->askedAgain)
            Begin(key, *it);
        else
            Answer(key, *it, it->result, TAnswer::Unchanged);
        return;
    }
    it->identity = decoded.identity;
    it->file = decoded.file;
    TFilePicture result;
    // What is kept counts against the bound, the bytes a picture was decoded from too, whether
    // it is shown or not.
    qint64 bytes = it->source.Bytes.size();
    QList<QImage>& pictures = decoded.pictures;
    if (pictures.isEmpty() || pictures.front().isNull() || pictures.front().height() <= 0) {
        result = NotShownFor(decoded.why);
    } else {
        result.State = TPictureState::Shown;
        for (QImage& picture : pictures) {
            if (it->source.Use == TPictureUse::Icon) {
                // An icon's sizes are pixmaps of 32 bits.
                bytes += qint64(picture.width()) * picture.height() * 4;
                result.Icon.addPixmap(QPixmap::fromImage(std::move(picture)));
            } else if (result.Picture.isNull()) {
                bytes += picture.sizeInBytes();
                result.Picture = std::move(picture);
            }
        }
    }
    if (it->kept) {
        m_keptBytes -= it->bytes;
        m_used.splice(m_used.end(), m_used, it->used);
    } else {
        it->kept = true;
        it->used = m_used.insert(m_used.end(), key);
    }
    it->bytes = bytes;
    m_keptBytes += bytes;
    const bool askedAgain = it->askedAgain;
    Answer(key, *it, std::move(result));
    KeepWithinBounds();
    // Asked while it was read: the file may have changed after its stat.
    if (const auto again = m_entries.find(key); askedAgain && again != m_entries.end() && !again->reading)
        Begin(key, *again);
}

void TPictureStore::Answer(const QString& key, TEntry& entry, TFilePicture result, TAnswer how)
{
    entry.result = std::move(result);
    // A callback may ask again or forget: it runs on what was waiting, taken out first.
    std::vector<TWaiting> waiting = std::move(entry.waiting);
    entry.waiting.clear();
    if (how == TAnswer::Provisional)
        for (const TWaiting& w : waiting)
            if (w.context)
                entry.waiting.push_back(w);
    const QString answering = std::exchange(m_answering, key);
    for (TWaiting& w : waiting)
        if (w.context && (how != TAnswer::Unchanged || w.now))
            w.ready();
    m_answering = answering;
}

namespace {

// Whether someone besides the store holds the picture: it would stay if the store let it go.
bool HeldElsewhere(const TFilePicture& kept)
{
    return (!kept.Picture.isNull() && !kept.Picture.isDetached()) || (!kept.Icon.isNull() && !kept.Icon.isDetached());
}

} // namespace

void TPictureStore::KeepWithinBounds()
{
    // The pictures asked for longest ago go first. One that an element still shows stays,
    // counted, and so does one being read anew, which whoever shows it waits for.
    for (auto used = m_used.begin(); m_keptBytes > kKeptBytes && used != m_used.end();) {
        const auto it = m_entries.find(*used);
        ++used;
        if (!it->reading && !HeldElsewhere(it->result))
            Erase(it);
    }
}

void TPictureStore::HandOver()
{
    QCoreApplication::sendPostedEvents(&m_receiver);
}

void TPictureStore::WaitForDecodes()
{
    // Once none runs, each has handed in what it found; handing that over may begin another (a
    // look asked again, a changed file read anew), which is waited for too.
    const auto quiet = [this] { return m_threads->queue.empty() && m_threads->running.empty(); };
    for (uint64_t begun = 0; begun != m_lastDecode;) {
        {
            std::unique_lock<std::mutex> held(m_threads->lock);
            m_threads->ended.wait(held, quiet);
        }
        begun = m_lastDecode;
        HandOver();
    }
}

void TPictureStore::SetDecoder(TDecoder decoder, int deadlineMs, int endWaitMs)
{
    WaitForDecodes();
    ForgetAll();
    m_decoder = decoder ? std::move(decoder) : TDecoder(DecodePictureSource);
    m_deadlineMs = deadlineMs;
    m_endWaitMs = endWaitMs;
}

void TPictureStore::SetIdentify(TIdentify identify)
{
    WaitForDecodes();
    ForgetAll();
    m_identify = identify ? std::move(identify) : TIdentify(FileIdentity);
}

void TPictureStore::SetBytesHash(TBytesHash hash)
{
    ForgetAll();
    m_bytesHash = std::move(hash);
}

TPictureStore& PictureStore()
{
    if (!g_pictureStore) {
        g_pictureStore = new TPictureStore;
        qAddPostRoutine([] {
            delete g_pictureStore;
            g_pictureStore = nullptr;
        });
    }
    return *g_pictureStore;
}

bool EndPictureDecodes()
{
    return !g_pictureStore || g_pictureStore->EndDecodes(TPictureStore::kEndWaitMs);
}
