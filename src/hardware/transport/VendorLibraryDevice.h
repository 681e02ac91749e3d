#pragma once
// The base of a device that reaches its hardware through a maker's library (TVendorLibrary).
// A missing library is told as TDriverDevice says, and the device stays unopened for the run.

#include "hardware/transport/DriverDevice.h"

#include <optional>

class TVendorLibrary;

class TVendorLibraryDevice : public TDriverDevice {
public:
    explicit TVendorLibraryDevice(TVendorLibrary& library) : m_library(library) {}

    TVendorLibrary& Library() const { return m_library; }
    // Loads the library without telling anyone (constructors, device lists in dialogs).
    bool LibraryReady();
    // Loads the library; when it is missing, the driver-needed message once per run, false.
    bool CheckLibrary() { return CheckDriver(LibraryReady()); }
    // The same for the settings dialog: the message each time the library is missing.
    bool CheckLibraryForDialog() { return CheckDriverForDialog(LibraryReady()); }
    // Why the library could not be loaded, or the call that failed in this run (for the
    // component's hint); empty when neither.
    QString StatusMessage() const override;
    // A call into the library that failed in the step (code: the library's error code; no code
    // when the library lacks the function): told once per run after the step; the caller keeps
    // its pins as they are.
    void ReportCallFailure(const char* function, std::optional<int64_t> code);
    void SimStop() override;

private:
    TVendorLibrary& m_library;
    QString m_callFailure;
};

// A port of such a device whose calls return the library's error code (0 = success): Succeeded
// tells the device of a failed or missing call, which it reports once per run.
class TVendorLibraryPort : public TIOPort {
public:
    TV_CLASS_NAME(TVendorLibraryPort)
    TVendorLibraryDevice* Device = nullptr; // set by LinkPorts

    // result: the error code of a call through TVendorFunction::Call (nothing: not called).
    template <class TCode>
    bool Succeeded(const char* function, const std::optional<TCode>& result)
    {
        if (result && int64_t(*result) == 0)
            return true;
        if (Device)
            Device->ReportCallFailure(function, result ? std::optional<int64_t>(int64_t(*result))
                                                       : std::nullopt);
        return false;
    }
    // For a call whose result is data, not an error code: whether it was made (a missing
    // function is told like a failed call).
    bool Reached(const char* function, bool called)
    {
        if (!called && Device)
            Device->ReportCallFailure(function, std::nullopt);
        return called;
    }
};

// Links every TVendorLibraryPort of the device to it.
void LinkPorts(TVendorLibraryDevice& device);
