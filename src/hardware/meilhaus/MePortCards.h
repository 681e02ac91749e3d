#pragma once
// The Meilhaus port cards with one port per device: an 8-bit port of the ME-1400
// ("ME1400.dll"), a 32-bit port of the ME-1000 ("ME1000.dll") and a 16-bit port of the ME-8100
// ("ME8100.dll", with an output-enable pin and the sink/source mode of its outputs). The user
// chooses the card, the port letter and the direction; a circuit that needs several ports
// places several devices. Outputs are written when they change and once at every run start.

#include "hardware/transport/VendorLibraryDevice.h"

#include <QPointer>
#include <QWidget>

#include <vector>

class QComboBox;

// The port of a card, named and pinned after its letter.
class TMeDIOPort : public TIOPort {
public:
    TV_CLASS_NAME(TMeDIOPort)

    int64_t LastWritten = -1; // -1: nothing written in this run
    QChar Letter = QLatin1Char('A');

    // Renames the port and rebuilds its pins for the letter, in the port's direction.
    void SetLetter(QChar letter);
    // The library's number of the port.
    int32_t PortNumber() const;
    // How many letters the card offers ("A" onwards).
    int32_t LetterCount() const { return int32_t(m_portNumbers.size()); }
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    TMeDIOPort(const char* namePrefix, int pinCount, std::vector<int32_t> portNumbers);
    // Pins after the data pins (the ME-8100's "OE").
    virtual void AddExtraPins() {}

private:
    QString m_namePrefix;
    int m_pinCount;
    std::vector<int32_t> m_portNumbers;
};

class TME1400DIOPort : public TMeDIOPort {
public:
    TV_CLASS_NAME(TME1400DIOPort)
    TME1400DIOPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TME1000DIOPort : public TMeDIOPort {
public:
    TV_CLASS_NAME(TME1000DIOPort)
    TME1000DIOPort();
    void SimStart() override;
    void MachEsJetzt() override;
};

class TME8100DIOPort : public TMeDIOPort {
public:
    TV_CLASS_NAME(TME8100DIOPort)
    TME8100DIOPort();

    uint8_t SinkSource = 0; // 0 sink, 1 source

    void SimStart() override;
    // An output port switches its outputs off ("OE" falling) before it writes a changed value,
    // and on ("OE" rising) after it.
    void MachEsJetzt() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;

protected:
    void AddExtraPins() override;

private:
    int8_t m_lastEnable = -1; // -1: not acted on in this run
};

// The device of one port card.
class TMePortCard : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TMePortCard)

    int32_t DlgPort = 0;
    int32_t DlgDir = 0;

    TMeDIOPort& Port() const { return static_cast<TMeDIOPort&>(*Ports.front()); }

    void getKonfigData() override;
    void ApplySettings() override;
    // Refused (Cancel) with the driver-needed message while the library is missing.
    int32_t ExecuteDialog() override;
    void SimStart() override;

protected:
    TMePortCard(TVendorLibrary& library, std::unique_ptr<TMeDIOPort> port, const QString& name);
    // Rows after the direction row (the ME-8100's mode).
    virtual void AddMoreRows(class TPropScrollbox& rows) {}
    // The dialog's port or direction row changed.
    virtual void PortChanged();

    QPointer<QComboBox> m_portCombo;
    QPointer<QComboBox> m_directionCombo;
};

class TME1400 : public TMePortCard {
public:
    TV_CLASS_NAME(TME1400)
    static const TDeviceDescription Description;
    TME1400();
};

class TME1000 : public TMePortCard {
public:
    TV_CLASS_NAME(TME1000)
    static const TDeviceDescription Description;
    TME1000();
    void writeToIni(TIniFile& ini, const QString& section) override;
    void readFromIni(TIniFile& ini, const QString& section) override;
};

class TME8100 : public TMePortCard {
public:
    TV_CLASS_NAME(TME8100)
    static const TDeviceDescription Description;
    TME8100();

    int32_t DlgMode = 0;

    TME8100DIOPort& Port8100() const { return static_cast<TME8100DIOPort&>(Port()); }
    void ApplySettings() override;

protected:
    void AddMoreRows(TPropScrollbox& rows) override;
    // The mode row shows only while the direction row says output.
    void PortChanged() override;

private:
    QPointer<QWidget> m_modeRow;
};
