#pragma once
// A choice row of a device's dialog whose changes the device follows while the dialog is open
// (a card type that rebuilds the ports, a range that changes the pins).

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QComboBox;
class TPropScrollbox;

// Adds the row and calls changed whenever its choice changes; returns the row's drop-down.
QComboBox* AddFollowedComboRow(TPropScrollbox& rows, const QString& caption, int32_t& index,
                               const QStringList& items, int width, std::function<void()> changed);
