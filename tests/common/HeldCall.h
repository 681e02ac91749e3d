#pragma once
// Holds this thread's calls of one system call until meanwhile, run in another thread with each
// call's numbers (its arguments: descriptors of this process), has done its part (returned true),
// then lets each go on as it was: a test's way to put what another writer does at an exact
// instant inside a write. Call in a child process of its own (the filter stays with the process).
// Or holds the calls of a few system calls that name a path in a folder, as a file system that no
// longer answers holds them (HoldCallsInFolder).

#include <QByteArray>
#include <QtGlobal>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <poll.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

// Sets program as this thread's filter, its notifications answered by serve(listener) in a thread
// of its own. That thread runs before the filter is set, so the filter reaches none of its calls,
// and its start (where the sanitizers' bookkeeping allocates) is over before a call of this thread
// can be held: holding this thread inside the allocator would otherwise keep its server from
// starting, and both wait for good. False where the filter could not be set.
inline bool ServeFilter(const sock_fprog& program, std::function<void(int)> serve)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // -3 until the thread runs, -2 until the filter is set: then its listener, or -1. Handed over
    // without a call of this thread's, which the filter may hold.
    const auto given = std::make_shared<std::atomic<int>>(-3);
    std::thread([given, serve = std::move(serve)] {
        given->store(-2);
        int listener = -2;
        while ((listener = given->load()) == -2)
            std::this_thread::yield();
        if (listener >= 0)
            serve(listener);
    }).detach();
    while (given->load() == -3)
        std::this_thread::yield();
    const int listener =
        int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    given->store(listener);
    return listener >= 0;
}

// Lets the held call of notification id go on as it was.
inline void LetGoOn(int listener, quint64 id)
{
    seccomp_notif_resp goOn {};
    goOn.id = id;
    goOn.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
    ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn);
}

// Sends each call of this thread that program passes to user notification to onCall, run in a
// thread of its own with the call's numbers, and then lets it go on. False where the filter could
// not be set.
inline bool ServeHeldCalls(const sock_fprog& program, std::function<void(const seccomp_data&)> onCall)
{
    return ServeFilter(program, [onCall = std::move(onCall)](int listener) {
        for (;;) {
            seccomp_notif held {};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &held) != 0) {
                // A call a signal broke off before it was taken is made again, and held again.
                if (errno == EINTR || errno == ENOENT)
                    continue;
                return;
            }
            onCall(held.data);
            LetGoOn(listener, held.id);
        }
    });
}

// False where the filter could not be set.
inline bool HoldCall(long call, std::function<bool(const seccomp_data&)> meanwhile)
{
    sock_filter filter[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(call), 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ServeHeldCalls(program, [done = false, meanwhile = std::move(meanwhile)](const seccomp_data& data) mutable {
        done = done || meanwhile(data);
    });
}

// Holds the calls of `calls` of this thread, and of the threads it makes after, whose path (their
// second argument, as newfstatat's and statx's) lies in `folder` while `hangs` is set: each until
// `hangs` is cleared or `mostMs` after it was made (so that a caller that waits shows as having
// waited, not as a test that hangs). Every other call goes on at once. False where the filter
// could not be set.
inline bool HoldCallsInFolder(const std::vector<long>& calls, const QByteArray& folder,
                              std::shared_ptr<std::atomic<bool>> hangs, int mostMs)
{
    std::vector<sock_filter> filter{BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr))};
    for (const long call : calls) {
        filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(call), 0, 1));
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    // The path a call names, read from this process (the caller waits in the call meanwhile);
    // empty where it names none.
    const auto pathOf = [](const seccomp_data& call) {
        QByteArray path;
        char part[256];
        for (quint64 at = call.args[1]; at != 0 && path.size() < 4096; at += sizeof(part)) {
            iovec into{part, sizeof(part)}, from{reinterpret_cast<void*>(at), sizeof(part)};
            const ssize_t read = ::process_vm_readv(::getpid(), &into, 1, &from, 1, 0);
            if (read <= 0)
                break;
            const auto end = std::find(part, part + read, '\0');
            path.append(part, end - part);
            if (end != part + read)
                break;
        }
        return path;
    };
    return ServeFilter(program, [folder = folder + '/', hangs, mostMs, pathOf](int listener) {
        struct THeld {
            quint64 id;
            std::chrono::steady_clock::time_point due;
        };
        std::vector<THeld> held;
        for (;;) {
            pollfd waiting{listener, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, 10);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = held.begin(); it != held.end();) {
                if (*hangs && now < it->due) {
                    ++it;
                    continue;
                }
                LetGoOn(listener, it->id);
                it = held.erase(it);
            }
            if (ready <= 0 || !(waiting.revents & POLLIN))
                continue;
            seccomp_notif call {};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &call) != 0)
                continue;
            if (*hangs && pathOf(call.data).startsWith(folder))
                held.push_back({call.id, now + std::chrono::milliseconds(mostMs)});
            else
                LetGoOn(listener, call.id);
        }
    });
}
