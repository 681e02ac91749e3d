/*
 * Sends small fixed-size messages to a socket whose path is derived from a window class. Aim
 * builds and stores the path, and Send only copies it into an address, so Aim has to come first.
 * The socket is opened once per target and closed with it.
 */
#include "platform/WindowMessage.h"

#include "platform/RuntimeFolder.h"

#include <QFile>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

QString& FolderOverride()
{
    static QString folder;
    return folder;
}

// Lowest byte first, whatever the processor's order: 0x00000401 is written as 01 04 00 00.
void PutLittleEndian(unsigned char* at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(v >> (8 * i));
}

} // namespace

QString WindowMessageSocketPath(const QString& windowClass)
{
    const QString folder =
        FolderOverride().isEmpty() ? UserRuntimeFolder() : FolderOverride();
    if (folder.isEmpty())
        return QString();
    return folder + QStringLiteral("/tavrinol-") + windowClass + QStringLiteral(".sock");
}

void SetWindowMessageFolder(const QString& folder)
{
    FolderOverride() = folder;
}

TWindowMessageTarget::TWindowMessageTarget()
    : m_fd(::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0))
{
}

TWindowMessageTarget::~TWindowMessageTarget()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void TWindowMessageTarget::Aim(const QString& windowClass)
{
    // A later SetWindowMessageFolder takes effect for this target only at the next Aim.
    m_path = QFile::encodeName(WindowMessageSocketPath(windowClass));
}

bool TWindowMessageTarget::Send(uint32_t message, uint32_t wParam, int32_t lParam) const
{
    sockaddr_un address{};
    // A path that fills sun_path is refused too, as the last byte is kept for the terminating
    // zero.
    if (m_fd < 0 || m_path.isEmpty() || size_t(m_path.size()) >= sizeof(address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, m_path.constData(), size_t(m_path.size()));
    unsigned char datagram[12];
    PutLittleEndian(datagram, message);
    PutLittleEndian(datagram + 4, wParam);
    // The cast keeps the bits: -1 travels as FF FF FF FF.
    PutLittleEndian(datagram + 8, static_cast<uint32_t>(lParam));
    const ssize_t sent = ::sendto(m_fd, datagram, sizeof datagram, MSG_DONTWAIT | MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr*>(&address), sizeof address);
    return sent == ssize_t(sizeof datagram);
}
