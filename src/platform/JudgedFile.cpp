#include "platform/JudgedFile.h"

#include "platform/Context.h"
#include "platform/FileIO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <utility>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList& StopFolders()
{
    static QStringList folders;
    return folders;
}

bool IsControl(QChar c)
{
    const char16_t u = c.unicode();
    return u < 0x20 || (u >= 0x7f && u <= 0x9f);
}

bool HasControl(const QString& name)
{
    return std::any_of(name.begin(), name.end(), IsControl);
}

bool TrustedOwner(uid_t owner)
{
    return owner == ::geteuid() || owner == 0;
}

QString UserName(uid_t uid)
{
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}


QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// The folder's verdict alone: empty when it is fit.
QString FolderVerdict(const QString& folder, const struct stat& info)
{
    if (!TrustedOwner(info.st_uid))
        return Lang3Q("Der Ordner \"%1\" gehört einem anderen Benutzer (%2).",
                      "The folder \"%1\" belongs to another user (%2).",
                      "Le dossier \"%1\" appartient à un autre utilisateur (%2).")
            .arg(Shown(folder), UserName(info.st_uid));
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Lang3Q("Andere Benutzer können im Ordner \"%1\" Dateien anlegen und umbenennen.",
                      "Other users can add and rename files in the folder \"%1\".",
                      "D'autres utilisateurs peuvent créer et renommer des fichiers dans le "
                      "dossier \"%1\".")
            .arg(Shown(folder));
    return QString();
}

} // namespace

QString VisibleName(const QString& name)
{
    QString shown;
    for (const QChar c : name)
        shown += IsControl(c)
                     ? QStringLiteral("\\x") + QString::number(c.unicode(), 16).toUpper().rightJustified(2, u'0')
                     : QString(c);
    return shown;
}

void SetJudgeStopFolders(const QStringList& folders)
{
    StopFolders().clear();
    for (const QString& folder : folders) {
        const QString real = QDir(folder).canonicalPath();
        if (!real.isEmpty())
            StopFolders() << real;
    }
}

bool FolderWrittenByNoOther(const QString& folder, QString* why)
{
    QString path = QDir::cleanPath(QDir(folder).absolutePath());
    for (;;) {
        if (StopFolders().contains(path))
            return true;
        struct stat info {};
        if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            if (why)
                *why = Lang3Q("Der Ordner \"%1\" ist nicht zugänglich.",
                              "The folder \"%1\" cannot be reached.",
                              "Le dossier \"%1\" est inaccessible.")
                           .arg(Shown(path));
            return false;
        }
        const QString verdict = FolderVerdict(path, info);
        if (!verdict.isEmpty()) {
            if (why)
                *why = verdict;
            return false;
        }
        if (path == QLatin1String("/"))
            return true;
        const qsizetype slash = path.lastIndexOf(u'/');
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
}

bool MakeOwnFolder(const QString& path, QString* why)
{
    const QString full = QDir::cleanPath(QDir(path).absolutePath());
    // What exists is judged first, so that nothing is made in a folder of others; then each
    // missing folder from the top down, without write for group and others whatever the umask.
    QString existing = full;
    while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
        existing = QFileInfo(existing).absolutePath();
    if (!FolderWrittenByNoOther(existing, why))
        return false;
    const QStringList parts = full.split(u'/', Qt::SkipEmptyParts);
    QString made;
    for (const QString& part : parts) {
        made += u'/' + part;
        if (::mkdir(QFile::encodeName(made).constData(), 0755) != 0 && errno != EEXIST) {
            if (why)
                *why = Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden: %2",
                              "The folder \"%1\" cannot be made: %2",
                              "Le dossier \"%1\" ne peut pas être créé : %2")
                           .arg(Shown(made), SystemErrorText(errno));
            return false;
        }
    }
    return FolderWrittenByNoOther(full, why);
}

TJudgedFile TJudgedFile::Open(const QString& name, TJudgeRule rule, TNameLinks links)
{
    TJudgedFile file;
    const QString shown = Shown(VisibleName(name));
    if (HasControl(name)) {
        file.m_reason = Lang3Q("Der Name \"%1\" enthält ein Steuerzeichen; eine solche Datei wird "
                               "weder geladen noch gestartet.",
                               "The name \"%1\" holds a control character; such a file is "
                               "neither loaded nor started.",
                               "Le nom \"%1\" contient un caractère de contrôle ; un tel fichier "
                               "n'est ni chargé ni lancé.")
                            .arg(shown);
        return file;
    }
    TOpenedFile opened = TOpenedFile::Open(name, links);
    if (!opened.IsOpen() && opened.Error() != 0) {
        const int error = opened.Error();
        file.m_missing = error == ENOENT;
        file.m_reason = error == ELOOP && links == TNameLinks::Refuse
                            ? QStringLiteral("\"%1\": ").arg(shown) + SymbolicLinkText()
                            : Lang3Q("\"%1\" kann nicht geöffnet werden: %2",
                                     "\"%1\" cannot be opened: %2",
                                     "\"%1\" ne peut pas être ouvert : %2")
                                  .arg(shown, SystemErrorText(error));
        return file;
    }
    const QString realPath = opened.RealPath().isEmpty() ? QFileInfo(name).absoluteFilePath()
                                                         : opened.RealPath();
    const struct stat& info = opened.Status();
    QString verdict;
    if (!opened.IsOpen())
        verdict = NotRegularFileText(Shown(realPath));
    else if (!TrustedOwner(info.st_uid))
        verdict = Lang3Q("\"%1\" gehört einem anderen Benutzer (%2).",
                         "\"%1\" belongs to another user (%2).",
                         "\"%1\" appartient à un autre utilisateur (%2).")
                      .arg(Shown(realPath), UserName(info.st_uid));
    else if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        verdict = Lang3Q("Andere Benutzer können \"%1\" ändern.", "Other users can change \"%1\".",
                         "D'autres utilisateurs peuvent modifier \"%1\".")
                      .arg(Shown(realPath));
    else if (rule == TJudgeRule::Named)
        FolderWrittenByNoOther(QFileInfo(realPath).absolutePath(), &verdict);
    if (!verdict.isEmpty()) {
        file.m_reason = verdict;
        return file;
    }
    file.m_file = std::move(opened);
    file.m_realPath = realPath;
    return file;
}

QByteArray TJudgedFile::ContentHash() const
{
    if (!IsOpen())
        return QByteArray();
    QCryptographicHash hash(QCryptographicHash::Sha256);
    char buffer[65536];
    off_t at = 0;
    for (;;) {
        const ssize_t got = ::pread(Handle(), buffer, sizeof buffer, at);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return QByteArray();
        }
        if (got == 0)
            break;
        hash.addData(QByteArrayView(buffer, got));
        at += got;
    }
    return hash.result();
}
