#pragma once
// Reading and writing whole files safely.
//
// Writing goes through a temporary file beside the target that replaces it, or whose bytes are
// written into it, only when every byte reached the disk, so a full disk or a size limit leaves the
// old file as it was.
// Appending adds a whole record or nothing: a write that fails cuts the file back.
// Reading takes regular files only (a device or a pipe could block or never end) and refuses
// a file larger than the caller's limit before reading it.

#include <QByteArray>
#include <QIODevice>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <sys/stat.h>

class QFile;
class QFileDevice;
class QImage;
class TOpenedFile;

// Writes all of data to file. A short write (the disk filled up in the middle) is tried once
// more for the rest, which tells the real cause: false with *reason then. What was written
// stays; the caller cuts it back where it must.
bool WriteAllBytes(QFileDevice& file, const char* data, qint64 size, QString* reason = nullptr);

// What a write does when the name is a symbolic link.
enum class TLinkPolicy {
    Follow, // the link's target is replaced (a settings file the user linked elsewhere)
    Refuse, // nothing is written, false with the reason: for files in folders others may
            // write to, whose link could point at any file of ours
};

// Replaces fileName by bytes, whole or not at all: false with *error (the cause, in the current
// language where the system gives one) when it could not be written completely; the old file then
// stays. A save changes the file's bytes and nothing else: the file is replaced by a new one only
// where that carries exactly its owner, group, mode and attributes (access control list, user.*),
// else written in place where this user may write it (a kill or a full disk then loses neither
// the old content nor the new one), else refused naming its owner. The name is reached by the
// walk (OpenInFolder) with links; with TLinkPolicy::Refuse a link under the name is refused, and
// one put there meanwhile is replaced itself, never its target. A new file is made as any other
// (the umask's permissions, or the folder's default list).
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                    TLinkPolicy links = TLinkPolicy::Follow);

// A file reached through its folder, which was opened once (OpenInFolder): whatever is done to the
// file afterwards goes through that open folder, so that no folder on its path renamed or swapped
// for a link meanwhile leads it anywhere else.
struct TInFolder {
    TInFolder() = default;
    ~TInFolder();
    TInFolder(const TInFolder&) = delete;
    TInFolder& operator=(const TInFolder&) = delete;
    // name beside the file, for the user's eyes.
    QString Beside(const QByteArray& name) const;
    // Looks at what stands under the name now, a link not followed; false with errno.
    bool Look(struct stat* seen) const;

    int folder = -1;  // opened as a path only (O_PATH)
    QByteArray name;  // the file's name in it
    QString path;     // the file as found, for messages (where the folder was not reached: as given)
    int error = 0;    // why the folder was not reached (errno; 0 where a link was refused)
    bool linked = false; // the file's own name was a link, followed (TLinkPolicy::Follow)
};

// Opens the folder of fileName by walking its path from the root one name at a time, never by the
// whole name. A link on the way (and with TLinkPolicy::Follow one under the file's own name) is
// followed only where it is this user's or root's, wherever it stands: it is opened without being
// followed, judged by its owner and read through that one open, so the link followed is the link
// judged, whatever is put under its name meanwhile. Another user's (in /tmp or in a group's folder
// it could lead to any file of this user's) is followed by nobody: false with *why naming the link
// and its owner.
// With make, a missing folder on the way is made (in the open folder above it, then walked as
// any other), never by name. A folder walked to lately is reached again by one look at its name,
// where that leads to the very folder the walk found (a file written again costs the same however
// deep it lies); nothing is kept open between walks.
bool OpenInFolder(const QString& fileName, TLinkPolicy links, TInFolder* file, QString* why,
                  bool make = false);

// Whether a and b tell of one file: its device and number.
bool SameFile(const struct stat& a, const struct stat& b);

// fileName made absolute (as QFileInfo::absoluteFilePath gives it); one that is already is taken
// as it stands.
QString AbsoluteName(const QString& fileName);

// name where it has at most room bytes, else cut to room with a hash of the whole name at the end
// (the same in every process): a name that leaves room beside it for a mark of the program's.
QByteArray NameWithin(const QByteArray& name, qsizetype room);

// The attributes a save carries from a file to the new one that replaces it, name and value: its
// access control list and the user's own (user.*).
using TAttributes = std::vector<std::pair<QByteArray, QByteArray>>;

