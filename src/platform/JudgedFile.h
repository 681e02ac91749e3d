#pragma once
// A file this program is about to load or start, opened once and judged as it was opened: the
// open file is what is then loaded, started or hashed, whatever its name comes to mean later
// (platform/CodeGate.h). Judged are where it really lies (the real path of the open file), that
// it is a regular file, that it belongs to the user or to root and that no one else may write
// it; for a file a project or the settings name, also that no one else may write any folder it
// lies in, so that no one else can put another file under that path either.
//
// "No one else" as machines are set up, judged with the access control list as the system judges
// it (platform/AccessList.h): a group's write lets others write only where the group holds
// another account (or none, so that only programs set to it write through it); a group of the
// user's own, as systems with a private group per user and umask 002 make every folder, does
// not; a user the list names is another, and a folder files are to go into lets none of them
// write what is made in it by its default list. A sticky folder (/tmp) lets no one else rename or remove an entry of the
// user's or root's, so it is a safe folder for such an entry, though not one to put files into.
// A refusal names the file, the name it was reached by, the folder and the bit, and what the
// user can do about it.

#include "platform/OpenedFile.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/stat.h>
#include <sys/types.h>

// The name of the user with that id, or the number when the system knows no name.
QString UserName(uid_t uid);

// How many times this thread walked the whole account database to judge a group (one judgement
// walks it once at most): for the tests of what a judgement costs.
qint64 AccountWalksDone();

// The path of `name` in `folder` (also in the root folder).
QString ChildPath(const QString& folder, const QString& name);

enum class TJudgeRule {
    // A file a project, the settings or the user name: the file and every folder it lies in
    // belong to the user or to root and no one else may write them.
    Named,
    // A file of the program's own beside it (the browser module, the web-server program): the
    // file itself as above. Its folders hold the program too, so whoever could write there
    // could change the program itself.
    Installed,
};

class TJudgedFile {
public:
    TJudgedFile() = default;

    // Opens name and judges the open file. When it may not be used the result is not open and
    // Reason says why; a name holding NUL or another control character is refused unopened.
    static TJudgedFile Open(const QString& name, TJudgeRule rule,
                            TNameLinks links = TNameLinks::Follow);

    bool IsOpen() const { return m_file.IsOpen(); }
    int Handle() const { return m_file.Handle(); }
    // Where the open file really lies.
    const QString& RealPath() const { return m_realPath; }
    uid_t Owner() const { return m_file.Status().st_uid; }
    // The permission bits (07777).
    mode_t Mode() const { return m_file.Status().st_mode & 07777; }
    // What the system said of the open file.
    const struct stat& Status() const { return m_file.Status(); }
    // Why the file may not be used, in the current language; empty when it is open.
    const QString& Reason() const { return m_reason; }
    // True when it was refused because nothing exists under the name.
    bool Missing() const { return m_missing; }
    // The SHA-256 of the content, read through the open file; empty when it cannot be read.
    QByteArray ContentHash() const;

private:
    TOpenedFile m_file;
    QString m_realPath;
    QString m_reason;
    bool m_missing = false;
};

// What a walk to a folder does where a folder on the way is missing.
enum class TMissingFolders { Refuse, Make };

// A folder reached by a walk from "/" that opens each entry on the way without following it
// and judges what it opened: every folder on the way belongs to the user or to root and no one
// else may write it, a sticky one only where the entry below it is the user's or root's (or
// about to be made by him). A symbolic link on the way is followed only where no one else can
// have put it: in a folder no one else may write, or in a sticky folder when the link is the
// user's or root's; another user's entry in a sticky folder is refused, naming him. Names are
// taken as they are written, never matched in another letter case. What is then made or read
// goes through the open folder (Handle, or the path /proc/self/fd/<Handle>/<name>, which the
// system resolves through it), never again through the folder's name.
class TJudgedFolder {
public:
    TJudgedFolder() = default;

    // path as a folder to put files into: it may not be sticky in place of being written by no
    // other. Missing folders are made (without write for group and others, whatever the
    // umask) when asked, each once the folder above it passed.
    static TJudgedFolder Open(const QString& path, TMissingFolders missing);
    // path as the folder that holds entry (one name, which may be missing): it may be sticky
    // when that entry is the user's or root's, or is missing (for him to make).
    static TJudgedFolder OpenAbove(const QString& path, const QString& entry,
                                   TMissingFolders missing);
    // The folder name in this one (one name), opened without following a link there and
    // judged as a folder to put files into. Not open with Reason (a link, whoever's, and
    // what is no folder are refused); Missing() when nothing has that name. madeHere: it was just
    // made in this one, so what its default list gives is this one's to mend.
    TJudgedFolder OpenFolder(const QString& name, bool madeHere = false) const;

    bool IsOpen() const { return m_fd >= 0; }
    int Handle() const { return m_fd; }
    // Where the folder lies, as the walk reached it (no link in it).
    const QString& RealPath() const { return m_realPath; }
    // What the system said of the open folder.
    const struct stat& Status() const { return m_status; }
    // Why it may not be used, in the current language; empty when it is open.
    const QString& Reason() const { return m_reason; }
    // True when it was refused because a folder on the way, or the folder itself, is missing.
    bool Missing() const { return m_missing; }

private:
    TOpenFd m_fd;
    QString m_realPath;
    struct stat m_status {};
    QString m_reason;
    bool m_missing = false;
};

// Whether folder and every folder it lies in belong to the user or to root and no one else
// may write them, as TJudgedFolder::Open judges them (folder itself may not be sticky in place
// of that: files are to go into it); false with *why (current language) when not.
bool FolderWrittenByNoOther(const QString& folder, QString* why = nullptr);

// Why others besides the user and root may add entries to the folder opened as fd (also only as a
// path; shown as folder), in words (current language), as a folder on a judged way is refused:
// its owner, or who may write it by its mode and access list; empty where nobody may. entryOfOwn:
// only whether they may rename or remove an entry of the user's or root's (a sticky bit keeps all
// but the folder's owner from it).
QString OthersWhoMayAdd(int fd, const QString& folder, bool entryOfOwn = false);

// Makes the missing folders of path writable by the user alone (whatever the umask) and
// judges the whole path as FolderWrittenByNoOther does; false with *why when it cannot be
// made or another may write it.
bool MakeOwnFolder(const QString& path, QString* why = nullptr);

// The name as a message shows it: each control character as \xNN.
QString VisibleName(const QString& name);

// For tests, whose files lie in the shared temporary folder and in the build folder: the
// folders named here and those above them count as written by no other. Empty: none.
void SetJudgeStopFolders(const QStringList& folders);
