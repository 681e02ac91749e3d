// The picture store: a decode that hangs past its deadline is given up and its thread let go and
// replaced, within a bound of threads and of reads waiting on one file system; when its decode
// ends the picture is shown after all and what was refused for want of a thread comes; the end
// waits a while for the decodes still running and no longer for a hung one; bytes of one hash are
// told apart; a changed file is read anew, an unchanged one not; what is kept stays within its
// bound, counting what others hold.

#include "platform/Context.h"
#include "platform/Paths.h"
#include "platform/PictureStore.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include <cstdio>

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

// A read still running at its deadline is given up, its thread let go, and another thread takes
// its place: reads that never return (a network file system that hangs) hold up no picture after
// them, also of a project opened afterwards. The threads are bounded: once every one of them
// waits in such a read, a picture asked for is not shown, no decode begins, and the reason names
// the files that wait. When they end, the pictures given up are shown after all, the one refused
// comes without being asked again, and whoever asked is called.
TEST(PictureStoreTest, ReadsPastTheirDeadlineHoldUpNoPictureAfterThemInBoundedThreads)
{
    ResetContext();  // German
    auto gate = std::make_shared<TGate>();
    TPictureStore store;
    // Every decode is past its deadline once its start is handled: only the hung ones are still
    // running then, as the others end before the events are handled (WaitForDecodes).
    store.SetDecoder(GatedDecoder(gate), 0);
    const auto hung = [](int n) { return QStringLiteral("hang%1").arg(n); };

    for (int n : {1, 2})
        EXPECT_EQ(Settled(store, hung(n)).State, TPictureState::NotShown) << n;
    EXPECT_EQ(store.Threads().LetGo, 2);
    EXPECT_EQ(store.Threads().Serving, TPictureStore::kThreads);
    store.ForgetAll();  // another project
    store.Find(QStringLiteral("local"), nullptr, {});
    store.WaitForDecodes();
    EXPECT_EQ(store.Find(QStringLiteral("local"), nullptr, {}).State, TPictureState::Shown);

    for (int n = 3; n <= TPictureStore::kMaxThreads; ++n)
        EXPECT_EQ(Settled(store, hung(n)).State, TPictureState::NotShown) << n;
    EXPECT_EQ(store.Threads().LetGo, TPictureStore::kMaxThreads);
    EXPECT_EQ(store.Threads().Serving, 0);
    // A read is given up once its start is told, which may come before its decoder runs; a
    // decoder counts itself in before it notes the most at once.
    HandleEventsUntil([&gate] {
        return gate->inside == TPictureStore::kMaxThreads && gate->mostInside >= TPictureStore::kMaxThreads;
    });
    EXPECT_EQ(gate->mostInside, TPictureStore::kMaxThreads);
    const int decodes = store.Decodes();
    QObject context;
    int called = 0;
    const TFilePicture none = store.Find(QStringLiteral("later"), &context, [&called] { ++called; });
    EXPECT_EQ(none.State, TPictureState::NotShown);
    EXPECT_TRUE(none.Why.startsWith(QStringLiteral("%1 Bilder").arg(TPictureStore::kMaxThreads))) << none.Why.toStdString();
    for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
        EXPECT_TRUE(none.Why.contains(QStringLiteral("„%1“").arg(hung(n)))) << n;
    EXPECT_EQ(store.Decodes(), decodes);

    gate->open.release();
    const auto shown = [&] {
        for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
            if (store.Find(hung(n), nullptr, {}).State != TPictureState::Shown)
                return false;
        return store.Find(QStringLiteral("later"), nullptr, {}).State == TPictureState::Shown;
    };
    // A decode begun again may itself pass the deadline of 0 and be told once more before it
    // comes: wait for all.
    HandleEventsUntil([&] { return store.Threads().LetGo == 0 && called >= 1 && shown(); });
    EXPECT_TRUE(shown());
    EXPECT_GE(called, 1);
    EXPECT_EQ(store.Threads().LetGo, 0);
    EXPECT_EQ(store.Threads().Serving, TPictureStore::kThreads);
    EXPECT_EQ(gate->mostInside, TPictureStore::kMaxThreads);
}

