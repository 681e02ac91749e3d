#pragma once
// A serial line a device opens for itself, outside the shared serial-port objects, so it can
// drive the modem lines of a port no serial device uses.

#include "platform/SerialLine.h"

#include <QString>
#include <cstdint>
#include <memory>

class TIniFile;

// A device's own serial line on COM n (the device map's node). One that cannot be opened is
// reported to the user, captioned with deviceName, and nullptr comes back: the simulation goes
// on without it.
std::shared_ptr<ISerialLine> OpenOwnLine(int32_t n, const QString& deviceName);
// The settings-file keys of such a device: "Name" and "COM" (the COM number, 0 for none).
void WriteOwnLineKeys(TIniFile& ini, const QString& section, const QString& name, int32_t com);
uint16_t ReadOwnLineCom(TIniFile& ini, const QString& section);
