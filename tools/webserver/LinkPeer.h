#pragma once
// Which user runs the program at the other end of a TCP connection on this machine's loopback
// address, asked of the kernel's socket table (Linux).

#include <QHostAddress>

#include <optional>
#include <sys/types.h>

// The user owning the socket that connected from peer:peerPort to local:localPort (IPv4
// loopback); nothing when the system cannot tell (no such socket, or no socket table to ask).
std::optional<uid_t> LoopbackPeerUid(const QHostAddress& peer, quint16 peerPort,
                                     const QHostAddress& local, quint16 localPort);
