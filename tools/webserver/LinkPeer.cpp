#include "LinkPeer.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstring>

std::optional<TLoopbackSocket> FindLoopbackSocket(const QHostAddress& source, quint16 sourcePort,
                                                  const QHostAddress& destination,
                                                  quint16 destinationPort)
{
    bool sourceIs4 = false;
    bool destinationIs4 = false;
    const quint32 source4 = source.toIPv4Address(&sourceIs4);
    const quint32 destination4 = destination.toIPv4Address(&destinationIs4);
    if (!sourceIs4 || !destinationIs4)
        return std::nullopt;
    const int link = ::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG);
    if (link < 0)
        return std::nullopt;
    // The kernel answers at once; a bound on the wait keeps a missing answer from hanging us.
    const timeval wait{0, 200000};
    ::setsockopt(link, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);

    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = htons(sourcePort);
    message.request.id.idiag_dport = htons(destinationPort);
    message.request.id.idiag_src[0] = htonl(source4);
    message.request.id.idiag_dst[0] = htonl(destination4);
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    std::optional<TLoopbackSocket> socket;
    if (::sendto(link, &message, sizeof message, 0, reinterpret_cast<sockaddr*>(&kernel),
                 sizeof kernel) == ssize_t(sizeof message)) {
        alignas(nlmsghdr) char answer[1024];
        const ssize_t n = ::recv(link, answer, sizeof answer, 0);
        const auto* header = reinterpret_cast<const nlmsghdr*>(answer);
        constexpr size_t kWhole = NLMSG_LENGTH(sizeof(inet_diag_msg));
        if (n >= ssize_t(kWhole) && header->nlmsg_len >= kWhole
            && header->nlmsg_len <= size_t(n) && header->nlmsg_type == SOCK_DIAG_BY_FAMILY) {
            inet_diag_msg found;
            std::memcpy(&found, NLMSG_DATA(header), sizeof found);
            socket = TLoopbackSocket{found.idiag_state, uid_t(found.idiag_uid), found.idiag_inode};
        }
    }
    ::close(link);
    return socket;
}

std::optional<uid_t> OwnerOf(const std::optional<TLoopbackSocket>& socket)
{
    if (!socket || socket->State != TCP_ESTABLISHED || socket->Inode == 0)
        return std::nullopt;
    return socket->Uid;
}

std::optional<uid_t> LoopbackPeerUid(const QHostAddress& peer, quint16 peerPort,
                                     const QHostAddress& local, quint16 localPort)
{
    // The peer's own socket: its source is the peer's address, its destination ours.
    return OwnerOf(FindLoopbackSocket(peer, peerPort, local, localPort));
}

bool LoopbackOwnersKnown(const QHostAddress& address, quint16 port)
{
    const std::optional<TLoopbackSocket> own =
        FindLoopbackSocket(address, port, QHostAddress(QHostAddress::AnyIPv4), 0);
    return own && own->State == TCP_LISTEN && own->Inode != 0 && own->Uid == ::geteuid();
}

bool ConnectionEnded(qintptr descriptor)
{
    pollfd state{int(descriptor), POLLRDHUP, 0};
    return ::poll(&state, 1, 0) == 1 && (state.revents & (POLLRDHUP | POLLHUP | POLLERR | POLLNVAL));
}
