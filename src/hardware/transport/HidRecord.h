#pragma once
// The stored record of a device on a USB-HID cable: the interface record, whose address is the
// cable's occurrence among identical cables, followed by the cable's vendor and product numbers.

#include "hardware/transport/HidInterface.h"

class TReader;
class TWriter;

void WriteHidRecord(THIDInterface& device, TWriter& writer);
// Reads the record back into the wanted cable (numbers and occurrence).
void ReadHidRecord(THIDInterface& device, TReader& reader);
