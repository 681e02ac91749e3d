#pragma once
// The pins most boards number from 1: name prefix + n, description the text of the current
// language + n, range 0..max (or min..max).

#include "hardware/framework/device/IoPort.h"

// Replaces the pins of port by count numbered pins (n = first .. first + count - 1).
void AddNumberedPins(TIOPort& port, int32_t count, const char* prefix, const char* german,
                     const char* english, const char* french, Extended max, bool configurable,
                     int32_t first = 1);
// The same with the description given and the range min..max.
void AddNumberedPins(TIOPort& port, int32_t count, const char* prefix, const QString& description,
                     Extended min, Extended max, bool configurable, int32_t first = 1);
