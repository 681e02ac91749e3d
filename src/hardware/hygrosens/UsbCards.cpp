/*
 * Runs the USB cards in a fixed order: SimPrepare searches the device index for the card number,
 * SimStart hands it to the ports and opens the device, the ports then exchange data in their
 * steps, and SimStop closes the device. Every exchange passes the port's own gate, which spaces
 * the library calls. Ports of one card cooperate through shared bytes: a digital output call also
 * fetches the inputs for its neighbour, and the analogue input's mode travels in the byte the
 * analogue output sends. The card constructors tie these bytes together.
 */
#include "hardware/hygrosens/UsbCards.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/framework/kit/FollowedComboRow.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

#include <algorithm>
#include <array>

namespace {

QString DigitalInputsName()
{
    return Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales");
}

QString DigitalOutputsName()
{
    return Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales");
}

} // namespace

// --- Exchange gate -------------------------------------------------------------------------------

void THygrosensExchangeGate::Open()
{
    // m_open overrides the interval, so the next Due answers true whatever the tick count is.
    LastExchange = Clock().TickCount();
    m_open = true;
}

void THygrosensExchangeGate::Restart()
{
    LastExchange = Clock().TickCount();
    // Clearing m_open drops a pending immediate exchange; otherwise the first Due would ignore the
    // interval just started.
    m_open = false;
}

// Asking has a side effect: a true answer starts the next interval, so call it once per step and
// only when the exchange will follow.
bool THygrosensExchangeGate::Due()
{
    const uint32_t now = Clock().TickCount();
    if (m_open) {
        m_open = false;
        LastExchange = now;
        return true;
    }
    // A counter that wrapped lies below the stored tick. With LastExchange 4294967290 and now 5,
    // the interval begins again at 5 and the next exchange is due from tick 106.
    if (now < LastExchange)
        LastExchange = now;
    // The limit itself is still too early: 100 ms after the last exchange gives false, 101 ms
    // gives true.
    if (now - LastExchange <= kIntervalMs)
        return false;
    LastExchange = now;
    return true;
}

bool THygrosensUsbPort::ExchangeDue(const TIOPort& port)
{
    // The order matters because Due uses up the interval. A port that is not running leaves its
    // gate untouched, so an opened gate waits for it; a running port without a card still moves
    // its gate on.
    return port.Running && Gate.Due() && DeviceIndex != hygrosensusb::kNoCard;
}

// --- Shared card base ----------------------------------------------------------------------------

THygrosensUsbLibrary& THygrosensUsbCard::UsbLibrary() const
{
    // The constructor accepts only a THygrosensUsbLibrary, which is what the unchecked cast relies
    // on.
    return static_cast<THygrosensUsbLibrary&>(Library());
}

void THygrosensUsbCard::getKonfigData()
{
    TVendorLibraryDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddSpinProp(Translate(QStringLiteral("Karte")) + QStringLiteral(" # [0..31]"),
                          DlgAddress, 0, hygrosensusb::kDevices - 1, 60);
}

void THygrosensUsbCard::ApplySettings()
{
    TVendorLibraryDevice::ApplySettings();
    // The dialog value is forced into the card numbers the search knows, for example 40 becomes
    // 31, before the ports are told the new address.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, hygrosensusb::kDevices - 1));
    PropagateAddress();
}

void THygrosensUsbCard::SimPrepare()
{
    TVendorLibraryDevice::SimPrepare();
    // Forget the last run's device first. If the library is missing, the early return must leave
    // kNoCard, or SimStart would open an outdated index.
    DeviceIndex = hygrosensusb::kNoCard;
    if (!CheckLibrary())
        return;
    DeviceIndex = UsbLibrary().FindCard(BaseAddress & 0xFF);
    CheckService(DeviceIndex != hygrosensusb::kNoCard,
                 Lang3Q("Karte #%1 nicht gefunden.", "Card #%1 not found.",
                        "Carte #%1 introuvable.")
                     .arg(BaseAddress & 0xFF));
}

