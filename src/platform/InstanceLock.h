#pragma once
// Locks among the user's own instances of the program, on files of the user's runtime folder
// (owner-only, RuntimeFolder.h), which no other user may open: whether another instance runs,
// and whose turn it is to write a settings file. The system drops a lock when the process
// ends, however it ends; neither taking nor dropping one waits for the disk.

#include <QString>

#include <optional>

// Tells whether another instance of the program runs: every instance holds a shared flock(2)
// on a file of the runtime folder, and a new one first tries it alone.
class TInstanceLock {
public:
    // `name`: the lock file's name in `folder`; an empty folder (none the user may trust)
    // takes no lock.
    TInstanceLock(const QString& folder, const QString& name);
    ~TInstanceLock();
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;

    // Another instance held the lock when this one was made. Anything under the name but a
    // regular file of the user (a link, a FIFO, another user's file) tells nothing: false.
    bool HeldElsewhere() const { return m_heldElsewhere; }

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
};

// The turn of one writer of the user's INI files: an exclusive flock(2) on "ini-write.lock" in
// the runtime folder, held while a file is read, merged and renamed, so that two instances (or
// two threads) writing one file keep each other's keys. Only the user's own instances can hold
// it, and one waits at most kWaitMs for it; a writer that gets no turn does not write.
class TWriteTurn {
public:
    static constexpr int kWaitMs = 5000;

    TWriteTurn();
    ~TWriteTurn();
    TWriteTurn(const TWriteTurn&) = delete;
    TWriteTurn& operator=(const TWriteTurn&) = delete;

    bool Held() const { return m_fd >= 0; }
    // Why the turn was not had, in the user's language.
    QString FailureText() const { return m_failure; }

    // For tests: the longest wait, instead of kWaitMs (none: kWaitMs again).
    static void SetWaitForTesting(std::optional<int> ms);

private:
    int m_fd = -1;
    QString m_failure;
};
