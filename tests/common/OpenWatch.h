#pragma once
// A pipe (common/PipeWatch.h) and a terminal (the far end of a pseudo-terminal, standing in for
// a serial line) that note whether anyone opens them, for tests of what must open neither. An
// opener is let go at once (the pipe's writer comes and goes, the terminal's master closes), so
// that a program or thread blocked on them goes on and a fault fails its test instead of
// hanging it.

#include "common/PipeWatch.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

// The pipe is made at the given name; the terminal is Terminal(). Both are watched until the
// watch ends.
class TOpenWatch {
public:
    explicit TOpenWatch(const QString& pipe)
        : m_pipe(pipe)
    {
        EXPECT_TRUE(m_pipe.Made());
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        EXPECT_GE(m_master, 0);
        EXPECT_EQ(::grantpt(m_master), 0);
        EXPECT_EQ(::unlockpt(m_master), 0);
        m_terminal = QFile::decodeName(::ptsname(m_master));
        m_watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        EXPECT_GE(::inotify_add_watch(m_watch, QFile::encodeName(m_terminal).constData(), IN_OPEN), 0);
        m_thread = std::thread([this] { Watch(); });
    }
    ~TOpenWatch()
    {
        m_end = true;
        m_thread.join();
        ::close(m_watch);
        if (m_master >= 0)
            ::close(m_master);
    }
    TOpenWatch(const TOpenWatch&) = delete;
    TOpenWatch& operator=(const TOpenWatch&) = delete;

    const QString& Terminal() const { return m_terminal; }
    bool PipeOpened() const { return m_pipe.Opened(); }
    bool TerminalOpened() const { return m_terminalOpened; }

private:
    void Watch()
    {
        while (!m_end) {
            alignas(inotify_event) char events[4096];
            if (::read(m_watch, events, sizeof events) > 0 && !m_terminalOpened) {
                m_terminalOpened = true;
                ::close(m_master);
                m_master = -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    TPipeWatch m_pipe;
    QString m_terminal;
    int m_master = -1;
    int m_watch = -1;
    std::atomic<bool> m_end{false}, m_terminalOpened{false};
    std::thread m_thread;
};
