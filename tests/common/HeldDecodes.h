#pragma once
// The program's picture store with its decodes held until released (a window that waited for
// one would wait ten seconds), counting those run in the window's thread.

#include "platform/PictureStore.h"

#include <QSemaphore>
#include <QThread>

#include <atomic>

struct THeldDecodes {
    QSemaphore gate;
    std::atomic<int> inWindow{0};
    THeldDecodes()
    {
        QThread* const windowThread = QThread::currentThread();
        PictureStore().SetDecoder([this, windowThread](const TPictureSource& source, QString* why) {
            if (QThread::currentThread() == windowThread)
                ++inWindow;
            if (gate.tryAcquire(1, 10000))
                gate.release();
            return DecodePictureSource(source, why);
        });
    }
    ~THeldDecodes()
    {
        gate.release();
        PictureStore().SetDecoder({});
    }
    // Lets them end and hands over what came.
    void Release()
    {
        gate.release();
        PictureStore().WaitForDecodes();
    }
};
