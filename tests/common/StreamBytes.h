#pragma once
// The bytes a writer puts into a stream, and a reader run over given bytes: how the tests build
// and take apart records.

#include "platform/Filer.h"

#include <QBuffer>
#include <QByteArray>

#include <functional>

// The bytes that `write` puts into a stream (a file stream when `fileStream`).
inline QByteArray BytesOf(const std::function<void(TWriter&)>& write, bool fileStream = false)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TWriter writer(buffer, fileStream);
    write(writer);
    return bytes;
}

// Runs `read` over the bytes; returns the number of bytes left unread.
inline qint64 ReadBytes(const QByteArray& bytes, const std::function<void(TReader&)>& read,
                        bool fileStream = false)
{
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    TReader reader(buffer, fileStream);
    read(reader);
    return reader.BytesLeft();
}

// Runs `read` over the bytes; whether it used them up.
inline bool ReadsWhole(const QByteArray& bytes, const std::function<void(TReader&)>& read)
{
    return ReadBytes(bytes, read) == 0;
}