// The index goes to the ports even when it is kNoCard, since that value keeps them idle and
// replaces one left from an earlier run. The device is opened before the base class starts,
// because FindCard left it closed.
void THygrosensUsbCard::SimStart()
{
    PropagateAddress();
    for (auto& port : Ports)
        if (auto* usb = dynamic_cast<THygrosensUsbPort*>(port.get()))
            usb->DeviceIndex = DeviceIndex;
    if (DeviceIndex != hygrosensusb::kNoCard)
        UsbLibrary().Open(DeviceIndex);
    TVendorLibraryDevice::SimStart();
}

// The base class stops first and the device is closed last. DeviceIndex keeps its value
// afterwards; the next SimPrepare resets it.
void THygrosensUsbCard::SimStop()
{
    TVendorLibraryDevice::SimStop();
    if (DeviceIndex != hygrosensusb::kNoCard)
        UsbLibrary().CloseDevice.Call(DeviceIndex);
}

void THygrosensUsbCard::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void THygrosensUsbCard::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

// --- Digital output with input byte --------------------------------------------------------------

void THygrosensByteOutPort::SimStart()
{
    TDOutPort::SimStart();
    Gate.Open(); // the outputs reach the card in the first step
}

// Only the low 8 pin bits are sent. If the call yields no result, InputByte keeps the inputs of
// the last successful exchange, so the input port goes on showing those.
void THygrosensByteOutPort::MachEsJetzt()
{
    if (!ExchangeDue(*this))
        return;
    if (const auto inputs = m_exchange.Call(DeviceIndex, GetPinsAsWord() & 0xFF))
        *InputByte = *inputs;
}

// No gate is needed here, because the port only copies the shared byte and makes no library call.
void THygrosensByteInPort::MachEsJetzt()
{
    if (Running)
        SetPinsFromWord(*InputByte);
}

// --- REL8HC-IN8-USB ----------------------------------------------------------------------------

THT_USB_RELDOutPort::THT_USB_RELDOutPort() : THygrosensByteOutPort(Usb8Io().PB_ReadByte)
{
    Name = Translate(QStringLiteral("Relais"));
    AddNumberedPins(*this, 8, "R", "Relais ", "Relay ", "Relais ", 5.0L, false);
    SetInput(false);
}

THT_USB_RELDInPort::THT_USB_RELDInPort()
{
    Name = DigitalInputsName();
    AddNumberedPins(*this, 8, "DI", "Digital IN ", "Digital IN ", "Digital IN ", 5.0L, false, 0);
    SetInput(true);
}

const TDeviceDescription THT_USB_REL::Description{
    .Name = "THT_USB_REL",
    .Ports = {ClassEntry<THT_USB_RELDOutPort>(), ClassEntry<THT_USB_RELDInPort>()},
    .Prefix = {"USBREL-"},
    .PaletteName = {"HYGROSENS\rREL8HC-IN8-USB"},
    .Caption = {"REL8HC-IN8-USB"},
    .HelpContext = 37000,
    .Category = TPaletteCategory::Hygrosens,
    .MakerFiles = {"USB8IO.DLL"}};

