#pragma once
// Kills this process (SIGKILL) at the n-th system call its calling thread makes from now on (from
// 1), before that call is made: a test's way to end a write at each of its calls in turn, as a
// crash, the out-of-memory killer or a power loss may. Call in a child process of its own (the
// filter stays with the thread). Calls the filter refuses by an error of its own (RefuseCalls) are
// not counted.

#include "common/HeldCall.h"

#include <csignal>

// False where the filter could not be set.
inline bool KillAtCall(int n)
{
    sock_filter filter[] = {BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_USER_NOTIF)};
    const sock_fprog program{static_cast<unsigned short>(std::size(filter)), filter};
    return ServeHeldCalls(program, [count = 0, n](const seccomp_data&) mutable {
        if (++count == n)
            ::kill(::getpid(), SIGKILL);
    });
}
