#include "platform/MediaSandbox.h"

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

#include <fcntl.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sched.h>
#include <sys/ioctl.h>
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

// The calls allowed whatever their arguments: on descriptors the process has (its socket, pipe,
// the media and their sound's sockets handed to it), memory, threads' own needs, clocks, and
// questions about itself. The calls that ask about a descriptor or a name (newfstatat, statx)
// are not among them: the kernel takes the name whenever it is not empty, whatever the flags
// say, and nothing the process does after its bounds asks them.
constexpr long kAllowed[] = {
    __NR_read, __NR_write, __NR_readv, __NR_writev, __NR_pread64, __NR_lseek, __NR_close, __NR_fstat, __NR_dup,
    __NR_dup3, __NR_recvmsg, __NR_sendmsg, __NR_recvfrom, __NR_sendto, __NR_shutdown, __NR_ppoll, __NR_pselect6,
    __NR_pipe2, __NR_brk, __NR_mmap, __NR_munmap, __NR_mremap,
    __NR_mprotect, __NR_madvise, __NR_futex, __NR_set_robust_list, __NR_rseq, __NR_set_tid_address,
    __NR_sched_yield, __NR_sched_getaffinity, __NR_sched_getparam, __NR_sched_getscheduler, __NR_gettid,
    __NR_getpid, __NR_getppid, __NR_getuid, __NR_geteuid, __NR_getgid, __NR_getegid, __NR_getresuid,
    __NR_getresgid, __NR_getrandom, __NR_uname, __NR_sysinfo, __NR_getrusage, __NR_getcpu, __NR_clock_gettime,
    __NR_clock_getres, __NR_clock_nanosleep, __NR_nanosleep, __NR_gettimeofday, __NR_exit, __NR_exit_group,
    __NR_restart_syscall, __NR_rt_sigaction, __NR_rt_sigprocmask, __NR_rt_sigreturn, __NR_sigaltstack,
#if defined(__x86_64__)
    __NR_poll, __NR_select, __NR_pipe, __NR_dup2, __NR_time, __NR_getrlimit, __NR_arch_prctl,
#endif
};

// A filter program. Each part starts with the call's number loaded; a call that is not the
// part's goes on to the next part with the number still loaded, the part's own ends in a
// verdict.
class TFilter {
public:
    void Load(uint32_t at) { Add(BPF_STMT(BPF_LD | BPF_W | BPF_ABS, at)); }
    void Verdict(uint32_t verdict) { Add(BPF_STMT(BPF_RET | BPF_K, verdict)); }
    void Jump(uint16_t code, uint32_t value, uint8_t yes, uint8_t no) { Add(BPF_JUMP(BPF_JMP | code | BPF_K, value, yes, no)); }
    void Call(long number, uint32_t verdict)
    {
        Jump(BPF_JEQ, uint32_t(number), 0, 1);
        Verdict(verdict);
    }
    // A part for the call: the checks (each allows, or goes on), then refused.
    template <typename Checks>
    void Part(long number, Checks checks)
    {
        const size_t at = m_code.size();
        Jump(BPF_JEQ, uint32_t(number), 0, 0);
        checks();
        Verdict(kRefuse);
        m_code[at].jf = uint8_t(m_code.size() - at - 1);
    }
    // Checks within a part: the argument (as a 32-bit one, which is all the kernel reads of it)
    // is one of values.
    void AllowWhenOneOf(int argument, std::initializer_list<uint32_t> values)
    {
        Load(Low(argument));
        for (const uint32_t value : values) {
            Jump(BPF_JEQ, value, 0, 1);
            Verdict(kAllow);
        }
    }
    // ... has one of bits.
    void AllowWithBits(int argument, uint32_t bits)
    {
        Load(Low(argument));
        Jump(BPF_JSET, bits, 0, 1);
        Verdict(kAllow);
    }
    // ... a whole 64-bit argument is 0 (a pointer: none).
    void AllowWhenNone(int argument)
    {
        Load(Low(argument));
        Jump(BPF_JEQ, 0, 0, 3);
        Load(High(argument));
        Jump(BPF_JEQ, 0, 0, 1);
        Verdict(kAllow);
    }
    // ... when argument is value and another has none of bits.
    void AllowWhenWithout(int argument, uint32_t value, int another, uint32_t bits)
    {
        Load(Low(argument));
        Jump(BPF_JEQ, value, 0, 3);
        Load(Low(another));
        Jump(BPF_JSET, bits, 1, 0);
        Verdict(kAllow);
    }
    sock_fprog Program() { return {static_cast<unsigned short>(m_code.size()), m_code.data()}; }

private:
    void Add(sock_filter code) { m_code.push_back(code); }
    std::vector<sock_filter> m_code;
};

