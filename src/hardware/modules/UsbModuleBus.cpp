/*
 * Runs two USB modules as circuit devices: each opens its hardware at run start, exchanges data in
 * MachEsJetzt and lets go of it at stop. BaseAddress doubles as the device number, and the open
 * calls get it minus one because they count from zero. The CompuLAB makes one exchange per step,
 * and the multiplexer state set in an earlier step decides which inputs the analog values belong
 * to. The SERAI first gets its firmware, and after that each exchange is a read or write of
 * controller memory. In both, a null device pointer means that the steps do nothing.
 */
#include "hardware/modules/UsbModuleBus.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "hardware/modules/EzUsb.h"
#include "hardware/modules/ModuleHelp.h"
#include "hardware/modules/ModuleProtocol.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/Paths.h"
#include "ui/PropertySheet.h"

#include <QFile>

#include <algorithm>

namespace {

// The list index equals the device number: entry 0 is "none" and entry 3 is "#3". The dialogs can
// therefore store the chosen index directly as BaseAddress.
QStringList DeviceNumbers(const QString& name)
{
    QStringList list{Translate(QStringLiteral("Kein"))};
    for (int n = 1; n <= 9; ++n)
        list << name + QString::number(n);
    return list;
}

void AddComboRow(TIOInterface& device, const QString& caption, int32_t& index,
                 const QStringList& items)
{
    if (TPropScrollbox* rows = device.DialogRows())
        rows->AddComboProp(caption, index, items, 130);
}

constexpr uint8_t kMuxRegister = 0x34;

} // namespace

// --- CompuLAB USB ---

TCompulabUSBAnalogInPort::TCompulabUSBAnalogInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    // The pins stand in the order of the first three analog values of an answer, since MachEsJetzt
    // fills them by index.
    AddPin(Lang3Q("Analog A", "Analogue A", "Analogique A"), QStringLiteral("A"), 0, 5, false);
    AddPin(Lang3Q("Analog B", "Analogue B", "Analogique B"), QStringLiteral("B"), 0, 5, false);
    AddPin(Lang3Q("Analog C", "Analogue C", "Analogique C"), QStringLiteral("C"), 0, 5, false);
}

