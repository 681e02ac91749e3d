/*
 * Runs the part of a simulation step and of the settings dialog that a TCP client and a TCP server
 * have in common. A step goes on to ClientStep or ServerStep, which the subclass supplies, once
 * the device runs and no port is busy. The dialog works on m_portText and m_dlgMode:
 * TakeDialogCopies fills them, AddTypeRow shows the type and ApplyTypeAndPort takes them over, so
 * the calls must come in that order. CountReplacedPeers sets the mark at run start that
 * TellReplacedPeers compares with in later steps.
 */
#include "comm/tcp/TcpDevice.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"

#include <algorithm>
#include <optional>

namespace {

// Reads a port text: a decimal number 1..65535, else nothing.
std::optional<uint16_t> ParsePortText(const QString& text)
{
    bool ok = false;
    // Blanks around the number are dropped and base 10 is fixed: " 30000 " gives 30000, while
    // "0x50" and an empty text leave ok false.
    const int value = text.trimmed().toInt(&ok, 10);
    // The range is checked on the int, before the cast below: 65536 would wrap to port 0.
    if (!ok || value < 1 || value > 65535)
        return std::nullopt;
    return uint16_t(value);
}

// Reports a port text that is no port; the stored port stays.
void ReportBadPort(const QString& text)
{
    MessageBoxText(Lang3Q("\"%1\" ist kein TCP-Port (1 bis 65535); der Port bleibt.",
                            "\"%1\" is no TCP port (1 to 65535); the port stays.",
                            "\"%1\" n'est pas un port TCP (1 à 65535) ; le port reste.")
                       .arg(text),
                   QStringLiteral("TCP"), mbOK, mtWarning);
}

} // namespace

void ReportPortNotBound(uint16_t port, const QString& address, TTcpListener::TFailure why,
                        const QString& caption)
{
    QString text;
    switch (why) {
    case TTcpListener::TFailure::InUse:
        text = Lang3Q("Der TCP-Port %1 ist schon belegt.", "TCP port %1 is already in use.",
                      "Le port TCP %1 est déjà occupé.")
                   .arg(port);
        break;
    case TTcpListener::TFailure::NotPermitted:
        text = Lang3Q("Der TCP-Port %1 ist gesperrt; Ports unter 1024 verlangen besondere Rechte.",
                      "TCP port %1 is not permitted; ports below 1024 need special rights.",
                      "Le port TCP %1 est interdit ; les ports inférieurs à 1024 exigent des "
                      "droits particuliers.")
                   .arg(port);
        break;
    case TTcpListener::TFailure::NotThisMachine:
        // The first arg fills %1 and the second the lowest marker left, %2, so the port must come
        // before the address although the text may name them the other way round.
        text = Lang3Q("Der Server kann an der Adresse \"%2\" keine Verbindungen annehmen "
                      "(Port %1): sie gehört nicht zu diesem Rechner. Mit \"*\" nimmt er sie an "
                      "allen Adressen an.",
                      "The server cannot accept connections at the address \"%2\" (port %1): "
                      "it is not an address of this computer. With \"*\" it accepts them at "
                      "every address.",
                      "Le serveur ne peut pas accepter de connexions à l'adresse \"%2\" (port "
                      "%1) : elle n'appartient pas à cet ordinateur. Avec \"*\" il les accepte "
                      "à toutes les adresses.")
                   .arg(port)
                   .arg(address);
        break;
    // Takes Other and also None, so text is set whatever the caller passes.
    default:
        text = Lang3Q("Der TCP-Port %1 ist belegt oder gesperrt.",
                      "TCP port %1 is in use or not permitted.",
                      "Le port TCP %1 est occupé ou interdit.")
                   .arg(port);
        break;
    }
    MessageBoxText(text, caption, mbOK, mtWarning);
}

// --- Device --------------------------------------------------------------------------------------

TTcpDevice::TTcpDevice(const TDeviceDescription& description, const QString& name, uint16_t port,
                       std::unique_ptr<TIOPort> transmit, std::unique_ptr<TIOPort> receive)
    : Port(port)
{
    Describe(description);
    Name = name;
    BaseAddress = 3389;
    // The order is fixed: subclasses reach their ports by index, transmit at 0 and receive at 1.
    Ports.push_back(std::move(transmit));
    Ports.push_back(std::move(receive));
}

void TTcpDevice::MachEsJetzt()
{
    if (!Running || AnyPortBusy())
        return;
    // Anything but 0 runs as a server.
    if (Mode == 0)
        ClientStep();
    else
        ServerStep();
}

void TTcpDevice::DescribeSettings(TSettingsFields& fields)
{
    // The order of the Add calls is the order of the fields in the record, behind those of the
    // base class; subclasses append their own after Port.
    TIOInterface::DescribeSettings(fields);
    fields.Add(Mode, TStreamKind::Integer).Within(0, 1);
    fields.Add(Host, TStreamKind::String);
    fields.Add(Port, TStreamKind::Integer);
}

void TTcpDevice::TakeDialogCopies()
{
    // Mode and Port keep their values while the dialog edits these copies, until ApplyTypeAndPort.
    m_portText = QString::number(Port);
    m_dlgMode = Mode;
}

void TTcpDevice::AddTypeRow(TPropScrollbox& rows)
{
    // An index left from an earlier dialog would point into the new rows, so it is cleared even
    // when no type row follows.
    m_typRow = -1;
    if (!TypeEditable())
        return;
    rows.AddComboProp(Translate(QStringLiteral("Typ")), m_dlgMode,
                      {QStringLiteral("Client"), QStringLiteral("Server")}, 120);
    // The row just added is the last one: with three rows its index is 2.
    m_typRow = int(rows.Rows().size()) - 1;
}

void TTcpDevice::ApplyTypeAndPort()
{
    // Without a type row m_dlgMode was never offered to the user, so Mode stays. The clamp turns
    // an index such as -1 into 0, the client.
    if (TypeEditable() && m_typRow >= 0)
        Mode = std::clamp(m_dlgMode, 0, 1);
    if (const std::optional<uint16_t> port = ParsePortText(m_portText))
        Port = *port;
    else
        ReportBadPort(m_portText);
}

void TTcpDevice::CountReplacedPeers(const TTcpListener& listener)
{
    // The count belongs to the listener, which may have served before this run, so it need not
    // start at 0.
    m_replacedSeen = listener.ReplacedCount();
}

void TTcpDevice::TellReplacedPeers(const TTcpListener& listener, const QString& caption)
{
    // With a mark of 3, a count of 3 is silent and 4 brings the message. The mark is then -1 and
    // later steps return here until CountReplacedPeers sets it anew.
    if (m_replacedSeen < 0 || listener.ReplacedCount() == m_replacedSeen)
        return;
    m_replacedSeen = -1; // told once per run
    // The number of peers shown is the one in the default limits, 64, not one asked from the
    // listener.
    MessageBoxAfterStep(Lang3Q("Am TCP-Port %1 sind %2 Gegenstellen verbunden; für jede weitere "
                               "wird die am längsten stille Verbindung der Adresse mit den "
                               "meisten Verbindungen getrennt.",
                               "TCP port %1 has %2 peers connected; for each further one the "
                               "connection silent longest of the address with the most "
                               "connections is closed.",
                               "Le port TCP %1 a %2 correspondants connectés ; pour chaque "
                               "nouveau, la connexion muette depuis le plus longtemps de "
                               "l'adresse qui en a le plus est fermée.")
                            .arg(Port)
                            .arg(TTcpListener::TLimits().MostConnections),
                        caption, mtWarning);
}
