/*
 * Finds the ELV boards among the FTDI devices by comparing description texts, opens one of them,
 * and words the list and the message for the user. All device access goes through the shared
 * Ftd2xx() library object.
 */
#include "hardware/transport/ElvFtdiBoard.h"

#include "core/model/Translator.h"
#include "platform/Context.h"

FT_HANDLE OpenElvBoard(const char* description, int32_t number)
{
    FT_HANDLE handle = nullptr;
    if (number == 0)
        return handle;
    TFtd2xxLibrary& ftdi = Ftd2xx();
    const int32_t count = ftdi.DeviceCount();
    // k counts only the devices whose description matches. If just devices 1 and 2 match, number 2
    // opens device 2. The search ends there even when opening fails, and the caller has only the
    // handle to judge by.
    for (int32_t i = 0, k = 0; i < count; ++i) {
        if (ftdi.Description(i) == QLatin1String(description) && ++k == number) {
            ftdi.FT_Open.Call(i, &handle);
            break;
        }
    }
    return handle;
}

QStringList ElvBoardList(const char* description, const QString& name)
{
    QStringList list{Translate(QStringLiteral("Kein"))};
    if (Ftd2xx().IsLoaded()) {
        const int32_t count = Ftd2xx().DeviceCount();
        for (int32_t i = 0; i < count; ++i)
            if (Ftd2xx().Description(i) == QLatin1String(description))
                list << QStringLiteral("%1 #%2").arg(name).arg(i + 1);
    }
    return list;
}

QString ElvBoardMissingText(const QString& name, int32_t number)
{
    return Lang3Q("Das %1 #%2 ist nicht angeschlossen.\n"
                  "Die Simulation läuft ohne dieses Gerät weiter.",
                  "The %1 #%2 is not connected.\n"
                  "The simulation goes on without this device.",
                  "L'%1 #%2 n'est pas connecté.\n"
                  "La simulation continue sans cet appareil.")
        .arg(name)
        .arg(number);
}
