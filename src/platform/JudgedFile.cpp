#include "platform/JudgedFile.h"

#include "platform/AccessList.h"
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

// The account and group databases are read one caller at a time (their walk is shared).
std::mutex& AccountsLock()
{
    static std::mutex lock;
    return lock;
}

// The account of uid (nullptr where none) read into entry and buffer (AccountsLock held).
passwd* AccountOf(uid_t uid, passwd* entry, std::vector<char>* buffer)
{
    passwd* found = nullptr;
    while (::getpwuid_r(uid, entry, buffer->data(), buffer->size(), &found) == ERANGE)
        buffer->resize(buffer->size() * 2);
    return found;
}

} // namespace

QString UserName(uid_t uid)
{
    const std::lock_guard lock(AccountsLock());
    std::vector<char> buffer(1 << 14);
    passwd entry {};
    if (const passwd* found = AccountOf(uid, &entry, &buffer))
        return QString::fromLocal8Bit(found->pw_name);
    return QString::number(uid);
}

namespace {
thread_local qint64 t_accountWalks = 0;
} // namespace

qint64 AccountWalksDone()
{
    return t_accountWalks;
}

QString ChildPath(const QString& folder, const QString& name)
{
    return folder == QLatin1String("/") ? u'/' + name : folder + u'/' + name;
}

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

QString Shown(const QString& path)
{
    return QDir::toNativeSeparators(VisibleName(path));
}

// The accounts by their primary group, as one judgement reads them: the database is walked once
// however many group-writable folders and files it looks at (a directory service may list
// thousands of accounts).
struct TAccount {
    gid_t gid;
    uid_t uid;
    std::string name;
};
struct TAccountsOfJudgement {
    bool walked = false;
    std::vector<TAccount> accounts;
};
thread_local TAccountsOfJudgement* t_judgement = nullptr;

// While it lives, the judgements of this thread share one walk of the accounts (the outermost
// one's).
class TOneWalk {
public:
    TOneWalk()
    {
        if (!t_judgement)
            t_judgement = &m_accounts;
    }
    ~TOneWalk()
    {
        if (t_judgement == &m_accounts)
            t_judgement = nullptr;
    }
    TOneWalk(const TOneWalk&) = delete;
    TOneWalk& operator=(const TOneWalk&) = delete;

private:
    TAccountsOfJudgement m_accounts;
};