// What a read of a file in its folder found (ReadWholeFile): its status and its carried attributes
// (nothing where they could not be read).
struct TReadFile {
    struct stat status {};
    std::optional<TAttributes> carried;
};

// Replaces the settings file (never followed where it is a link) by bytes as WriteWholeFile does;
// read: the file as just read, else it is looked at anew.
bool WriteKeepingOwner(const TInFolder& file, const QByteArray& bytes, QString* error,
                       const TReadFile* read = nullptr);

// Removes what writes of fileName through a temporary file beside it left there when they ended
// before their rename (killed, power lost): files of this user that no writer holds, under the
// temporary names only this program gives (".<name>.tavrinol-tmp-<pid>-<random>"). Every other
// file beside it stays, whatever its name, also the whole new content a write in place keeps beside
// the file until it is done (".<name>.tavrinol-new-<pid>-<random>").
void RemoveLeftoverTemporaries(const QString& fileName);

// Removes the file fileName names (a link there itself), reached by the walk (OpenInFolder) so
// that no folder on its path swapped for another user's link leads elsewhere; false with *error.
bool RemoveFile(const QString& fileName, QString* error = nullptr);

// Whose permissions a copy gets.
enum class TCopyPermissions {
    Source, // the source's, without set-ID bits and less the umask (as any new file): a copy
            // to hand on, and a private file stays private. The copy is made with them and
            // renamed onto target, replacing a link there rather than its target.
    Target, // as WriteWholeFile: those of the file replaced, else the umask's (a document saved
            // from a working file, a working file filled from a document)
};

// Replaces target by a copy of source, read in pieces; whole or not at all, as WriteWholeFile.
bool CopyWholeFile(const QString& source, const QString& target, QString* error = nullptr,
                   TCopyPermissions permissions = TCopyPermissions::Source);

// Told the bytes copied so far after each piece of a copy; false stops the copy.
using TCopyProgress = std::function<bool(qint64 copied)>;

// Replaces target by a copy of the opened file, read from its start, with its permissions as
// TCopyPermissions::Source gives them: what is copied is the file that was judged. A copy that
// progress stops leaves target as it was (false, *error "cancelled").
bool CopyOpenedFile(const TOpenedFile& source, const QString& target, QString* error = nullptr,
                    const TCopyProgress& progress = {});

// Encodes the picture ("JPG", "BMP", "PNG" ...) and replaces fileName by it.
bool WriteImageFile(const QString& fileName, const QImage& image, const char* format,
                    QString* error = nullptr);

// Appends bytes to fileName (created when missing), reached by the walk and written into as
// WriteWholeFile writes in place. When not all of them can be written the file is cut back to its
// former length, so no half record stays; false with *error then.
bool AppendToFile(const QString& fileName, const QByteArray& bytes, QString* error = nullptr);

// "The file "<name>" cannot be written." in the current language, with the reason in
// brackets when there is one.
QString CannotWriteText(const QString& fileName, const QString& reason = QString());

// Reads a regular file of at most maxBytes, opened once and judged as opened
// (platform/OpenedFile.h: a pipe or a device is never opened). False with *error (a full
// sentence in the current language naming the file) when it is missing, not a regular file,
// larger, or unreadable; with TLinkPolicy::Refuse also when the name is a symbolic link, even
// one put there while the file is opened.
bool ReadWholeFile(const QString& fileName, qint64 maxBytes, QByteArray* out,
                   QString* error = nullptr, TLinkPolicy links = TLinkPolicy::Follow);
// The same for a file in its open folder, never through a link; found: what was read, for its
// write.
bool ReadWholeFile(const TInFolder& file, qint64 maxBytes, QByteArray* out, QString* error,
                   TReadFile* found = nullptr);

// What stands under a name, judged as a read with the same links policy judges it: with
// TLinkPolicy::Refuse a link is something else, never the file it leads to.
enum class TNameHolds { Nothing, RegularFile, Other };
TNameHolds NameHolds(const QString& fileName, TLinkPolicy links);

// "the name is a symbolic link" in the current language: the reason a refused link gives.
QString SymbolicLinkText();
// ""<shown>" is not a regular file." in the current language.
QString NotRegularFileText(const QString& shown);
// The system's reason for an error number (errno) in the current language: the usual causes in
// words of the program's own, any other as "Systemfehler EXXX".
QString SystemErrorText(int error);
// Opens file in mode; false with the reason in the user's language.
bool OpenFileDevice(QFile& file, QIODevice::OpenMode mode, QString* reason);
