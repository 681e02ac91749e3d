#include "platform/JudgedFile.h"

#include "platform/Context.h"
#include "platform/ControlCharacters.h"
#include "platform/FileIO.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>

#include <algorithm>
#include <climits>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QStringList& StopFolders()
{
    static QStringList folders;
    return folders;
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
    return QDir::toNativeSeparators(VisibleName(path));
}

// The account and group databases are read one caller at a time (their walk is shared).
std::mutex& AccountsLock()
{
    static std::mutex lock;
    return lock;
}

// Whether someone besides the user and root writes through the group's write bit: the group
// holds another account (one whose primary group it is, or a listed member; *other names it),
// or none at all (then programs set to that group write through it, not the user). A group of
// the user's own, as systems that give each user a private group make one, holds no other.
bool GroupHoldsAnother(gid_t gid, QString* other)
{
    const uid_t me = ::geteuid();
    const std::lock_guard lock(AccountsLock());
    std::vector<char> buffer(1 << 16);
    passwd self {};
    passwd* own = nullptr;
    while (::getpwuid_r(me, &self, buffer.data(), buffer.size(), &own) == ERANGE)
        buffer.resize(buffer.size() * 2);
    const std::string ownName = own ? own->pw_name : "";
    const bool ownPrimary = own && own->pw_gid == gid;
    bool mine = false;
    const auto counts = [&](uid_t uid, const char* name) {
        if (uid == me || uid == 0) {
            mine |= uid == me;
            return false;
        }
        *other = QString::fromLocal8Bit(name);
        return true;
    };
    group entry {};
    group* found = nullptr;
    while (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // The user's private group (his primary group, named as he is) is his even where the
    // accounts cannot be listed below, as a directory service lists none.
    mine = ownPrimary && found && ownName == found->gr_name;
    // The listed members; a name that is no account counts as another's too.
    std::vector<char> member(1 << 14);
    for (char** name = found ? found->gr_mem : nullptr; name && *name; ++name) {
        passwd account {};
        passwd* known = nullptr;
        while (::getpwnam_r(*name, &account, member.data(), member.size(), &known) == ERANGE)
            member.resize(member.size() * 2);
        if (!known) {
            *other = QString::fromLocal8Bit(*name);
            return true;
        }
        if (counts(known->pw_uid, *name))
            return true;
    }
    // The accounts whose primary group it is.
    ::setpwent();
    const auto end = qScopeGuard([] { ::endpwent(); });
    for (;;) {
        passwd account {};
        passwd* next = nullptr;
        const int error = ::getpwent_r(&account, buffer.data(), buffer.size(), &next);
        if (error == ERANGE) {
            buffer.resize(buffer.size() * 2);
            continue;
        }
        if (error != 0 || !next)
            break;
        if (next->pw_gid == gid && counts(next->pw_uid, next->pw_name))
            return true;
    }
    return !mine;
}

QString GroupName(gid_t gid)
{
    const std::lock_guard lock(AccountsLock());
    if (const group* entry = ::getgrgid(gid))
        return QString::fromLocal8Bit(entry->gr_name);
    return QString::number(gid);
}

// Who besides the user and root may write what info tells of, by its write bits: the bits
// told in words (current language) and the letters chmod takes them away by ("g", "o", "go");
// both empty when no one.
struct TOtherWriters {
    QString words;
    QString letters;
};

TOtherWriters OtherWriters(const struct stat& info)
{
    TOtherWriters writers;
    QStringList words;
    QString other;
    if ((info.st_mode & S_IWGRP) != 0 && GroupHoldsAnother(info.st_gid, &other)) {
        writers.letters += u'g';
        words << (other.isEmpty()
                      ? Lang3Q("Schreibrecht für die Gruppe \"%1\", die nicht Ihnen allein gehört",
                               "write permission for the group \"%1\", which is not yours alone",
                               "droit d'écriture pour le groupe \"%1\", qui n'est pas à vous seul")
                            .arg(GroupName(info.st_gid))
                      : Lang3Q("Schreibrecht für die Gruppe \"%1\", der auch \"%2\" angehört",
                               "write permission for the group \"%1\", which \"%2\" belongs to as well",
                               "droit d'écriture pour le groupe \"%1\", dont \"%2\" fait aussi partie")
                            .arg(GroupName(info.st_gid), other));
    }
    if ((info.st_mode & S_IWOTH) != 0) {
        writers.letters += u'o';
        words << Lang3Q("Schreibrecht für alle Benutzer", "write permission for all users",
                        "droit d'écriture pour tous les utilisateurs");
    }
    writers.words = words.join(QStringLiteral(", "));
    return writers;
}

// What the user can do about it: take the bits away where the entry is his, else choose
// another folder.
QString Remedy(const QString& path, const struct stat& info, const QString& letters)
{
    if (!letters.isEmpty() && info.st_uid == ::geteuid())
        return Lang3Q("Abhilfe: chmod %1-w \"%2\"", "To mend it: chmod %1-w \"%2\"",
                      "Pour y remédier : chmod %1-w \"%2\"")
            .arg(letters, Shown(path));
    return Lang3Q("Abhilfe: einen eigenen Ordner nehmen, in den niemand sonst schreiben kann.",
                  "To mend it: use a folder of your own that no one else can write to.",
                  "Pour y remédier : utilisez un dossier à vous où personne d'autre ne peut "
                  "écrire.");
}

// The folder's verdict alone: empty when it is fit. Shielded: its sticky bit keeps others
// from renaming or removing the entry on the way below it.
QString FolderVerdict(const QString& folder, const struct stat& info, bool shielded)
{
    if (!TrustedOwner(info.st_uid))
        return Lang3Q("Der Ordner \"%1\" gehört einem anderen Benutzer (%2). ",
                      "The folder \"%1\" belongs to another user (%2). ",
                      "Le dossier \"%1\" appartient à un autre utilisateur (%2). ")
                   .arg(Shown(folder), UserName(info.st_uid))
               + Remedy(folder, info, QString());
    const TOtherWriters writers = shielded ? TOtherWriters() : OtherWriters(info);
    if (writers.letters.isEmpty())
        return QString();
    return Lang3Q("Andere Benutzer können im Ordner \"%1\" Dateien anlegen und umbenennen (%2). ",
                  "Other users can add and rename files in the folder \"%1\" (%2). ",
                  "D'autres utilisateurs peuvent créer et renommer des fichiers dans le "
                  "dossier \"%1\" (%2). ")
               .arg(Shown(folder), writers.words)
           + Remedy(folder, info, writers.letters);
}

// Whether the sticky folder keeps the entry below it (on the judged way) for the user or
// root: an entry of theirs, or one the user is about to make there.
bool StickyKeeps(const struct stat& folder, const QString& below, bool toBeMade)
{
    if ((folder.st_mode & S_ISVTX) == 0 || below.isEmpty())
        return false;
    if (toBeMade)
        return true;
    struct stat entry {};
    return ::lstat(QFile::encodeName(below).constData(), &entry) == 0 && TrustedOwner(entry.st_uid);
}

// The file a folder's verdict is about, and the name it was reached by where that is another
// (a link on the way).
QString FileReachedBy(const QString& realPath, const QString& name)
{
    const QString asGiven = QDir::cleanPath(QFileInfo(name).absoluteFilePath());
    if (asGiven == realPath)
        return Lang3Q("Datei \"%1\": ", "File \"%1\": ", "Fichier \"%1\" : ").arg(Shown(realPath));
    return Lang3Q("Datei \"%1\" (erreicht über \"%2\"): ", "File \"%1\" (reached by \"%2\"): ",
                  "Fichier \"%1\" (atteint par \"%2\") : ")
        .arg(Shown(realPath), Shown(asGiven));
}

// Judges folder and every folder it lies in. below: the entry on the way below folder
// (empty: folder itself is what is judged, files are to be put into it); toBeMade: the user
// is about to make that entry.
bool JudgeFolders(const QString& folder, QString below, bool toBeMade, QString* why)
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
        const QString verdict = FolderVerdict(path, info, StickyKeeps(info, below, toBeMade));
        if (!verdict.isEmpty()) {
            if (why)
                *why = verdict;
            return false;
        }
        if (path == QLatin1String("/"))
            return true;
        below = path;
        toBeMade = false;
        const qsizetype slash = path.lastIndexOf(u'/');
        path = slash <= 0 ? QStringLiteral("/") : path.left(slash);
    }
}

} // namespace

