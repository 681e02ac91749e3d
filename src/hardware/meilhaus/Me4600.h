#pragma once
// The Meilhaus ME-4600 card through "ME4000.dll": 1 to 32 analog inputs, each with its own
// range, polarity and input mode (set per pin in the pin editor), 4 analog outputs of +/-10 V
// and four 8-bit digital ports A to D, each an input or an output. Inputs are read in every
// step; outputs are written when they change and once at every run start.

#include "hardware/transport/VendorLibraryDevice.h"

#include <QPointer>

class QComboBox;
class TWLXSpinEdit;
class TPinEdit;

// The library's range code of a pin's range (Params[0]: 0 = 2.5 V, 1 = 10 V) and polarity
// (Option2: 0 unipolar, 1 bipolar), and its mode code (Option1: 0 single-ended, 1 differential);
// previous for settings outside these.
int32_t Me4600RangeCode(const TPin& pin, int32_t previous);
int32_t Me4600ModeCode(const TPin& pin, int32_t previous);
// "10 Volt, bipolar, differential".
QString Me4600RangeText(const TPin& pin);

class TME4600AInPort : public TAInPort {
public:
    TV_CLASS_NAME(TME4600AInPort)
    TME4600AInPort();
    // Drops the last pins or appends new ones (2.5 V, unipolar, single-ended).
    void SetChannels(int32_t count);
    // Takes each pin's codes (Params[1] range, Params[2] mode).
    void SimStart() override;
    void MachEsJetzt() override;
};

class TME4600AOutPort : public TAOutPort {
public:
    TV_CLASS_NAME(TME4600AOutPort)
    TME4600AOutPort();
    void SimStart() override;
    // Writes each changed output, limited to +/-10 V in the pin itself.
    void MachEsJetzt() override;
};

class TME4600DPort : public TIOPort {
public:
    TV_CLASS_NAME(TME4600DPort)
    TME4600DPort();

    uint8_t Direction = 0; // 0 input, 1 output
    QChar Letter = QLatin1Char('A');
    int32_t LastWritten = -1;
    int32_t PortNumber = 0;

    // The port's direction and name.
    void SetDirection(int32_t direction);
    // The port's letter and its eight pins.
    void SetLetter(QChar letter);
    // Configures the port's direction on the card.
    void SimStart() override;
    void MachEsJetzt() override;
    void writeToStream(TWriter& writer) override;
    void readFromStream(TReader& reader) override;
};

class TME4600 : public TVendorLibraryDevice {
public:
    TV_CLASS_NAME(TME4600)
    static const TDeviceDescription Description;
    TME4600();

    int32_t ChannelCount = 4;
    int32_t Directions[4] = {};

    TME4600AInPort& AnalogInputs() const;
    TME4600DPort& DigitalPort(int index) const; // 0..3 = A..D

    // The analog input count, limited to 1 .. 32.
    void SetChannelCount(int32_t count);
    void getKonfigData() override;
    void ApplySettings() override;
    int32_t ExecuteDialog() override;
    void SimStart() override;

    // The pin editor's configuration of the selected pin (range, polarity, mode) and its
    // range line.
    static void PinRangeDialog(TPinEdit* editor);
    static void ShowPinRange(TPinEdit* editor);

private:
    // The open dialog's rows take effect on the ports at once (Cancel restores them).
    void SettingsChanged();
    QPointer<TWLXSpinEdit> m_channelSpin;
    QPointer<QComboBox> m_directionCombos[4];
};
