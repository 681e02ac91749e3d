#pragma once
// Who may read and write a file or folder, as the system decides it: by the mode bits, and where
// the file carries an access control list ("system.posix_acl_access") by the list, in which each
// named user and named group reaches only as far as the list's mask, and the owning group as far
// as its own entry (the mode's group bits then show the mask, not the group). A folder's default
// list ("system.posix_acl_default") says the same of what is made in it. The one judge of who
// may write: the write turn's writers, the judged files and folders, the compile's folder.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <optional>

#include <sys/stat.h>
#include <sys/types.h>
#include <vector>

class TAccess {
public:
    // The tags of a list's entries, in the order the system keeps them.
    static constexpr quint16 kOwner = 0x01, kUser = 0x02, kOwningGroup = 0x04, kGroup = 0x08,
                             kMask = 0x10, kOthers = 0x20;
    static constexpr quint16 kRead = 4, kWrite = 2;
    struct TEntry {
        quint16 tag = 0;
        quint16 permissions = 0; // as the entry says, before the mask
        quint32 id = quint32(-1); // the named user's or group's; none for the others
        bool operator<(const TEntry& other) const
        {
            return tag != other.tag ? tag < other.tag : id < other.id;
        }
    };

    TAccess() = default;
    // A file seen as info, with its list as the system stores it (empty: none, the mode alone;
    // for a default list, none: nothing is given by it; nothing: it could not be read, Unread).
    TAccess(const struct stat& info, const std::optional<QByteArray>& list,
            bool defaultList = false);
    // The open file fd (also one opened only as a path) as it is now, with its access list, or
    // with the default list of a folder (empty where it has none).
    static TAccess OfOpen(int fd, bool defaultList = false);
    // The list stored on the open file fd under that name, read whole; empty where it has none
    // or its file system keeps none; nothing (errno set) where it could not be read: then who
    // may write is not known, and nobody may be judged to lack a right the list could give.
    static std::optional<QByteArray> ListOfOpen(int fd, bool defaultList = false);
    // The list of the file found as path (opened as a path only) under name in the open folder
    // (name "." for the folder itself); without /proc read through an opening of name for
    // reading, where that is still the file found.
    static std::optional<QByteArray> ListOfFound(int path, int folder, const char* name);
    // The access list of the file path names (a link followed), as ListOfOpen.
    static std::optional<QByteArray> ListOf(const QByteArray& path);
    // Why the list of the file shown as name could not be read (cause: its errno), in the
    // current language.
    static QString UnreadText(const QString& name, int cause);

    const struct stat& Status() const { return m_status; }
    bool HasList() const { return m_hasList; }
    // The list could not be read (UnreadCause: its errno): the entries tell the mode alone,
    // which says nothing of the named users and groups a list may hold.
    bool Unread() const { return m_unreadCause != 0; }
    int UnreadCause() const { return m_unreadCause; }
    // The entries: the list's, or for a file without one, those of its owner, owning group and
    // others as the mode gives them.
    const std::vector<TEntry>& Entries() const { return m_entries; }
    // What the entry lets do, through the mask where the mask reaches it.
    quint16 Effective(const TEntry& entry) const;
    // What the owning group, the others and the owner may do (kRead | kWrite ...).
    quint16 OwningGroup() const { return Of(kOwningGroup); }
    quint16 Others() const { return Of(kOthers); }
    quint16 Owner() const { return Of(kOwner); }
    // The named users and groups (kUser, kGroup) the list lets write, in the list's order.
    std::vector<TEntry> NamedWriters() const;
    // The mode with the owning group's own permissions in the group's bits.
    mode_t Mode() const;

    // The bytes the system stores for entries (sorted here).
    static QByteArray Stored(std::vector<TEntry> entries);

private:
    quint16 Of(quint16 tag) const;

    struct stat m_status {};
    std::vector<TEntry> m_entries;
    bool m_hasList = false;
    int m_unreadCause = 0;
    quint16 m_mask = 7;
};

// The whole of what get(buffer, size) reads of an extended attribute, or of the list of a file's
// attribute names: a short one at once, a longer one (ERANGE) with room for the longest a file
// system keeps. Only "no such attribute" and "no attributes here" are none (empty); any other
// failure (an I/O error, no memory, no /proc for a file opened as a path) is no answer: nothing,
// with errno.
std::optional<QByteArray> WholeAttribute(const std::function<ssize_t(char*, size_t)>& get);
