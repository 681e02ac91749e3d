#pragma once
// docs/write-turn.md tells in two tables who takes the turn in which kind of folder, what stands
// under the lock file's name and what each writer does.
//
// The turn to write one file, which every writer of that file takes, whichever user it runs as and
// whatever its environment: a write lock of an open file description (F_OFD_SETLK, F_WRLCK) on
// ".<name>.tavrinol-turn" beside the file, and in a folder with the sticky bit (/tmp), where only
// the file's owner and root may replace it, on a lock file in its owner's home when the user
// database gives him one that is a folder of his ("<home>/.tavrinol-turns", his alone), so that
// nobody else may take or hold it there; holding it, he takes the turn beside the file as well,
// which a process of his that finds no home takes alone, but goes on where only a stranger's
// name and read lock keep it. The holder names his process on a byte beyond (HolderMoving). The
// lock file, once made, stays beside the file, so that a turn only opens, judges and locks it
// (the name is checked after the lock, so a writer that locked a lock file taken away meanwhile
// tries again). Only those who may write the file may open
// it: its owner, the file's group when that group may write the file, and everybody when everybody
// may (a missing file: those who may make it in its folder; in a folder with the sticky bit its
// maker alone). It is made unnamed, given that owner (root makes it the file's owner's), group and
// permissions, and only then named, so that no writer finds one he may not open. Anything else
// under the name (another user put it there first, a link, a folder, a file with anything in it, a
// second name of a file, a lock file the file's permissions no longer fit, the writer's own too, in
// his turn, as one who opened it while it let him in keeps what he opened) is taken away where the
// writer may; otherwise it makes the write fail at once, naming it; so a reader can neither take
// the turn nor hold it, a writer ended in his turn leaves nothing that holds the next, and a writer
// who may not write the file takes none. An empty lock file of a writer's that a writer of now may
// not open (made before the file was opened to more writers), of one name or more, stays until its
// owner's next turn opens it to them, and he waits as for a held turn: only one who may open it can
// tell whether a writer holds it. In a folder where anybody may make files and only their owner
// remove them (/tmp), for a file whose owner the user database gives no home of his (an id
// without an account, a home missing, one where no place for the turn can be made), where another user may put a name under the lock file's first (which then
// stays) and take it away at any time, and one who may read the file may read-lock it, the file's
// writers take the lock file wherever it is a writer's (a writer's, once made, stays there) and the
// file's own write lock (made empty when missing) unless only read locks keep it out; each looks at
// the one he has not taken while he holds the other, so that two writers always share one, and one
// who gets neither waits as for a held turn. One who may write the file but not make files beside
// it takes the turn while a lock file stands, and fails at once where he would have to make one:
// his write, which makes its new file there, fails as well. On a file system that keeps no locks
// the write goes on without a turn.
// The system drops a lock when its process ends, however it ends.

#include "platform/FileIO.h"

#include <QByteArray>
#include <QString>

class TWriteTurn {
public:
    // Tries the turn of fileName (a link followed or refused as the write does) for at most
    // waitMs in all, 0 for one try.
    TWriteTurn(const QString& fileName, TLinkPolicy links, int waitMs);
    ~TWriteTurn();
    TWriteTurn(const TWriteTurn&) = delete;
    TWriteTurn& operator=(const TWriteTurn&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Another writer holds the turn: the write may be made later.
    bool Busy() const { return m_busy; }
    // Why the turn was not had, in the user's language.
    QString FailureText() const { return m_failure; }

    // The lock file of fileName.
    static QString LockFileName(const QString& fileName, TLinkPolicy links);
    // What stands under the name of what is the turn (the lock file, and in a folder with the
    // sticky bit the file itself as well) now (empty: nothing); it changes each time the turn
    // passes with a write, and each time it passes at all where the lock file is taken.
    static QByteArray HolderMark(const QString& fileName, TLinkPolicy links);
    // Whether the turn is held by a process that runs (not stopped, not ended): one that is only
    // slow (a write whose flush takes seconds on a busy disk or a stick). False where the holder
    // is not known (a writer of an earlier version, another program's lock).
    static bool HolderMoving(const QString& fileName, TLinkPolicy links);

private:
    int m_fd = -1;
    // In a folder with the sticky bit, the file's lock beside the lock file's, and the lock file
    // and the file's lock beside the lock in the owner's home.
    int m_second = -1;
    int m_third = -1;
    bool m_busy = false;
    QString m_failure;
};
