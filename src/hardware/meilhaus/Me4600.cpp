/*
 * Runs the ME-4600 card: it reads analog inputs, writes analog outputs and drives four digital
 * ports through the library that Lib() returns. The settings of an analog input lie in its pin as
 * small indices; SimStart turns them into library codes, which MachEsJetzt then uses in each step.
 * Outputs remember what they last sent, and SimStart resets that memory so that a new run writes
 * again. While the dialog is open, SettingsChanged applies its rows to the ports directly, and
 * ApplySettings later sets them from ChannelCount and Directions. The order of Ports is fixed,
 * because the device finds its ports by index.
 */
#include "hardware/meilhaus/Me4600.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/meilhaus/MeilhausLibraries.h"
#include "hardware/meilhaus/MeilhausLists.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <cmath>

namespace {

// Library codes.
constexpr int32_t kTriggerSoftware = 0x20401;
constexpr int32_t kOutputSingle = 0x30101;
constexpr int32_t kPortInput = 0x40201;
constexpr int32_t kPortOutput = 0x40202;
constexpr int32_t kMaxChannels = 32;

TMe4000Library& Lib()
{
    return Me4000Lib();
}



} // namespace

// The code depends on range and polarity together: Params[0] = 1 with Option2 = 1 gives 0x20201,
// the same range with Option2 = 0 gives 0x20203. A range of 5 matches no code, so the caller gets
// previous back.
int32_t Me4600RangeCode(const TPin& pin, int32_t previous)
{
    const int32_t range = pin.Params[0];
    if ((range != 0 && range != 1) || pin.Option2 > 1)
        return previous;
    if (pin.Option2 == 0)
        return range == 0 ? 0x20204 : 0x20203;
    return range == 0 ? 0x20202 : 0x20201;
}

int32_t Me4600ModeCode(const TPin& pin, int32_t previous)
{
    if (pin.Option1 > 1)
        return previous;
    return pin.Option1 == 0 ? 0x20301 : 0x20302;
}

// There is no fallback here as in the code functions: any value other than 0 is worded as the
// second choice.
QString Me4600RangeText(const TPin& pin)
{
    return QString::fromLatin1(pin.Params[0] == 0 ? "2.5 Volt, " : "10 Volt, ")
           + QString::fromLatin1(pin.Option2 == 0 ? "unipolar, " : "bipolar, ")
           + QString::fromLatin1(pin.Option1 == 0 ? "single-ended" : "differential");
}

// --- Analog inputs -------------------------------------------------------------------------------

TME4600AInPort::TME4600AInPort()
{
    SetChannels(4);
}

void TME4600AInPort::SetChannels(int32_t count)
{
    // The lower limit matters for the first loop, which with a negative count would go on to
    // remove pins from an empty list.
    count = std::clamp(count, 0, kMaxChannels);
    while (int32_t(Pins.size()) > count)
        Pins.pop_back();
    while (int32_t(Pins.size()) < count) {
        // The size before the addition is the new pin's number: going from 4 to 6 channels appends
        // AD4 and AD5. Existing pins keep their settings, since only the end of the list changes.
        const QString k = QString::number(Pins.size());
        TPin& pin = AddPin(Lang3Q("Kanal ", "Channel ", "Canal ") + k, QStringLiteral("AD") + k,
                           0.0L, 0.0L, true);
        pin.IsOutput = 0;
    }
}

void TME4600AInPort::SimStart()
{
    TAInPort::SimStart();
    for (auto& pin : Pins) {
        // The pin's present code serves as previous, so a pin with settings outside the known ones
        // keeps the code it has. Steps use these stored codes, so a range changed later takes
        // effect at the next SimStart.
        pin->Params[1] = Me4600RangeCode(*pin, pin->Params[1]);
        pin->Params[2] = Me4600ModeCode(*pin, pin->Params[2]);
    }
}

