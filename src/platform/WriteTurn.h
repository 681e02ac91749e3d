#pragma once
// docs/write-turn.md tells in two tables who takes the turn in which kind of folder, what stands
// under the lock file's name and what each writer does.
//
// The turn to write one file, which every writer of that file takes, whichever user it runs as and
// whatever its environment: a write lock of an open file description (F_OFD_SETLK, F_WRLCK) on a
// lock file beside the file, which stays there from turn to turn. It depends on the file, its
// folder and who may replace the file there alone:
// - In a folder without the sticky bit, anybody who may write the folder may replace the file.
//   The lock file is ".<name>.tavrinol-turn", opened to those who may write the file (its mode
//   bits and its access control list) and to nobody else; what else stands under that name (a
//   link, a folder, a file with anything in it, one whose permissions no longer fit, one of
//   somebody who may not write the file) is taken away, once no writer holds it, or makes the
//   write fail at once, naming it. A lock file of a writer's that this writer may not open is
//   waited for: only one who may open it can tell whether a writer holds it.
// - In a folder with the sticky bit (/tmp) only the file's owner (and root) may replace it, and
//   only the owner can make a file that is the owner's: the turn is the owner's lock files, empty,
//   his, closed to everybody else (mode 0600). Nobody else's name, lock or touch holds a write:
//   where another user's name stands under ".<name>.tavrinol-turn" the owner's writers take a
//   lock file of his under ".<name>.tavrinol-turn-<16 hex digits>" as well, found by looking
//   through the folder, and take every one of his they find (docs/write-turn.md).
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
    ~TWriteTurn();
    TWriteTurn(const TWriteTurn&) = delete;
    TWriteTurn& operator=(const TWriteTurn&) = delete;

    bool Held() const { return !m_held.empty(); }
    // Another writer holds the turn: the write may be made later.
    bool Busy() const { return m_busy; }
    // Why the turn was not had, in the user's language.
    QString FailureText() const { return m_failure; }

    // The lock file of fileName (in a folder with the sticky bit, the first of the owner's).
    static QString LockFileName(const QString& fileName, TLinkPolicy links);
    // What stands under the names of the lock files now (empty: nothing); it changes each time
    // the turn passes.
    static QByteArray HolderMark(const QString& fileName, TLinkPolicy links);
    // Whether the turn is held by a process that runs (not stopped, not ended): one that is only
    // slow (a write whose flush takes seconds on a busy disk or a stick). False where the holder
    // is not known (a writer of an earlier version, another program's lock).
    static bool HolderMoving(const QString& fileName, TLinkPolicy links);

private:
    std::vector<int> m_held;
    bool m_busy = false;
    QString m_failure;
};
