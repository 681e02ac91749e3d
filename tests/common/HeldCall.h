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
#include <chrono>
#include <cstddef>
#include <functional>
#include <future>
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

// Sends each call of this thread that program passes to user notification to onCall, run in a
// thread of its own with the call's numbers, and then lets it go on. False where the filter could
// not be set.
inline bool ServeHeldCalls(const sock_fprog& program, std::function<void(const seccomp_data&)> onCall)
{
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // The serving thread is made before the filter, which so does not reach its own calls; it is
    // handed the listener without a call of this thread's, which the filter may hold.
    const auto given = std::make_shared<std::atomic<int>>(-2);
    std::thread([given, onCall = std::move(onCall)] {
        int listener = -2;
        while ((listener = given->load()) == -2)
            std::this_thread::yield();
        while (listener >= 0) {
            seccomp_notif held {};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &held) != 0)
                return;
            onCall(held.data);
            seccomp_notif_resp goOn {};
            goOn.id = held.id;
            goOn.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn);
        }
    }).detach();
    const int listener =
        int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    given->store(listener);
    return listener >= 0;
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
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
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
    std::promise<int> made;
    std::thread([listening = made.get_future(), folder = folder + '/', hangs, mostMs, pathOf]() mutable {
        const int listener = listening.get();
        struct THeld {
            quint64 id;
            std::chrono::steady_clock::time_point due;
        };
        std::vector<THeld> held;
        const auto goOn = [listener](quint64 id) {
            seccomp_notif_resp response {};
            response.id = id;
            response.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &response);
        };
        while (listener >= 0) {
            pollfd waiting{listener, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, 10);
            const auto now = std::chrono::steady_clock::now();
            for (auto it = held.begin(); it != held.end();) {
                if (*hangs && now < it->due) {
                    ++it;
                    continue;
                }
                goOn(it->id);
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
                goOn(call.id);
        }
    }).detach();
    const int listener =
        int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    made.set_value(listener);
    return listener >= 0;
}