// Reads that wait past their deadline on one file system take only a share of the threads: a
// further file there is refused, naming the reads that wait there, and starts no decode, while a
// file of another file system is read. Once those reads end, the files refused are read.
TEST(PictureStoreTest, ReadsHungOnOneFileSystemLeaveTheThreadsToTheOthers)
{
    ResetContext();  // German
    auto gate = std::make_shared<TGate>();
    TPictureStore store;
    store.SetDecoder(GatedDecoder(gate), 0);
    // The "hang…" files lie on one device, every other on another.
    store.SetIdentify([](const QString& file) {
        TFileIdentity identity;
        identity.device = file.startsWith(QLatin1String("hang")) ? 1 : 2;
        identity.size = 0;
        return identity;
    });
    const auto hung = [](int n) { return QStringLiteral("hang%1").arg(n); };
    const int share = TPictureStore::kMaxWaitingOnDevice;

    for (int n = 1; n <= share; ++n)
        store.Find(hung(n), nullptr, {});
    HandleEventsUntil(
        [&] { return gate->inside == share && gate->mostInside >= share && store.Threads().LetGo == share; });
    const auto refusedThere = [&](int n) {
        const QString why = store.Find(hung(n), nullptr, {}).Why;
        return why.startsWith(QStringLiteral("%1 Bilder").arg(share)) && !why.contains(hung(n));
    };
    for (int n = share + 1; n <= TPictureStore::kMaxThreads + 1; ++n)
        store.Find(hung(n), nullptr, {});
    // A refused file may be told first that it takes too long, as its deadline of 0 may pass
    // before its thread refuses it. Were they read, they would hang in every thread.
    HandleEventsUntil([&] {
        for (int n = share + 1; n <= TPictureStore::kMaxThreads + 1; ++n)
            if (!refusedThere(n))
                return gate->inside == TPictureStore::kMaxThreads;
        return store.Threads().LetGo == share;
    });
    for (int n = share + 1; n <= TPictureStore::kMaxThreads + 1; ++n) {
        const TFilePicture refused = store.Find(hung(n), nullptr, {});
        EXPECT_EQ(refused.State, TPictureState::NotShown) << n;
        EXPECT_TRUE(refusedThere(n)) << refused.Why.toStdString();
        for (int waiting = 1; waiting <= share; ++waiting)
            EXPECT_TRUE(refused.Why.contains(QStringLiteral("„%1“").arg(hung(waiting)))) << refused.Why.toStdString();
    }
    EXPECT_EQ(store.Threads().LetGo, share);
    EXPECT_EQ(store.Threads().Serving, TPictureStore::kThreads);
    EXPECT_EQ(gate->mostInside, share);
    // The refusal says that no other picture of that drive is read, in the person's language.
    const struct {
        int language;
        const char* end;
    } words[] = {
        {0, "; kein weiteres Bild dieses Laufwerks wird gelesen, bis eines davon fertig ist"},
        {1, "; no other picture of that drive is read until one of them ends"},
        {2, " ; aucune autre image de ce lecteur n'est lue avant que l'une d'elles ne soit finie"},
    };
    for (const auto& w : words) {
        Ctx().CurrentLanguage = uint8_t(w.language);
        const QString why = store.Find(hung(share + 1), nullptr, {}).Why;
        EXPECT_TRUE(why.endsWith(QString::fromUtf8(w.end))) << why.toStdString();
    }
    Ctx().CurrentLanguage = 0;

    // A picture on another file system.
    store.Find(QStringLiteral("local"), nullptr, {});
    store.WaitForDecodes();
    EXPECT_EQ(store.Find(QStringLiteral("local"), nullptr, {}).State, TPictureState::Shown);
    // Asked again, a file refused there is refused at once.
    const int decodes = store.Decodes();
    QObject context;
    int called = 0;
    const QString last = hung(TPictureStore::kMaxThreads + 1);
    EXPECT_EQ(store.Find(last, &context, [&called] { ++called; }).State, TPictureState::NotShown);
    EXPECT_EQ(store.Decodes(), decodes);

    gate->open.release();
    HandleEventsUntil([&] {
        return store.Threads().LetGo == 0 && called >= 1 && store.Find(last, nullptr, {}).State == TPictureState::Shown;
    });
    EXPECT_EQ(store.Find(last, nullptr, {}).State, TPictureState::Shown);
    EXPECT_GE(called, 1);
    EXPECT_EQ(store.Threads().LetGo, 0);
}

