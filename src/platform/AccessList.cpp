/*
 * Turns the stored bytes of an access control list, or the mode bits where there is no list, into
 * one set of entries, and answers questions about rights from those. Every read of a list goes
 * through WholeAttribute, and OfOpen joins such a read with the file's status in the constructor.
 * A failed read travels as an empty optional with its cause in errno, so errno has to survive
 * until the constructor or the caller has looked at it.
 */
#include "platform/AccessList.h"

#include "platform/Context.h"
#include "platform/FileIO.h"

#include <QDir>
#include <QtEndian>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <linux/limits.h>
#include <sys/xattr.h>
#include <unistd.h>

TAccess::TAccess(const struct stat& info, const std::optional<QByteArray>& read, bool defaultList)
    : m_status(info)
{
    // Unread() tests for a cause other than 0, so a failure that left no errno is recorded as EIO.
    if (!read)
        m_unreadCause = errno != 0 ? errno : EIO;
    const QByteArray list = read.value_or(QByteArray());
    // A version, then eight bytes for each entry: its tag, permissions and id.
    for (qsizetype at = 4; at + 8 <= list.size(); at += 8) {
        // The fields are little-endian on every machine. A list of 44 bytes holds five entries, at
        // offsets 4 to 36; a remainder shorter than eight bytes is ignored.
        m_entries.push_back({qFromLittleEndian<quint16>(list.constData() + at),
                             qFromLittleEndian<quint16>(list.constData() + at + 2),
                             qFromLittleEndian<quint32>(list.constData() + at + 4)});
        // Without a mask entry m_mask stays 7 and limits nothing.
        if (m_entries.back().tag == kMask)
            m_mask = m_entries.back().permissions;
    }
    m_hasList = !m_entries.empty();
    // The mode says nothing about what a folder passes on, so a missing default list leaves no
    // entries at all.
    if (m_hasList || defaultList)
        return;
    // Mode 0640 gives the owner 6, the owning group 4 and the others 0.
    m_entries = {{kOwner, quint16((info.st_mode >> 6) & 7), quint32(-1)},
                 {kOwningGroup, quint16((info.st_mode >> 3) & 7), quint32(-1)},
                 {kOthers, quint16(info.st_mode & 7), quint32(-1)}};
}

std::optional<QByteArray> WholeAttribute(const std::function<ssize_t(char*, size_t)>& get)
{
    // Room for the version and 16 entries, 132 bytes, which spares most files the large buffer.
    QByteArray list(4 + 8 * 16, Qt::Uninitialized);
    ssize_t size = get(list.data(), size_t(list.size()));
    if (size < 0 && errno == ERANGE) {
        list.resize(XATTR_SIZE_MAX);
        size = get(list.data(), size_t(list.size()));
    }
    if (size < 0)
        return errno == ENODATA || errno == EOPNOTSUPP ? std::optional(QByteArray()) : std::nullopt;
    list.resize(size);
    return list;
}

std::optional<QByteArray> TAccess::ListOfOpen(int fd, bool defaultList)
{
    const char* name = defaultList ? "system.posix_acl_default" : "system.posix_acl_access";
    return WholeAttribute([&](char* list, size_t size) {
        const ssize_t got = ::fgetxattr(fd, name, list, size);
        if (got >= 0 || errno != EBADF)
            return got;
        // A file opened only as a path is reached through its name in /proc.
        const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
        return ::getxattr(self.constData(), name, list, size);
    });
}

std::optional<QByteArray> TAccess::ListOfFound(int path, int folder, const char* name)
{
    // Read through the name /proc gives the file opened: of no other file.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(path);
    // An ENOENT here is taken to mean that /proc is not there, since the descriptor itself is
    // open. Only then is the name opened, and only for regular files and folders, because opening
    // a device or a pipe can have effects of its own.
    std::optional<QByteArray> list = ListOf(self);
    struct stat found {};
    if (list || errno != ENOENT || ::fstat(path, &found) != 0
        || !(S_ISREG(found.st_mode) || S_ISDIR(found.st_mode)))
        return list;
    const int fd = ::openat(folder, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat opened {};
    // Set beforehand so that a name which now leads to another file also returns with a cause.
    errno = ENOENT;
    if (fd >= 0 && ::fstat(fd, &opened) == 0 && SameFile(opened, found))
        list = ListOfOpen(fd);
    if (fd >= 0)
        ::close(fd);
    return list;
}

std::optional<QByteArray> TAccess::ListOf(const QByteArray& path)
{
    return WholeAttribute(
        [&](char* list, size_t size) { return ::getxattr(path.constData(), "system.posix_acl_access", list, size); });
}

QString TAccess::UnreadText(const QString& name, int cause)
{
    return Lang3Q("die Zugriffsliste von \"%1\" kann nicht gelesen werden, so dass nicht "
                  "feststeht, wer \"%1\" ändern darf; Ursache: %2",
                  "the access control list of \"%1\" cannot be read, so who may change it is "
                  "not known; the cause: %2",
                  "la liste de contrôle d'accès de \"%1\" ne peut pas être lue, on ne sait donc "
                  "pas qui peut le modifier ; cause : %2")
        .arg(QDir::toNativeSeparators(name), SystemErrorText(cause));
}

TAccess TAccess::OfOpen(int fd, bool defaultList)
{
    struct stat info {};
    if (::fstat(fd, &info) != 0)
        return TAccess(info, std::nullopt, defaultList); // unread, with fstat's errno
    const std::optional<QByteArray> list = ListOfOpen(fd, defaultList);
    return TAccess(info, list, defaultList);
}

quint16 TAccess::Effective(const TEntry& entry) const
{
    const bool masked = entry.tag == kUser || entry.tag == kGroup || entry.tag == kOwningGroup;
    // An owning group entry of 6 under a mask of 4 yields 4, while the owner and the others keep
    // their full permissions.
    return entry.permissions & (masked ? m_mask : 7);
}

quint16 TAccess::Of(quint16 tag) const
{
    // The first match is enough for the owner, the owning group and the others, which occur once
    // in a list. Named users and groups can occur several times and are collected by NamedWriters.
    for (const TEntry& entry : m_entries) {
        if (entry.tag == tag)
            return Effective(entry);
    }
    return 0;
}

std::vector<TAccess::TEntry> TAccess::NamedWriters() const
{
    std::vector<TEntry> named;
    for (const TEntry& entry : m_entries) {
        if ((entry.tag == kUser || entry.tag == kGroup) && (Effective(entry) & kWrite))
            named.push_back(entry);
    }
    return named;
}

mode_t TAccess::Mode() const
{
    // With a list, the group bits of st_mode hold the mask. Mode 0660 with an owning group entry
    // of 4 becomes 0640; the file type and the other bits are kept.
    return (m_status.st_mode & ~mode_t(S_IRWXG)) | mode_t(OwningGroup() << 3);
}

QByteArray TAccess::Stored(std::vector<TEntry> entries)
{
    // The system expects the entries ordered by tag and then by id. The vector is a copy, so the
    // caller's order is untouched.
    std::sort(entries.begin(), entries.end());
    QByteArray list;
    // Writes as many bytes as the value's type has, so the field types of TEntry fix the stored
    // layout: 2 + 2 + 4 bytes for an entry, 28 in all for three entries with the version.
    const auto put = [&list](auto value) {
        const auto little = qToLittleEndian(value);
        list.append(reinterpret_cast<const char*>(&little), sizeof little);
    };
    put(quint32(2));
    for (const TEntry& entry : entries) {
        put(entry.tag);
        put(entry.permissions);
        put(entry.id);
    }
    return list;
}
