#pragma once
// The fixture of the USB and library devices: the vendor-library fixture with the fake CH341,
// Korvan and EasyBus libraries named in the settings file, released after each test.

#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/EasyBusLibrary.h"

class UsbDevFixture : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        UseLibraryFile(QStringLiteral("CH341DLL.dll"), ch341.File);
        UseLibraryFile(QStringLiteral("PellionDLL.dll"), pellion.File);
        Releases.push_back([] {
            Ch341Lib().Free();
            PellionLib().Free();
        });
    }

    TFakeVendorLibrary ch341{FAKE_CH341_LIBRARY};
    TFakeVendorLibrary pellion{FAKE_PELLION_LIBRARY};
};