bool EnterFilter()
{
    if (kArch == 0)
        return false;
    const auto self = uint32_t(::getpid());
    TFilter f;
    // Calls of another architecture's numbering (32-bit ones, x32) are refused whole.
    f.Load(kArchAt);
    f.Jump(BPF_JEQ, kArch, 1, 0);
    f.Verdict(kRefuse);
    f.Load(kNumber);
#if defined(__x86_64__)
    f.Jump(BPF_JGE, 0x40000000u, 0, 1);
    f.Verdict(kRefuse);
#endif
    for (const long call : kAllowed)
        f.Call(call, kAllow);
    f.Call(__NR_clone3, kUnknown);
    // Threads only.
    f.Part(__NR_clone, [&] { f.AllowWithBits(0, CLONE_THREAD); });
    // Signals to itself only.
    f.Part(__NR_kill, [&] { f.AllowWhenOneOf(0, {self}); });
    f.Part(__NR_tgkill, [&] { f.AllowWhenOneOf(0, {self}); });
    // Its bounds read, not set.
    f.Part(__NR_prlimit64, [&] { f.AllowWhenNone(2); });
    // A descriptor's flags, but no owner to signal, no signal of its own, no larger pipe.
    f.Part(__NR_fcntl, [&] {
        f.AllowWhenOneOf(1, {F_GETFD, F_SETFD, F_GETFL, F_DUPFD_CLOEXEC});
        f.AllowWhenWithout(1, F_SETFL, 2, O_ASYNC);
    });
    // How much a descriptor holds; no terminal's input.
    f.Part(__NR_ioctl, [&] { f.AllowWhenOneOf(1, {FIONREAD}); });
    f.Part(__NR_prctl, [&] {
        f.AllowWhenOneOf(0, {PR_SET_NAME, PR_GET_NAME, PR_GET_DUMPABLE, PR_GET_SECCOMP, PR_GET_NO_NEW_PRIVS});
    });
    f.Verdict(kRefuse);
    sock_fprog program = f.Program();
    return ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// Landlock's rights, by the version that brought them.
constexpr uint64_t kFileRights1 = (uint64_t(1) << 13) - 1;
constexpr uint64_t kFileRefer2 = uint64_t(1) << 13;
constexpr uint64_t kFileTruncate3 = uint64_t(1) << 14;
constexpr uint64_t kTcp4 = 3;                     // bind and connect
constexpr uint64_t kFileDevices5 = uint64_t(1) << 15;
constexpr uint64_t kScopes6 = 3;                  // abstract sockets and signals of other domains

// No file and no TCP port, none of the rights having a rule: the Landlock version set, 0 when
// the kernel has none.
int EnterLandlock()
{
    struct {
        uint64_t files = 0, network = 0, scoped = 0;
    } rights;
    const long version = ::syscall(__NR_landlock_create_ruleset, nullptr, 0, 1u);
    if (version < 1)
        return 0;
    rights.files = kFileRights1 | (version >= 2 ? kFileRefer2 : 0) | (version >= 3 ? kFileTruncate3 : 0) |
                   (version >= 5 ? kFileDevices5 : 0);
    rights.network = version >= 4 ? kTcp4 : 0;
    rights.scoped = version >= 6 ? kScopes6 : 0;
    const size_t size = version >= 6 ? 24 : version >= 4 ? 16 : 8;
    const long ruleset = ::syscall(__NR_landlock_create_ruleset, &rights, size, 0u);
    if (ruleset < 0)
        return 0;
    const bool set = ::syscall(__NR_landlock_restrict_self, int(ruleset), 0u) == 0;
    ::close(int(ruleset));
    return set ? int(version) : 0;
}

} // namespace

TLayers Enter()
{
    TLayers layers;
    layers.notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0)
        return layers;
    layers.landlock = EnterLandlock();
    layers.filter = EnterFilter();
    return layers;
}

} // namespace media_sandbox
