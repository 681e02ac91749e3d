#pragma once
// The Meilhaus devices' fixture: every Meilhaus library name points at the one fake library,
// whose call log the tests read; the libraries are released after each test.

#include "hardware/VendorLibraryTestSupport.h"

#include "hardware/meilhaus/MeilhausLibraries.h"

#include <memory>

class MeilhausFixture : public VendorLibraryFixture {
protected:
    void SetUp() override
    {
        VendorLibraryFixture::SetUp();
        lib = std::make_unique<TFakeVendorLibrary>(FAKE_MEILHAUS_LIBRARY);
        for (const char* name : {"ME4000.dll", "ME630.dll", "ME9x_32.dll", "ME1400.dll",
                                 "ME1000.dll", "ME8100.dll"})
            UseLibraryFile(QString::fromLatin1(name), lib->File);
        Releases.push_back([] {
            Me4000Lib().Free();
            Me630Lib().Free();
            Me9xLib().Free();
            Me1400Lib().Free();
            Me1000Lib().Free();
            Me8100Lib().Free();
        });
    }
    // The calls since the last look, and the log cleared.
    std::vector<std::string> Calls()
    {
        auto calls = lib->Calls();
        lib->ClearCalls();
        return calls;
    }

    std::unique_ptr<TFakeVendorLibrary> lib;
};