const TDeviceDescription TCompulab_USB::Description{
    .Name = "TCompulab_USB",
    .Ports = {ClassEntry<TDOutPort>(), ClassEntry<TDInPort>(),
              ClassEntry<TCompulabUSBAnalogInPort>()},
    .Prefix = {"CLAB"},
    .PaletteName = {"AK MODUL-BUS\rCompuLAB USB"},
    .Caption = {"CompuLAB USB"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTCompuLabUSB"}};

TCompulab_USB::TCompulab_USB()
{
    Describe(Description);
    Name = QStringLiteral("CompuLAB USB");
    // MachEsJetzt addresses the ports by position: 0 outputs, 1 digital inputs, 2 analog inputs.
    // The order must also stay that of the port list in Description.
    Ports.push_back(std::make_unique<TDOutPort>());
    Ports.push_back(std::make_unique<TDInPort>());
    Ports.push_back(std::make_unique<TCompulabUSBAnalogInPort>());
    OutputCount = 8;
    BuildPinList();
}

// The state is recorded even without an open link. During a run MuxState has to match the
// register, because it alone tells how the next answer is to be read.
void TCompulab_USB::SetMux(uint8_t state)
{
    MuxState = state;
    if (Link)
        Link->WriteRegister(kMuxRegister, state);
}

void TCompulab_USB::SimStart()
{
    if (BaseAddress == 0)
        return;
    MuxState = 0x80;
    // Device number 1 is index 0 for the driver. If opening fails, the base start is skipped and
    // Link stays null, so the steps return at once.
    Link = OpenCompuLabUsb(BaseAddress - 1);
    if (!CheckDriver(Link != nullptr))
        return;
    TDriverDevice::SimStart();
    // The register may still hold the state of an earlier run, so it is written once to agree with
    // MuxState before the first exchange.
    SetMux(0x80);
}

void TCompulab_USB::SimStop()
{
    TDriverDevice::SimStop();
    Link.reset();
}

// One step sends the output byte, takes the eight-byte answer apart and picks the multiplexer
// state for the next step. A busy output port skips the whole step, inputs included.
void TCompulab_USB::MachEsJetzt()
{
    TIOPort& out = *Ports[0];
    if (BaseAddress == 0 || out.Busy || !Link)
        return;
    out.Wait(5);
    if (!Link)
        return; // the run ended during the wait
    const std::array<uint8_t, 8> answer = Link->Exchange(uint8_t(out.GetPinsAsWord()));
    TIOPort& in = *Ports[1];
    TIOPort& analog = *Ports[2];
    // Bit k of the second byte belongs to pin k. Inputs in analog mode are left out, since the
    // digital level would overwrite the voltage that a multiplexer step has put on the pin.
    for (size_t k = 0; k < 8 && k < in.Pins.size(); ++k)
        if (k < 4 ? !AnalogLow : !AnalogHigh)
            SetPinDigital(*in.Pins[k], answer[1] >> k & 1);
    const std::array<uint16_t, 4> v = modproto::CompuLabUsbAnalogs(answer);
    // Full scale 1023 is 5 V, so a raw value of 512 gives about 2.502 V.
    const auto volts = [&v](size_t i) { return Extended(v[i]) / 1023.0L * 5.0L; };
    // The offset moves only the pins, not the values: show(in, 4, 4) puts values 0..3 of the
    // answer on pins 4..7.
    const auto show = [&](TIOPort& port, size_t first, size_t count) {
        for (size_t i = 0; i < count && first + i < port.Pins.size(); ++i)
            SetPinValue(*port.Pins[first + i], volts(i));
    };
    // The values are shown before SetMux changes the state, because this answer still belongs to
    // the old one. With both groups analog the states run 0x80, 0x00, 0x40 and again 0x80, so each
    // set is refreshed every third step. With only the low group they alternate between 0x80 and
    // 0x00, and with neither the register is not written again.
    switch (MuxState) {
    case 0x80:
        show(analog, 0, 3);
        if (AnalogLow)
            SetMux(0x00);
        else if (AnalogHigh)
            SetMux(0x40);
        break;
    case 0x00:
        show(in, 0, 4);
        SetMux(AnalogHigh ? 0x40 : 0x80);
        break;
    case 0x40:
        show(in, 4, 4);
        SetMux(0x80);
        break;
    default:
        break;
    }
}

void TCompulab_USB::getKonfigData()
{
    TDriverDevice::getKonfigData();
    if (DeviceList.isEmpty())
        DeviceList = DeviceNumbers(QStringLiteral("CompuLAB USB #"));
    // The clamp keeps the index within the ten list entries: a stored address of 12 would show as
    // device 9.
    DlgAddress = std::clamp<int32_t>(BaseAddress, 0, 9);
    AddComboRow(*this, Translate(QStringLiteral("Gerät")), DlgAddress, DeviceList);
}

void TCompulab_USB::ApplySettings()
{
    TDriverDevice::ApplySettings();
    BaseAddress = uint16_t(DlgAddress);
    PropagateAddress();
}

void TCompulab_USB::DescribeSettings(TSettingsFields& fields)
{
    TDriverDevice::DescribeSettings(fields);
    // The order of the list carries the meaning: index 0 is false (digital) and index 1 is true
    // (analog).
    const QStringList modes{Translate(QStringLiteral("Digital")), Translate(QStringLiteral("Analog"))};
    fields.Caption(Translate(QStringLiteral("Modus")));
    fields.Add(AnalogLow, TStreamKind::Boolean).Combo(QStringLiteral("DI0 .. DI3"), modes, 130);
    fields.Add(AnalogHigh, TStreamKind::Boolean).Combo(QStringLiteral("DI4 .. DI7"), modes, 130);
}

// Only the device number goes to the ini file; the two analog modes are described as settings
// fields instead.
void TCompulab_USB::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TCompulab_USB::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

// --- SERAI 8/12 USB ---

TSerai812USBAnalogInPort::TSerai812USBAnalogInPort()
{
    Name = AnalogInputsName();
    SetInput(true);
    for (int n = 0; n < 8; ++n) {
        TPin& pin = AddPin(Lang3Q("Analog ", "Analogue ", "Analogique ") + QString::number(n)
                               + QStringLiteral(" (S1-%1)").arg(n + 1),
                           QStringLiteral("An") + QString::number(n), 0, 4.095L, false);
        // The raw range matches the upper bound of 4.095 V, so one count is one millivolt: 2048
        // stands for 2.048 V.
        pin.RawMax = 4095;
    }
}

// Pin 0 is bit 4 and pin 1 is bit 5 of the port byte; MachEsJetzt adds the offset of 4 when it
// reads the levels.
TSerai812USBPortA::TSerai812USBPortA()
{
    Name = QStringLiteral("Port A");
    SetInput(true);
    AddPin(QStringLiteral("Port A-Bit 4 (S2-11)"), QStringLiteral("PA4"), 0, 5, false);
    AddPin(QStringLiteral("Port A-Bit 5 (S2-12)"), QStringLiteral("PA5"), 0, 5, false);
}

TSerai812USBPortB::TSerai812USBPortB()
{
    Name = QStringLiteral("Port B");
    SetInput(true);
    // Pin index 0 is bit 5, so index and bit number differ by five. The terminal number is one
    // above the bit: bit 7 is on S2-8.
    for (int bit = 5; bit <= 7; ++bit)
        AddPin(QStringLiteral("Port B-Bit %1 (S2-%2)").arg(bit).arg(bit + 1),
               QStringLiteral("PB") + QString::number(bit), 0, 5, false);
}

TSerai812USBPortC::TSerai812USBPortC()
{
    Name = QStringLiteral("Port C");
    for (int n = 0; n < 8; ++n)
        AddPin(QStringLiteral("Port C-Bit %1 (S3-%2)").arg(n).arg(n + 1),
               QStringLiteral("PC") + QString::number(n), 0, 5, false);
    // Input is only the starting direction; SetPortCMode of the device switches it.
    SetInput(true);
}

const TDeviceDescription TSerai812_USB::Description{
    .Name = "TSerai812_USB",
    .Ports = {ClassEntry<TSerai812USBAnalogInPort>(), ClassEntry<TSerai812USBPortA>(),
              ClassEntry<TSerai812USBPortB>(), ClassEntry<TSerai812USBPortC>()},
    .Prefix = {"SER"},
    .PaletteName = {"AK MODUL-BUS\rSERAI 8/12 USB"},
    .Caption = {"SERAI 8/12 USB"},
    .HelpContext = kModulesHelpContext,
    .Category = TPaletteCategory::ModulBus,
    .LegacyNames = {"TBTSerai812USB"}};

TSerai812_USB::TSerai812_USB()
{
    Describe(Description);
    Name = QStringLiteral("SERAI 8/12 USB");
    // The indices 0 to 3 are used directly by MachEsJetzt and SetPortCMode, so this order must not
    // change.
    Ports.push_back(std::make_unique<TSerai812USBAnalogInPort>());
    Ports.push_back(std::make_unique<TSerai812USBPortA>());
    Ports.push_back(std::make_unique<TSerai812USBPortB>());
    Ports.push_back(std::make_unique<TSerai812USBPortC>());
    // Needs all four ports in place, because it reaches for Ports[3]; it also builds the pin list
    // for the first time.
    SetPortCMode(false);
}

// The direction of Port C is a matter of which firmware runs. A changed mode therefore reaches the
// module only with the download at the next run start.
QString TSerai812_USB::FirmwareFile(bool portCOutput)
{
    return portCOutput ? QStringLiteral("Settings\\SERAI812USB_OUT.HEX")
                       : QStringLiteral("Settings\\SERAI812USB_IN.HEX");
}

// Keeps the flag, the port's direction, the output count and the pin list in step. Setting
// PortCOutput alone would leave the other three behind.
void TSerai812_USB::SetPortCMode(bool output)
{
    PortCOutput = output;
    Ports[3]->SetInput(!output);
    OutputCount = output ? 8 : 0;
    BuildPinList();
}

std::vector<uint8_t> TSerai812_USB::LoadImage()
{
    const QString path = ProgramPath(FirmwareFile(PortCOutput));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        CheckService(false, Lang3Q("Die Firmware des Moduls fehlt: %1\nSie kommt vom Hersteller "
                                   "des Moduls und ist nicht Teil dieses Programms.",
                                   "The module's firmware is missing: %1\nIt comes from the "
                                   "module's maker and is not part of this program.",
                                   "Le micrologiciel du module manque : %1\nIl vient du fabricant "
                                   "du module et ne fait pas partie de ce programme.")
                                .arg(path));
        return {};
    }
    std::vector<std::string> lines;
    // Trimming takes the line endings off before the parser sees the records. One read returns at
    // most 4096 bytes.
    while (!file.atEnd())
        lines.push_back(file.readLine(4096).trimmed().toStdString());
    modproto::THexImage image = modproto::ParseIntelHex(lines, kImageSize);
    // An error discards the whole image, so a partly parsed one never gets into the controller.
    if (!image.Error.empty()) {
        CheckService(false, Lang3Q("Die Firmware-Datei %1 ist unbrauchbar (%2).",
                                   "The firmware file %1 cannot be used (%2).",
                                   "Le fichier de micrologiciel %1 est inutilisable (%2).")
                                .arg(path, QString::fromStdString(image.Error)));
        return {};
    }
    return image.Bytes;
}

void TSerai812_USB::SimStart()
{
    if (BaseAddress == 0)
        return;
    // No Port C word equals -1, so the first step of a run in output mode writes the port whatever
    // its value is.
    LastPortC = -1;
    const std::vector<uint8_t> image = LoadImage();
    if (image.empty())
        return;
    QString reason;
    Device = OpenUsbControlDevice(ezusb::kVendor, ezusb::kProduct, BaseAddress - 1, &reason);
    if (!CheckService(Device != nullptr, reason))
        return;
    // The processor is held in reset with 1 while its memory is filled, and 0 starts the new
    // firmware. The chain stops at the first failure, so a broken download is not started.
    const bool loaded = ezusb::WriteMemoryByte(*Device, ezusb::kCpuReset, 1)
                        && ezusb::Download(*Device, image)
                        && ezusb::WriteMemoryByte(*Device, ezusb::kCpuReset, 0);
    if (!CheckService(loaded, Lang3Q("Die Firmware lässt sich nicht in das Modul laden.",
                                     "The firmware cannot be loaded into the module.",
                                     "Le micrologiciel ne peut pas être chargé dans le module."))) {
        // With the device dropped, MachEsJetzt returns at its first check and the base start below
        // is not reached.
        Device.reset();
        return;
    }
    TDriverDevice::SimStart();
}

void TSerai812_USB::SimStop()
{
    TDriverDevice::SimStop();
    // The firmware is stopped while the device is still open. The result is not checked, so a
    // module that no longer answers does not hold up the end of the run.
    if (Device)
        ezusb::WriteMemoryByte(*Device, ezusb::kCpuReset, 1);
    Device.reset();
}

void TSerai812_USB::MachEsJetzt()
{
    if (BaseAddress == 0 || !Device)
        return;
    const uint32_t now = Clock().TickCount();
    // Several steps may fall within one clock tick; only the first of them talks to the module.
    // The test is for equality, so a wrap of the counter does no harm.
    if (now == LastTick)
        return;
    LastTick = now;
    uint8_t results[16];
    uint8_t levels[3];
    if (!ezusb::ReadMemory(*Device, kResults, results, sizeof results)
        || !ezusb::ReadMemory(*Device, kPortLevels, levels, sizeof levels)) {
        // Gone or not answering: told once, and the circuit runs on without it.
        CheckService(false, Lang3Q("Das Modul antwortet nicht mehr.",
                                   "The module no longer answers.",
                                   "Le module ne répond plus."));
        // Later steps now return at the top, and SimStop has no controller left to put into reset.
        Device.reset();
        return;
    }
    TIOPort& analog = *Ports[0];
    // The first byte holds the upper eight bits and the second the lower four: 128 and 5 give 16 *
    // 128 + 5 = 2053, and 255 and 15 give the full 4095.
    for (size_t n = 0; n < 8 && n < analog.Pins.size(); ++n)
        PinRawToValue(*analog.Pins[n], uint16_t(16 * results[2 * n] + results[2 * n + 1]));
    TIOPort& portC = *Ports[3];
    if (PortCOutput) {
        const uint16_t bits = portC.GetPinsAsWord();
        // The port is written only when its word has changed. LastPortC follows only after a
        // successful write, so a failed one is tried again in the next step.
        if (int32_t(bits) != LastPortC && ezusb::WriteMemoryByte(*Device, kPortCOut, uint8_t(bits)))
            LastPortC = bits;
    } else {
        portC.SetPinsFromWord(levels[2]);
    }
    TIOPort& portA = *Ports[1];
    // Port A starts at bit 4: a level byte of 0x20 sets pin 1 (PA5) and clears pin 0 (PA4).
    for (size_t i = 0; i < 2 && i < portA.Pins.size(); ++i)
        SetPinDigital(*portA.Pins[i], levels[0] >> (4 + i) & 1);
    TIOPort& portB = *Ports[2];
    // Port B starts at bit 5: 0xA0 sets pins 0 and 2, which are PB5 and PB7.
    for (size_t i = 0; i < 3 && i < portB.Pins.size(); ++i)
        SetPinDigital(*portB.Pins[i], levels[1] >> (5 + i) & 1);
}

void TSerai812_USB::getKonfigData()
{
    TDriverDevice::getKonfigData();
    // Both lists are filled together, so one check is enough. Index 1 of the mode list must stay
    // the output, as ApplySettings compares with it.
    if (DeviceList.isEmpty()) {
        PortModeList = {Translate(QStringLiteral("Eingang")), Translate(QStringLiteral("Ausgang"))};
        DeviceList = DeviceNumbers(QStringLiteral("SERAI USB #"));
    }
    DlgAddress = std::clamp<int32_t>(BaseAddress, 0, 9);
    AddComboRow(*this, Translate(QStringLiteral("Gerät")), DlgAddress, DeviceList);
    DlgPortCOutput = PortCOutput ? 1 : 0;
    AddComboRow(*this, QStringLiteral("Port C"), DlgPortCOutput, PortModeList);
}

void TSerai812_USB::ApplySettings()
{
    TDriverDevice::ApplySettings();
    BaseAddress = uint16_t(DlgAddress);
    // SetPortCMode is used instead of the bare flag so that direction and output count follow the
    // dialog's choice.
    SetPortCMode(DlgPortCOutput == 1);
    PropagateAddress();
    BuildPinList();
}

void TSerai812_USB::writeToStream(TWriter& writer)
{
    TDriverDevice::writeToStream(writer);
    writer.WriteBoolean(PortCOutput);
}

void TSerai812_USB::readFromStream(TReader& reader)
{
    TDriverDevice::readFromStream(reader);
    // The flag follows the base record, as it was written. Going through SetPortCMode gives the
    // loaded device the matching port direction and pins.
    SetPortCMode(reader.ReadBoolean());
}

void TSerai812_USB::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

// Restores the device number only; the Port C mode is kept in the stream.
void TSerai812_USB::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}
