#pragma once
// What the meter devices on a COM port and on a USB-HID cable share: the meter chosen by its
// name from a list, its type number, and replacing the meter when another name is chosen.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <memory>

// Line: the device base of the line (serial or HID interface); TMeter: the line's meter class;
// TPort: the device's one input port (a TMeterInPort on the line's port class).
template <class Line, class TMeter, class TPort>
class TMeterDevice : public Line {
public:
    ~TMeterDevice() override { MeterPort().Meter = nullptr; }

    uint8_t DeviceType = 0;
    QStringList DeviceNames; // in the order of the stored lists
    int32_t ChosenIndex = 0; // the dialog's choice

    // The type of a meter name (exact comparison); 0 for a name not in the list.
    virtual int32_t NameToType(const QString& name) const = 0;
    virtual std::unique_ptr<TMeter> CreateDecoder(int32_t type) const = 0;
    virtual void FillDeviceList(QStringList& list) const = 0;

    // Replaces the meter by the one of that type and rebuilds the pins.
    void SetDeviceType(int32_t type)
    {
        ReplaceMeter(type);
        this->BuildPinList();
    }
    TMeter& Meter() const { return *m_meter; }
    TPort& MeterPort() const { return static_cast<TPort&>(*this->Ports.front()); }
    void ResetPins() override {}

protected:
    // Lets go of the meter that is being replaced.
    virtual void ReleaseMeter(TMeter& meter) = 0;
    // Connects a new meter to the device's line.
    virtual void AttachMeter(TMeter&) {}

    void ReplaceMeter(int32_t type)
    {
        DeviceType = uint8_t(std::clamp(type, 0, 255));
        if (m_meter)
            ReleaseMeter(*m_meter);
        MeterPort().Meter = nullptr;
        m_meter = CreateDecoder(type);
        AttachMeter(*m_meter);
        MeterPort().Meter = m_meter.get();
        MeterPort().BuildChannelPins();
    }

    // Takes the name chosen in the dialog from `names` (not in a compiled program or during a
    // run, which keep their meter); returns whether the meter was replaced.
    bool TakeChosenName(const QStringList& names)
    {
        if (this->DlgRuntimeMode || this->DlgSimRunning || ChosenIndex < 0
            || ChosenIndex >= names.size())
            return false;
        const QString chosen = names[ChosenIndex];
        const int32_t type = NameToType(chosen);
        this->Name = chosen;
        if (type == DeviceType)
            return false;
        ReplaceMeter(type);
        return true;
    }

    std::unique_ptr<TMeter> m_meter;
};
