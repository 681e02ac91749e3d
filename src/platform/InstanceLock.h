#pragma once
// The lock among the user's own instances of the program, on a file of the user's runtime
// folder (owner-only, RuntimeFolder.h), which no other user may open: whether another instance
// runs. The system drops it when the process ends, however it ends; neither taking nor
// dropping it waits for the disk.

#include <QString>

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
