#pragma once
// The ELV M232 (eight digital lines, each an input or an output, and six 10-bit analog inputs)
// and the H-TRONIC USB module (eight 10-bit analog inputs on a virtual COM port). The M232
// works through one framed exchange at a time, each answered with ACK; the H-TRONIC module
// answers a two-byte request with 17 bytes. An exchange without answer is given up after a
// second and asked again; the silence is told once per run.

#include "hardware/modules/ModuleDataPort.h"
#include "hardware/modules/ModuleExchange.h"
#include "hardware/modules/ModuleFaults.h"
#include "hardware/modules/SerialModule.h"

#include <QPointer>

#include <functional>
#include <array>
#include <string>

class QComboBox;

// What the three M232 ports share: the outstanding exchange and the answer collected for it.
class TM232Exchange {
public:
    TPendingRequest Request;
    std::string Answer; // at most kMaxAnswer characters, until ACK
    static constexpr size_t kMaxAnswer = 10;
    TModuleFaults* Faults = nullptr;
    QString DeviceName;
    int32_t Com = 0;

    // One step: sends the request when none is outstanding, else takes one answer byte and
    // hands the answer to evaluate at ACK (false: it was no answer of the module).
    void Step(TCate* cate, const std::function<std::vector<uint8_t>()>& request,
              const std::function<bool(const std::string&)>& evaluate);
};

class TM232DOutPort : public TSerialDOutPort {
public:
    TV_CLASS_NAME(TM232DOutPort)
    TM232DOutPort();
    std::array<bool, 8> LineIsInput{true, true, true, true, true, true, true, true};
    TM232Exchange Exchange;
    void MachEsJetzt() override;
    // 0xFF with the bits of the output lines whose pins are low cleared.
    uint8_t OutputByte() const;
};

class TM232DInPort : public TSerialDInPort {
public:
    TV_CLASS_NAME(TM232DInPort)
    TM232DInPort();
    std::array<bool, 8> LineIsInput{true, true, true, true, true, true, true, true};
    TM232Exchange Exchange;
    void MachEsJetzt() override;
};

class TM232AInPort : public TSerialPort {
public:
    TV_CLASS_NAME(TM232AInPort)
    TM232AInPort();
    TM232Exchange Exchange;
    uint8_t Channel = 0;
    void SimStart() override;
    void MachEsJetzt() override;
};

class TM232 : public TSerialModule {
public:
    TV_CLASS_NAME(TM232)
    static const TDeviceDescription Description;
    TM232();

    std::array<bool, 8> LineIsInput{true, true, true, true, true, true, true, true};
    int32_t Phase = 0; // 0 outputs, 1 digital inputs, 2 one analog input
    std::array<int32_t, 8> DlgLineMode{}; // 0 input, 1 output
    std::array<QPointer<QComboBox>, 8> LineRowEditors;
    QStringList LineModeList; // the items of the line rows

    void MachEsJetzt() override;
    void SimStart() override;
    void ResetPins() override;
    void getKonfigData() override;
    void ApplySettings() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
    QString StatusMessage() const override { return m_faults.Status(); }

    // The line pins in the port of their direction, by LineIsInput.
    void RebuildDigitalPorts();

private:
    void FollowLineRows();
    TModuleFaults m_faults;
};

class THTronic_USB_ModulAInPort : public TModuleDataPort {
public:
    TV_CLASS_NAME(THTronic_USB_ModulAInPort)
    THTronic_USB_ModulAInPort();
    std::string Answer; // at most 17 bytes
    TPendingRequest Request;
    void SimStart() override;
    void MachEsJetzt() override;
};

class THTronic_USB_Modul : public TDataPortModule {
public:
    TV_CLASS_NAME(THTronic_USB_Modul)
    static const TDeviceDescription Description;
    THTronic_USB_Modul();
};
