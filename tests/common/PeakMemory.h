#pragma once
// The process's resident memory, now and at its peak since ResetPeakMemory (Linux's
// /proc/self/status and clear_refs).

#include <QByteArray>
#include <QFile>

#include <cstring>

// A field of /proc/self/status in kB ("VmRSS:" now, "VmHWM:" the peak); -1 where it cannot be read.
inline qint64 MemoryKB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field))).trimmed().split(' ').first().toLongLong();
    return -1;
}

// The peak starts again from what is resident now.
inline bool ResetPeakMemory()
{
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}
