/*
 * Runs an eight-channel I/O module and a four-relay module with single-byte commands, serving one
 * channel or relay per step. An output is written when its level changed and the turn passes on at
 * once. An input takes several steps: the request goes out, the port stays on that channel with
 * m_pending set, and the answer or a timeout ends the turn. The channel settings live in the pins,
 * where the channel dialog writes them and the step code reads them.
 */
#include "hardware/instruments/DlpModules.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QToolButton>

#include <algorithm>

namespace {

void WriteByte(TSerialPort& port, char c)
{
    port.Comm->Write(&c, 1);
}

} // namespace

// Stored values above 2 count as 2, so the switch in TakeAnswer always gets a mode it handles.
TDlpMode DlpChannelMode(const TPin& pin)
{
    return TDlpMode(std::min<uint8_t>(pin.Option1, 2));
}

// --- DLP-IO8 -------------------------------------------------------------------------------------

TDLP_IO8Port::TDLP_IO8Port()
{
    Name = Translate(QStringLiteral("Kanäle"));
    for (int n = 1; n <= 8; ++n)
        AddPin(Translate(QStringLiteral("Kanal")) + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("CH") + QString::number(n), 0.0L, 5.0L, true);
    SetInput(true);
}

// Resets the turn and the pending flag, so that the new run does not wait for an answer requested
// in the last one.
void TDLP_IO8Port::SimStart()
{
    TSerialPort::SimStart();
    m_pending = false;
    m_channel = 0;
    for (auto& pin : Pins) {
        pin->HistoryLength = DlpChannelMode(*pin) == TDlpMode::Temperature ? 3 : 0;
        // An unknown level makes the first LevelToSend report a change, so each output is written
        // once at the start.
        pin->SentState = kLevelUnknown;
    }
    if (PortOpen(*this)) {
        // Bytes left from before would be taken for the first answer.
        Comm->PurgeIn();
        WriteByte(*this, '\\'); // binary answers
    }
}

void TDLP_IO8Port::NextChannel()
{
    m_channel = (m_channel + 1) % 8;
}

// Never blocks for an answer: it looks at how many bytes have arrived and returns if they are too
// few. A channel that answers slowly therefore delays the others, up to the timeout.
void TDLP_IO8Port::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TPin& pin = *Pins[size_t(m_channel)];
    // A channel disabled while its answer is outstanding is not skipped yet, so that answer is not
    // mistaken for the next channel's.
    if (pin.Option2 && !m_pending) {
        SetPinValue(pin, 0.0L);
        NextChannel();
    } else if (pin.IsOutput) {
        if (LevelToSend(pin))
            WriteByte(*this, DlpOutputCommand(m_channel, pin.SentState == 1));
        // Moves on whether or not something was written, as an output has no answer to wait for.
        NextChannel();
    } else if (!m_pending) {
        WriteByte(*this, DlpReadCommand(m_channel, DlpChannelMode(pin)));
        m_pending = true;
        // Starts with the request, so the time limit covers this one answer and not the whole
        // round.
        m_answerDue.Start(kDlpAnswerTimeoutMs);
    } else if (Comm->InQueCount() >= DlpAnswerLength(DlpChannelMode(pin))) {
        // The length depends on the mode, so the request and this test must see the same mode.
        TakeAnswer(pin);
    } else if (m_answerDue.Due()) {
        // A lost byte would hold every channel for the rest of the run.
        Comm->PurgeIn();
        m_pending = false;
        NextChannel();
    }
}

