// Fixture of the code-gate check: a source allowed to set one variable that sets that one
// (accepted).
#include <QByteArray>

void ChoosesBackend()
{
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
}
