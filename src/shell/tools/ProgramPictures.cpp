#include "shell/tools/ProgramPictures.h"

#include "platform/Context.h"
#include "platform/Paths.h"

#include <QApplication>

namespace {

// A file beside the program, found there by the store's thread: the program's folder may lie on
// a file system that does not answer.
TPictureSource ProgramFolderPicture(const QString& name, TPictureUse use)
{
    TPictureSource source(name, use);
    source.Where = Ctx().ProgramFolder;
    source.Locate = [folder = source.Where](const QString& file) {
        const QString path = ResolvePath(file, folder);
        return TPlaces{{path}, path};
    };
    return source;
}

} // namespace

TPictureSource TitlePictureSource()
{
    TPictureSource source = ProgramFolderPicture(QStringLiteral("TITEL.BMP"), TPictureUse::Shown);
    source.Size = QSize(270, 150);
    return source;
}

void ShowProgramIcon()
{
    // The file as it stands now, not as an earlier start in this process found it: the store
    // reads it anew when it has changed.
    const TFilePicture found = PictureStore().Find(ProgramFolderPicture(QStringLiteral("ICON.ICO"), TPictureUse::Icon),
                                                   qApp, [] { ShowProgramIcon(); });
    if (found.State == TPictureState::Shown)
        QApplication::setWindowIcon(found.Icon);
}
