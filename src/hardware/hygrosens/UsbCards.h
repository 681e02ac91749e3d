#pragma once
// HYGROSENS' USB cards through their makers' libraries, each chosen by a card number 0 .. 31
// (stored as the base address) that is searched among the attached devices before every run:
// REL8HC-IN8-USB (8 relays, 8 inputs), USB IN32-OUT32 (32 outputs, 32 inputs, the two ports
// served in alternate steps) and OUT8-IN8-AD4-DA (8 outputs, 8 inputs, an I2C converter with
// 4 analogue inputs in four configurations and 1 analogue output). Each port talks to its card
// at most once per 100 ms. A missing library or card is told once per run; the ports then stay
// idle and the pins keep their values.

#include "hardware/hygrosens/UsbCardLibraries.h"
#include "hardware/transport/VendorLibraryDevice.h"

#include <QPointer>
#include <memory>

class QComboBox;

// At most one exchange per interval: due in the first step more than kIntervalMs after the
// last one (a tick counter that wrapped starts the interval again).
class THygrosensExchangeGate {
public:
    static constexpr uint32_t kIntervalMs = 100;
    uint32_t LastExchange = 0;
    // The next exchange is due in the first step of the run.
    void Open();
    // The next exchange is due one interval from now.
    void Restart();
    bool Due();

private:
    bool m_open = false;
};

// A port of these cards: the device it talks to.
class THygrosensUsbPort {
public:
    uint8_t DeviceIndex = hygrosensusb::kNoCard;
    THygrosensExchangeGate Gate;
    // Whether the port may talk to its card now: running, a card, the interval passed.
    bool ExchangeDue(const TIOPort& port);
};

// --- Shared card base ----------------------------------------------------------------------------

class THygrosensUsbCard : public TVendorLibraryDevice {
public:
    explicit THygrosensUsbCard(THygrosensUsbLibrary& library) : TVendorLibraryDevice(library) {}

    uint8_t DeviceIndex = hygrosensusb::kNoCard;

    void getKonfigData() override;
    void ApplySettings() override;
    // Loads the library and searches the card; tells once when either is missing.
    void SimPrepare() override;
    // Opens and enables the card found, hands it to the ports.
    void SimStart() override;
    void SimStop() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

protected:
    THygrosensUsbLibrary& UsbLibrary() const;
};

// --- Digital output with input byte (relay card, OUT8-IN8-AD4-DA) ------------------------------

// One call sets the 8 outputs and returns the 8 inputs, which the input port shows.
class THygrosensByteOutPort : public TDOutPort, public THygrosensUsbPort {
public:
    explicit THygrosensByteOutPort(const TVendorFunction<uint8_t(int32_t, int32_t)>& exchange)
        : m_exchange(exchange)
    {
    }
    std::shared_ptr<uint8_t> InputByte = std::make_shared<uint8_t>(0);
    void SimStart() override;
    void MachEsJetzt() override;

private:
    const TVendorFunction<uint8_t(int32_t, int32_t)>& m_exchange;
};

class THygrosensByteInPort : public TDInPort, public THygrosensUsbPort {
public:
    std::shared_ptr<uint8_t> InputByte = std::make_shared<uint8_t>(0);
    // The inputs of the last exchange, every step.
    void MachEsJetzt() override;
};

// --- REL8HC-IN8-USB ----------------------------------------------------------------------------

class THT_USB_RELDOutPort : public THygrosensByteOutPort {
public:
    TV_CLASS_NAME(THT_USB_RELDOutPort)
    THT_USB_RELDOutPort();
};

class THT_USB_RELDInPort : public THygrosensByteInPort {
public:
    TV_CLASS_NAME(THT_USB_RELDInPort)
    THT_USB_RELDInPort();
};

class THT_USB_REL : public THygrosensUsbCard {
public:
    TV_CLASS_NAME(THT_USB_REL)
    static const TDeviceDescription Description;
    THT_USB_REL();
};

// --- USB IN32-OUT32 ----------------------------------------------------------------------------

class THT_USB_32In32OutDOutPort : public TDOutPort, public THygrosensUsbPort {
public:
    TV_CLASS_NAME(THT_USB_32In32OutDOutPort)
    THT_USB_32In32OutDOutPort();
    void MachEsJetzt() override;
};

class THT_USB_32In32OutDInPort : public TDInPort, public THygrosensUsbPort {
public:
    TV_CLASS_NAME(THT_USB_32In32OutDInPort)
    THT_USB_32In32OutDInPort();
    void MachEsJetzt() override;
};

class THT_USB_32In32Out : public THygrosensUsbCard {
public:
    TV_CLASS_NAME(THT_USB_32In32Out)
    static const TDeviceDescription Description;
    THT_USB_32In32Out();

    size_t NextPort = 0; // the port served in the next step

    void SimStart() override;
    // One port per step, in turn.
    void MachEsJetzt() override;
};

// --- OUT8-IN8-AD4-DA ---------------------------------------------------------------------------

class THT_USB_8841DOutPort : public THygrosensByteOutPort {
public:
    TV_CLASS_NAME(THT_USB_8841DOutPort)
    THT_USB_8841DOutPort();
};

class THT_USB_8841DInPort : public THygrosensByteInPort {
public:
    TV_CLASS_NAME(THT_USB_8841DInPort)
    THT_USB_8841DInPort();
};

class THT_USB_8841AInPort : public TIOPort, public THygrosensUsbPort {
public:
    TV_CLASS_NAME(THT_USB_8841AInPort)
    THT_USB_8841AInPort();

    uint8_t Mode = 0; // 0 4 single-ended, 1 3 differential, 2 2 SE / 1 diff, 3 2 differential
    // The converter's control byte, shared with the analogue output port.
    std::shared_ptr<uint8_t> ControlByte = std::make_shared<uint8_t>(0);

    // The pins of mode m (0 .. 3; others are ignored).
    void SetMode(int32_t m);
    // Output enabled, channel auto-increment and the input configuration of the mode.
    static constexpr uint8_t ControlFor(uint8_t mode) { return uint8_t(64 + 4 + 16 * mode); }

    void SimStart() override;
    void MachEsJetzt() override;
};

class THT_USB_8841AOutPort : public TIOPort, public THygrosensUsbPort {
public:
    TV_CLASS_NAME(THT_USB_8841AOutPort)
    THT_USB_8841AOutPort();
    std::shared_ptr<uint8_t> ControlByte = std::make_shared<uint8_t>(0);
    void SimStart() override;
    void MachEsJetzt() override;
};

class THT_USB_8841 : public THygrosensUsbCard {
public:
    TV_CLASS_NAME(THT_USB_8841)
    static const TDeviceDescription Description;
    THT_USB_8841();

    int32_t ModeChoice = 0;
    QStringList ModeList;
    QPointer<QComboBox> ModeCombo;

    THT_USB_8841AInPort& AnalogIn() const;

    void getKonfigData() override;
    void ApplySettings() override;
    void SimStart() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

private:
    // The mode row changed: the pin editor shows the new pins at once.
    void ModeChanged();
};