void TME4600AInPort::MachEsJetzt()
{
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        uint16_t digit = 0;
        double volts = 0.0;
        // A failed reading ends the step for the remaining channels too, and their pins keep their
        // values.
        if (!Lib().AISingle.Call(BaseAddress, int32_t(k), pin.Params[1], pin.Params[2],
                                 kTriggerSoftware, 0, 0, &digit))
            return;
        // The digit has a meaning only within its range, so the conversion takes the same range
        // code as the reading. If it fails, only this pin is left out.
        if (Lib().AIDigitToVolt.Call(digit, pin.Params[1], &volts))
            SetPinValue(pin, volts);
    }
}

// --- Analog outputs ------------------------------------------------------------------------------

TME4600AOutPort::TME4600AOutPort()
{
    for (int k = 0; k < 4; ++k) {
        TPin& pin = AddPin(Lang3Q("Kanal ", "Channel ", "Canal ") + QString::number(k),
                           QStringLiteral("DA") + QString::number(k), -10.0L, 10.0L, false);
        pin.RawMin = 0;
        pin.RawMax = 4095;
    }
    SetInput(false);
}

void TME4600AOutPort::SimStart()
{
    TAOutPort::SimStart();
    for (auto& pin : Pins)
        pin->SentValue = -111.0L;
}

void TME4600AOutPort::MachEsJetzt()
{
    for (size_t k = 0; k < Pins.size(); ++k) {
        TPin& pin = *Pins[k];
        // An output beyond the range is limited in the pin itself; it counts as written while
        // the circuit keeps it beyond.
        const Extended value = GetPinValue(pin);
        // NaN equals nothing, not even itself: it would pass the limits unchanged, differ from
        // SentValue every time and be sent in each step.
        if (std::isnan(value))
            continue;
        const Extended limited = std::clamp(value, -10.0L, 10.0L);
        if (limited != value)
            SetPinValue(pin, limited);
        // Compares the limited value, so an output going from 12 to 15 is sent once, as 10.
        if (limited == pin.SentValue)
            continue;
        uint16_t digit = 0;
        Lib().AOVoltToDigit.Call(double(limited), &digit);
        Lib().AOSingle.Call(BaseAddress, int32_t(k), kOutputSingle, 0, 0, digit);
        pin.SentValue = limited;
    }
}

// --- Digital ports -------------------------------------------------------------------------------

TME4600DPort::TME4600DPort()
{
    SetLetter(QLatin1Char('A'));
    SetDirection(0);
}

// Any direction other than 0 counts as output. The name is built from Letter, so the letter has to
// be set before.
void TME4600DPort::SetDirection(int32_t direction)
{
    Direction = direction == 0 ? 0 : 1;
    SetInput(Direction == 0);
    const QString port = QStringLiteral("Port ") + Letter;
    Name = port + (Direction == 0 ? Lang3Q(" (Eingang)", " (Input)", " (Entrée)")
                                  : Lang3Q(" (Ausgang)", " (Output)", " (Sortie)"));
}

void TME4600DPort::SetLetter(QChar letter)
{
    Letter = letter;
    ClearPins();
    for (int k = 0; k < 8; ++k)
        AddPin(QStringLiteral("Port ") + letter + QStringLiteral(" - Bit") + QString::number(k),
               letter + QString::number(k), 0.0L, 5.0L, false);
    // The new pins have not yet been given the port's direction, and the name still shows the old
    // letter; this call updates both.
    SetDirection(Direction);
}

void TME4600DPort::SimStart()
{
    TIOPort::SimStart();
    // The library counts the ports from 0, so 'C' (67) becomes 67 - 65 = 2. Letters outside A to D
    // end at the nearest port.
    PortNumber = std::clamp(int32_t(Letter.unicode()) - 'A', 0, 3);
    // Every run writes an output port once, whatever it held before.
    LastWritten = -1;
    Lib().DIOConfig.Call(BaseAddress, PortNumber, Direction == 0 ? kPortInput : kPortOutput);
}

