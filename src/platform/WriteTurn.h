#pragma once
// docs/write-turn.md tells in two tables who takes the turn in which kind of folder, whose lock
// files count there and what each writer does.
//
// The turn to write one file, which everyone whose save of it can be made takes (also one who may
// write it in place only), whichever user he runs as and whatever his environment: one who may
// write the file and add names to its folder (where its new content is made), in a sticky folder
// others may write only the file's owner and the folder's; anybody else is refused at once, as his
// save would be. The turn is a write lock of an open file description (F_OFD_SETLK, F_WRLCK) on
// each of the file's lock files, which lie under four fixed names beside it (".<name>.tavrinol-
// turn", then "-2" ... "-4"), each looked at by its name (never by listing the folder), stay from
// turn to turn and open to those writers alone (the file's mode bits and access control list, as
// far as the folder's mode lets them add names), so that nobody else can take or hold the turn; one
// open to more counts for nobody. A lock file is an empty regular file of such a writer; in a
// folder with the sticky bit, where only a name's owner may take it away, of the file's owner
// alone. Anything else under those names is passed over; where another user took all four the
// write fails at once. A lock file not open to a writer yet, or missing where he may not make
// one, is waited for: it opens to him when its owner (or the file's) next writes the file.
// The folder is opened once (OpenInFolder: a link on the way, or under the file's name, followed
// only where it is the writer's own or root's), and everything is done relative to it.
// The holder names his process on a byte beyond (HolderMoving). On a file system that keeps no
// locks the write goes on without a turn. The system drops a lock when its process ends.

#include "platform/FileIO.h"

#include <QByteArray>
#include <QString>

#include <vector>

class TWriteTurn {
public:
    // Tries the turn of fileName (a link followed or refused as the write does) for at most
    // waitMs in all, 0 for one try.
    TWriteTurn(const QString& fileName, TLinkPolicy links, int waitMs);
    // The same for a file in its open folder.
    TWriteTurn(const TInFolder& file, int waitMs);
    ~TWriteTurn();
    TWriteTurn(const TWriteTurn&) = delete;
    TWriteTurn& operator=(const TWriteTurn&) = delete;

    bool Held() const { return !m_held.empty(); }
    // Another writer holds the turn: the write may be made later.
    bool Busy() const { return m_busy; }
    // Why the turn was not had, in the user's language.
    QString FailureText() const { return m_failure; }

    // The first lock file of fileName that stands (else the first name of one).
    static QString LockFileName(const QString& fileName, TLinkPolicy links);
    // What stands under the names of the lock files now (empty: nothing); it changes each time
    // the turn passes.
    static QByteArray HolderMark(const QString& fileName, TLinkPolicy links);
    // Whether the turn is held by a process that runs (not stopped, not ended): one that is only
    // slow (a write whose flush takes seconds on a busy disk or a stick). False where the holder
    // is not known (a writer of an earlier version, another program's lock).
    static bool HolderMoving(const QString& fileName, TLinkPolicy links);

private:
    void Take(const TInFolder& file, int waitMs);

    std::vector<int> m_held;
    bool m_busy = false;
    QString m_failure;
};
