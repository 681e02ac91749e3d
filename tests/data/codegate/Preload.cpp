// Fixture of the code-gate check: a source allowed to set the environment that names a
// loader variable (refused).
#include <QByteArray>

void PreloadsWhereAllowed()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    qputenv("LD_PRELOAD", "/tmp/x.so");
}