// Looks whose stat hangs in one folder before their file system is known (a share gone silent,
// new names asked for there) take only a share of the threads too: a further name there is
// refused without a look, naming them, while a file elsewhere is read. Once the share answers,
// its names are read; when it hangs again, the pictures kept there stay shown, the looks at them
// take no more than their share, and an ask for the file as it is now is told so.
TEST(PictureStoreTest, LooksHungInOneFolderLeaveTheThreadsToTheOthers)
{
    ResetContext();  // German
    TPictureStore store;
    store.SetDecoder([](const TPictureSource&, QString*) { return QList<QImage>{QImage(4, 3, QImage::Format_RGB32)}; },
                     0);
    auto silent = std::make_shared<std::atomic<bool>>(true);
    auto answers = std::make_shared<QSemaphore>();
    store.SetIdentify([silent, answers](const QString& file) {
        const bool share = file.startsWith(QLatin1String("/share/"));
        // Bounded, so that a store that waits shows as a failure, not as a test that hangs.
        if (share && *silent && answers->tryAcquire(1, 10000))
            answers->release();
        TFileIdentity identity;
        identity.device = share ? 1 : 2;
        identity.size = 1;
        identity.regular = true;
        return identity;
    });
    const auto onShare = [](int n) { return QStringLiteral("/share/p%1.bmp").arg(n); };
    const int share = TPictureStore::kMaxWaitingOnDevice;
    for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
        store.Find(onShare(n), nullptr, {});
    // Looks begun before two were let go may come to wait as well, up to kThreads more.
    const auto refused = [&] {
        return store.Find(onShare(TPictureStore::kMaxThreads), nullptr, {}).Why.contains(QStringLiteral(" Bilder werden"));
    };
    HandleEventsUntil(refused);
    EXPECT_TRUE(refused());
    EXPECT_GE(store.Threads().LetGo, share);
    EXPECT_LE(store.Threads().LetGo, share + TPictureStore::kThreads);
    const auto local = [&store](const QString& file) {
        store.Find(file, nullptr, {});
        store.WaitForDecodes();
        return store.Find(file, nullptr, {}).State;
    };
    EXPECT_EQ(local(QStringLiteral("/local/p.bmp")), TPictureState::Shown);

    answers->release();
    HandleEventsUntil([&] {
        for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
            if (store.Find(onShare(n), nullptr, {}).State != TPictureState::Shown)
                return false;
        return store.Threads().LetGo == 0;
    });
    EXPECT_EQ(store.Threads().LetGo, 0);

    answers->acquire();
    for (int ask = 0; ask < 3; ++ask)
        for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
            EXPECT_EQ(store.Find(onShare(n), nullptr, {}).State, TPictureState::Shown) << n;
    HandleEventsUntil([&] { return store.Threads().LetGo >= share; });
    EXPECT_LE(store.Threads().LetGo, share + TPictureStore::kThreads);
    // One who takes a file only as it is now is told that no look there answers in time, while
    // the others are shown the picture kept.
    const auto toldNow = [&](int n) {
        const TFilePicture now = store.Find(onShare(n), nullptr, {}, true);
        return now.State == TPictureState::NotShown && !now.Why.isEmpty();
    };
    const auto allToldNow = [&] {
        for (int n = 1; n <= TPictureStore::kMaxThreads; ++n)
            if (!toldNow(n))
                return false;
        return true;
    };
    HandleEventsUntil(allToldNow);
    for (int n = 1; n <= TPictureStore::kMaxThreads; ++n) {
        EXPECT_TRUE(toldNow(n)) << n;
        EXPECT_EQ(store.Find(onShare(n), nullptr, {}).State, TPictureState::Shown) << n;
    }
    EXPECT_EQ(local(QStringLiteral("/local/q.bmp")), TPictureState::Shown);
    answers->release();
    *silent = false;
    HandleEventsUntil([&] { return store.Threads().LetGo == 0; });
}

