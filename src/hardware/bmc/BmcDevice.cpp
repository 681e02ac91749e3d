/*
 * Ties a text address to a run of the device: SimStart claims the control for Address, opens it
 * and hands it to the ports, and SimStop undoes these steps in reverse. Between runs Address comes
 * from the dialog, the stream or the ini section. Derived classes shape the dialog through the
 * protected constructor and add their own ports.
 */
#include "hardware/bmc/BmcDevice.h"

#include "platform/Context.h"
#include "platform/Filer.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>
#include <exception>

const TDeviceDescription TBMC_Device::Description{
    .Name = "TBMC_Device",
    .Prefix = {"bmc-"},
    .PaletteName = {"BMC\rBMC Device"},
    .Caption = {"BMC Device"}};

TBMC_Device::TBMC_Device() : TBMC_Device(15, false) {}

TBMC_Device::TBMC_Device(int32_t addressLength, bool pinButton)
    : m_addressLength(addressLength), m_pinButton(pinButton)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("BMC Device");
    OutputCount = 0;
    BaseAddress = 0;
}

void TBMC_Device::getKonfigData()
{
    TDriverDevice::getKonfigData();
    if (!m_pinButton)
        if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog))
            dialog->PinBtn->hide();
    if (TPropScrollbox* rows = DialogRows())
        rows->AddEditProp(QStringLiteral("Open"), Address, m_addressLength, 120);
}

void TBMC_Device::ApplySettings()
{
    TDriverDevice::ApplySettings();
    PropagateAddress();
    BuildPinList();
}

void TBMC_Device::writeToStream(TWriter& writer)
{
    TDriverDevice::writeToStream(writer);
    writer.WriteString(Address);
}

void TBMC_Device::readFromStream(TReader& reader)
{
    // Reads in the order writeToStream writes, base data first and then Address; both must change
    // together.
    TDriverDevice::readFromStream(reader);
    Address = reader.ReadString();
    PropagateAddress();
    BuildPinList();
}

void TBMC_Device::writeToIni(TIniFile& ini, const QString& section)
{
    WriteAddressKeys(ini, section, Address);
}

void TBMC_Device::readFromIni(TIniFile& ini, const QString& section)
{
    Address = ReadAddressKey(ini, section, QString());
}

void TBMC_Device::SimStart()
{
    Control = m_claim.Take(Address);
    if (!CheckDriver(Control != nullptr))
        return;
    // An exception from Open counts as a refusal, so both end in the same message.
    bool opened = false;
    try {
        opened = Control->Open(Address);
    } catch (const std::exception&) {
        opened = false;
    }
    if (!CheckService(opened, Lang3Q("Das Gerät \"%1\" lässt sich nicht öffnen.",
                                     "The device \"%1\" cannot be opened.",
                                     "Impossible d'ouvrir l'appareil \"%1\".")
                                  .arg(Address))) {
        // The ports have not been given the control yet, so only this pointer needs clearing; the
        // claim keeps the address until Release or the next Take.
        Control = nullptr;
        return;
    }
    HandLibadxControl(Ports, Control);
    PropagateAddress();
    TDriverDevice::SimStart();
}

void TBMC_Device::SimStop()
{
    TDriverDevice::SimStop();
    // The ports lose their pointer before the claim is released, because the release may close the
    // control.
    HandLibadxControl(Ports, nullptr);
    Control = nullptr;
    m_claim.Release();
}

void TBMC_Device::MachEsJetzt()
{
    if (!Running)
        return;
    try {
        TDriverDevice::MachEsJetzt();
    } catch (const std::exception&) {
        // The circuit runs on; the pins keep their values.
    }
}
