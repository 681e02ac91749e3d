/*
 * Stores a device or card number in the settings file as hexadecimal text and reads it back, and
 * builds the card list for the dialogs.
 */
#include "hardware/framework/kit/DeviceSettings.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/IniFile.h"

void WriteDeviceKey(TIniFile& ini, const QString& section, const QString& name, uint16_t value,
                    int digits)
{
    ini.WriteString(section, QStringLiteral("Name"), name);
    // Only the low digits are kept: with 2 digits, 0x01A5 is stored as "A5" and read back as
    // 0x00A5.
    ini.WriteString(section, QStringLiteral("Device"), WordToHex(value).right(digits));
}

uint16_t ReadDeviceKey(const TIniFile& ini, const QString& section)
{
    return HexToWord(ini.ReadString(section, QStringLiteral("Device"), QStringLiteral("0000")));
}

QStringList CardList()
{
    QStringList cards;
    for (int n = 0; n < 4; ++n)
        cards << Translate(QStringLiteral("Karte")) + QStringLiteral(" #") + QString::number(n);
    return cards;
}