// Called once enough bytes are waiting. The turn ends here even if the read came up short; the pin
// then keeps its old value.
void TDLP_IO8Port::TakeAnswer(TPin& pin)
{
    uint8_t answer[2] = {};
    const TDlpMode mode = DlpChannelMode(pin);
    const int32_t got = Comm->Read(answer, DlpAnswerLength(mode));
    Comm->PurgeIn(); // bytes beyond the answer go with it
    if (got == DlpAnswerLength(mode)) {
        switch (mode) {
        case TDlpMode::Analog:
            SetPinValue(pin, DlpVolts(answer[0], answer[1]));
            break;
        case TDlpMode::Digital:
            // A digital answer is a single byte; any value but 0 shows as 5 V.
            SetPinValue(pin, answer[0] != 0 ? 5.0L : 0.0L);
            break;
        case TDlpMode::Temperature:
            // Sensor and unit come from the pin's stored parameters and are limited to the three
            // choices each list in ConfigureChannel offers.
            SetPinValue(pin, DlpTemperature(answer[0], answer[1],
                                            TDlpSensor(std::clamp(pin.Params[0], 0, 2)),
                                            TDlpUnit(std::clamp(pin.Params[1], 0, 2))));
            break;
        }
    }
    m_pending = false;
    NextChannel();
}

const TDeviceDescription TDLP_IO8::Description{
    .Name = "TDLP_IO8",
    .Ports = {ClassEntry<TDLP_IO8Port>()},
    .Prefix = {"DLPIO8-"},
    .PaletteName = {"DLP-IO8"},
    .Caption = {"DLP-IO8"},
    .Category = TPaletteCategory::AndereHersteller};

TDLP_IO8::TDLP_IO8()
{
    Describe(Description);
    Name = QStringLiteral("DLP-IO8");
    SetLine({.Baud = TBaudRate::Baud115200, .Dtr = std::nullopt, .ClosePort = true,
             .IntegerComNumber = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TDLP_IO8Port>());
    BuildPinList();
    PropagateAddress();
}

void TDLP_IO8::getKonfigData()
{
    TSerialInstrument::getKonfigData();
    // The editor is refreshed only after OK, since a cancelled dialog leaves the pin as it was.
    PinPortDlg().PinEdit->OnConfigure = [](TPinEdit* editor) {
        if (TPin* pin = editor->SelectedPin(); pin && ConfigureChannel(*pin))
            editor->Refresh();
    };
}

void TDLP_IO8::ApplySettings()
{
    TSerialInstrument::ApplySettings();
    BuildPinList(); // drives may have changed
    PropagateAddress();
}

// The dialog works on local copies of the settings; the pin is written only after OK, so
// cancelling needs no undo.
bool TDLP_IO8::ConfigureChannel(TPin& pin)
{
    TDefault_Dlg dialog;
    dialog.HelpContext = 0;
    dialog.setWindowTitle(pin.Description);
    dialog.PinBtn->hide();
    int32_t mode = int32_t(DlpChannelMode(pin));
    int32_t direction = pin.IsOutput ? 1 : 0;
    int32_t sensor = std::clamp(pin.Params[0], 0, 2);
    int32_t unit = std::clamp(pin.Params[1], 0, 2);
    bool disabled = pin.Option2 != 0;
    TPropScrollbox& rows = *dialog.PropScrollbox;
    // The position in this list is stored as the mode, so the entries must stay in the order of
    // TDlpMode. The sensor and unit lists are tied to their enums in the same way.
    rows.AddComboProp(Translate(QStringLiteral("Modus")), mode,
                      {Translate(QStringLiteral("Analog")), Translate(QStringLiteral("Digital")),
                       Translate(QStringLiteral("Temperatur"))},
                      150);
    rows.AddComboProp(Translate(QStringLiteral("Richtung")), direction,
                      {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))},
                      150);
    rows.AddComboProp(Translate(QStringLiteral("Sensor")), sensor,
                      {QStringLiteral("DS1820"), QStringLiteral("DS18S20"), QStringLiteral("DS18B20")},
                      150);
    rows.AddComboProp(Translate(QStringLiteral("Einheit")), unit,
                      {QStringLiteral("°C"), QStringLiteral("°F"), QStringLiteral("°K")}, 150);
    rows.AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")), disabled);
    // Rows are found by position: 0 mode, 1 direction, 2 sensor, 3 unit, 4 the check box. A row
    // inserted above would break these indices and the casts.
    const auto combo = [&rows](size_t i) {
        return static_cast<TComboPropEditor*>(rows.Rows()[i]->Editor)->Combo;
    };
    QCheckBox* check = static_cast<TCheckPropEditor*>(rows.Rows()[4]->Editor)->Check;
    // Keeps the rows consistent: direction can be chosen only for digital channels, sensor and
    // unit only for temperature, and nothing but the check box on a disabled channel.
    const auto update = [=] {
        const bool off = check->isChecked();
        const int chosen = combo(0)->currentIndex();
        combo(0)->setEnabled(!off);
        combo(1)->setEnabled(!off && chosen == 1);
        // Leaving digital mode sets the direction back to input. This fires the signal and runs
        // update again, but the second pass sets the same index, which emits nothing.
        if (chosen != 1)
            combo(1)->setCurrentIndex(0);
        combo(2)->setEnabled(!off && chosen == 2);
        combo(3)->setEnabled(!off && chosen == 2);
    };
    for (size_t i = 0; i < 4; ++i)
        QObject::connect(combo(i), &QComboBox::currentIndexChanged, &dialog, update);
    QObject::connect(check, &QCheckBox::toggled, &dialog, update);
    // The signals come only with changes, so the first state has to be set by hand.
    update();
    if (dialog.Execute() != mrOk)
        return false;
    pin.Option1 = uint8_t(std::clamp(mode, 0, 2));
    // Only a digital channel may become an output; MachEsJetzt tests IsOutput before the mode and
    // would otherwise never read an analog or temperature channel.
    pin.IsOutput = mode == int32_t(TDlpMode::Digital) && direction == 1 ? 1 : 0;
    pin.Params[0] = sensor;
    pin.Params[1] = unit;
    pin.Option2 = disabled ? 1 : 0;
    return true;
}

