#include "core/board/StateFile.h"

#include "core/board/Platine.h"
#include "core/model/Iobt.h"
#include "platform/Context.h"
#include "platform/IniFile.h"

#include <algorithm>

QString ComponentStateFileName(const QString& projectFileName)
{
    const QString name = projectFileName.isEmpty()
                             ? Ctx().ProgramFolder + QStringLiteral("UNSAVED.PRJ")
                             : projectFileName;
    const qsizetype slash = std::max(name.lastIndexOf(QLatin1Char('/')),
                                     name.lastIndexOf(QLatin1Char('\\')));
    const QString folder = name.left(slash + 1);
    QString base = name.mid(slash + 1);
    const qsizetype dot = base.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0)
        base.truncate(dot);
    return folder + base.toUpper() + QStringLiteral("_Default.set");
}

bool SaveComponentStateFile(TPlatine& topBoard, const QString& projectFileName, QString* error)
{
    // The project's folder may be shared: a link there is refused, never written through.
    TIniFile ini(ComponentStateFileName(projectFileName), TLinkPolicy::Refuse);
    topBoard.SaveComponentStates(ini);
    // A write that waits for the file's turn is made when it comes: no failure.
    if (ini.UpdateFile() != TIniFile::TSave::Failed)
        return true;
    if (error) {
        // The caller reports it; the file must not try again and report it a second time.
        *error = ini.LastError();
        ini.DiscardChanges();
    }
    return false;
}

void LoadComponentStateFile(TPlatine& topBoard, const QString& projectFileName)
{
    // Nor is a link there read: its target's keys would become the components' states.
    TIniFile ini(ComponentStateFileName(projectFileName), TLinkPolicy::Refuse);
    topBoard.LoadComponentStates(ini, false);
}
