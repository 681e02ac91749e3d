#pragma once
// The base of a device that needs something this system may lack: a maker's library
// (TVendorLibraryDevice), a maker's ActiveX control (TActiveXDevice), or a service such as an
// OPC server. When it is missing, the user is told (that the maker's driver is needed, or why
// the service cannot be reached): once per run however often the device asks, and each time
// the settings dialog asks. A device whose driver is missing stays unopened for the
// run: it checks first in its SimStart and returns without starting when the check fails; its
// steps then do nothing, and the circuit runs on. A fault during the run (a failed call, a
// module that does not answer) is told once per run after the step and kept for the hint until
// the run stops.

#include "hardware/framework/device/IoInterface.h"

#include <optional>

// A device that needs a maker's library, a maker's control or a service.
class TDriverDevice : public TIOInterface {
public:
    void SimStop() override;
    // The ports' steps; a device that steps only while running skips them outside its run.
    void MachEsJetzt() override;
    // The fault told in this run (for the component's hint); empty when none.
    QString StatusMessage() const override { return m_runFault; }
    // A call into the maker's library or control that failed in the step (code: its error
    // code; no code when the function is missing or the call raised): told as a run fault; the
    // caller keeps its pins as they are.
    void ReportCallFailure(const char* function, std::optional<int64_t> code);
    // Whether a call through TVendorFunction::Call succeeded (result: its error code, 0 =
    // success; nothing: it was not called); a failure is reported on device, when there is one.
    template <class TCode>
    static bool Succeeded(TDriverDevice* device, const char* function,
                          const std::optional<TCode>& result)
    {
        if (result && int64_t(*result) == 0)
            return true;
        if (device)
            device->ReportCallFailure(function, result ? std::optional<int64_t>(int64_t(*result))
                                                       : std::nullopt);
        return false;
    }
    // A fault of the run in the user's words, captioned with Name: told after the step unless
    // a fault was told in this run already.
    void ReportRunFault(const QString& text);
    // The same with the text in German, English and French, put together only when it is told
    // (a step may report the same fault in every call).
    void ReportRunFault(const char* german, const char* english, const char* french);

protected:
    // Set by a device whose ports must not step unless it started (its SimStart returned early,
    // or the run ended).
    bool StepsOnlyWhileRunning = false;
    // present: whether the maker's part is there. When it is not, the driver-needed message
    // captioned with Name, once until the run ends. Returns present.
    bool CheckDriver(bool present);
    // The same for the settings dialog: the message each time the part is missing.
    bool CheckDriverForDialog(bool present);
    // For a service: when it is not there, a warning with the reason, captioned with Name,
    // once until the run ends. Returns present.
    bool CheckService(bool present, const QString& reason);
    // The settings of a device opened by an address text: Name under "Name" and address under
    // "ADDRESS"; reading gives the stored address, or fallback when there is none.
    void WriteAddressKeys(TIniFile& ini, const QString& section, const QString& address) const;
    static QString ReadAddressKey(const TIniFile& ini, const QString& section,
                                  const QString& fallback);
    // The Windows name of the maker's library the device reaches its hardware through (empty:
    // none); the driver-needed message names the file this system looks for.
    virtual QString NeededLibrary() const { return {}; }
    // Declines the settings dialog that getKonfigData filled (its rows are freed unshown) and
    // returns result as ExecuteDialog's.
    int32_t DeclineDialog(int32_t result);

private:
    bool TellOnce(bool present, const std::function<void()>& tell);
    bool m_toldThisRun = false;
    QString m_runFault;
};

// A port of such a device: Succeeded and Reached tell the device of a failed or missing call.
class TDriverPort : public TIOPort {
public:
    TV_CLASS_NAME(TDriverPort)
    TDriverDevice* Device = nullptr; // set by LinkPorts

    // Whether a call succeeded, as TDriverDevice::Succeeded tells the linked device.
    template <class TCode>
    bool Succeeded(const char* function, const std::optional<TCode>& result)
    {
        return TDriverDevice::Succeeded(Device, function, result);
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

// Links every TDriverPort of the device to it.
void LinkPorts(TDriverDevice& device);
