#include "shell/mainwindow/NotSavedNote.h"

#include "platform/Context.h"
#include "platform/FileIO.h"
#include "platform/MessageBox.h"
#include "platform/SystemFolders.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <unistd.h>

namespace {

const QString kNotePrefix = QStringLiteral("not-saved-");
// A note is a few lines; more than this is no note of ours.
constexpr qint64 kMaxNoteBytes = 64 * 1024;
constexpr int kMaxNotes = 16;

QString NoteName()
{
    return QDir(WindowsFolder()).filePath(kNotePrefix + QString::number(::getpid())
                                          + QStringLiteral(".txt"));
}

// Whether name is the note of another process that still runs: one in its end's wait may yet
// write what its note names, and takes its note back then.
bool NoteOfARunningProcess(const QFileInfo& note)
{
    if (note.isSymLink() || !note.isFile())
        return false;
    const QString name = note.fileName();
    bool number = false;
    const qint64 pid = name.mid(kNotePrefix.size(), name.size() - kNotePrefix.size() - 4).toLongLong(&number);
    if (!number || pid <= 0 || pid == ::getpid() || pid != pid_t(pid))
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace

// A note is this program's own file, never a link: one put under its name (by another who may
// write the folder, or by the user when root runs with his folder) is neither written through nor
// read, and goes.
void NoteNotSaved(const QStringList& lines)
{
    if (lines.isEmpty() || QFileInfo(NoteName()).isSymLink())
        RemoveFile(NoteName());
    if (lines.isEmpty())
        return;
    QString error;
    if (!WriteWholeFile(NoteName(), lines.join(u'\n').toUtf8() + '\n', &error, TLinkPolicy::Refuse))
        std::fprintf(stderr, "tavrinol40: %s\n", qPrintable(error));
}

void ShowNotSavedNotes()
{
    const QDir folder(WindowsFolder());
    const QStringList names =
        folder.entryList({kNotePrefix + u'*'}, QDir::Files | QDir::Hidden, QDir::Time | QDir::Reversed);
    QStringList lines;
    for (const QString& name : names.mid(0, kMaxNotes)) {
        if (NoteOfARunningProcess(QFileInfo(folder.filePath(name))))
            continue;
        QByteArray bytes;
        QString error;
        if (ReadWholeFile(folder.filePath(name), kMaxNoteBytes, &bytes, &error, TLinkPolicy::Refuse))
            lines << QString::fromUtf8(bytes).trimmed();
        RemoveFile(folder.filePath(name));
    }
    lines.removeAll(QString());
    if (lines.isEmpty())
        return;
    MessageBoxAfterStep(Lang3Q("Als das Programm das letzte Mal beendet wurde (etwa beim "
                               "Abmelden), wurden diese Einstellungen nicht gespeichert:\n\n%1",
                               "When the program last ended (at a logout, say), these settings "
                               "were not saved:\n\n%1",
                               "Lors de la dernière fin du programme (à une déconnexion, par "
                               "exemple), ces réglages n'ont pas été enregistrés :\n\n%1")
                            .arg(lines.join(u'\n')),
                        QString(), mtWarning);
}
