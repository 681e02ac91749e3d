/*
 * Carries pin values between the simulated circuit and an ActiveX control for modules with digital
 * and analog lines. A device's constructor builds its ports and lends each a raw pointer to the
 * device's control. In a running step the device first polls the control, then its base class step
 * follows, and the ports read or write through that pointer. Output ports remember the last value
 * they sent and forget it in their own SimStart, so a run has to start there before steps send
 * only changes. A port without a control does nothing.
 */
#include "hardware/bmc/MemAnalog.h"

#include "hardware/bmc/BmcRows.h"
#include "hardware/framework/device/HardwareHelpers.h"
#include "hardware/framework/kit/NumberedPins.h"
#include "platform/Context.h"

#include <algorithm>
#include <cmath>

// --- Ports ---------------------------------------------------------------------------------------

TMemDigitalOut::TMemDigitalOut(const QString& name, int count, const char* pinPrefix,
                               const QString& described)
{
    Name = name;
    AddNumberedPins(*this, count, pinPrefix, described, 0.0L, 5.0L, false);
    SetInput(false);
}

void TMemDigitalOut::SimStart()
{
    TDOutPort::SimStart();
    // No pattern of these at most eight pins equals -1, so the first step of a run writes even
    // when all pins are low and the word is 0.
    m_lastWritten = -1;
}

// Packs the pins into one word and compares it with the last one sent. After a 5 has gone out,
// another 5 causes no call, while a 4 sends the whole word again.
void TMemDigitalOut::MachEsJetzt()
{
    if (!Control)
        return;
    const int32_t bits = GetPinsAsWord();
    if (bits == m_lastWritten)
        return;
    Control->WriteDigital(2, bits);
    // Stored only after the write, so a write that throws is tried again in the next step.
    m_lastWritten = bits;
}

TMemDigitalIn::TMemDigitalIn(const QString& name, int count, const char* pinPrefix,
                             const QString& described, int32_t mask)
    : m_mask(mask)
{
    Name = name;
    AddNumberedPins(*this, count, pinPrefix, described, 0.0L, 5.0L, false);
    SetInput(true);
}

void TMemDigitalIn::MachEsJetzt()
{
    // The mask drops the bits that do not count before the pins are set: with 0xFF a reading of
    // 0x1F3 becomes 0xF3.
    if (Control)
        SetPinsFromWord(uint16_t(Control->ReadDigital(1) & m_mask));
}

TMemAnalogIn::TMemAnalogIn()
{
    Name = AnalogInputsName();
    AddNumberedPins(*this, 16, "AI", Lang3Q("Analog IN", "Analogue IN", "Analogue IN"), -5.0L, 5.0L,
                    false);
    SetInput(true);
}

void TMemAnalogIn::MachEsJetzt()
{
    if (!Control)
        return;
    // Pins count from 0 and the control's channels from 1, so pin 0 takes channel 1 and pin 15
    // channel 16. Each channel is a separate call; if one throws, the earlier pins already have
    // new values and the later ones keep their old ones.
    for (size_t k = 0; k < Pins.size(); ++k)
        SetPinValue(*Pins[k], Control->ReadAnalog(int32_t(k + 1)));
}

TMemAnalogOut::TMemAnalogOut()
{
    Name = Lang3Q("Analogausgänge", "Analogue outputs", "Sorties analogiques");
    AddPin(Lang3Q("Analog OUT1", "Analogue OUT1", "Analogique OUT1"), QStringLiteral("AO1"), -5.0L,
           5.0L, false);
    SetInput(false);
}

void TMemAnalogOut::SimStart()
{
    TAOutPort::SimStart();
    // -99 lies outside the limits of -5 and 5, so the first numeric value of a run is always sent,
    // 0 V included.
    for (auto& pin : Pins)
        pin->SentValue = -99.0L;
}

void TMemAnalogOut::MachEsJetzt()
{
    if (!Control || Pins.empty())
        return;
    TPin& pin = *Pins[0];
    const Extended value = GetPinValue(pin);
    // NaN passes through std::clamp and equals nothing, so without this test it would be written
    // to the module in every step.
    if (std::isnan(value))
        return;
    // The pin keeps its value; the module gets it limited to its range.
    const Extended limited = std::clamp(value, -5.0L, 5.0L);
    // The limited value is compared, not the pin's own: a pin that goes from 6 V to 7 V gives 5 V
    // both times and causes no second write.
    if (limited == pin.SentValue)
        return;
    Control->WriteAnalog(1, float(limited));
    pin.SentValue = limited;
}

TBMCMEMADFO_Relais::TBMCMEMADFO_Relais()
    : TMemDigitalOut(Lang3Q("Relais", "Relays", "Relais"), 8, "R",
                     Lang3Q("Relais ", "Relay ", "Relais "))
{
}

TBMCMEMADFO_Opto::TBMCMEMADFO_Opto()
    : TMemDigitalIn(Lang3Q("Optoeingänge", "Opto inputs", "Entrées opto"), 8, "D",
                    QStringLiteral("Opto IN"), 0xFFFF)
{
}

TBMCMEMADDA_DOUT::TBMCMEMADDA_DOUT()
    : TMemDigitalOut(Lang3Q("Digitalausgänge", "Digital outputs", "Sorties digitales"), 4, "DO",
                     QStringLiteral("DOut "))
{
}

TBMCMEMADDA_DIN::TBMCMEMADDA_DIN()
    : TMemDigitalIn(Lang3Q("Digitaleingänge", "Digital inputs", "Entrées digitales"), 4, "DI",
                    QStringLiteral("DIn "), 0xFF)
{
}

// --- Devices -------------------------------------------------------------------------------------