QString VisibleName(const QString& name)
{
    QString shown;
    for (const QChar c : name)
        shown += IsControlCharacter(c.unicode())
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
    return JudgeFolders(folder, QString(), false, why);
}

bool MakeOwnFolder(const QString& path, QString* why)
{
    const QString full = QDir::cleanPath(QDir(path).absolutePath());
    // What exists is judged first, so that nothing is made in a folder of others; then each
    // missing folder from the top down, without write for group and others whatever the umask.
    QString existing = full;
    while (!QFileInfo(existing).isDir() && existing != QLatin1String("/"))
        existing = QFileInfo(existing).absolutePath();
    if (!JudgeFolders(existing, existing == full ? QString() : full, true, why))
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
    const QString shown = Shown(name);
    if (HasControlCharacter(name)) {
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
    else if (const TOtherWriters writers = OtherWriters(info); !writers.letters.isEmpty())
        verdict = Lang3Q("Andere Benutzer können \"%1\" ändern (%2). ",
                         "Other users can change \"%1\" (%2). ",
                         "D'autres utilisateurs peuvent modifier \"%1\" (%2). ")
                      .arg(Shown(realPath), writers.words)
                  + Remedy(realPath, info, writers.letters);
    else if (rule == TJudgeRule::Named
             && !JudgeFolders(QFileInfo(realPath).absolutePath(), realPath, false, &verdict))
        verdict = FileReachedBy(realPath, name) + verdict;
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
