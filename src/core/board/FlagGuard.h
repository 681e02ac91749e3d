#pragma once

// Sets a flag for the lifetime of the guard and restores its former value.
class TFlagGuard {
public:
    TFlagGuard(bool& flag, bool value) : m_flag(flag), m_old(flag) { m_flag = value; }
    ~TFlagGuard() { m_flag = m_old; }
    TFlagGuard(const TFlagGuard&) = delete;
    TFlagGuard& operator=(const TFlagGuard&) = delete;
    bool Old() const { return m_old; }

private:
    bool& m_flag;
    bool m_old;
};
