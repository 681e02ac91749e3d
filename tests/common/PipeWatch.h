#pragma once
// A named pipe that notes whether anyone opens it for reading, until the watch ends. The
// reader is let go at once (a writer comes and goes, so the reader sees the pipe's end), so
// that code that opens the pipe where it must not fails its test instead of hanging it.

#include <QFile>
#include <QString>

#include <atomic>
#include <chrono>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

class TPipeWatch {
public:
    explicit TPipeWatch(const QString& pipe)
        : m_pipe(QFile::encodeName(pipe))
        , m_made(::mkfifo(m_pipe.constData(), 0600) == 0)
        , m_thread([this] { Watch(); })
    {
    }
    ~TPipeWatch()
    {
        m_end = true;
        m_thread.join();
    }
    TPipeWatch(const TPipeWatch&) = delete;
    TPipeWatch& operator=(const TPipeWatch&) = delete;

    bool Made() const { return m_made; }
    bool Opened() const { return m_opened; }

private:
    void Watch()
    {
        while (!m_end) {
            // A writer gets the pipe only while someone has it open for reading.
            const int writer = ::open(m_pipe.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (writer >= 0) {
                m_opened = true;
                ::close(writer);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    QByteArray m_pipe;
    bool m_made;
    std::atomic<bool> m_end{false}, m_opened{false};
    std::thread m_thread;
};
