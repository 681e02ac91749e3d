/*
 * Pins Qt Multimedia to its FFmpeg backend through the environment and remembers a different one
 * the user had named, for a notice given later. Choosing has to come before telling, which reads
 * only the remembered name.
 */
#include "platform/MediaBackend.h"

#include "platform/CodeGate.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <QString>

namespace {

constexpr char kBackend[] = "ffmpeg";

QString& NotUsedBackend()
{
    static QString name;
    return name;
}

} // namespace

void ChooseMediaBackend()
{
    // Read before the variable is overwritten below, which would lose the user's choice.
    const QString named = qEnvironmentVariable("QT_MEDIA_BACKEND").trimmed();
    // "FFmpeg" in any case counts as the same backend.
    if (!named.isEmpty() && named.compare(QLatin1StringView(kBackend), Qt::CaseInsensitive) != 0)
        NotUsedBackend() = named;
    SetEnvironmentVariable(TEnvironmentVariable::MediaBackend, kBackend);
}

void TellMediaBackendNotUsed()
{
    static bool told = false;
    if (told || NotUsedBackend().isEmpty())
        return;
    told = true;
    MessageBoxAfterStep(
        Lang3Q("Das in QT_MEDIA_BACKEND genannte Medien-Backend „%1“ wird nicht verwendet; Medien "
               "spielt das Programm mit FFmpeg ab.",
               "The media backend \"%1\" named in QT_MEDIA_BACKEND is not used; the program plays "
               "media with FFmpeg.",
               "Le moteur multimédia « %1 » indiqué dans QT_MEDIA_BACKEND n'est pas utilisé ; le "
               "programme lit les médias avec FFmpeg.")
            .arg(QuotedHead(NotUsedBackend())),
        QString(), mtInformation);
}
