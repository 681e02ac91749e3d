#pragma once
// Holds this thread's calls of one system call until meanwhile, run in another thread with each
// call's numbers (its arguments: descriptors of this process), has done its part (returned true),
// then lets each go on as it was: a test's way to put what another writer does at an exact
// instant inside a write. Call in a child process of its own (the filter stays with the process).

#include <QtGlobal>

#include <cstddef>
#include <functional>
#include <future>
#include <iterator>
#include <thread>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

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
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return false;
    // The serving thread is made before the filter, which so does not reach its own calls.
    std::promise<int> made;
    std::thread([listening = made.get_future(), meanwhile = std::move(meanwhile)]() mutable {
        const int listener = listening.get();
        for (bool done = false; listener >= 0;) {
            seccomp_notif held {};
            if (::ioctl(listener, SECCOMP_IOCTL_NOTIF_RECV, &held) != 0)
                return;
            done = done || meanwhile(held.data);
            seccomp_notif_resp goOn {};
            goOn.id = held.id;
            goOn.flags = SECCOMP_USER_NOTIF_FLAG_CONTINUE;
            ::ioctl(listener, SECCOMP_IOCTL_NOTIF_SEND, &goOn);
        }
    }).detach();
    const int listener =
        int(::syscall(SYS_seccomp, SECCOMP_SET_MODE_FILTER, SECCOMP_FILTER_FLAG_NEW_LISTENER, &program));
    made.set_value(listener);
    return listener >= 0;
}
