/*
 * Moves analog and digital values between pins and a card's ActiveX control, one call for each
 * line. The shared port step checks for a control, waits briefly and then calls the Exchange of
 * the concrete port, which knows its channels. The device hands the control to its ports through
 * PropagateAddress and sets up card number, range and directions in SimStart before the base class
 * starts the run. Directions live in the digital ports themselves; the dialog works on a copy that
 * ApplySettings writes back.
 */
#include "hardware/bmc/Pc20.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"

#include <algorithm>

namespace {

constexpr double kPauseMs = 0.1;

} // namespace

// --- Ports ---------------------------------------------------------------------------------------

void TBMC_PC20Port::MachEsJetzt()
{
    // The test comes before the pause, so ports without a control cost no waiting time.
    if (!Karte)
        return;
    // Each port pauses on its own before its exchange, so the time spent waiting grows with the
    // number of ports.
    Wait(kPauseMs);
    Exchange(*Karte);
}

TBMC_PC20_AInPort::TBMC_PC20_AInPort()
{
    Name = AnalogInputsName();
    AddNumberedPins(*this, 16, "An", "Analog In", "Analogue In", "Analogique In", 10.0L, false);
    SetInput(true);
}

void TBMC_PC20_AInPort::Exchange(IPc20Control& card)
{
    // The card's channels count from 1: pin 0 reads channel 1 and pin 15 channel 16.
    for (size_t k = 0; k < Pins.size(); ++k)
        SetPinValue(*Pins[k], card.ReadAnalog(int16_t(k + 1)));
}

TBMC_PC20_AOutPort::TBMC_PC20_AOutPort()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddNumberedPins(*this, 2, "AO", "Analog Out", "Analogue Out", "Analogique Out", 10.0L, false);
    SetInput(false);
}

void TBMC_PC20_AOutPort::Exchange(IPc20Control& card)
{
    // Both outputs are written in every step, changed or not, and the pin's value goes out without
    // being limited here.
    for (size_t k = 0; k < Pins.size(); ++k)
        card.WriteAnalog(int16_t(k + 1), double(GetPinValue(*Pins[k])));
}

TBMC_PC20_Digital::TBMC_PC20_Digital(int firstLine) : m_firstLine(firstLine)
{
    // The range names the first and last of eight lines: a first line of 9 gives "9..16".
    const QString range = QString::number(firstLine) + QStringLiteral("..")
                          + QString::number(firstLine + 7);
    Name = Lang3Q("Digital ", "Digital ", "Digitale ") + range;
    AddNumberedPins(*this, 8, "D", "Digital ", "Digital ", "Digitale ", 5.0L, false, firstLine);
    SetInput(true);
}

void TBMC_PC20_Digital::Exchange(IPc20Control& card)
{
    for (size_t i = 0; i < Pins.size(); ++i) {
        const auto line = int16_t(m_firstLine + int(i));
        if (IsInput)
            SetPinDigital(*Pins[i], card.ReadDigital(line) > 0);
        else
            card.WriteDigital(line, GetPinValue(*Pins[i]) > 2.5L ? 1 : 0);
    }
}

// --- Device --------------------------------------------------------------------------------------

const TDeviceDescription TBMC_PC20::Description{
    .Name = "TBMC_PC20",
    .Ports = {ClassEntry<TBMC_PC20_AInPort>(), ClassEntry<TBMC_PC20_AOutPort>(),
              ClassEntry<TBMC_PC20_Digital1bis8>(), ClassEntry<TBMC_PC20_Digital9bis16>(),
              ClassEntry<TBMC_PC20_Digital17bis24>(), ClassEntry<TBMC_PC20_Digital25bis32>()},
    .Prefix = {"PC20-"},
    .PaletteName = {"BMC\rPC16/PC20"},
    .Caption = {"BMC-PC16/PC20"},
    .HelpContext = 35500,
    .Category = TPaletteCategory::BMC,
    .LegacyNames = {"TBTBMC_PC20"}};

TBMC_PC20::TBMC_PC20() : TActiveXDevice(kPc20ClassId)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("BMC-PC20");
    // The order is fixed: DigitalGroup finds the groups at index 2 and up, so both analog ports
    // have to come first and the digital groups follow in line order.
    Ports.push_back(std::make_unique<TBMC_PC20_AInPort>());
    Ports.push_back(std::make_unique<TBMC_PC20_AOutPort>());
    Ports.push_back(std::make_unique<TBMC_PC20_Digital1bis8>());
    Ports.push_back(std::make_unique<TBMC_PC20_Digital9bis16>());
    Ports.push_back(std::make_unique<TBMC_PC20_Digital17bis24>());
    Ports.push_back(std::make_unique<TBMC_PC20_Digital25bis32>());
    BaseAddress = 0;
    PropagateAddress();
    BuildPinList();
}

