#include "shell/tools/ProgramPictures.h"

#include "platform/Paths.h"

#include <QApplication>

TPictureSource TitlePictureSource()
{
    TPictureSource source(ProgramPath(QStringLiteral("TITEL.BMP")));
    source.Size = QSize(270, 150);
    return source;
}

namespace {

void TakeProgramIcon(const QString& file)
{
    const TFilePicture found =
        PictureStore().Find(TPictureSource(file, TPictureUse::Icon), qApp, [file] { TakeProgramIcon(file); });
    if (found.State == TPictureState::Shown)
        QApplication::setWindowIcon(found.Icon);
}

} // namespace

void ShowProgramIcon()
{
    // The file as it stands now, not as an earlier start in this process found it: the store
    // reads it anew when it has changed.
    TakeProgramIcon(ProgramPath(QStringLiteral("ICON.ICO")));
}
