// The picture store's threads: a decode that hangs past its deadline is given up and its thread
// let go; a thread let go still counts against the decodes at once; when its decode ends the
// picture is shown after all and what was refused for want of a thread comes; the end waits a
// while for the decodes still running and no longer for a hung one; bytes of one hash are told
// apart.

#include "platform/PictureStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QSemaphore>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <memory>
#include <thread>

namespace {

// Files named "hang…" decode only once the gate is opened; any other at once.
struct TGate {
    QSemaphore open;
    std::atomic<int> inside{0};
    std::atomic<int> mostInside{0};  // decodes at once
    QSemaphore gone;  // released when the last copy of the decoder goes
};

struct TGateHolder {
    std::shared_ptr<TGate> gate;
    ~TGateHolder()
    {
        if (gate)
            gate->gone.release();
    }
};

TPictureStore::TDecoder GatedDecoder(const std::shared_ptr<TGate>& gate)
{
    auto holder = std::make_shared<TGateHolder>();
    holder->gate = gate;
    return [holder](const TPictureSource& source, QString*) {
        TGate& gate = *holder->gate;
        const int inside = ++gate.inside;
        for (int most = gate.mostInside; inside > most && !gate.mostInside.compare_exchange_weak(most, inside);) {
        }
        if (source.File.startsWith(QLatin1String("hang"))) {
            // Bounded, so that a store that waits shows as a failure, not as a test that hangs.
            if (gate.open.tryAcquire(1, 10000))
                gate.open.release();
        }
        --gate.inside;
        QImage picture(4, 3, QImage::Format_RGB32);
        picture.fill(Qt::green);
        return QList<QImage>{picture};
    };
}

// Handles the events until `done` holds, at most ten seconds (the threads' results and the
// deadline's timer are events).
template <typename Done>
void HandleEventsUntil(Done done)
{
    const QDeadlineTimer bound(10000);
    while (!done() && !bound.hasExpired()) {
        QCoreApplication::processEvents();
        QThread::yieldCurrentThread();
    }
}

TFilePicture Settled(TPictureStore& store, const QString& file)
{
    HandleEventsUntil([&] { return store.Find(file, nullptr, {}).State != TPictureState::Coming; });
    return store.Find(file, nullptr, {});
}

} // namespace

TEST(PictureStoreTest, HungDecodesAreGivenUpBoundedAndShownWhenTheyEnd)
{
    auto gate = std::make_shared<TGate>();
    TPictureStore store;
    // Every decode is past its deadline once its start is handled: only the hung ones are still
    // running then, as the others end before the events are handled (WaitForDecodes).
    store.SetDecoder(GatedDecoder(gate), 0);
    QObject context;
    int called = 0;
    const auto ready = [&called] { ++called; };

    // One hangs: given up, its thread let go, and the other thread still decodes.
    EXPECT_EQ(store.Find(QStringLiteral("hang1"), &context, ready).State, TPictureState::Coming);
    HandleEventsUntil([&called] { return called == 1; });
    EXPECT_EQ(store.Find(QStringLiteral("hang1"), nullptr, {}).State, TPictureState::NotShown);
    EXPECT_EQ(store.Threads().LetGo, 1);
    EXPECT_EQ(store.Threads().Serving, 1);
    store.Find(QStringLiteral("later1"), nullptr, {});
    store.WaitForDecodes();
    EXPECT_EQ(store.Find(QStringLiteral("later1"), nullptr, {}).State, TPictureState::Shown);

    // A second hangs: a thread let go still decodes, so no other takes its place, and with none
    // left a picture asked for is not shown, says why, and no decode begins.
    EXPECT_EQ(Settled(store, QStringLiteral("hang2")).State, TPictureState::NotShown);
    EXPECT_EQ(store.Threads().LetGo, 2);
    EXPECT_EQ(store.Threads().Serving, 0);
    const int decodes = store.Decodes();
    const TFilePicture none = store.Find(QStringLiteral("later2"), &context, ready);
    EXPECT_EQ(none.State, TPictureState::NotShown);
    EXPECT_TRUE(none.Why.contains(QLatin1String("2"))) << none.Why.toStdString();
    EXPECT_EQ(store.Decodes(), decodes);
    EXPECT_EQ(gate->mostInside, TPictureStore::kThreads);

    // The hung decodes end: both threads serve again, the pictures given up are shown after all,
    // and the one refused for want of a thread is decoded without being asked again; whoever
    // asked is called.
    called = 0;
    gate->open.release();
    static constexpr const char* kEnded[] = {"hang1", "hang2", "later2"};
    const auto shown = [&store] {
        return std::all_of(std::begin(kEnded), std::end(kEnded), [&store](const char* file) {
            return store.Find(QString::fromLatin1(file), nullptr, {}).State == TPictureState::Shown;
        });
    };
    // Each thread serves again before its picture is handed over, and a decode begun again may
    // itself pass the deadline of 0 and be told once more before it comes: wait for all.
    HandleEventsUntil([&] { return store.Threads().LetGo == 0 && called >= 2 && shown(); });
    EXPECT_EQ(store.Threads().LetGo, 0);
    EXPECT_EQ(store.Threads().Serving, TPictureStore::kThreads);
    for (const char* file : kEnded)
        EXPECT_EQ(store.Find(QString::fromLatin1(file), nullptr, {}).State, TPictureState::Shown) << file;
    EXPECT_GE(called, 2);  // hang1 and later2 were asked for with the context
    EXPECT_EQ(gate->mostInside, TPictureStore::kThreads);
}

