/*
 * Chooses the panel's help file when a run starts and later copies it into the web folder. The
 * first step opens the file, checks the opened file and keeps it together with its bare name; when
 * a check fails, nothing is kept. The second step copies from the file kept open, not from its
 * path, and does nothing when none was kept. So TakeForRun() has to come before Publish().
 */
#include "frontpanel/web/WebHelpFile.h"

#include "frontpanel/FrontPanel.h"
#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Whether the opened file may go to whoever reaches the web server.
bool Publishable(const TOpenedFile& file)
{
    const QString real = file.RealPath();
    if (!file.OthersMayReadAnyway() || HasHiddenPart(real))
        return false;
    for (const QString& folder : {Ctx().ProjectFolder, Ctx().ProgramFolder}) {
        // A folder that does not exist has an empty canonical path and is passed over. The added
        // slash makes the match end at a folder name: "/work/app2/a.htm" does not count as lying
        // in "/work/app".
        const QString base = folder.isEmpty() ? QString() : QFileInfo(folder).canonicalFilePath();
        if (!base.isEmpty() && real.startsWith(base + u'/'))
            return true;
    }
    return false;
}

} // namespace

void TWebHelpFile::TakeForRun(TFrontplatte& panel)
{
    if (!Ctx().SimRunning || !panel.Options().HelpBtn || panel.HelpFile().isEmpty())
        return;
    const QString fileName = QFileInfo(QString(panel.HelpFile()).replace(u'\\', u'/')).fileName();
    if (fileName.isEmpty())
        return;
    // A help file of that name in the program's folder is the one (a compiled program's).
    const QString local = Ctx().ProgramFolder + fileName;
    if (QFileInfo::exists(local))
        panel.SetHelpFile(local);
    // Read again from the panel, since the line above may just have changed it.
    const QString name = QString(panel.HelpFile()).replace(u'\\', u'/');
    TOpenedFile file = TOpenedFile::Open(name);
    if (!file.IsOpen())
        return;
    if (!Publishable(file)) {
        MessageBoxAfterStep(
            Lang3Q("Die Hilfedatei \"%1\" wird nicht veröffentlicht. Ins Web geht nur eine Datei "
                   "aus dem Ordner des Projekts oder des Programms, die alle anderen Benutzer "
                   "ohnehin lesen dürfen und die in keinem versteckten Ordner liegt.",
                   "The help file \"%1\" is not published. Only a file from the project's or "
                   "the program's folder that every other user may read anyway and that lies "
                   "in no hidden folder goes to the web.",
                   "Le fichier d'aide \"%1\" n'est pas publié. Seul un fichier du dossier du "
                   "projet ou du programme, que tous les autres utilisateurs peuvent déjà lire "
                   "et qui ne se trouve dans aucun dossier caché, va sur le web.")
                .arg(QDir::toNativeSeparators(name)),
            QString(), mtWarning);
        return;
    }
    m_file = std::move(file);
    m_name = fileName;
}

void TWebHelpFile::Publish(const QString& folder) const
{
    if (!m_file.IsOpen())
        return;
    // m_name holds no folder part, so the copy lands directly in folder.
    const QString target = QDir(folder).filePath(m_name);
    if (!QFileInfo::exists(target))
        CopyOpenedFile(m_file, target);
}
