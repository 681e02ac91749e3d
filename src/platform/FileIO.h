#pragma once
// Reading and writing whole files safely.
//
// Writing goes through a temporary file beside the target that replaces it, or whose bytes are
// written into it, only when every byte reached the disk, so a full disk or a size limit leaves the
// old file as it was. What a save killed midway leaves beside the file lies under names derived
// from the file's name alone: its next save sweeps them, and its next open tells of a file written
// in place that may hold parts of two contents (UnendedSaveOf).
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

// Writes all of data to the open file fd (a QFile opened unbuffered: its handle()). False with
// *reason (the cause, found by writing the rest again after a short write) where it cannot; what
// was written stays, for the caller to cut back where it must.
bool WriteAllBytes(int fd, const char* data, qint64 size, QString* reason);

// What a write does when the name is a symbolic link.
enum class TLinkPolicy {
    Follow, // the link's target is replaced (a settings file the user linked elsewhere)
    Refuse, // nothing is written, false with the reason: for files in folders others may
            // write to, whose link could point at any file of ours
    FollowFixed, // followed only where nobody but this user and root may rename or remove it: a
                 // name the person just chose, whose link nobody else may have turned elsewhere
};

// A file the person opened or saved, or a run wrote, as this program last saw it under name: which
// file stood there (device and number) and what it held (its size and the time of its last change).
// A save given one goes only into that very file as it was left, an append only into that file
// (WriteWholeFile, AppendToFile); given one of another name or none seen, the name was just chosen
// (a save as, a run's first write of it) and its links are followed as TLinkPolicy::FollowFixed.
// What is read or written is seen from then on.
struct TSeenFile {
    QString name;
    std::optional<struct stat> seen;
    // Set by a save that found another file under the name than seen, or none where one stood:
    // nothing was written; found is what stands there now (nothing: none).
    bool differs = false;
    std::optional<struct stat> found;
    // The person chose to save into what was found.
    void Accept()
    {
        seen = found;
        differs = false;
    }
    // Starts anew where it was of another name than fileName.
    TSeenFile* For(const QString& fileName)
    {
        if (name != fileName)
            *this = {fileName, {}, false, {}};
        return this;
    }
};

// ""<name>" is no longer the file as it was opened or saved here (...)." in the current language,
// naming whose the file under the name is now, or that none is (seen.differs).
QString ChangedSinceSeenText(const QString& fileName, const TSeenFile& seen);

// Replaces fileName by bytes, whole or not at all: false with *error (the cause, in the current
// language where the system gives one) when it could not be written completely; the old file then
// stays. A save changes the file's bytes and nothing else: the file is replaced by a new one only
// where that carries exactly its owner, group, mode and attributes (list, labels, user.*),
// else written in place where this user may write it (a kill or a full disk then loses neither
// the old content nor the new one), else refused naming its owner. The name is reached by the
// walk (OpenInFolder) with links; with TLinkPolicy::Refuse a link under the name is refused, and
// one put there meanwhile is replaced itself, never its target. A new file is made as any other
// (the umask's permissions, or the folder's default list). With seen, only the file seen is saved
// into (else seen->differs, nothing written), and seen then tells of the file as written.
bool WriteWholeFile(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                    TLinkPolicy links = TLinkPolicy::Follow, TSeenFile* seen = nullptr);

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
    bool linked = false; // the file's own name was a link, followed
};

// Opens the folder of fileName by walking its path from the root one name at a time, never by the
// whole name. A link on the way (and with TLinkPolicy::Follow one under the file's own name) is
// followed only where it is this user's or root's, wherever it stands: it is opened without being
// followed, judged by its owner and read through that one open, so the link followed is the link
// judged, whatever is put under its name meanwhile. Another user's (in /tmp or in a group's folder
// it could lead to any file of this user's) is followed by nobody: false with *why naming the link
// and its owner; with TLinkPolicy::FollowFixed neither is one of his own in a folder where others
// may rename it (it may lead elsewhere than he put it), naming that folder.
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

// The attributes a save carries from a file to the new one that replaces it, name and value: all
// this user may see (its access control list, a label, the user's own).
using TAttributes = std::vector<std::pair<QByteArray, QByteArray>>;

// What a read of a file in its folder found (ReadWholeFile): its status and its carried attributes
// (nothing where they could not be read); unended: a save's kept content stood beside it; keptUnread:
// why a write must wait, where that is the file's own and this user may not read it.
struct TReadFile {
    struct stat status {};
    std::optional<TAttributes> carried;
    bool unended = false;
    QString keptUnread;
};

// Replaces the settings file (never followed where it is a link) by bytes as WriteWholeFile does;
// read: the file as just read, else it is looked at anew.
bool WriteKeepingOwner(const TInFolder& file, const QByteArray& bytes, QString* error,
                       const TReadFile* read = nullptr);

