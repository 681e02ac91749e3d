#pragma once
// Holds this thread's calls of one system call until meanwhile, run in another thread with each
// call's numbers (its arguments: descriptors of this process), has done its part (returned true),
// then lets each go on as it was: a test's way to put what another writer does at an exact
// instant inside a write. Call in a child process of its own (the filter stays with the process).

#include <QtGlobal>

#include <atomic>
#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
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
