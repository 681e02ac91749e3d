#pragma once
// The EasyBus device: exchanges values with an instrument on an EasyBus line through the EasyBus
// library. A falling edge on "|TRG" arms an exchange; "BSY" is high until its answer has been
// taken. All EasyBus devices of a run share the line: a turn passes from device to device, and
// only the device holding it starts or collects an exchange, which runs in the device's
// transfer thread while the circuit steps on.

#include "hardware/transport/VendorLibraryDevice.h"
#include "hardware/usbdev/EasyBusTransfer.h"

#include <memory>

class TEasyBusOutPort : public TIOPort {
public:
    TV_CLASS_NAME(TEasyBusOutPort)
    TEasyBusOutPort();
    enum : int32_t { Val, Int, Pri, Trg };
};

class TEasyBusInPort : public TIOPort {
public:
    TV_CLASS_NAME(TEasyBusInPort)
    TEasyBusInPort();
    enum : int32_t { Val, Int, Pri, Bsy };
};

class TEasyBus : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TEasyBus)
    static const TDeviceDescription Description;
    TEasyBus();
    ~TEasyBus() override;

    int32_t ConverterType = 8;
    int32_t ComNumber = 0;    // 0: none, n: COMn
    int32_t FunctionCode = 0;

    static QStringList ComItems();
    static const QStringList& ConverterItems();
    static const QStringList& FunctionItems();
    // How long run stop waits for an exchange under way.
    static constexpr int kStopWaitMs = 2000;

    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    void SimPrepare() override;
    void SimStart() override;
    void SimStop() override;
    void MachEsJetzt() override;
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;

    // Whether an exchange is armed and not yet collected.
    bool Pending() const { return m_pending; }

private:
    TEasyBusOutPort& SendPort() const { return static_cast<TEasyBusOutPort&>(*Ports[0]); }
    TEasyBusInPort& ReceivePort() const { return static_cast<TEasyBusInPort&>(*Ports[1]); }
    void PassTurn();
    void StopTransfer();

    std::unique_ptr<TEasyBusTransfer> m_transfer; // from run start to run stop
    bool m_pending = false;
    bool m_triggerHigh = false;
};