// A name that may stand for one of a few files (a project's data file) is placed while its
// picture is kept only anew where a folder it may lie in changed; each look stats those places,
// so that what is shown is the first file there is now: one that appears or goes in a place is
// seen at the next look, one whose name is written in another case than the stored one too (the
// places are matched without regard to case where they are placed), and one that stays is not
// read again.
TEST(PictureStoreTest, ANameIsPlacedAgainOnlyWhereItsFoldersChangedAndItsPlacesLookedAtEachAsk)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Project")));
    const QString data = dir.filePath(QStringLiteral("Data/a.bmp")), project = dir.filePath(QStringLiteral("Project/a.bmp"));
    const auto write = [](const QString& file, int width) {
        QImage picture(width, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        ASSERT_TRUE(picture.save(file, "BMP"));
    };
    TPictureStore store;
    std::atomic<int> placed{0};
    TPictureSource source(QStringLiteral("C:\\Bilder\\A.BMP"));
    source.Where = dir.path();
    source.Locate = [&placed, &dir](const QString&) {
        ++placed;
        const QString data = ResolvePath(QStringLiteral("Data/A.BMP"), dir.path());
        return TPlaces{{data, ResolvePath(QStringLiteral("Project/A.BMP"), dir.path())}, data};
    };
    // What the store shows once it has looked at the places.
    const auto shown = [&store, &source] {
        store.Find(source, nullptr, {});
        store.WaitForDecodes();
        const TFilePicture found = store.Find(source, nullptr, {});
        store.WaitForDecodes();
        return found;
    };
    const struct {
        const char* what;
        std::function<void()> change;
        int width;  // 0: not shown
        QString file;
        int reads;
        int placings;
    } steps[] = {
        {"in the project's folder", [&] { write(project, 10); }, 10, project, 1, 1},
        {"asked again", [] {}, 10, project, 0, 0},
        {"rewritten", [&] { write(project, 11); }, 11, project, 1, 0},
        {"a copy in the program's", [&] { ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("Data"))); write(data, 20); },
         20, data, 1, 1},
        {"the copy gone", [&] { QFile::remove(data); }, 11, project, 1, 1},
        {"none left", [&] { QFile::remove(project); }, 0, dir.filePath(QStringLiteral("Data/A.BMP")), 1, 1},
        {"asked again", [] {}, 0, dir.filePath(QStringLiteral("Data/A.BMP")), 0, 0},
        {"back in the program's", [&] { write(data, 30); }, 30, data, 1, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        const int decodes = store.Decodes(), placings = placed;
        const TFilePicture found = shown();
        EXPECT_EQ(found.State, step.width ? TPictureState::Shown : TPictureState::NotShown);
        EXPECT_EQ(found.Picture.width(), step.width);
        EXPECT_EQ(found.File, step.file);
        EXPECT_EQ(store.Decodes() - decodes, step.reads);
        EXPECT_EQ(placed - placings, step.placings);
    }
}

