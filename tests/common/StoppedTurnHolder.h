#pragma once
// A writer of a file that holds the file's write turn and is stopped (SIGSTOP) while it holds
// it, as an instance of the program stopped or hung in the middle of a write. It is ended
// (killed) by End() or when the object goes; the system then drops its lock, and its lock file
// stays behind, as one that was killed leaves it. Once it holds the lock it runs another program
// (sleep), keeping the lock's descriptor, so that it shares no memory with the test: each page the
// test writes would be copied for it first, which under the address sanitizer made a test of many
// writes spend most of its time.

#include "platform/WriteTurn.h"

#include <QFile>

#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class TStoppedTurnHolder {
public:
    explicit TStoppedTurnHolder(const QString& fileName, TLinkPolicy links = TLinkPolicy::Follow)
    {
        const QByteArray lock = QFile::encodeName(TWriteTurn::LockFileName(fileName, links));
        int ready[2];
        if (::pipe(ready) != 0)
            return;
        m_pid = ::fork();
        if (m_pid == 0) {
            // Only system calls in the child of a process with threads.
            ::close(ready[0]);
            const int fd = ::open(lock.constData(), O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
            struct flock whole {};
            whole.l_type = F_WRLCK;
            whole.l_whence = SEEK_SET;
            const char held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &whole) == 0 ? 1 : 0;
            (void)::write(ready[1], &held, 1);
            char* const sleep[] = {const_cast<char*>("sleep"), const_cast<char*>("100000"), nullptr};
            ::execv("/bin/sleep", sleep);
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        ::close(ready[1]);
        char held = 0;
        m_held = m_pid > 0 && ::read(ready[0], &held, 1) == 1 && held == 1;
        ::close(ready[0]);
        int status = 0;
        m_held = m_held && ::kill(m_pid, SIGSTOP) == 0
                 && ::waitpid(m_pid, &status, WUNTRACED) == m_pid && WIFSTOPPED(status);
    }
    ~TStoppedTurnHolder() { End(); }
    TStoppedTurnHolder(const TStoppedTurnHolder&) = delete;
    TStoppedTurnHolder& operator=(const TStoppedTurnHolder&) = delete;

    bool Held() const { return m_held; }
    void End()
    {
        if (m_pid <= 0)
            return;
        ::kill(m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }

private:
    pid_t m_pid = -1;
    bool m_held = false;
};
