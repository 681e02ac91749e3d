#pragma once
// The threads of this process, as the system lists them.

#include <QDir>
#include <QFile>
#include <QString>
#include <QStringList>

// Their names (Qt's pool names its own "Thread (pooled)").
inline QStringList ThreadNames()
{
    QStringList names;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile name(tasks.filePath(task + QStringLiteral("/comm")));
        names << (name.open(QIODevice::ReadOnly) ? QString::fromUtf8(name.readAll().trimmed()) : task);
    }
    return names;
}