// A save of a file that did not end while it wrote the file in place (killed, the power lost): the
// whole content it was writing, which it kept beside the file (".<name>.tavrinol-new") until the
// file was whole. kept: where it stands, for the person's eyes; bytes: what it holds (empty where it
// cannot be read); text: what stands there and what it holds, in the current language.
struct TUnendedSave {
    QString kept;
    QByteArray bytes;
    QString text;
};
// What such a save left beside fileName, whose content is current (a save's kept content as
// ReadWholeFile takes it); nothing where none stands, or where it holds current (the file is whole:
// it is taken away).
std::optional<TUnendedSave> UnendedSaveOf(const QString& fileName, const QByteArray& current, qint64 maxBytes);

// Why this user's save of the file (in its open folder, seen as folder; target: the file as looked
// at, null where none stands) cannot be made, in the save's own words: he may not add names to its
// folder, where its new content is made, or, in a sticky folder others may write, the file is
// neither his nor the folder owner's. Empty where neither holds.
QString SaveRefusedText(const TInFolder& file, const struct stat& folder, const struct stat* target);

// Removes the file fileName names (a link there itself), reached by the walk (OpenInFolder) so
// that no folder on its path swapped for another user's link leads elsewhere; false with *error.
bool RemoveFile(const QString& fileName, QString* error = nullptr);

// Replaces target by a copy of source, read in pieces; whole or not at all, as WriteWholeFile (a
// document saved from a working file, a working file filled from a document; seen as there).
bool CopyWholeFile(const QString& source, const QString& target, QString* error = nullptr,
                   TSeenFile* seen = nullptr);

// Told the bytes copied so far after each piece of a copy; false stops the copy.
using TCopyProgress = std::function<bool(qint64 copied)>;

// Replaces target by a copy of the opened file, read from its start, with its permissions (without
// set-ID bits and less the umask, as any new file: a private file stays private), made with them
// and renamed onto target, replacing a link there rather than its target: what is copied is the
// file that was judged. A copy that progress stops leaves target as it was (false, "cancelled").
bool CopyOpenedFile(const TOpenedFile& source, const QString& target, QString* error = nullptr,
                    const TCopyProgress& progress = {});

// Encodes the picture ("JPG", "BMP", "PNG" ...) and replaces fileName by it (its links and seen
// as WriteWholeFile takes them).
bool WriteImageFile(const QString& fileName, const QImage& image, const char* format,
                    QString* error = nullptr, TLinkPolicy links = TLinkPolicy::Follow, TSeenFile* seen = nullptr);

// Appends bytes to fileName (created when missing), reached by the walk and written into as
// WriteWholeFile writes in place. When not all of them can be written the file is cut back to its
// former length, so no half record stays; false with *error then. With seen, only into the file
// seen (else seen->differs, nothing written), made anew only where none was.
bool AppendToFile(const QString& fileName, const QByteArray& bytes, QString* error = nullptr,
                  TSeenFile* seen = nullptr);

// "The file "<name>" cannot be written." in the current language, with the reason in
// brackets when there is one.
QString CannotWriteText(const QString& fileName, const QString& reason = QString());

// Reads a regular file of at most maxBytes, opened once and judged as opened
// (platform/OpenedFile.h: a pipe or a device is never opened). False with *error (a full
// sentence in the current language naming the file) when it is missing, not a regular file,
// larger, or unreadable; with TLinkPolicy::Refuse also when the name is a symbolic link, even
// one put there while the file is opened. seen: the file read, for its saves.
bool ReadWholeFile(const QString& fileName, qint64 maxBytes, QByteArray* out,
                   QString* error = nullptr, TLinkPolicy links = TLinkPolicy::Follow,
                   TSeenFile* seen = nullptr);
// The same for a file in its open folder, never through a link; found: what was read, for its
// write. Where a save of the file killed midway kept its whole content beside it, that is read (the
// file may hold parts of two contents): one of this user's, the file owner's, root's or of one the
// file lets write; anything else there is nobody's save of the file.
bool ReadWholeFile(const TInFolder& file, qint64 maxBytes, QByteArray* out, QString* error,
                   TReadFile* found = nullptr);


// "the name is a symbolic link" in the current language: the reason a refused link gives.
QString SymbolicLinkText();
// ""<shown>" is not a regular file." in the current language.
QString NotRegularFileText(const QString& shown);
// The system's reason for an error number (errno) in the current language: the usual causes in
// words of the program's own, any other as "Systemfehler EXXX".
QString SystemErrorText(int error);
// Opens file in mode; false with the reason in the user's language.
bool OpenFileDevice(QFile& file, QIODevice::OpenMode mode, QString* reason);
