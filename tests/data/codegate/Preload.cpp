// Fixture of the code-gate check: a source allowed to set one variable that names a loader
// variable and one of a library loaded later, and writes the environment as a whole (each
// refused).
#include <QByteArray>

#include <unistd.h>

void PreloadsWhereAllowed()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("LD_PRELOAD", "/tmp/x.so");
    qputenv("LIBGL_DRIVERS_PATH", "/tmp/dri");
    environ = nullptr;
}
