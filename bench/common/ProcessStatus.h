#pragma once
// The process's own figures from /proc/self/status. Header only, so that a benchmark source
// builds against an older commit's library too.

#include <cstdint>
#include <fstream>
#include <string>

// A line of /proc/self/status in kB ("VmRSS": the resident memory now, "VmHWM": its peak); -1
// where it cannot be read.
inline int64_t StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ':';
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0)
            return std::stoll(line.substr(prefix.size()));
    return -1;
}