void TME4600DPort::MachEsJetzt()
{
    if (Direction == 0) {
        uint8_t b = 0;
        // If the reading fails, the pins keep their last levels.
        if (Lib().DIOGetByte.Call(BaseAddress, PortNumber, &b))
            SetPinsFromWord(b);
        return;
    }
    const int32_t bits = GetPinsAsWord() & 0xFF;
    // LastWritten starts a run at -1, which no value from 0 to 255 equals, so the first step gets
    // past this test.
    if (bits == LastWritten)
        return;
    LastWritten = bits;
    Lib().DIOSetByte.Call(BaseAddress, PortNumber, uint8_t(bits));
}

void TME4600DPort::writeToStream(TWriter& writer)
{
    TIOPort::writeToStream(writer);
    writer.WriteInteger(Direction);
}

void TME4600DPort::readFromStream(TReader& reader)
{
    TIOPort::readFromStream(reader);
    // Goes through SetDirection so that pins and name follow the loaded value. The integer must be
    // read at the same place where writeToStream puts it, after the data of the base class.
    SetDirection(reader.ReadInteger());
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TME4600::Description{
    .Name = "TME4600",
    .Ports = {ClassEntry<TME4600AInPort>(), ClassEntry<TME4600AOutPort>(),
              ClassEntry<TME4600DPort>()},
    .Prefix = {"ME4600-"},
    .PaletteName = {"Meilhaus\rME-4600"},
    .Caption = {"ME-4600"},
    .HelpContext = 35500,
    .Category = TPaletteCategory::Meilhaus,
    .MakerFiles = {"ME4000.dll"}};

TME4600::TME4600() : TVendorLibraryDevice(Me4000Lib())
{
    StepsOnlyWhileRunning = true;
    Describe(Description);
    ClearPorts();
    Name = Lang3Q("Meilhaus ME-4600-Karte", "Meilhaus ME-4600 card",
                  "Carte d\u00B4extension Meilhaus ME-4600");
    // AnalogInputs and DigitalPort rely on this order: inputs at index 0, outputs at 1, ports A to
    // D at 2 to 5.
    Ports.push_back(std::make_unique<TME4600AInPort>());
    Ports.push_back(std::make_unique<TME4600AOutPort>());
    for (char letter = 'A'; letter <= 'D'; ++letter) {
        auto port = std::make_unique<TME4600DPort>();
        port->SetLetter(QLatin1Char(letter));
        port->SetDirection(0);
        Ports.push_back(std::move(port));
    }
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

TME4600AInPort& TME4600::AnalogInputs() const
{
    return static_cast<TME4600AInPort&>(*Ports[0]);
}

TME4600DPort& TME4600::DigitalPort(int index) const
{
    // The cast is unchecked, so index must stay within 0 to 3; DigitalPort(3) is Ports[5], port D.
    return static_cast<TME4600DPort&>(*Ports[size_t(2 + index)]);
}

void TME4600::SetChannelCount(int32_t count)
{
    AnalogInputs().SetChannels(std::clamp(count, 1, kMaxChannels));
    // Pins may have been added or destroyed, so the device's pin list is built anew.
    BuildPinList();
}

// Fills the dialog from the present state of the ports. ChannelCount and Directions take the
// values for the rows, and ApplySettings reads them again later.
void TME4600::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    static const QStringList kPortRows{QStringLiteral("Port A"), QStringLiteral("Port B"),
                                       QStringLiteral("Port C"), QStringLiteral("Port D")};
    rows->AddComboProp(Translate(QStringLiteral("Karte")), DlgAddress, MeilhausCardList(), 130);
    rows->AddCaptionProp(Translate(QStringLiteral("A/D")));
    ChannelCount = int32_t(AnalogInputs().Pins.size());
    rows->AddSpinProp(Translate(QStringLiteral("Kanäle")), ChannelCount, 1, kMaxChannels, 50);
    // Must come directly after the row is added, since it fetches the last spin row; the same
    // holds for the combo rows below.
    m_channelSpin = LastSpinRow(*rows);
    OnSpinChange(m_channelSpin, [this](int) { SettingsChanged(); });
    rows->AddCaptionProp(Translate(QStringLiteral("Richtung")));
    const QStringList directions = MeilhausDirectionList();
    for (int i = 0; i < 4; ++i) {
        Directions[i] = DigitalPort(i).Direction;
        rows->AddComboProp(kPortRows[i], Directions[i], directions, 130);
        m_directionCombos[i] = LastComboRow(*rows);
        if (QComboBox* combo = m_directionCombos[i])
            QObject::connect(combo, &QComboBox::currentIndexChanged, combo,
                             [this] { SettingsChanged(); });
    }
    SettingsChanged();
    TPinEdit& editor = *PinPortDlg().PinEdit;
    editor.OnConfigure = [](TPinEdit* e) { PinRangeDialog(e); };
    editor.OnPinSelect = [](TPinEdit* e) { ShowPinRange(e); };
}

// Widgets are tested first because QPointer turns null once a row is destroyed. The editor gets
// the port list again after the pins have changed, as a lower channel count destroys pins it may
// have shown.
void TME4600::SettingsChanged()
{
    if (m_channelSpin)
        SetChannelCount(m_channelSpin->Value());
    for (int i = 0; i < 4; ++i)
        if (m_directionCombos[i])
            DigitalPort(i).SetDirection(m_directionCombos[i]->currentIndex());
    PinPortDlg().PinEdit->SetPortliste(&Ports);
    BuildPinList();
}

// Takes the values from the members, not from the widgets, and limits the card number to 0 to 31.
void TME4600::ApplySettings()
{
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 31));
    SetChannelCount(ChannelCount);
    for (int i = 0; i < 4; ++i)
        DigitalPort(i).SetDirection(Directions[i]);
    TVendorLibraryDevice::ApplySettings();
    BuildPinList();
    PropagateAddress();
}

