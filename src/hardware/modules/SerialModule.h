#pragma once
// The base of the modules on a shared COM port: the COM number is stored as one raw byte after
// the interface record, and a module with fixed line settings puts them on the shared object
// whenever it prepares the port (the others leave the object's settings as they are).

#include "hardware/transport/SerialInterface.h"

#include <optional>

struct TModuleLine {
    TBaudRate Baud;
    TDataBits Databits;
    TParity Parity;
    TStopBits Stopbits;
};

class TSerialModule : public TSerialInterface {
public:
    void PrepareLine() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    // Set in the constructor, before the port is first prepared.
    std::optional<TModuleLine> FixedLine;
};