void TBMC_PC20::PropagateAddress()
{
    // The cast is unchecked and needs every entry of Ports to be a TBMC_PC20Port. Only the pointer
    // to the control is passed on; the card number goes to the control in SimStart.
    for (auto& port : Ports)
        static_cast<TBMC_PC20Port&>(*port).Karte = Control.get();
}

int32_t TBMC_PC20::ExecuteDialog()
{
    CheckControlForDialog();
    return TActiveXDevice::ExecuteDialog();
}

void TBMC_PC20::getKonfigData()
{
    TActiveXDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    // The number is shown in decimal, and ApplySettings reads it back as decimal.
    AddressText = QString::number(BaseAddress);
    rows->AddEditProp(Translate(QStringLiteral("Gerät")), AddressText, 4, 50);
    rows->AddCaptionProp(Translate(QStringLiteral("Spannung")));
    rows->AddComboProp(Translate(QStringLiteral("Bereich")) + QStringLiteral(" [Jumper]"),
                       JumperRange,
                       {QStringLiteral("10 V"), QStringLiteral(" 5 V"), QStringLiteral(" 2 V"),
                        QStringLiteral(" 1 V")},
                       130);
    // Filled before the return below, because ApplySettings copies Directions to the ports even
    // when the direction rows were not shown. The groups then get back the directions they already
    // have.
    for (int i = 0; i < 4; ++i)
        Directions[i] = DigitalGroup(i).IsInput ? 0 : 1;
    if (DlgRuntimeMode || DlgSimRunning)
        return;
    rows->AddCaptionProp(Translate(QStringLiteral("Richtung")));
    const QStringList directions{Translate(QStringLiteral("Eingang")),
                                 Translate(QStringLiteral("Ausgang"))};
    const char* groups[4] = {" [01..08]", " [09..16]", " [17..24]", " [25..32]"};
    for (int i = 0; i < 4; ++i)
        rows->AddComboProp(Translate(QStringLiteral("Digital")) + QString::fromLatin1(groups[i]),
                           Directions[i], directions, 130);
}

void TBMC_PC20::ApplySettings()
{
    TActiveXDevice::ApplySettings();
    // A number that does not read keeps the card number there was.
    bool ok = false;
    const uint32_t number = AddressText.trimmed().toUInt(&ok);
    // "12" becomes card 12. "1F" is not a decimal number and 70000 does not fit into 16 bits, so
    // both leave the old number in place.
    if (ok && number <= 0xFFFF)
        BaseAddress = uint16_t(number);
    // Keeps the index within the four entries of the range row; -1, a combo box without a
    // selection, becomes 0.
    JumperRange = std::clamp(JumperRange, 0, 3);
    for (int i = 0; i < 4; ++i)
        DigitalGroup(i).SetInput(Directions[i] == 0);
    PropagateAddress();
    BuildPinList();
}

void TBMC_PC20::writeToStream(TWriter& writer)
{
    TActiveXDevice::writeToStream(writer);
    // The range and then the four group directions follow the base class data; readFromStream
    // depends on this order.
    writer.WriteInteger(JumperRange);
    for (int i = 0; i < 4; ++i)
        writer.WriteBoolean(DigitalGroup(i).IsInput);
}

void TBMC_PC20::readFromStream(TReader& reader)
{
    TActiveXDevice::readFromStream(reader);
    JumperRange = reader.ReadInteger();
    // Sets the directions straight on the ports, so the pin list is rebuilt afterwards.
    for (int i = 0; i < 4; ++i)
        DigitalGroup(i).SetInput(reader.ReadBoolean());
    PropagateAddress();
    BuildPinList();
}

void TBMC_PC20::SimStart()
{
    // With card number 0 the control is not even checked, and the base class start is not reached.
    if (BaseAddress == 0 || !CheckControl())
        return;
    Control->SetCardId(BaseAddress);
    Control->SetAnalogInRange(JumperRange);
    // Groups are numbered from 0 here, unlike channels and lines, and 0 stands for input.
    for (int i = 0; i < 4; ++i)
        Control->SetDirection(i, DigitalGroup(i).IsInput ? 0 : 1);
    PropagateAddress();
    // Comes last, so the card has its number, range and directions before the run begins.
    TActiveXDevice::SimStart();
}

void TBMC_PC20::MachEsJetzt()
{
    if (!Running)
        return;
    // An exception ends the exchange for this step only; Running is not changed here, so the next
    // step tries again.
    try {
        TActiveXDevice::MachEsJetzt();
    } catch (const std::exception&) {
        // A control that fails leaves the pins as they are; the circuit runs on.
    }
}
