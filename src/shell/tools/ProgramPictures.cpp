#include "shell/tools/ProgramPictures.h"

#include "platform/Paths.h"

#include <QApplication>

TPictureSource TitlePictureSource()
{
    TPictureSource source(ProgramPath(QStringLiteral("TITEL.BMP")));
    source.Size = QSize(270, 150);
    return source;
}

void ShowProgramIcon()
{
    const TFilePicture found = PictureStore().Find(
        TPictureSource(ProgramPath(QStringLiteral("ICON.ICO")), TPictureUse::Icon), qApp, [] { ShowProgramIcon(); });
    if (found.State == TPictureState::Shown)
        QApplication::setWindowIcon(found.Icon);
}
