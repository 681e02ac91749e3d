#pragma once
// The analogue inputs of Kolter's A/D converters and their input ranges, set by jumpers on the card or module: the list
// texts of the settings row and the pin range of each (raw range always 0 .. 65535).

#include <QStringList>

class TIOPort;

// "+/- 10,0 V" .. "0 .. 25 mA (Shunt)", indexed by the range number 0..5.
const QStringList& KolterRangeList();
// Replaces the pins of port by the 16 analogue inputs "A0" .. "A15" of the converters (range
// -10 .. 10, not configurable; the caller sets the range).
void AddKolterAnalogPins(TIOPort& port);
// Min .. Max of every pin of port by range r (any other number is range 0) and the raw range.
void SetKolterRange(TIOPort& port, int r);
