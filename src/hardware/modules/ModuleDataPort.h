#pragma once
// A module on a COM port with fixed line settings and one data port, which tells the module's
// faults under the module's name; the device's hint shows the last fault text.

#include "hardware/modules/ModuleFaults.h"
#include "hardware/modules/SerialModule.h"

#include <memory>

class TModuleDataPort : public TSerialPort {
public:
    TModuleFaults Faults;
    QString DeviceName;
};

class TDataPortModule : public TSerialModule {
public:
    QString StatusMessage() const override;

protected:
    // Called by the constructor after Name is set: the line, the data port and its pins, no
    // outputs.
    void SetUp(const TModuleLine& line, std::unique_ptr<TModuleDataPort> port);
};
