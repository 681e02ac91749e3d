#include "platform/MediaSandbox.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <vector>

#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace media_sandbox {

namespace {

#if defined(__x86_64__)
constexpr uint32_t kArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr uint32_t kArch = AUDIT_ARCH_AARCH64;
#else
constexpr uint32_t kArch = 0;
#endif

// Where the call's number, architecture and arguments (low and high halves) lie.
constexpr uint32_t kNumber = offsetof(seccomp_data, nr);
constexpr uint32_t kArchAt = offsetof(seccomp_data, arch);
constexpr uint32_t Low(int argument)
{
    return uint32_t(offsetof(seccomp_data, args) + 8 * argument);
}
constexpr uint32_t High(int argument)
{
    return Low(argument) + 4;
}

constexpr uint32_t kAllow = SECCOMP_RET_ALLOW;
constexpr uint32_t kRefuse = SECCOMP_RET_ERRNO | EPERM;
// A call the C library then makes the older way (clone3: clone).
constexpr uint32_t kUnknown = SECCOMP_RET_ERRNO | ENOSYS;

// A filter program, built call by call: each part starts with the call's number loaded and
// ends in a verdict, or goes on to the next part.
class TFilter {
public:
    void Load(uint32_t at) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at)); }
    void Verdict(uint32_t verdict) { Add(BPF_STMT(BPF_RET | BPF_K, verdict)); }
    // Past yes codes when the loaded word compares to value as code says, else past no codes.
    void Jump(uint16_t code, uint32_t value, uint8_t yes, uint8_t no) { Add(BPF_JUMP(BPF_JMP | code | BPF_K, value, yes, no)); }
    // The call: verdict for it; other calls go on.
    void Call(long number, uint32_t verdict)
    {
        Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(number), 0, 1));
        Verdict(verdict);
    }
    // The call: allowed when the argument is value (both halves), else refused.
    void CallWhen(long number, int argument, uint32_t value) { CallWhenEither(number, argument, value, -1, 0); }
    // ... or when another argument is other.
    void CallWhenEither(long number, int argument, uint32_t value, int another, uint32_t other)
    {
        const bool two = another >= 0;
        Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(number), 0, uint8_t(two ? 10 : 6)));
        Load(Low(argument));
        Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, value, 0, 2));
        Load(High(argument));
        Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, uint8_t(two ? 5 : 1), 0));
        if (two) {
            Load(Low(another));
            Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, other, 0, 2));
            Load(High(another));
            Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, 0, 1, 0));
        }
        Verdict(kRefuse);
        Verdict(kAllow);
    }
    // The call: allowed when the argument has one of bits, else refused.
    void CallWithBits(long number, int argument, uint32_t bits)
    {
        Add(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, uint32_t(number), 0, 4));
        Load(Low(argument));
        Add(BPF_JUMP(BPF_JMP | BPF_JSET | BPF_K, bits, 1, 0));
        Verdict(kRefuse);
        Verdict(kAllow);
    }
    // The number again, for the next part.
    void Again() { Load(kNumber); }
    sock_fprog Program() { return {static_cast<unsigned short>(m_code.size()), m_code.data()}; }

private:
    void Add(sock_filter code) { m_code.push_back(code); }
    std::vector<sock_filter> m_code;
};

} // namespace

bool Enter()
{
    if (kArch == 0)
        return false;
    const auto self = uint32_t(::getpid());
    TFilter f;
    // Calls of another architecture's numbering (32-bit ones, x32) are refused whole.
    f.Load(kArchAt);
    f.Jump(BPF_JEQ, kArch, 1, 0);
    f.Verdict(SECCOMP_RET_KILL_PROCESS);
    f.Again();
#if defined(__x86_64__)
    f.Jump(BPF_JGE, 0x40000000u, 0, 1);
    f.Verdict(kRefuse);
    f.Again();
    f.Call(__NR_fork, kRefuse);
    f.Again();
    f.Call(__NR_vfork, kRefuse);
    f.Again();
#endif
    // Threads only.
    f.CallWithBits(__NR_clone, 0, CLONE_THREAD);
    f.Again();
    f.Call(__NR_clone3, kUnknown);
    f.Again();
    for (const long refused : {long(__NR_execve), long(__NR_execveat), long(__NR_ptrace), long(__NR_process_vm_readv),
                               long(__NR_process_vm_writev), long(__NR_pidfd_open), long(__NR_pidfd_getfd),
                               long(__NR_pidfd_send_signal), long(__NR_tkill), long(__NR_setrlimit),
                               long(__NR_kcmp)}) {
        f.Call(refused, kRefuse);
        f.Again();
    }
    // Signals to itself only (or none: 0 asks whether a process is there).
    f.CallWhenEither(__NR_kill, 0, self, 1, 0);
    f.Again();
    f.CallWhen(__NR_tgkill, 0, self);
    f.Again();
    f.CallWhen(__NR_rt_sigqueueinfo, 0, self);
    f.Again();
    f.CallWhen(__NR_rt_tgsigqueueinfo, 0, self);
    f.Again();
    // Bounds read, not set.
    f.CallWhen(__NR_prlimit64, 2, 0);
    f.Verdict(kAllow);
    sock_fprog program = f.Program();
    return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 &&
           ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

} // namespace media_sandbox