// --- DLP-IOR4 ------------------------------------------------------------------------------------

TDLP_IOR4Port::TDLP_IOR4Port()
{
    Name = Translate(QStringLiteral("Kanäle"));
    for (int n = 1; n <= 4; ++n)
        AddPin(Translate(QStringLiteral("Relais")) + QLatin1Char(' ') + QString::number(n),
               QStringLiteral("RL") + QString::number(n), 0.0L, 5.0L, false);
    SetInput(false);
}

// Unknown levels make each relay get its command once in the first round, whatever state it was
// left in.
void TDLP_IOR4Port::SimStart()
{
    TSerialPort::SimStart();
    m_relay = 0;
    for (auto& pin : Pins)
        pin->SentState = kLevelUnknown;
    if (PortOpen(*this))
        Comm->PurgeIn();
}

// Serves one relay per step, changed or not. If relay 4 changes while m_relay is 0, its command
// goes out in the fourth step.
void TDLP_IOR4Port::MachEsJetzt()
{
    if (!PortOpen(*this))
        return;
    TPin& pin = *Pins[size_t(m_relay)];
    if (LevelToSend(pin))
        WriteByte(*this, DlpOutputCommand(m_relay, pin.SentState == 1));
    m_relay = (m_relay + 1) % 4;
}

const TDeviceDescription TDLP_IOR4::Description{
    .Name = "TDLP_IOR4",
    .Ports = {ClassEntry<TDLP_IOR4Port>()},
    .Prefix = {"IOR4-"},
    .PaletteName = {"DLP-IOR4"},
    .Caption = {"DLP-IOR4"},
    .Category = TPaletteCategory::AndereHersteller};

TDLP_IOR4::TDLP_IOR4()
{
    Describe(Description);
    Name = QStringLiteral("DLP-IOR4");
    SetLine({.Dtr = std::nullopt, .ClosePort = true, .IntegerComNumber = true});
    BaseAddress = 0;
    Ports.push_back(std::make_unique<TDLP_IOR4Port>());
    BuildPinList();
    PropagateAddress();
}
