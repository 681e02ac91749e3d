#pragma once
// One subdevice of any card of Meilhaus's driver system ("meIDSmain.dll"): an analog output or
// input, a digital I/O, output or input, or a counter. The user picks device and subdevice from
// the lists the library reports; the pins follow the subdevice's type and channel count, each
// analog pin takes a range of the library's range table, and the subdevice is configured
// channel by channel at run start and when a project is read. Every step exchanges all
// channels with single-value transfers: one call on a PCI card, one call per channel on USB.

#include "hardware/meilhaus/MeilhausLibraries.h"
#include "hardware/transport/VendorLibraryDevice.h"

#include <array>
#include <vector>

class QComboBox;
class TPropEditor;

// The subdevice's pins. Besides the framework's fields each pin uses IsOutput (driven by the
// circuit), Option1 (digital pin), Option2 (differential input), Params[0] (its range index),
// Params[1] (the range's largest raw value) and Min/Max (the range's physical limits).
class TIDSPort : public TIOPort {
public:
    TV_CLASS_NAME(TIDSPort)
    TIDSPort();

    int32_t Type = 0; // the library's subdevice type

    // Replaces the pins by those of a subdevice of this type with `channels` channels.
    void BuildPins(int32_t type, int32_t channels);
    // The pin role of a counter subdevice (CW, CR, |LD, |RST).
    enum TCounterPin : size_t { kCountWrite, kCountRead, kLoad, kReset };
};

class TIDSInterface : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TIDSInterface)
    static const TDeviceDescription Description;
    TIDSInterface();

    // Stored settings, in stream order.
    int32_t DeviceIndex = 0; // 0 none, n the library's device n - 1
    int32_t SubdeviceIndex = 0;
    std::array<int32_t, 4> Direction{}; // of bits 0-7, 8-15, 16-23, 24-31: 0 input, 1 output
    int32_t OutputMode = 0;            // 0 sink, 1 source, 2 high impedance
    int32_t CounterMode = 0;           // 0..5
    int32_t ClockReference = MeIds::kClockExternal;
    int32_t ClockIndex = 0;
    int32_t Reserved = 0;
    int32_t TriggerChannel = 0;
    int32_t TriggerType = 0;
    int32_t TriggerEdge = 0;
    int32_t ConfigFlags = 0;
    int32_t SingleFlags = 0;

    int32_t BusType = 0; // read from the library when configuring

    TIDSPort& Port() const { return static_cast<TIDSPort&>(*Ports.front()); }
    // The subdevice's configuration in the library (nothing without library or device).
    void Configure();

    void getKonfigData() override;
    int32_t ExecuteDialog() override;
    void ApplySettings() override;
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

private:
    // Device and subdevice as the library counts them.
    int32_t LibDevice() const { return DeviceIndex - 1; }
    bool Selected() const { return DeviceIndex > 0 && SubdeviceIndex >= 0; }
    int32_t Caps(int32_t device, int32_t subdevice) const;
    // Range info of a range index into the pin's limits and largest raw value.
    void TakeRange(TPin& pin, int32_t range) const;
    void ExchangeChannels();
    void CounterStep();
    void WriteCounter(uint16_t value);

    // The dialog's reactions.
    void DeviceChanged();
    void SubdeviceChanged();
    void ClockChanged();
    void UpdateRows();
    void FillSubdevices();
    void ConfigurePin(TPin& pin);

    std::vector<TMeIOSingleEntry> m_entries; // one per pin, sized outside the step
    std::array<bool, 2> m_lastHigh{};        // "|LD" and "|RST" as last seen high
    QComboBox* m_deviceCombo = nullptr;
    QComboBox* m_subdeviceCombo = nullptr;
    QComboBox* m_clockCombo = nullptr;
    TPropEditor* m_outputModeRow = nullptr;
    std::array<TPropEditor*, 4> m_directionRows{};
    TPropEditor* m_counterModeRow = nullptr;
    TPropEditor* m_clockRow = nullptr;
    std::vector<int32_t> m_clockCodes;
};

// The direction granularity of a digital I/O subdevice by its caps: 1 (per pin), 8, 16 or 32
// pins; 0 when the caps name none.
int32_t MeIdsDirectionGroup(int32_t caps);
