#pragma once
// Data Translation boards through the Open Layers library: each subsystem of a board (analog
// in and out, digital in and out, counter/timer) is a device of its own that opens its board by
// name and its subsystem by type and element at run start, and exchanges single values per
// channel in every step, pausing 1 ms after each call while the circuit steps on.

#include "hardware/transport/VendorLibraryDevice.h"
#include "hardware/usbdev/OldaapiLibrary.h"

#include <array>

// A port whose pins are numbered copies of one template pin, one per channel.
class TOpenLayerPort : public TDriverPort {
public:
    TV_CLASS_NAME(TOpenLayerPort)
    TOpenLayerPort();

    TPin Template;
    // Appends copies of the template until there are n pins, or frees pins from the end.
    void SetChannelCount(int32_t n);
};

class TOpenLayerDevice : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TOpenLayerDevice)
    static const TDeviceDescription Description;
    TOpenLayerDevice();

    QString BoardName;          // the selected board, opened by this name
    int32_t Element = 0;        // which subsystem of its type on the board (0..255)
    int32_t ChannelCount = 8;   // the dialog's working count
    std::array<int32_t, 3> Reserved{}; // stored and read back
    OL_HANDLE Driver = nullptr;
    OL_HANDLE Subsystem = nullptr;
    uint32_t Resolution = 0;
    uint32_t Encoding = ol::kStraightBinary;

    // Rebuilds the board list of the dialogs: "Kein", then the name of every board the
    // library reports.
    static const QStringList& BoardList();

    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    void SimStop() override;

protected:
    TOpenLayerPort& Port() const { return static_cast<TOpenLayerPort&>(*Ports.front()); }
    // Replaces the base's port by the subsystem's.
    void UsePort(const QString& name, const TPin& pinTemplate, int32_t channels);
    // Opens the subsystem after the board (the base opens nothing).
    virtual void OpenSubsystem() {}
    // The subsystem's own dialog rows after the device row.
    virtual void AddSubsystemRows(class TPropScrollbox&) {}
    // The next step writes every channel (the output subsystems at run start).
    void ForgetSentValues();
    // The row of the subsystem's number on the board.
    void AddElementRow(TPropScrollbox& rows);
    // Dialog items in the current language, each given in German, English and French.
    static QStringList Lang3List(std::initializer_list<std::array<const char*, 3>> texts);
    // A library call's pause, during which the circuit keeps stepping.
    void Pause() { Port().Wait(1.0); }
    bool Ready() const { return Running && Subsystem && !AnyPortBusy(); }
    // Whether a step's call succeeded; a failure is told once per run, the pins stay.
    template <class TCode>
    bool Succeeded(const char* function, const std::optional<TCode>& result)
    {
        return Port().Succeeded(function, result);
    }
    // Gets the subsystem of type, single-value data flow.
    void GetSubsystem(uint32_t type);
    // The analog channels' ranges as the board reports them (A/D and D/A).
    void OpenAnalog(uint32_t type, bool withChannelType);
    // The per-pin range and gain dialog of the analog subsystems.
    void InstallAnalogPinConfiguration();

    int32_t m_channelType = 0; // A/D: the dialog's working copy
};

class TOpenLayer_AD : public TOpenLayerDevice {
public:
    TV_CLASS_NAME(TOpenLayer_AD)
    static const TDeviceDescription Description;
    TOpenLayer_AD();
    void getKonfigData() override;
    void ApplySettings() override;
    void MachEsJetzt() override;

protected:
    void OpenSubsystem() override;
    void AddSubsystemRows(TPropScrollbox& rows) override;
};

class TOpenLayer_DA : public TOpenLayerDevice {
public:
    TV_CLASS_NAME(TOpenLayer_DA)
    static const TDeviceDescription Description;
    TOpenLayer_DA();
    void SimStart() override;
    void MachEsJetzt() override;

protected:
    void OpenSubsystem() override;
    void AddSubsystemRows(TPropScrollbox& rows) override;
};

// The digital subsystems choose a port of the board ("Port A" .. "Port F").
class TOpenLayerDigital : public TOpenLayerDevice {
public:
    int32_t PortIndex = 0;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    // Caption (the port's name), subsystem number, port and channels.
    void AddSubsystemRows(TPropScrollbox& rows) override;
};

class TOpenLayer_DIN : public TOpenLayerDigital {
public:
    TV_CLASS_NAME(TOpenLayer_DIN)
    static const TDeviceDescription Description;
    TOpenLayer_DIN();
    void MachEsJetzt() override;

protected:
    void OpenSubsystem() override;
};

class TOpenLayer_DOUT : public TOpenLayerDigital {
public:
    TV_CLASS_NAME(TOpenLayer_DOUT)
    static const TDeviceDescription Description;
    TOpenLayer_DOUT();
    void MachEsJetzt() override;

protected:
    void OpenSubsystem() override;

private:
    uint16_t m_lastWord = 0;
};

class TOpenLayer_CT : public TOpenLayerDevice {
public:
    TV_CLASS_NAME(TOpenLayer_CT)
    static const TDeviceDescription Description;
    TOpenLayer_CT();

    // Mode, clock source, gate type, cascade, pulse type, start edge, stop edge (list indexes).
    std::array<int32_t, 7> Settings{};

    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;

protected:
    void OpenSubsystem() override;
    void AddSubsystemRows(TPropScrollbox& rows) override;
};
