// Fixture of the code-gate check: a source allowed to set the environment that sets a
// variable naming no code (accepted).
#include <QByteArray>

void ChoosesBackend()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}