// Every account with its primary group (AccountsLock held): of this judgement, walked once;
// nullptr where the accounts could not all be read (an I/O error, a directory service that does
// not answer), which is not kept for the judgement's next look.
const std::vector<TAccount>* Accounts(std::vector<TAccount>* own)
{
    if (t_judgement && t_judgement->walked)
        return &t_judgement->accounts;
    std::vector<TAccount>& accounts = t_judgement ? t_judgement->accounts : *own;
    accounts.clear();
    ++t_accountWalks;
    std::vector<char> buffer(1 << 16);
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
        if (error == ENOENT || (error == 0 && !next))
            break; // all walked
        if (error != 0) {
            accounts.clear();
            return nullptr;
        }
        accounts.push_back({next->pw_gid, next->pw_uid, next->pw_name});
    }
    if (t_judgement)
        t_judgement->walked = true;
    return &accounts;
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
    const passwd* own = AccountOf(me, &self, &buffer);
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
    int error = 0;
    while ((error = ::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found)) == ERANGE)
        buffer.resize(buffer.size() * 2);
    // Who the group holds is not known: it may hold anybody.
    if (error != 0)
        return true;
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
    std::vector<TAccount> walked;
    const std::vector<TAccount>* accounts = Accounts(&walked);
    if (!accounts)
        return true;
    for (const TAccount& account : *accounts) {
        if (account.gid == gid && counts(account.uid, account.name.c_str()))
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

// Who besides the user and root may write what access tells of, by its mode bits and its access
// control list: the permissions told in words (current language), and the letters chmod takes
// them away by ("g", "o", "go"; where a list stands, "g" takes its mask, through which every
// named user and group writes); both empty when no one.
struct TOtherWriters {
    QString words;
    QString letters;
};

QString GroupWriterText(gid_t gid, const QString& other)
{
    return other.isEmpty()
               ? Lang3Q("Schreibrecht für die Gruppe \"%1\", die nicht Ihnen allein gehört",
                        "write permission for the group \"%1\", which is not yours alone",
                        "droit d'écriture pour le groupe \"%1\", qui n'est pas à vous seul")
                     .arg(GroupName(gid))
               : Lang3Q("Schreibrecht für die Gruppe \"%1\", der auch \"%2\" angehört",
                        "write permission for the group \"%1\", which \"%2\" belongs to as well",
                        "droit d'écriture pour le groupe \"%1\", dont \"%2\" fait aussi partie")
                     .arg(GroupName(gid), other);
}

// owningGroup: the group whose entry is the owning group's (of what is made in a folder, by its
// default list: the folder's where new entries take it, else the user's). folder: access is a
// folder's own, in which a named user or group that may not search it can make nothing.
TOtherWriters OtherWriters(const TAccess& access, gid_t owningGroup, bool defaultList = false,
                           bool folder = false)
{
    TOtherWriters writers;
    QStringList words;
    QString other;
    const uid_t me = ::geteuid();
    bool masked = false;
    if ((access.OwningGroup() & TAccess::kWrite) && GroupHoldsAnother(owningGroup, &other)) {
        masked = true;
        words << GroupWriterText(owningGroup, other);
    }
    const QString listed = defaultList ? QString()
                                       : Lang3Q(" durch die Zugriffsliste",
                                                " through the access control list",
                                                " par la liste de contrôle d'accès");
    for (const TAccess::TEntry& entry : access.NamedWriters()) {
        other.clear();
        if (folder && !(access.Effective(entry) & 1))
            continue;
        if (entry.tag == TAccess::kUser && entry.id != me && entry.id != 0) {
            words << Lang3Q("Schreibrecht für den Benutzer \"%1\"",
                            "write permission for the user \"%1\"",
                            "droit d'écriture pour l'utilisateur \"%1\"")
                             .arg(UserName(entry.id))
                         + listed;
            masked = true;
        } else if (entry.tag == TAccess::kGroup && GroupHoldsAnother(entry.id, &other)) {
            words << GroupWriterText(entry.id, other) + listed;
            masked = true;
        }
    }
    if (masked)
        writers.letters += u'g';
    if (access.Others() & TAccess::kWrite) {
        writers.letters += u'o';
        words << Lang3Q("Schreibrecht für alle Benutzer", "write permission for all users",
                        "droit d'écriture pour tous les utilisateurs");
    }
    writers.words = words.join(QStringLiteral(", "));
    return writers;
}

// The verdict on what access tells of, shown as path, where its access control list could not be
// read: who else may write it is not known, so it is refused. Empty where the list was read.
QString UnreadVerdict(const QString& path, const TAccess& access)
{
    if (!access.Unread())
        return QString();
    QString text = TAccess::UnreadText(Shown(path), access.UnreadCause());
    text[0] = text[0].toUpper();
    return text + u'.' + u'\n'
           + Lang3Q("Abhilfe: es erneut versuchen, sobald die Ursache behoben ist, oder einen "
                    "eigenen Ordner auf einem anderen Datenträger nehmen, in den niemand sonst "
                    "schreiben kann.",
                    "To mend it: try again once the cause is removed, or use a folder of your own "
                    "on another disk that no one else can write to.",
                    "Pour y remédier : réessayez une fois la cause levée, ou utilisez un dossier à "
                    "vous sur un autre support où personne d'autre ne peut écrire.");
}

// What the user can do about it: take the bits away where the entry is his, else choose
// another folder. The command's path stands on a line of its own after the shell's line
// continuation: a box breaks no line inside a path, and the two lines copied are one command.
QString Remedy(const QString& path, const struct stat& info, const QString& letters)
{
    if (!letters.isEmpty() && info.st_uid == ::geteuid())
        return Lang3Q("Abhilfe: %1 \\\n\"%2\"", "To mend it: %1 \\\n\"%2\"",
                      "Pour y remédier : %1 \\\n\"%2\"")
            .arg(letters == QLatin1String("k") ? QStringLiteral("setfacl -k")
                                                : QStringLiteral("chmod %1-w").arg(letters),
                 Shown(path));
    return Lang3Q("Abhilfe: einen eigenen Ordner nehmen, in den niemand sonst schreiben kann.",
                  "To mend it: use a folder of your own that no one else can write to.",
                  "Pour y remédier : utilisez un dossier à vous où personne d'autre ne peut "
                  "écrire.");
}

// The folder's verdict alone (fd: the folder opened, also only as a path; -1 where it need not be
// looked into): empty when it is fit. Shielded: its sticky bit keeps others from renaming or
// removing the entry on the way below it. filesGoIn: files are to be made in it, which take its
// default access control list. madeIn: the folder it was just made in, whose default list it took
// (that folder is named for the list, as this one is taken away again).
QString FolderVerdict(const QString& folder, int fd, const struct stat& info, bool shielded,
                      bool filesGoIn = false, const TJudgedFolder* madeIn = nullptr)
{
    if (!TrustedOwner(info.st_uid))
        return Lang3Q("Der Ordner \"%1\" gehört einem anderen Benutzer (%2).",
                      "The folder \"%1\" belongs to another user (%2).",
                      "Le dossier \"%1\" appartient à un autre utilisateur (%2).")
                   .arg(Shown(folder), UserName(info.st_uid))
               + u'\n' + Remedy(folder, info, QString());
    const TAccess access(info, fd >= 0 ? TAccess::ListOfOpen(fd) : std::optional(QByteArray()));
    if (!shielded && access.Unread())
        return UnreadVerdict(folder, access);
    const TOtherWriters writers =
        shielded ? TOtherWriters() : OtherWriters(access, info.st_gid, false, true);
    if (!writers.letters.isEmpty())
        return Lang3Q("Andere Benutzer können im Ordner \"%1\" Dateien anlegen und umbenennen (%2).",
                      "Other users can add and rename files in the folder \"%1\" (%2).",
                      "D'autres utilisateurs peuvent créer et renommer des fichiers dans le "
                      "dossier \"%1\" (%2).")
                   .arg(Shown(folder), writers.words)
               + u'\n' + Remedy(folder, info, writers.letters);
    if (!filesGoIn || fd < 0)
        return QString();
    const TAccess given(info, TAccess::ListOfOpen(fd, true), true);
    if (given.Unread())
        return UnreadVerdict(folder, given);
    const TOtherWriters made =
        OtherWriters(given, info.st_mode & S_ISGID ? info.st_gid : ::getegid(), true);
    if (made.letters.isEmpty())
        return QString();
    return Lang3Q("Andere Benutzer können ändern, was im Ordner \"%1\" angelegt wird (%2, durch "
                  "seine Standard-Zugriffsliste).",
                  "Other users can change what is made in the folder \"%1\" (%2, by its default "
                  "access control list).",
                  "D'autres utilisateurs peuvent modifier ce qui est créé dans le dossier \"%1\" "
                  "(%2, par sa liste de contrôle d'accès par défaut).")
               .arg(Shown(madeIn ? madeIn->RealPath() : folder), made.words)
           + u'\n'
           + Remedy(madeIn ? madeIn->RealPath() : folder, madeIn ? madeIn->Status() : info,
                    QStringLiteral("k"));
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

// Whether the tests' stop folders take folder out of the judging: it is one of them, or lies
// above one that target (where the walk goes) lies in.
bool Exempt(const QString& folder, const QString& target)
{
    for (const QString& stop : StopFolders()) {
        const bool passed = target == stop || target.startsWith(stop + u'/');
        const bool atOrAbove = folder == stop || folder == QLatin1String("/")
                               || stop.startsWith(folder + u'/');
        if (passed && atOrAbove)
            return true;
    }
    return false;
}

QString CannotReachText(const QString& path)
{
    return Lang3Q("Der Ordner \"%1\" ist nicht zugänglich.", "The folder \"%1\" cannot be reached.",
                  "Le dossier \"%1\" est inaccessible.")
        .arg(Shown(path));
}

QString NoFolderText(const QString& path)
{
    return Lang3Q("\"%1\" ist kein Ordner.", "\"%1\" is not a folder.",
                  "\"%1\" n'est pas un dossier.")
        .arg(Shown(path));
}

// A link at path: another user's one is named with him, the user's own is still not followed
// where a folder is opened by its name alone.
QString LinkText(const QString& path, const struct stat& link)
{
    if (!TrustedOwner(link.st_uid))
        return Lang3Q("Die symbolische Verknüpfung \"%1\" gehört einem anderen Benutzer (%2); ihr "
                      "wird nicht gefolgt.",
                      "The symbolic link \"%1\" belongs to another user (%2); it is not followed.",
                      "Le lien symbolique \"%1\" appartient à un autre utilisateur (%2) ; il n'est "
                      "pas suivi.")
                   .arg(Shown(path), UserName(link.st_uid))
               + u'\n' + Remedy(path, link, QString());
    return QStringLiteral("\"%1\": ").arg(Shown(path)) + SymbolicLinkText();
}

// The verdict of folder for the entry name in it (nullptr: there is none, the user is about to
// make it); empty when the way may go on. In a sticky folder another user's entry is his: it is
// refused by name, a link of his too, which could lead anywhere.
QString WayVerdict(const QString& folder, int fd, const struct stat& info, const QString& name,
                   const struct stat* entry, const QString& target)
{
    if (Exempt(folder, target))
        return QString();
    const bool sticky = (info.st_mode & S_ISVTX) != 0;
    if (sticky && entry && !TrustedOwner(entry->st_uid)) {
        const QString below = ChildPath(folder, name);
        if (S_ISLNK(entry->st_mode))
            return LinkText(below, *entry);
        if (S_ISDIR(entry->st_mode))
            return FolderVerdict(below, -1, *entry, false);
        return Lang3Q("\"%1\" gehört einem anderen Benutzer (%2).",
                      "\"%1\" belongs to another user (%2).",
                      "\"%1\" appartient à un autre utilisateur (%2).")
                   .arg(Shown(below), UserName(entry->st_uid))
               + u'\n' + Remedy(below, *entry, QString());
    }
    return FolderVerdict(folder, fd, info, sticky && (!entry || TrustedOwner(entry->st_uid)));
}

// The folder opened only as a path opened to be read where it may be: a folder the user may only
// pass through stays a path to it.
void MakeReadable(TOpenFd& folder)
{
    if (const int fd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); fd >= 0)
        folder = fd;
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

TJudgedFolder TJudgedFolder::Open(const QString& path, TMissingFolders missing)
{
    return OpenAbove(path, QString(), missing);
}

// Walks from "/" to path, entry by entry as described at TJudgedFolder; each folder reached is one
// of the way's steps. entry empty: path is a folder to put files into; else the entry in it that
// may shield a sticky path.
TJudgedFolder TJudgedFolder::OpenAbove(const QString& path, const QString& entry,
                                       TMissingFolders missing)
{
    const TOneWalk accounts;
    TJudgedFolder refused;
    const QString target = QDir::cleanPath(QDir(path).absolutePath());
    QStringList todo = target.split(u'/', Qt::SkipEmptyParts);
    std::vector<TJudgedFolder> steps;
    steps.reserve(size_t(todo.size()) + 1); // a step each, grown only by links
    const auto fromRoot = [&steps] {
        steps.clear();
        TJudgedFolder root;
        root.m_fd = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
        root.m_realPath = QStringLiteral("/");
        if (root.m_fd >= 0 && ::fstat(root.m_fd, &root.m_status) == 0)
            steps.push_back(std::move(root));
        return !steps.empty();
    };
    const auto fail = [&refused](const QString& why) {
        refused.m_reason = why;
        return std::move(refused);
    };
    if (!fromRoot())
        return fail(CannotReachText(QStringLiteral("/")));
    int links = 0;
    int tries = 0;  // of names that changed while they were looked at
    while (!todo.isEmpty()) {
        const QString name = todo.takeFirst();
        if (name == QLatin1String("."))
            continue;
        if (name == QLatin1String("..")) {
            if (steps.size() > 1)
                steps.pop_back();
            continue;
        }
        const TJudgedFolder& here = steps.back();
        const QString child = ChildPath(here.m_realPath, name);
        const QString wanted = todo.isEmpty() ? child : child + u'/' + todo.join(u'/');
        const QByteArray local = QFile::encodeName(name);
        struct stat info {};
        if (::fstatat(here.m_fd, local.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            if (error != ENOENT || missing == TMissingFolders::Refuse) {
                refused.m_missing = error == ENOENT;
                return fail(CannotReachText(child));
            }
            // Nothing is made in a folder of others.
            if (QString why = WayVerdict(here.m_realPath, here.m_fd, here.m_status, name, nullptr, wanted); !why.isEmpty())
                return fail(why);
            if (::mkdirat(here.m_fd, local.constData(), 0755) != 0 && errno != EEXIST)
                return fail(Lang3Q("Der Ordner \"%1\" kann nicht angelegt werden: %2",
                                   "The folder \"%1\" cannot be made: %2",
                                   "Le dossier \"%1\" ne peut pas être créé : %2")
                                .arg(Shown(child), SystemErrorText(errno)));
            if (++tries > 100)
                return fail(CannotReachText(child));
            todo.prepend(name);  // what is there now is judged as any entry
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            TJudgedFolder next;
            next.m_fd = ::openat(here.m_fd, local.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (next.m_fd < 0 || ::fstat(next.m_fd, &next.m_status) != 0) {
                // Turned into something else since it was looked at: looked at again.
                if ((errno == ENOTDIR || errno == ELOOP || errno == ENOENT) && ++tries <= 100) {
                    todo.prepend(name);
                    continue;
                }
                return fail(CannotReachText(child));
            }
            // Judged as it was opened.
            if (QString why = WayVerdict(here.m_realPath, here.m_fd, here.m_status, name, &next.m_status, wanted); !why.isEmpty())
                return fail(why);
            next.m_realPath = child;
            steps.push_back(std::move(next));
        } else if (S_ISLNK(info.st_mode)) {
            if (QString why = WayVerdict(here.m_realPath, here.m_fd, here.m_status, name, &info, wanted); !why.isEmpty())
                return fail(why);
            std::vector<char> buffer(PATH_MAX);
            ssize_t got = 0;
            while ((got = ::readlinkat(here.m_fd, local.constData(), buffer.data(), buffer.size()))
                   == ssize_t(buffer.size()))
                buffer.resize(buffer.size() * 2);
            if (got <= 0 || ++links > 40)
                return fail(CannotReachText(child));
            const QString to = QFile::decodeName(QByteArray(buffer.data(), qsizetype(got)));
            todo = to.split(u'/', Qt::SkipEmptyParts) + todo;
            if (to.startsWith(u'/') && !fromRoot())
                return fail(CannotReachText(QStringLiteral("/")));
        } else {
            return fail(NoFolderText(child));
        }
    }
    const TJudgedFolder& last = steps.back();
    QString why;
    if (entry.isEmpty()) {
        if (!Exempt(last.m_realPath, last.m_realPath))
            why = FolderVerdict(last.m_realPath, last.m_fd, last.m_status, false, true);
    } else {
        struct stat info {};
        const bool exists = ::fstatat(last.m_fd, QFile::encodeName(entry).constData(), &info,
                                      AT_SYMLINK_NOFOLLOW) == 0;
        why = WayVerdict(last.m_realPath, last.m_fd, last.m_status, entry, exists ? &info : nullptr,
                         ChildPath(last.m_realPath, entry));
    }
    if (!why.isEmpty())
        return fail(why);
    TJudgedFolder folder = std::move(steps.back());
    steps.clear();
    MakeReadable(folder.m_fd);
    return folder;
}

TJudgedFolder TJudgedFolder::OpenFolder(const QString& name, bool madeHere) const
{
    const TOneWalk accounts;
    TJudgedFolder folder;
    const QString path = ChildPath(m_realPath, name);
    if (!IsOpen() || name.isEmpty() || name.contains(u'/') || name == QLatin1String(".")
        || name == QLatin1String("..") || HasControlCharacter(name)) {
        folder.m_reason = CannotReachText(path);
        return folder;
    }
    const QByteArray local = QFile::encodeName(name);
    struct stat info {};
    if (::fstatat(m_fd, local.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
        folder.m_missing = errno == ENOENT;
        folder.m_reason = CannotReachText(path);
        return folder;
    }
    if (S_ISLNK(info.st_mode)) {
        folder.m_reason = LinkText(path, info);
        return folder;
    }
    TJudgedFolder opened;
    opened.m_fd = ::openat(m_fd, local.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (opened.m_fd < 0 || ::fstat(opened.m_fd, &info) != 0) {
        folder.m_reason = errno == ENOTDIR ? NoFolderText(path) : CannotReachText(path);
        return folder;
    }
    // Judged as it was opened; another's entry in a sticky folder and one others may write are
    // refused here as on the way.
    if (QString why = FolderVerdict(path, opened.m_fd, info, false, true, madeHere ? this : nullptr);
        !why.isEmpty()) {
        folder.m_reason = why;
        return folder;
    }
    MakeReadable(opened.m_fd);
    opened.m_realPath = path;
    opened.m_status = info;
    return opened;
}

QString OthersWhoMayAdd(int fd, const QString& folder, bool entryOfOwn)
{
    struct stat info {};
    return ::fstat(fd, &info) == 0 ? FolderVerdict(folder, fd, info, entryOfOwn && (info.st_mode & S_ISVTX))
                                   : SystemErrorText(errno);
}

bool FolderWrittenByNoOther(const QString& folder, QString* why)
{
    const TJudgedFolder judged = TJudgedFolder::Open(folder, TMissingFolders::Refuse);
    if (!judged.IsOpen() && why)
        *why = judged.Reason();
    return judged.IsOpen();
}

bool MakeOwnFolder(const QString& path, QString* why)
{
    const TJudgedFolder judged = TJudgedFolder::Open(path, TMissingFolders::Make);
    if (!judged.IsOpen() && why)
        *why = judged.Reason();
    return judged.IsOpen();
}

TJudgedFile TJudgedFile::Open(const QString& name, TJudgeRule rule, TNameLinks links)
{
    const TOneWalk accounts;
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
    else if (const TAccess access = TAccess::OfOpen(opened.Handle()); access.Unread())
        verdict = UnreadVerdict(realPath, access);
    else if (const TOtherWriters writers = OtherWriters(access, info.st_gid);
             !writers.letters.isEmpty())
        verdict = Lang3Q("Andere Benutzer können \"%1\" ändern (%2).",
                         "Other users can change \"%1\" (%2).",
                         "D'autres utilisateurs peuvent modifier \"%1\" (%2).")
                      .arg(Shown(realPath), writers.words)
                  + u'\n' + Remedy(realPath, info, writers.letters);
    else if (rule == TJudgeRule::Named) {
        const QFileInfo where(realPath);
        const TJudgedFolder folder =
            TJudgedFolder::OpenAbove(where.absolutePath(), where.fileName(), TMissingFolders::Refuse);
        if (!folder.IsOpen())
            verdict = FileReachedBy(realPath, name) + folder.Reason();
    }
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
