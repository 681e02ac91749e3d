#pragma once
// The PMD and RedLab tests' fixture: the fake Universal Library named in the settings file, and
// pins found by their names.

#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/mcc/CbwLibrary.h"

#include <QCoreApplication>

class CbwFixture : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        Releases.push_back([] { CbwLib().Free(); });
        UseLibraryFile(QStringLiteral("cbw32.dll"), lib.File);
    }
    // The component-side index of a device output (set with SetValue) or input (read with
    // GetInputValue), by pin name.
    static int32_t Out(const TIOInterface& device, const char* name)
    {
        for (int32_t i = 0; i < device.OutputCount; ++i)
            if (device.Pins[size_t(i)]->PinName == QLatin1String(name))
                return i;
        ADD_FAILURE() << "no output " << name;
        return -1;
    }
    static int32_t In(const TIOInterface& device, const char* name)
    {
        for (size_t i = size_t(device.OutputCount); i < device.Pins.size(); ++i)
            if (device.Pins[i]->PinName == QLatin1String(name))
                return int32_t(i) - device.OutputCount;
        ADD_FAILURE() << "no input " << name;
        return -1;
    }
    // The message boxes shown so far (those told after a step included).
    size_t Told()
    {
        QCoreApplication::processEvents();
        return messages.Requests().size();
    }

    TFakeVendorLibrary lib{FAKE_CBW_LIBRARY};
};
