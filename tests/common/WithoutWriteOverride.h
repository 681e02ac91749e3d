#pragma once
// While it lives, takes from the calling thread root's power to write where the permission bits
// do not let him (CAP_DAC_OVERRIDE), so that a test run as root meets a folder he may not write
// as any user does; the threads it starts meanwhile inherit that. A user other than root holds
// no such power, and nothing changes for him.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

class TWithoutWriteOverride {
public:
    TWithoutWriteOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct without[2] = {m_saved[0], m_saved[1]};
        without[CAP_TO_INDEX(CAP_DAC_OVERRIDE)].effective &= ~CAP_TO_MASK(CAP_DAC_OVERRIDE);
        m_taken = ::syscall(SYS_capset, &m_header, without) == 0;
    }
    ~TWithoutWriteOverride()
    {
        if (m_taken)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    TWithoutWriteOverride(const TWithoutWriteOverride&) = delete;
    TWithoutWriteOverride& operator=(const TWithoutWriteOverride&) = delete;

    // False where it held the power and could not give it up: a test of such a folder then
    // tests nothing.
    bool Done() const { return m_taken || ::geteuid() != 0; }

private:
    __user_cap_header_struct m_header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_taken = false;
};
