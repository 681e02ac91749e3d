/*
 * Stores a HID device by lending the interface record's address field to the occurrence number, so
 * reading takes the occurrence back from that field once the interface record has been read.
 */
#include "hardware/transport/HidRecord.h"

#include "platform/Filer.h"

void WriteHidRecord(THIDInterface& device, TWriter& writer)
{
    device.BaseAddress = device.Wanted.Occurrence;
    device.TIOInterface::writeToStream(writer);
    // A vendor number such as 0xFFFF is written as -1, and the cast on reading restores 0xFFFF.
    writer.WriteRawInt16(int16_t(device.Wanted.VendorID));
    writer.WriteRawInt16(int16_t(device.Wanted.ProductID));
}

void ReadHidRecord(THIDInterface& device, TReader& reader)
{
    device.TIOInterface::readFromStream(reader);
    device.Wanted.VendorID = uint16_t(reader.ReadRawInt16());
    device.Wanted.ProductID = uint16_t(reader.ReadRawInt16());
    device.Wanted.Occurrence = device.BaseAddress;
}