// The places after the one a file is found in are not looked at, nor their folders: a name
// stored with a folder on a share gone silent (an old project's path) costs no look there while
// the program's copy is shown.
TEST(PictureStoreTest, NoPlaceAfterTheOneFoundIsLookedAt)
{
    TPictureStore store;
    store.SetDecoder([](const TPictureSource&, QString*) { return QList<QImage>{QImage(4, 3, QImage::Format_RGB32)}; },
                     0);
    std::atomic<int> onShare{0};
    store.SetIdentify([&onShare](const QString& file) {
        if (file.startsWith(QLatin1String("/share")))
            ++onShare;
        TFileIdentity identity;
        identity.size = 1;
        identity.regular = file.endsWith(QLatin1String(".bmp"));
        return identity;
    });
    TPictureSource source(QStringLiteral("a.bmp"));
    source.Where = QStringLiteral("/data");
    source.Locate = [](const QString&) {
        return TPlaces{{QStringLiteral("/data/a.bmp"), QStringLiteral("/share/old/a.bmp")}, QStringLiteral("/data/a.bmp")};
    };
    for (int ask = 0; ask < 3; ++ask) {
        store.Find(source, nullptr, {});
        store.WaitForDecodes();
    }
    EXPECT_EQ(store.Find(source, nullptr, {}).File, QStringLiteral("/data/a.bmp"));
    store.WaitForDecodes();
    EXPECT_EQ(onShare, 0);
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

// A file's picture is kept with the file's identity, and the file is looked at at each ask: one
// changed on disk, replaced under its name or written anew in place, is read anew away from the
// window, the picture read before answered until the new one comes and whoever asked called
// then; one changed while it was read is read anew at the next ask; an unchanged one is not read
// again.
TEST(PictureStoreTest, AChangedFileIsReadAnewAndAnUnchangedOneNotAgain)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("camera.bmp"));
    const auto write = [&file](int width, bool inPlace) {
        QImage picture(width, 2, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString to = inPlace ? file : file + QStringLiteral(".new");
        ASSERT_TRUE(picture.save(to, "BMP"));
        if (!inPlace) {
            ASSERT_EQ(::rename(QFile::encodeName(to).constData(), QFile::encodeName(file).constData()), 0);
        }
    };
    for (const bool inPlace : {false, true}) {
        SCOPED_TRACE(inPlace ? "written anew in place" : "replaced under its name");
        TPictureStore store;
        QSemaphore passes;  // decodes let through
        std::atomic<int> changeWhileRead{0};  // the width the file takes while it is read
        store.SetDecoder([&](const TPictureSource& source, QString* why) {
            passes.tryAcquire(1, 10000);
            QList<QImage> pictures = DecodePictureSource(source, why);
            if (const int width = changeWhileRead.exchange(0); width > 0)
                write(width, inPlace);
            return pictures;
        });
        const auto width = [&store, &file] { return store.Find(file, nullptr, {}).Picture.width(); };
        write(10, inPlace);
        passes.release();
        store.Find(file, nullptr, {});
        store.WaitForDecodes();
        for (int ask = 0; ask < 3; ++ask)
            EXPECT_EQ(width(), 10);
        store.WaitForDecodes();  // their looks, before the file changes
        EXPECT_EQ(store.Decodes(), 1);

        write(20, inPlace);
        QObject asker;
        int called = 0;
        const TFilePicture before = store.Find(file, &asker, [&called] { ++called; });
        EXPECT_EQ(before.State, TPictureState::Shown);
        EXPECT_EQ(before.Picture.width(), 10);
        EXPECT_EQ(width(), 10);
        passes.release();
        store.WaitForDecodes();
        EXPECT_EQ(called, 1);
        EXPECT_EQ(width(), 20);
        store.WaitForDecodes();
        EXPECT_EQ(store.Decodes(), 2);

        write(30, inPlace);
        changeWhileRead = 40;
        passes.release(2);
        EXPECT_EQ(width(), 20);
        store.WaitForDecodes();
        EXPECT_EQ(width(), 30);  // as it was read
        store.WaitForDecodes();
        EXPECT_EQ(width(), 40);
        EXPECT_EQ(store.Decodes(), 4);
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

// What is kept stays within the bound, the pictures asked for longest ago going first; a picture
// that someone still holds (an element shows it) counts and stays, since going would free
// nothing, and the one after it goes.
TEST(PictureStoreTest, KeepsWithinItsBoundThePicturesAskedForLast)
{
    // Three pictures of 200 MiB (each its own, its memory never written): two fit the bound, the
    // third arriving sends away the one asked for longest ago, which is decoded again when asked
    // for.
    TPictureStore store;
    store.SetDecoder([](const TPictureSource&, QString*) {
        return QList<QImage>{QImage(8192, 6400, QImage::Format_RGB32)};
    });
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

    // b shown elsewhere: a arriving sends away c, though b was asked for longer ago.
    const QImage shown = store.Find(QStringLiteral("b"), nullptr, {}).Picture;
    EXPECT_FALSE(kept("c"));
    EXPECT_FALSE(kept("a"));  // c goes, b stays
    EXPECT_TRUE(kept("b"));
    EXPECT_FALSE(kept("c"));
    EXPECT_TRUE(kept("b"));
}
