#pragma once
// Makes system calls of this process fail with a chosen errno from now on (a seccomp filter),
// for tests of how a caller meets a failure the system rarely gives, or end the process at the
// call, for tests of a call that must never be made: call in a child process of its own (the
// filter stays with the process and its threads made after it).

#include <QtGlobal>

#include <cstddef>
#include <optional>
#include <vector>

#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>

struct TRefusedCall {
    long call;  // SYS_...
    int error;  // the errno it fails with; 0: the process is ended (SIGSYS) at the call
    // Where given, only a call with this second argument (fcntl's command, say) fails.
    std::optional<quint32> second = std::nullopt;
};

// False where the filter could not be set.
inline bool RefuseCalls(const std::vector<TRefusedCall>& refused)
{
    std::vector<sock_filter> filter;
    for (const TRefusedCall& r : refused) {
        filter.push_back(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)));
        if (r.second) {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(r.call), 0, 3));
            // The argument's lower half (little-endian).
            filter.push_back(
                BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, args) + sizeof(quint64)));
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, *r.second, 0, 1));
        } else {
            filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, quint32(r.call), 0, 1));
        }
        filter.push_back(BPF_STMT(BPF_RET | BPF_K, r.error ? SECCOMP_RET_ERRNO | quint32(r.error)
                                                           : SECCOMP_RET_KILL_PROCESS));
    }
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
    const sock_fprog program{static_cast<unsigned short>(filter.size()), filter.data()};
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}