THT_USB_REL::THT_USB_REL() : THygrosensUsbCard(Usb8Io())
{
    Describe(Description);
    Name = Lang3Q("USB-Relaiskarte", "USB relay card", "Carte relais USB");
    auto out = std::make_unique<THT_USB_RELDOutPort>();
    auto in = std::make_unique<THT_USB_RELDInPort>();
    // Both ports must hold the same byte, or the input port would show its own, which stays 0.
    // This has to happen before out is moved into Ports and becomes null.
    in->InputByte = out->InputByte;
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

// --- USB IN32-OUT32 ----------------------------------------------------------------------------

THT_USB_32In32OutDOutPort::THT_USB_32In32OutDOutPort()
{
    Name = DigitalOutputsName();
    AddNumberedPins(*this, 32, "DO", "OUT ", "OUT ", "OUT ", 5.0L, false);
    SetInput(false);
}

void THT_USB_32In32OutDOutPort::MachEsJetzt()
{
    if (!ExchangeDue(*this))
        return;
    const uint32_t bits = GetPinsAsLong();
    // The lowest pins go first: pins 0 to 7 fill byte 0, and pin 8 alone gives bits 256 and so
    // byte 1 = 1. The block is six bytes long although the pins fill four; the last two stay 0.
    std::array<uint8_t, 6> buffer{uint8_t(bits), uint8_t(bits >> 8), uint8_t(bits >> 16),
                                  uint8_t(bits >> 24), 0, 0};
    Usb32Io().PB_WriteBlockInc.Call(DeviceIndex, 0, buffer.data(), int32_t(buffer.size()));
}

THT_USB_32In32OutDInPort::THT_USB_32In32OutDInPort()
{
    Name = DigitalInputsName();
    AddNumberedPins(*this, 32, "DI", "IN ", "IN ", "IN ", 5.0L, false, 0);
    SetInput(true);
}

void THT_USB_32In32OutDInPort::MachEsJetzt()
{
    if (!ExchangeDue(*this))
        return;
    std::array<uint8_t, 4> buffer{};
    // The bytes are joined in the same order as on output, so {0, 1, 0, 0} becomes 256 and sets
    // pin 8 only. When the call fails, the pins keep their values.
    if (Usb32Io().PB_ReadBlockInc.Call(DeviceIndex, 0, buffer.data(), int32_t(buffer.size())))
        SetPinsFromLong(uint32_t(buffer[0]) | uint32_t(buffer[1]) << 8
                        | uint32_t(buffer[2]) << 16 | uint32_t(buffer[3]) << 24);
}

const TDeviceDescription THT_USB_32In32Out::Description{
    .Name = "THT_USB_32In32Out",
    .Ports = {ClassEntry<THT_USB_32In32OutDOutPort>(), ClassEntry<THT_USB_32In32OutDInPort>()},
    .Prefix = {"USB32-"},
    .PaletteName = {"HYGROSENS\rIN32-OUT32"},
    .Caption = {"HYGROSENS USB IN32-OUT32"},
    .Category = TPaletteCategory::Hygrosens,
    .MakerFiles = {"USB32IO.DLL"}};

THT_USB_32In32Out::THT_USB_32In32Out() : THygrosensUsbCard(Usb32Io())
{
    Describe(Description);
    Name = QStringLiteral("USB IN32-OUT32");
    Ports.push_back(std::make_unique<THT_USB_32In32OutDOutPort>());
    Ports.push_back(std::make_unique<THT_USB_32In32OutDInPort>());
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

// The gates are restarted, not opened, so neither port exchanges until more than 100 ms after the
// start. Serving begins again with the output port at index 0.
void THT_USB_32In32Out::SimStart()
{
    NextPort = 0;
    for (auto& port : Ports)
        if (auto* usb = dynamic_cast<THygrosensUsbPort*>(port.get()))
            usb->Gate.Restart();
    THygrosensUsbCard::SimStart();
}

void THT_USB_32In32Out::MachEsJetzt()
{
    if (Ports.empty())
        return;
    // Keeps the index inside the list should it have become shorter since the last step; the check
    // above rules out a division by zero.
    NextPort %= Ports.size();
    Ports[NextPort]->MachEsJetzt();
    // The turn passes on even when the port's gate was not yet due, so the two ports get steps 0,
    // 1, 0, 1 and a waiting port never holds up the other.
    NextPort = (NextPort + 1) % Ports.size();
}

// --- OUT8-IN8-AD4-DA ---------------------------------------------------------------------------

THT_USB_8841DOutPort::THT_USB_8841DOutPort() : THygrosensByteOutPort(Usb8IoAdd().PB_ReadByte)
{
    Name = DigitalOutputsName();
    AddNumberedPins(*this, 8, "DO", "DO ", "DO ", "DO ", 5.0L, false);
    SetInput(false);
}

THT_USB_8841DInPort::THT_USB_8841DInPort()
{
    Name = DigitalInputsName();
    AddNumberedPins(*this, 8, "DI", "DI ", "DI ", "DI ", 5.0L, false, 0);
    SetInput(true);
}

THT_USB_8841AInPort::THT_USB_8841AInPort()
{
    Name = AnalogInputsName();
    SetMode(0);
}

// Replaces all pins, so whatever was set on the old ones is lost; callers therefore compare the
// mode first. A value outside 0 to 3 leaves both mode and pins alone. The modes 0 to 3 give 4, 3,
// 3 and 2 pins, in the order in which the converter's channels are read.
void THT_USB_8841AInPort::SetMode(int32_t m)
{
    if (m < 0 || m > 3)
        return;
    Mode = uint8_t(m);
    ClearPins();
    struct TInput {
        const char* name;
        const char* description;
    };
    auto add = [this](const TInput& input, bool differential) {
        TPin& pin = AddPin(QLatin1String(input.description), QLatin1String(input.name),
                           differential ? -128.0L : 0.0L, differential ? 127.0L : 255.0L, true);
        // Marks the pin as signed for MachEsJetzt, which has to convert its byte before scaling.
        pin.Option1 = differential ? 1 : 0;
    };
    const TInput ad0{"AD0", "AD0"}, ad1{"AD1", "AD1"}, ad2{"AD2", "AD2"}, ad3{"AD3", "AD3"};
    switch (Mode) {
    case 0:
        for (const TInput& input : {ad0, ad1, ad2, ad3})
            add(input, false);
        break;
    case 1:
        add({"AD03", "AD0-AD3"}, true);
        add({"AD13", "AD1-AD3"}, true);
        add({"AD23", "AD2-AD3"}, true);
        break;
    case 2:
        add(ad0, false);
        add(ad1, false);
        add({"AD23", "AD2-AD3"}, true);
        break;
    default:
        add({"AD01", "AD0-AD1"}, true);
        add({"AD23", "AD2-AD3"}, true);
        break;
    }
    SetInput(true);
}

void THT_USB_8841AInPort::SimStart()
{
    TIOPort::SimStart();
    // The first reading is taken in the first step instead of after an interval.
    Gate.Open();
}

void THT_USB_8841AInPort::MachEsJetzt()
{
    if (!ExchangeDue(*this))
        return;
    // At most four pins are served, which keeps n + 1 within the five-byte buffer. Mode 3 has two
    // pins and so reads three bytes.
    const size_t n = std::min<size_t>(Pins.size(), 4);
    std::array<uint8_t, 5> buffer{};
    if (!Usb8IoAdd().I2C_ReadBlock.Call(DeviceIndex, hygrosensusb::kI2cConverter, buffer.data(),
                                        int32_t(n + 1)))
        return;
    // The first byte is the previous conversion's result.
    for (size_t i = 0; i < n; ++i) {
        TPin& pin = *Pins[i];
        uint8_t b = buffer[i + 1];
        // A differential reading of -1 arrives as 255; 255 + 128 wraps to 127, which is its
        // distance from the range's lower end of -128. Raw 0 thus stands for -128 and 255 for 127,
        // as the pin's scaling expects.
        if (pin.Option1 == 1)
            b = uint8_t(b + 128); // two's complement to offset binary
        PinRawToValue(pin, b);
    }
}

THT_USB_8841AOutPort::THT_USB_8841AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddPin(QStringLiteral("DA"), QStringLiteral("DA"), 0.0L, 2.5L, true);
    SetInput(false);
}

void THT_USB_8841AOutPort::SimStart()
{
    TIOPort::SimStart();
    Gate.Open();
}

// This write is also what carries the mode to the converter: the control byte goes first, then the
// output value. Reading sends no mode, so the analogue inputs depend on this port being served.
void THT_USB_8841AOutPort::MachEsJetzt()
{
    if (!ExchangeDue(*this) || Pins.empty())
        return;
    // Limited before the cast to a byte, because a raw value of 300 would otherwise wrap to 44
    // instead of staying at 255.
    std::array<uint8_t, 2> buffer{*ControlByte,
                                  uint8_t(std::clamp(PinValueToRaw(*Pins[0]), 0, 255))};
    Usb8IoAdd().I2C_WriteBlock.Call(DeviceIndex, hygrosensusb::kI2cConverter, buffer.data(),
                                    int32_t(buffer.size()));
}

const TDeviceDescription THT_USB_8841::Description{
    .Name = "THT_USB_8841",
    .Ports = {ClassEntry<THT_USB_8841DOutPort>(), ClassEntry<THT_USB_8841DInPort>(),
              ClassEntry<THT_USB_8841AInPort>(), ClassEntry<THT_USB_8841AOutPort>()},
    .Prefix = {"HSADDA-"},
    .PaletteName = {"HYGROSENS\rOUT8-IN8-AD4-DA"},
    .Caption = {"HYGROSENS OUT8-IN8-AD4-DA"},
    .Category = TPaletteCategory::Hygrosens,
    .MakerFiles = {"USB8IOADD.DLL"}};

THT_USB_8841::THT_USB_8841() : THygrosensUsbCard(Usb8IoAdd())
{
    Describe(Description);
    Name = QStringLiteral("OUT8-IN8-AD4-DA");
    auto out = std::make_unique<THT_USB_8841DOutPort>();
    auto in = std::make_unique<THT_USB_8841DInPort>();
    auto analogIn = std::make_unique<THT_USB_8841AInPort>();
    auto analogOut = std::make_unique<THT_USB_8841AOutPort>();
    // Both links must be made while the local pointers still own their ports, before the moves
    // below. Without the second one, the output port would send its own control byte of 0 and the
    // mode set in SimStart would not reach it.
    in->InputByte = out->InputByte;
    analogOut->ControlByte = analogIn->ControlByte;
    Ports.push_back(std::move(out));
    Ports.push_back(std::move(in));
    // AnalogIn relies on this port standing at index 2; keep the order when adding ports.
    Ports.push_back(std::move(analogIn));
    Ports.push_back(std::move(analogOut));
    BuildPinList();
    BaseAddress = 0;
    PropagateAddress();
}

THT_USB_8841AInPort& THT_USB_8841::AnalogIn() const
{
    return static_cast<THT_USB_8841AInPort&>(*Ports[2]);
}

void THT_USB_8841::getKonfigData()
{
    THygrosensUsbCard::getKonfigData();
    if (ModeList.isEmpty())
        ModeList << QStringLiteral("4 SINGLE ENDED") << QStringLiteral("3 DIFFERENTIAL")
                 << QStringLiteral("2 SE / 1 DIFF") << QStringLiteral("2 DIFFERENTIAL");
    ModeChoice = AnalogIn().Mode;
    // Stays null while the row is being built, so a ModeChanged call arriving in that time returns
    // without touching the pins.
    ModeCombo = nullptr;
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    ModeCombo = AddFollowedComboRow(*rows, Translate(QStringLiteral("Modus")), ModeChoice,
                                    ModeList, 180, [this] { ModeChanged(); });
}

void THT_USB_8841::ModeChanged()
{
    // The pin editor's pins are rebuilt only when the mode really changes.
    if (!ModeCombo || ModeCombo->currentIndex() == AnalogIn().Mode)
        return;
    AnalogIn().SetMode(ModeCombo->currentIndex());
    BuildPinList();
    // SetMode has replaced the pins, so the editor is given the port list again to work on the new
    // ones.
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void THT_USB_8841::ApplySettings()
{
    THygrosensUsbCard::ApplySettings();
    // If ModeChanged has already switched the port, the modes agree and the pins stay, together
    // with what was edited on them. Calling SetMode regardless would build them afresh.
    if (ModeChoice != AnalogIn().Mode)
        AnalogIn().SetMode(ModeChoice);
    BuildPinList();
}

// The control byte is set before the base class starts, so that the first analogue write already
// carries the current mode: mode 2 gives 64 + 4 + 32 = 100.
void THT_USB_8841::SimStart()
{
    *AnalogIn().ControlByte = THT_USB_8841AInPort::ControlFor(AnalogIn().Mode);
    THygrosensUsbCard::SimStart();
}

void THT_USB_8841::writeToStream(TWriter& writer)
{
    THygrosensUsbCard::writeToStream(writer);
    // The mode follows the base record; readFromStream must read in the same order.
    writer.WriteInteger(AnalogIn().Mode);
}

// The mode is set directly, because SetMode would discard the pins just loaded. A stored number
// outside the range is limited, for example 7 becomes 3, so later uses find a valid mode.
void THT_USB_8841::readFromStream(TReader& reader)
{
    THygrosensUsbCard::readFromStream(reader);
    // The pins come from the port record; the mode only tells which they are.
    AnalogIn().Mode = uint8_t(std::clamp(reader.ReadInteger(), 0, 3));
}
