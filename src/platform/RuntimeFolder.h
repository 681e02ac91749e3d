#pragma once
// The folder of this user's local sockets (DDE conversations, window messages), where no other
// user can bind a name first, replace a socket or connect to one: $XDG_RUNTIME_DIR when it is an
// owner-only folder of the user, else "<temporary folder>/tavrinol-<uid>", and when another user
// holds that name, "<home>/.tavrinol-run"; each made with mode 0700 and checked (a real folder,
// the user's, closed to everybody else) before every use. And the check of the user at the
// other end of a local socket.

#include <QString>

#include <optional>
#include <sys/types.h>

// A real folder (no symbolic link) owned by uid that nobody else may read, enter or write.
bool IsOwnerOnlyFolder(const QString& path, uid_t uid);
// The socket folder of uid, given the value of XDG_RUNTIME_DIR, the temporary folder and the
// user's home; the per-user folders are made when missing. Empty when none may be used (each
// exists but is not uid's own, is open to others or is a link).
QString ChooseRuntimeFolder(const QString& xdgRuntimeDir, const QString& tempFolder,
                            const QString& homeFolder, uid_t uid);
// The same for this process and its effective user.
QString UserRuntimeFolder();

// The user a local peer must run as: this process's effective user, or the one a test puts.
uid_t LocalPeerUid();
void SetLocalPeerUid(std::optional<uid_t> uid);
// Whether the process at the other end of the connected local socket runs as LocalPeerUid().
bool PeerIsLocalUser(int socketDescriptor);
