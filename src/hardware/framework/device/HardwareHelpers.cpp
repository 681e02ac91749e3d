/*
 * Provides routines for hexadecimal texts, rounding, a checksum step and a driver warning. They
 * keep no state between calls: the running checksum belongs to the caller, and the warning reads
 * the current language. HexToWord and WordToHex are a pair, so a word written by one is read back
 * unchanged by the other.
 */
#include "hardware/framework/device/HardwareHelpers.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/VendorLibrary.h"

#include <cmath>

uint16_t HexToWord(const QString& text)
{
    const QString upper = text.toUpper();
    uint16_t result = 0;
    int position = 0;
    // Works from the last digit to the left, four bits per place. "3F8" adds 8, 15 * 16 and 3 *
    // 256, which is 1016. Four digits of at most 15 cannot overflow the word.
    for (qsizetype i = upper.size() - 1; i >= 0 && position < 4; --i, ++position) {
        const QChar c = upper[i];
        int value = 0;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            value = c.unicode() - '0';
        else if (c >= QLatin1Char('A') && c <= QLatin1Char('F'))
            value = c.unicode() - 'A' + 10;
        result = uint16_t(result + (value << (4 * position)));
    }
    return result;
}

QString WordToHex(uint16_t value)
{
    return QStringLiteral("%1").arg(value, 4, 16, QLatin1Char('0')).toUpper();
}

Extended RoundSignificant(int32_t digits, Extended x)
{
    // Zero would never leave the first loop below and infinity never the second, so both are
    // returned at once.
    if (digits < 1 || digits > 11 || x == 0.0L || !std::isfinite(double(x)))
        return x;
    // f remembers the scaling that brings x to at least 1 and below 10. For 98765 and 3 digits, x
    // becomes 9.8765 and f 0.0001; 987.65 rounds to 988, and 988 / 100 / 0.0001 gives 98800.
    Extended f = 1.0L;
    while (std::fabs(x) < 1.0L) {
        f *= 10.0L;
        x *= 10.0L;
    }
    while (std::fabs(x) >= 10.0L) {
        f /= 10.0L;
        x /= 10.0L;
    }
    const Extended s = std::pow(10.0L, Extended(digits - 1));
    return Extended(RoundHalfEven(x * s)) / s / f;
}

void ShowDriverNeeded(const QString& deviceName, const QString& libraryName)
{
    QString text;
    switch (Ctx().CurrentLanguage) {
    case 0:
        text = QString::fromUtf8("Für dieses Gerät ist der Treiber des Herstellers erforderlich.\r"
                                 "Installieren Sie die Software des Geräteherstellers");
        break;
    case 1:
        text = QStringLiteral("This device needs a device driver.\r"
                              "Install the software delivered from the device manufacturer.");
        break;
    case 2:
        text = QString::fromUtf8("Installez le logiciel depuis le CD livré avec le module.");
        break;
    default:
        return;
    }
#if defined(Q_OS_LINUX)
    if (!libraryName.isEmpty())
        text += QStringLiteral("\r\r") + VendorLibraryHint(libraryName);
#endif
    MessageBoxText(text, deviceName, mbOK, mtWarning);
}

void Crc16Step(uint8_t b, uint16_t& crc)
{
    // Bits go in lowest first. From crc 0, the byte 1 gives 0xA001 after the first round and
    // 0xC0C1 after the eighth. The caller chooses the start value and carries crc from byte to
    // byte.
    for (int i = 0; i < 8; ++i) {
        if ((b ^ crc) & 1u)
            crc = uint16_t((crc >> 1) ^ 0xA001u);
        else
            crc = uint16_t(crc >> 1);
        b = uint8_t(b >> 1);
    }
}

QString AnalogInputsName()
{
    return Lang3Q("Analogeingänge", "Analogue inputs", "Entrées analogiques");
}
