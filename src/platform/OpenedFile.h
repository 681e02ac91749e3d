#pragma once
// A file opened once, judged by what was opened, and used through that opening. Where it
// really lies, its owner and its mode are those of the file that is then read: a name made to
// lead elsewhere between a look and a use (a link swapped meanwhile) brings no other file.

#include <QString>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

// An open descriptor that its holder closes (moved, never copied); -1 for none.
class TOpenFd {
public:
    TOpenFd(int fd = -1) : m_fd(fd) {}
    ~TOpenFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TOpenFd(TOpenFd&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    // Takes other's descriptor; other closes the one this held.
    TOpenFd& operator=(TOpenFd&& other) noexcept
    {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    operator int() const { return m_fd; }

private:
    int m_fd;
};

// Whether the name may be a symbolic link (its target is opened) or must not be one.
enum class TNameLinks { Follow, Refuse };
// Whether an open asks the system where the file really lies (RealPath), one call more.
enum class TRealPath { Asked, NotAsked };

class TOpenedFile {
public:
    TOpenedFile() = default;

    // Opens name for reading, links followed unless refused (a name the user gave stands for
    // the file it leads to). Only a regular file is kept (else nothing is open); a pipe or a
    // device does not hold the open up. A name that is not absolute is found in folder (an open
    // folder, or AT_FDCWD for the working folder).
    static TOpenedFile Open(const QString& name, TNameLinks links = TNameLinks::Follow,
                            TRealPath realPath = TRealPath::Asked, int folder = AT_FDCWD);

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // Where the opened file lies, without links; empty when the system does not say (or the
    // file has no name any more, or it was not asked). Also set when what the name led to was
    // no regular file.
    const QString& RealPath() const { return m_realPath; }
    // What the system said of the open file.
    const struct stat& Status() const { return m_status; }
    // Why nothing is open: the system's error number of the open, or 0 when the name led to
    // something that is not a regular file (or when it is open).
    int Error() const { return m_error; }

    // Its mode lets every other user read it.
    bool OthersMayRead() const;
    // Every other user may read it anyway: its mode lets them, and so does every folder above
    // where it lies.
    bool OthersMayReadAnyway() const;

private:
    TOpenFd m_fd;
    int m_error = 0;
    QString m_realPath;
    struct stat m_status {};
};

// While it lives, this process may hold as many files open as the system lets it (the soft
// limit raised to the hard one), for work that keeps many opened files until it uses them.
class TManyOpenFiles {
public:
    TManyOpenFiles();
    ~TManyOpenFiles();
    TManyOpenFiles(const TManyOpenFiles&) = delete;
    TManyOpenFiles& operator=(const TManyOpenFiles&) = delete;

private:
    struct rlimit m_before {};
    bool m_raised = false;
};
// In a child forked to start another program: its soft limit of open files back to the one this
// program had before a TManyOpenFiles raised it, as programs that still wait with select (which
// takes no descriptor from 1024 on) need. Calls nothing a fork in a program with threads forbids.
void KeepUsualOpenFileLimit();

// Whether a part of the path (a folder or the file itself) is hidden: its name begins with ".".
bool HasHiddenPart(const QString& path);