// The end (the store going, or the program's end before it) waits for a decode still running, let
// go at its deadline or not, so that nothing the decode touches is torn down under it; one that
// hangs past the end's wait is left and said so, and when it ends touches nothing of the store.
TEST(PictureStoreTest, TheEndWaitsForADecodeStillRunningAndLeavesAHungOneSaidSo)
{
    struct TTornDown {
        int written = 0;
    };
    const struct {
        const char* what;
        int deadlineMs;
        int letGo;
    } cases[] = {{"serving", TPictureStore::kDeadlineMs, 0}, {"let go at its deadline", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // What the decode writes to is torn down as soon as the store has gone, as the program's
        // end tears down what the decoder reaches (the sanitizer stops at a write after that).
        // The decode runs on until its thread was let go or not, as the case says, and a while
        // after: however slow the machine, it still runs when the store goes.
        auto tornDown = std::make_unique<TTornDown>();
        auto inside = std::make_shared<std::atomic<bool>>(false);
        auto onwards = std::make_shared<QSemaphore>();
        auto store = std::make_unique<TPictureStore>();
        store->SetDecoder(
            [target = tornDown.get(), inside, onwards](const TPictureSource&, QString*) {
                *inside = true;
                onwards->tryAcquire(1, 10000);
                std::this_thread::sleep_for(std::chrono::milliseconds(200));  // a slow decode
                target->written = 1;
                return QList<QImage>{QImage(2, 2, QImage::Format_RGB32)};
            },
            c.deadlineMs, 20000);
        store->Find(QStringLiteral("slow"), nullptr, {});
        HandleEventsUntil([&] { return *inside && store->Threads().LetGo == c.letGo; });
        EXPECT_EQ(store->Threads().LetGo, c.letGo);
        onwards->release();
        store.reset();
        EXPECT_EQ(tornDown->written, 1);
        tornDown.reset();
    }

    auto gate = std::make_shared<TGate>();
    auto store = std::make_unique<TPictureStore>();
    store->SetDecoder(GatedDecoder(gate), TPictureStore::kDeadlineMs, 0);
    bool told = false;
    QObject context;
    store->Find(QStringLiteral("hang"), &context, [&told] { told = true; });
    HandleEventsUntil([&gate] { return gate->inside > 0; });
    EXPECT_FALSE(store->EndDecodes(50));
    store.reset();
    EXPECT_EQ(gate->inside, 1);
    EXPECT_FALSE(told);
    // The decode ends after the store went: its thread hands nothing to it (the sanitizer would
    // stop at a use of the freed store) and lets the decoder go.
    gate->open.release();
    ASSERT_TRUE(gate->gone.tryAcquire(1, 10000));
    QCoreApplication::processEvents();
}

// Bytes of one size and hash are told apart by the bytes themselves, also while the first of
// them still comes: each gets its own picture, and each is kept.
TEST(PictureStoreTest, BytesOfOneSizeAndHashAreToldApartByTheBytes)
{
    TPictureStore store;
    store.SetBytesHash([](const QByteArray&) { return size_t(7); });
    // Each picture as wide as its bytes' first letter says: a 1, b 2, c 3.
    store.SetDecoder([](const TPictureSource& source, QString*) {
        return QList<QImage>{QImage(1 + source.Bytes.at(0) - 'a', 1, QImage::Format_RGB32)};
    });
    const auto bytes = [](const char* text) { return TPictureSource(QString(), TPictureUse::Shown, QByteArray(text)); };
    EXPECT_EQ(store.Find(bytes("a1"), nullptr, {}).State, TPictureState::Coming);
    EXPECT_EQ(store.Find(bytes("b1"), nullptr, {}).State, TPictureState::Coming);  // a1 still comes
    store.WaitForDecodes();
    store.Find(bytes("c1"), nullptr, {});
    store.WaitForDecodes();
    EXPECT_EQ(store.Decodes(), 3);
    for (const char* text : {"a1", "b1", "c1", "b1", "a1"}) {
        const TFilePicture found = store.Find(bytes(text), nullptr, {});
        EXPECT_EQ(found.State, TPictureState::Shown) << text;
        EXPECT_EQ(found.Picture.width(), 1 + text[0] - 'a') << text;
    }
    EXPECT_EQ(store.Decodes(), 3);
}

// A project read forgets every picture but those still coming: whoever waits for one is called
// when it comes (the program's icon, asked for before the first project is read), and bytes of
// one hash keep their own key beside the gap the others left.
TEST(PictureStoreTest, APictureStillComingOutlivesForgettingAll)
{
    TPictureStore store;
    store.SetBytesHash([](const QByteArray&) { return size_t(7); });
    QSemaphore gate;
    store.SetDecoder([&gate](const TPictureSource& source, QString*) {
        if (source.Bytes.startsWith('b') && gate.tryAcquire(1, 10000))
            gate.release();
        return QList<QImage>{QImage(1 + source.Bytes.at(0) - 'a', 1, QImage::Format_RGB32)};
    });
    const auto bytes = [](const char* text) { return TPictureSource(QString(), TPictureUse::Shown, QByteArray(text)); };
    store.Find(bytes("a1"), nullptr, {});
    store.WaitForDecodes();
    QObject asker;
    int called = 0;
    EXPECT_EQ(store.Find(bytes("b1"), &asker, [&called] { ++called; }).State, TPictureState::Coming);
    store.ForgetAll();
    EXPECT_EQ(store.Find(bytes("b1"), nullptr, {}).State, TPictureState::Coming);
    gate.release();
    store.WaitForDecodes();
    EXPECT_EQ(called, 1);
    const TFilePicture found = store.Find(bytes("b1"), nullptr, {});
    EXPECT_EQ(found.State, TPictureState::Shown);
    EXPECT_EQ(found.Picture.width(), 2);
    EXPECT_EQ(store.Decodes(), 2);  // b1 once, though a1's key was free
}

// A file forgotten while its picture is being read (chosen anew, a project read) may have
// changed after it was read: it is read anew, and whoever waits, asked before the forgetting or
// after, gets the picture of the file as it stands then. One forgotten before its read began is
// read once.
TEST(PictureStoreTest, APictureForgottenWhileBeingReadIsReadAnew)
{
    for (const bool all : {false, true}) {
        SCOPED_TRACE(all ? "forgetting all" : "forgetting the file");
        TPictureStore store;
        std::atomic<int> stands{1};  // the file's content, as wide as its picture
        QSemaphore reading, gate;
        store.SetDecoder([&](const TPictureSource&, QString*) {
            const int read = stands;
            reading.release();
            if (gate.tryAcquire(1, 10000))
                gate.release();
            return QList<QImage>{QImage(read, 1, QImage::Format_RGB32)};
        });
        QObject before, after;
        int calledBefore = 0, calledAfter = 0;
        store.Find(QStringLiteral("f"), &before, [&calledBefore] { ++calledBefore; });
        ASSERT_TRUE(reading.tryAcquire(1, 10000));
        stands = 2;
        all ? store.ForgetAll() : store.Forget(QStringLiteral("f"));
        EXPECT_EQ(store.Find(QStringLiteral("f"), &after, [&calledAfter] { ++calledAfter; }).State,
                  TPictureState::Coming);
        gate.release();
        const TFilePicture found = Settled(store, QStringLiteral("f"));
        EXPECT_EQ(found.State, TPictureState::Shown);
        EXPECT_EQ(found.Picture.width(), 2);
        EXPECT_EQ(calledBefore, 1);
        EXPECT_EQ(calledAfter, 1);
        EXPECT_EQ(store.Decodes(), 2);

        // Forgotten while it waits for a thread (both read slow pictures): its read has not
        // begun, so it is read once.
        std::atomic<int> reads{0};
        QSemaphore slow;
        store.SetDecoder([&reads, &slow](const TPictureSource& source, QString*) {
            if (source.File == QLatin1String("waits"))
                ++reads;
            else if (slow.tryAcquire(1, 10000))
                slow.release();
            return QList<QImage>{QImage(3, 1, QImage::Format_RGB32)};
        });
        for (const char* file : {"slow1", "slow2", "waits"})
            store.Find(QString::fromLatin1(file), nullptr, {});
        all ? store.ForgetAll() : store.Forget(QStringLiteral("waits"));
        slow.release();
        EXPECT_EQ(Settled(store, QStringLiteral("waits")).State, TPictureState::Shown);
        store.WaitForDecodes();
        EXPECT_EQ(reads, 1);
    }
}

// Bytes a picture could not be decoded from are kept as what was (the answer for them), and
// count against the bound as pictures do: a project's stored pictures replaced again and again
// hold no more than the bound.
TEST(PictureStoreTest, BytesNotShownCountAgainstTheBound)
{
    TPictureStore store;
    store.SetBytesHash([](const QByteArray&) { return size_t(1); });  // not read whole each time
    store.SetDecoder([](const TPictureSource&, QString* why) {
        *why = QStringLiteral("not a picture");
        return QList<QImage>{};
    });
    const auto decoded = [&store](char fill) {
        const int decodes = store.Decodes();
        const QByteArray bytes(qsizetype(180) * 1024 * 1024, fill);
        store.Find(TPictureSource(QString(), TPictureUse::Shown, bytes), nullptr, {});
        store.WaitForDecodes();
        return store.Decodes() > decodes;
    };
    EXPECT_TRUE(decoded('a'));
    EXPECT_FALSE(decoded('a'));  // its answer kept
    EXPECT_TRUE(decoded('b'));
    EXPECT_TRUE(decoded('c'));   // beyond the bound: a goes
    EXPECT_TRUE(decoded('a'));
}

TEST(PictureStoreTest, KeepsWithinItsBoundThePicturesAskedForLast)
{
    // Three pictures of 200 MiB (one image, shared): two fit the bound, the third arriving sends
    // away the one asked for longest ago, which is decoded again when asked for.
    QImage picture(8192, 6400, QImage::Format_RGB32);
    TPictureStore store;
    store.SetDecoder([picture](const TPictureSource&, QString*) { return QList<QImage>{picture}; });
    const auto kept = [&store](const char* file) {
        const int decodes = store.Decodes();
        const TPictureState state = store.Find(QString::fromLatin1(file), nullptr, {}).State;
        store.WaitForDecodes();
        return state == TPictureState::Shown && store.Decodes() == decodes;
    };
    for (const char* file : {"a", "b"}) {
        EXPECT_FALSE(kept(file)) << file;
        EXPECT_TRUE(kept(file)) << file;
    }
    EXPECT_TRUE(kept("a"));   // now b was asked for longest ago
    EXPECT_FALSE(kept("c"));  // arrives: b goes
    EXPECT_TRUE(kept("a"));
    EXPECT_TRUE(kept("c"));
    EXPECT_FALSE(kept("b"));  // decoded again: a goes
    EXPECT_FALSE(kept("a"));
    store.ForgetAll();
    EXPECT_FALSE(kept("b"));
}