// The result of the check is not used, so the dialog opens without the library too.
int32_t TME4600::ExecuteDialog()
{
    CheckLibraryForDialog();
    return TVendorLibraryDevice::ExecuteDialog();
}

void TME4600::SimStart()
{
    // Without the library the base class start is skipped. The address is passed on before that
    // start, because the digital ports already call the card in their SimStart.
    if (!CheckLibrary())
        return;
    PropagateAddress();
    TVendorLibraryDevice::SimStart();
}

void TME4600::PinRangeDialog(TPinEdit* editor)
{
    TPin* pin = editor ? editor->SelectedPin() : nullptr;
    if (!pin)
        return;
    // The dialog edits limited copies, so Cancel leaves the pin as it was. The list positions are
    // the stored values: entry 1 of the range is 10 V and is kept as Params[0] = 1.
    int32_t range = std::clamp(pin->Params[0], 0, 1);
    int32_t polarity = std::min<int32_t>(pin->Option2, 1);
    int32_t mode = std::min<int32_t>(pin->Option1, 1);
    TDefault_Dlg dialog;
    dialog.HelpContext = 0;
    dialog.setWindowTitle(pin->Description);
    TPropScrollbox& rows = *dialog.PropScrollbox;
    rows.AddComboProp(Translate(QStringLiteral("Bereich")), range,
                      {QStringLiteral("2,5 V"), QStringLiteral("10 V")}, 120);
    rows.AddComboProp(Translate(QStringLiteral("Polarität")), polarity,
                      {Translate(QStringLiteral("Unipolar")), Translate(QStringLiteral("Bipolar"))},
                      120);
    rows.AddComboProp(Translate(QStringLiteral("Modus")), mode,
                      {QStringLiteral("Single-ended"), QStringLiteral("Differential")}, 120);
    if (dialog.Execute() != mrOk)
        return;
    pin->Params[0] = range;
    pin->Option2 = uint8_t(polarity);
    pin->Option1 = uint8_t(mode);
    ShowPinRange(editor);
}

// Does nothing without a selected, configurable pin or without a label to write to.
void TME4600::ShowPinRange(TPinEdit* editor)
{
    const TPin* pin = editor ? editor->SelectedPin() : nullptr;
    if (pin && pin->Configurable && editor->RangeLabel)
        editor->RangeLabel->setText(Me4600RangeText(*pin));
}
