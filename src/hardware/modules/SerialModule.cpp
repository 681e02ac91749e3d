/*
 * Puts a module's own line settings on its shared COM port and carries the COM number through the
 * stream in matching order.
 */
#include "hardware/modules/SerialModule.h"

#include "hardware/transport/SerialLineSettings.h"
#include "platform/Filer.h"

void TSerialModule::PrepareLine()
{
    if (!FixedLine) {
        TSerialInterface::PrepareLine();
        return;
    }
    SetSerialFrame(*ComTableEntry(ComNumber), FixedLine->Baud, FixedLine->Databits,
                   FixedLine->Parity, FixedLine->Stopbits);
}

void TSerialModule::writeToStream(TWriter& writer)
{
    TSerialInterface::writeToStream(writer);
    // One byte holds the number, so 0 to 255 come back unchanged.
    writer.WriteRawByte(uint8_t(ComNumber));
}

void TSerialModule::readFromStream(TReader& reader)
{
    TSerialInterface::readFromStream(reader);
    SetComPort(reader.ReadRawByte());
    PropagateAddress();
}
