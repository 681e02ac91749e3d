#pragma once
// A fork for a child that does more than the calls safe after a fork (allocates, runs Qt's or the
// program's code, makes a thread): made only while this process has no other thread. A child
// gets each lock as it stood at the fork, and one another thread held then (the sanitizers'
// allocator and thread bookkeeping, Qt's) is held in the child for good: its first wait on it
// never ends. Qt's pool keeps the threads it drew pictures with for half a minute, and one that
// ends then holds the sanitizer's thread bookkeeping a moment: a fork at that moment made a
// child that waited for good to make a thread of its own.

#include "common/ThreadNames.h"

#include <gtest/gtest.h>

#include <QDeadlineTimer>
#include <QStringList>
#include <QThreadPool>

#include <cerrno>
#include <chrono>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

// fork(), once Qt's pool has let its threads go and they have ended (waited for at most 10 s).
// -1 (EAGAIN) with a failure naming the threads where another thread is left.
inline pid_t ForkAlone()
{
    QThreadPool::globalInstance()->waitForDone();
    // A thread the pool let go is still ending for a moment.
    const QDeadlineTimer deadline(10000);
    while (ThreadNames().size() > 1 && !deadline.hasExpired())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const QStringList threads = ThreadNames();
    if (threads.size() > 1) {
        ADD_FAILURE() << "no fork while other threads run: " << threads.join(QStringLiteral(", ")).toStdString();
        errno = EAGAIN;
        return -1;
    }
    return ::fork();
}
