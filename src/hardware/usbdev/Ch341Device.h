#pragma once
// The base of the devices on a CH341 chip (the CH341A itself and the Korvan modules): the
// library check when the dialog opens, the device-index row, opening the chip by its index and
// a module that does not answer, told once per run.

#include "hardware/transport/VendorLibraryDevice.h"

#include <optional>

class TCh341Device : public TVendorLibraryDevice {
public:
    // maxIndex: the largest device index the settings offer.
    TCh341Device(TVendorLibrary& library, int32_t maxIndex);

    int32_t ExecuteDialog() override;
    // The library check and the device-index row.
    void getKonfigData() override;
    void ApplySettings() override;
    // Tells once per run that the module does not answer.
    void NotAnswering();

protected:
    // After the library check of a run start: the chip's handle as the open
    // call returned it (nothing or the invalid handle: told).
    void Opened(const std::optional<void*>& handle);
    // A run's stop: the base's stop always (it ends the run's once-told faults), then the chip
    // closed through library when the library is loaded.
    template <class TLibrary>
    void StopAndClose(TLibrary& library)
    {
        TCh341Device::SimStop();
        if (library.IsLoaded())
            library.CH341CloseDevice.Call(BaseAddress);
    }

private:
    int32_t m_maxIndex;
};
