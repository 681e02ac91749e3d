#pragma once
// What the value link (TTCP) and the raw TCP device (TPureTCP) share: a client or a server of a
// host and port, the dialog's type and port rows, the first fields of their stream record, the
// step that serves the chosen side, and the reports about ports and peers.

#include "comm/tcp/SharedPool.h"
#include "comm/tcp/Socket.h"
#include "hardware/framework/device/IoInterface.h"

#include <QString>

#include <memory>

class TPropScrollbox;

// Reports a listening port that cannot be bound.
void ReportPortNotBound(uint16_t port, const QString& address, TTcpListener::TFailure why,
                        const QString& caption);

// The server of the port in pool; a new one listens on the address ("*" for every interface),
// and a port that cannot be bound is reported under caption.
template <class TServer>
std::shared_ptr<TServer> ListeningServer(TSharedPool<TServer>& pool, uint16_t port,
                                         const QString& address, const QString& caption)
{
    return pool.Get([port](const TServer& e) { return e.Port == port; },
                    [port, &address, &caption] {
                        auto entry = std::make_shared<TServer>(port);
                        TTcpListener::TFailure why{};
                        if (!entry->Listener.Listen(port, address, &why))
                            ReportPortNotBound(port, address, why, caption);
                        return entry;
                    });
}

class TTcpDevice : public TIOInterface {
public:
    TV_CLASS_NAME(TTcpDevice)

    int32_t Mode = 0; // 0 client, 1 server
    QString Host = QStringLiteral("127.0.0.1");
    uint16_t Port;

    // While running and no port waits: the client's or the server's step.
    void MachEsJetzt() override;
    // The record holds Mode, Host and Port; the dialogs are the subclasses' own.
    void DescribeSettings(TSettingsFields& fields) override;

protected:
    // Described, named, at base address 3389 with its two ports (transmit, receive), and port
    // as the default TCP port.
    TTcpDevice(const TDeviceDescription& description, const QString& name, uint16_t port,
               std::unique_ptr<TIOPort> transmit, std::unique_ptr<TIOPort> receive);
    virtual void ClientStep() = 0;
    virtual void ServerStep() = 0;

    // The dialog's copies of the port and the type, taken when it opens.
    void TakeDialogCopies();
    // The type may be chosen outside a run and outside a compiled program only.
    bool TypeEditable() const { return !DlgRuntimeMode && !DlgSimRunning; }
    // The "Typ" row (client or server) while the type may be chosen; its index in m_typRow.
    void AddTypeRow(TPropScrollbox& rows);
    // The type and the port of the dialog taken; a port text that is no port is reported and
    // the port stays.
    void ApplyTypeAndPort();
    // The server's replaced peers: counted at run start. Once more are replaced in the run,
    // the user is told once that the listener closes connections to make room for newer peers
    // beyond its most connections.
    void CountReplacedPeers(const TTcpListener& listener);
    void TellReplacedPeers(const TTcpListener& listener, const QString& caption);

    QString m_portText; // dialog copies
    int32_t m_dlgMode = 0;
    int m_typRow = -1;

private:
    int m_replacedSeen = 0; // replaced peers of the server known at run start; -1 once told
};
