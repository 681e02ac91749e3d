#include "platform/PictureStore.h"

#include "platform/Context.h"
#include "platform/Picture.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

TPictureStore* g_pictureStore = nullptr;

QImage DecodeShownPicture(const QString& file, QString* why)
{
    return ReadPictureFile(file, TPictureUse::Shown, why);
}

qint64 KeptBytesOf(const TFilePicture& picture)
{
    const QPixmap& p = picture.Picture;
    return qint64(p.width()) * p.height() * std::max(p.depth(), 8) / 8;
}

} // namespace

TPictureStore::TPictureStore()
    : m_decoder(DecodeShownPicture)
{
    // Two at a time: a list of large pictures does not take every core from the run.
    m_pool.setMaxThreadCount(2);
}

TPictureStore::~TPictureStore()
{
    m_pool.clear();
    m_pool.waitForDone();
}

TFilePicture TPictureStore::Find(const QString& file, QObject* context, std::function<void()> ready)
{
    TEntry& entry = m_entries[file];
    entry.lastUse = ++m_uses;
    if (entry.decode == 0)
        Begin(file, entry);
    const bool waits = std::any_of(entry.waiting.begin(), entry.waiting.end(),
                                   [context](const TWaiting& w) { return w.context == context; });
    if (entry.result.State == TPictureState::Coming && ready && !waits)
        entry.waiting.push_back({context, std::move(ready)});
    return entry.result;
}

void TPictureStore::Forget(const QString& file)
{
    // One still coming is being read now, and others wait for it.
    const auto it = m_entries.constFind(file);
    if (it != m_entries.cend() && it->result.State != TPictureState::Coming)
        m_entries.erase(it);
}

void TPictureStore::ForgetAll()
{
    m_entries.clear();
}

void TPictureStore::Begin(const QString& file, TEntry& entry)
{
    const uint64_t decode = ++m_lastDecode;
    entry.decode = decode;
    ++m_decodes;
    QObject* receiver = &m_receiver;
    m_pool.start([this, receiver, file, decode, decoder = m_decoder] {
        QString why;
        QImage picture = decoder(file, &why);
        QMetaObject::invokeMethod(
            receiver,
            [this, file, decode, picture = std::move(picture), why]() mutable {
                Arrived(file, decode, std::move(picture), why);
            },
            Qt::QueuedConnection);
    });
    QTimer::singleShot(kDeadlineMs, &m_receiver, [this, file, decode] {
        const auto it = m_entries.find(file);
        if (it == m_entries.end() || it->decode != decode || it->result.State != TPictureState::Coming)
            return;
        TFilePicture late;
        late.State = TPictureState::NotShown;
        late.Why = Lang3Q("es zu lesen dauert länger als %1 Sekunden", "reading it takes longer than %1 seconds",
                          "sa lecture prend plus de %1 secondes")
                       .arg(kDeadlineMs / 1000);
        Answer(*it, std::move(late));
    });
}

void TPictureStore::Arrived(const QString& file, uint64_t decode, QImage picture, const QString& why)
{
    const auto it = m_entries.find(file);
    // Forgotten meanwhile, or given up at its deadline.
    if (it == m_entries.end() || it->decode != decode || it->result.State != TPictureState::Coming)
        return;
    TFilePicture result;
    if (picture.isNull() || picture.height() <= 0) {
        result.State = TPictureState::NotShown;
        result.Why = why;
    } else {
        result.State = TPictureState::Shown;
        result.Picture = QPixmap::fromImage(std::move(picture));
    }
    Answer(*it, std::move(result));
    KeepWithinBounds();
}

void TPictureStore::Answer(TEntry& entry, TFilePicture result)
{
    entry.result = std::move(result);
    // A callback may ask again or forget: it runs on what was waiting, taken out first.
    std::vector<TWaiting> waiting = std::move(entry.waiting);
    entry.waiting.clear();
    for (TWaiting& w : waiting)
        if (w.context)
            w.ready();
}

void TPictureStore::KeepWithinBounds()
{
    qint64 kept = 0;
    for (const TEntry& entry : std::as_const(m_entries))
        kept += KeptBytesOf(entry.result);
    while (kept > kKeptBytes) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->result.State == TPictureState::Shown && (oldest == m_entries.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == m_entries.end())
            return;
        kept -= KeptBytesOf(oldest->result);
        m_entries.erase(oldest);
    }
}

void TPictureStore::WaitForDecodes()
{
    m_pool.waitForDone();
    QCoreApplication::sendPostedEvents(&m_receiver);
}

void TPictureStore::SetDecoder(TDecoder decoder)
{
    WaitForDecodes();
    ForgetAll();
    m_decoder = decoder ? std::move(decoder) : TDecoder(DecodeShownPicture);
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
