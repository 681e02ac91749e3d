/*
 * Opens a line for one device and hands it over, or tells the user why it failed and returns
 * nullptr, which callers must check. The settings functions store and read the device's COM number
 * under the same key.
 */
#include "hardware/transport/OwnLine.h"

#include "hardware/transport/SerialInterface.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"

#include <algorithm>

std::shared_ptr<ISerialLine> OpenOwnLine(int32_t n, const QString& deviceName)
{
    std::shared_ptr<ISerialLine> line = MakeSerialLine();
    const QString node = ComDeviceNode(n);
    // Open answers 0 on success; another value is an error code, shown as text in the message.
    if (const int32_t code = line->Open(node)) {
        // The device name can hold carriage returns, which become spaces for the caption.
        MessageBoxText(Lang3Q("COM %1 (%2) lässt sich nicht öffnen: %3\n"
                              "Die Simulation läuft ohne diese Schnittstelle weiter.",
                              "COM %1 (%2) cannot be opened: %3\n"
                              "The simulation goes on without this port.",
                              "COM %1 (%2) ne peut pas être ouvert : %3\n"
                              "La simulation continue sans ce port.")
                           .arg(n)
                           .arg(node, SerialErrorText(code)),
                       QString(deviceName).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                       mtWarning);
        return nullptr;
    }
    return line;
}

void WriteOwnLineKeys(TIniFile& ini, const QString& section, const QString& name, int32_t com)
{
    ini.WriteString(section, QStringLiteral("Name"), name);
    ini.WriteInteger(section, QStringLiteral("COM"), com);
}

uint16_t ReadOwnLineCom(TIniFile& ini, const QString& section)
{
    // Clamped before the cast, since -1 would otherwise turn into 65535: -1 gives 0 and 250 gives
    // 100. A missing key gives 0.
    return uint16_t(std::clamp(ini.ReadInteger(section, QStringLiteral("COM"), 0), 0, 100));
}