TMemAnalogDevice::TMemAnalogDevice(const QString& classId) : TActiveXDevice(classId)
{
    ClearPorts();
    // The control may be missing. The device still gets its ports and can be edited in the
    // circuit; only the calls to the control are left out.
    if (Control)
        Control->SetDisableErrors(true);
}

template <class TPort>
void TMemAnalogDevice::AddPort()
{
    auto port = std::make_unique<TPort>();
    // The pointer is borrowed and set only here, so the control has to exist before AddPort runs
    // and must outlast the port's use of it.
    port->Control = Control.get();
    Ports.push_back(std::move(port));
}

int32_t TMemAnalogDevice::ExecuteDialog()
{
    if (!CheckControlForDialog())
        return DeclineDialog(0);
    return TActiveXDevice::ExecuteDialog();
}

void TMemAnalogDevice::getKonfigData()
{
    TActiveXDevice::getKonfigData();
    if (TPropScrollbox* rows = DialogRows())
        AddBmcAddressRow(*this, *rows);
}

void TMemAnalogDevice::ApplySettings()
{
    // The order matters: the address text is converted before PropagateAddress passes the number
    // on, and the pin list is rebuilt last.
    TActiveXDevice::ApplySettings();
    BaseAddress = HexToWord(AddressText);
    PropagateAddress();
    BuildPinList();
}

void TMemAnalogDevice::readFromStream(TReader& reader)
{
    TActiveXDevice::readFromStream(reader);
    PropagateAddress();
}

void TMemAnalogDevice::SimStart()
{
    // Leaving here keeps the base class from starting the run and the lines below from using a
    // null control.
    if (!CheckControl())
        return;
    TActiveXDevice::SimStart();
    Control->SetCardId(BaseAddress);
    PropagateAddress();
    ResetPins();
    // Restarts the 50 ms wait, so the first poll is not timed from a stamp left by an earlier run.
    m_poll.Start();
}

void TMemAnalogDevice::MachEsJetzt()
{
    if (!Running)
        return;
    // A poll that throws also skips the ports for this step. Its time stamp is then not renewed,
    // so the poll is tried again in the next step.
    try {
        m_poll.Step(*Control);
        TActiveXDevice::MachEsJetzt();
    } catch (const std::exception&) {
        // A control that fails leaves the pins as they are; the circuit runs on.
    }
}

const TDeviceDescription TBMCMEMADFO::Description{
    .Name = "TBMCMEMADFO",
    .Ports = {ClassEntry<TBMCMEMADFO_Relais>(), ClassEntry<TBMCMEMADFO_Opto>(),
              ClassEntry<TBMCMEMADFO_AIN>(), ClassEntry<TBMCMEMADFO_AOUT>()},
    .Prefix = {"meM-ADfo-"},
    .PaletteName = {"BMC\rmeM-ADfo"},
    .Caption = {"BMC meM-ADfo"},
    .Category = TPaletteCategory::BMC};

// The base constructor has already emptied the port list and set up the control. BuildPinList
// comes last so that it finds all four ports.
TBMCMEMADFO::TBMCMEMADFO() : TMemAnalogDevice(kMemAdfoClassId)
{
    Describe(Description);
    Name = QStringLiteral("BMC meM-ADfo");
    AddPort<TBMCMEMADFO_Relais>();
    AddPort<TBMCMEMADFO_Opto>();
    AddPort<TBMCMEMADFO_AIN>();
    AddPort<TBMCMEMADFO_AOUT>();
    BaseAddress = 0;
    if (Control)
        Control->SetCardId(0);
    PropagateAddress();
    BuildPinList();
}

const TDeviceDescription TBMCMEMADDA::Description{
    .Name = "TBMCMEMADDA",
    .Ports = {ClassEntry<TBMCMEMADDA_AIN>(), ClassEntry<TBMCMEMADDA_AOUT>(),
              ClassEntry<TBMCMEMADDA_DIN>(), ClassEntry<TBMCMEMADDA_DOUT>()},
    .Prefix = {"meM-ADDA-"},
    .PaletteName = {"BMC\rmeM-ADDA"},
    .Caption = {"BMC meM-ADDA"},
    .Category = TPaletteCategory::BMC};

TBMCMEMADDA::TBMCMEMADDA() : TMemAnalogDevice(kMemAddaClassId)
{
    Describe(Description);
    Name = QStringLiteral("BMC\rmeM-ADDA");
    AddPort<TBMCMEMADDA_AIN>();
    AddPort<TBMCMEMADDA_AOUT>();
    AddPort<TBMCMEMADDA_DIN>();
    AddPort<TBMCMEMADDA_DOUT>();
    BaseAddress = 0;
    if (Control)
        Control->SetCardId(0);
    PropagateAddress();
    BuildPinList();
}

const TDeviceDescription TBMC_USB_AD12::Description{
    .Name = "TBMC_USB_AD12",
    .Ports = {ClassEntry<TBMCMEMADDA_AIN>(), ClassEntry<TBMCMEMADDA_AOUT>(),
              ClassEntry<TBMCMEMADDA_DIN>(), ClassEntry<TBMCMEMADDA_DOUT>()},
    .Prefix = {"USB-AD12-"},
    .PaletteName = {"BMC\rUSB-AD12"},
    .Caption = {"BMC USB-AD12"},
    .Category = TPaletteCategory::BMC};

// The ports, card number and pin list come ready from TBMCMEMADDA's constructor; only the
// description and the name are replaced, so a change to the ports there applies here too.
TBMC_USB_AD12::TBMC_USB_AD12()
{
    Describe(Description);
    Name = QStringLiteral("BMC\rUSB-AD12");
}
