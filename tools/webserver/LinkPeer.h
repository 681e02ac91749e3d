#pragma once
// Which user runs the program at the other end of a TCP connection on this machine's loopback
// address, asked of the kernel's socket table (Linux).

#include <QHostAddress>

#include <optional>
#include <sys/types.h>

// One socket as the kernel's socket table describes it.
struct TLoopbackSocket {
    int State = 0;       // TCP_ESTABLISHED, TCP_LISTEN, TCP_TIME_WAIT, ... (netinet/tcp.h)
    uid_t Uid = 0;
    quint64 Inode = 0;   // 0 once no program holds the socket any more
};

// The table's entry for the IPv4 socket bound to source:sourcePort and connected to
// destination:destinationPort (a listening socket: its own address and port, the destination
// 0.0.0.0:0); nothing when there is no such socket or no table to ask.
std::optional<TLoopbackSocket> FindLoopbackSocket(const QHostAddress& source, quint16 sourcePort,
                                                  const QHostAddress& destination,
                                                  quint16 destinationPort);

// The user an entry names. Only a connected socket that a program still holds has an owner the
// table can name: a closing or time-wait one is reported as root's or as no program's, so it
// names no one.
std::optional<uid_t> OwnerOf(const std::optional<TLoopbackSocket>& socket);

// The user owning the socket that connected from peer:peerPort to local:localPort; nothing
// when the system cannot name one (the socket is gone or closing, or no table to ask).
std::optional<uid_t> LoopbackPeerUid(const QHostAddress& peer, quint16 peerPort,
                                     const QHostAddress& local, quint16 localPort);

// Whether the socket table can name connections' owners at all here: it must describe our own
// listening socket on address:port as ours.
bool LoopbackOwnersKnown(const QHostAddress& address, quint16 port);

// Whether the connection on the descriptor has ended at its other end (closed or reset), even
// though nothing has read that yet.
bool ConnectionEnded(qintptr descriptor);
