#pragma once
// The ELV boards on an FTDI chip (UAD 8, UDA 7, UIO88): a board is chosen by its number (1..)
// among the FTDI devices that give the board's description; 0 chooses none.

#include "hardware/transport/Ftd2xxLibrary.h"

#include <QString>
#include <QStringList>

// Opens the board of that number; nullptr when it is not present (or number is 0).
FT_HANDLE OpenElvBoard(const char* description, int32_t number);
// The dialog's list: "Kein", then "<name> #n" for every board present (n its place among the
// FTDI devices); only "Kein" while the library is not loaded.
QStringList ElvBoardList(const char* description, const QString& name);
// What the user is told of a chosen board that is not connected.
QString ElvBoardMissingText(const QString& name, int32_t number);
