/*
 * Carries the board number and the configuration from the settings to the ports, and runs the
 * ports in a step. BaseAddress is the shared state: the code here that loads it calls
 * PropagateAddress afterwards, because ports address the board through their own copy. Derived
 * modules supply ApplyConfig, which SimStart runs before the base class starts, and may supply
 * DirectionPorts, which feeds both the dialog rows and the configuration of the module.
 */
#include "hardware/mcc/PmdDevice.h"

#include "core/model/Translator.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/mcc/CbwLibrary.h"
#include "hardware/mcc/PmdPorts.h"
#include "hardware/framework/kit/DeviceSettings.h"
#include "ui/PropertySheet.h"

#include <algorithm>

TPmdDevice::TPmdDevice() : TVendorLibraryDevice(CbwLib())
{
    LibraryReady();
}

void TPmdDevice::PropagateAddress()
{
    TVendorLibraryDevice::PropagateAddress();
    LinkPorts(*this);
}

int32_t TPmdDevice::ExecuteDialog()
{
    if (!CheckLibraryForDialog())
        return 2;
    return TVendorLibraryDevice::ExecuteDialog();
}

// The ports get their address first, then the module is configured, and only then does the base
// start the run.
void TPmdDevice::SimStart()
{
    PropagateAddress();
    ApplyConfig();
    TVendorLibraryDevice::SimStart();
    CheckLibrary();
}

void TPmdDevice::MachEsJetzt()
{
    // A port's pause lets the circuit keep stepping, so this can be called again while an exchange
    // is under way; such a step is dropped.
    if (Busy || AnyPortBusy())
        return;
    if (StepOrder.empty()) {
        TVendorLibraryDevice::MachEsJetzt();
        return;
    }
    // With StepOrder {2, 0} port 2 runs before port 0 and other ports do not run at all; an index
    // past the list is skipped.
    for (size_t index : StepOrder)
        if (index < Ports.size())
            Ports[index]->MachEsJetzt();
}

void TPmdDevice::writeToIni(TIniFile& ini, const QString& section)
{
    WriteDeviceKey(ini, section, Name, BaseAddress);
}

void TPmdDevice::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadDeviceKey(ini, section);
    PropagateAddress();
}

void TPmdDevice::readFromStream(TReader& reader)
{
    TVendorLibraryDevice::readFromStream(reader);
    PropagateAddress();
    BuildPinList();
}

void TPmdDevice::AddBoardRow()
{
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(Translate(QStringLiteral("Gerät")) + QStringLiteral(" (InstaCal Bd#)"),
                           DlgAddress, BoardList(), 100);
}

void TPmdDevice::AddDirectionRows()
{
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    rows->AddCaptionProp(Translate(QStringLiteral("Digital")));
    const QStringList directions{Translate(QStringLiteral("Eingang")),
                                 Translate(QStringLiteral("Ausgang"))};
    const auto ports = DirectionPorts();
    // Sized once before the loop, because each row edits its own element and a growing vector
    // would move the elements away.
    m_dlgDirections.assign(ports.size(), 0);
    for (size_t i = 0; i < ports.size(); ++i) {
        m_dlgDirections[i] = ports[i].second->IsInput ? 0 : 1;
        rows->AddComboProp(ports[i].first, m_dlgDirections[i], directions, 120);
    }
}

// Pairs rows and ports by position, so DirectionPorts must give the same order as when the rows
// were built. Without rows the vector is empty and no direction changes.
void TPmdDevice::ApplyDirectionRows()
{
    const auto ports = DirectionPorts();
    for (size_t i = 0; i < ports.size() && i < m_dlgDirections.size(); ++i)
        ports[i].second->SetInput(m_dlgDirections[i] == 0);
}

TPmdPort* TPmdDevice::PmdPort(size_t index) const
{
    return static_cast<TPmdPort*>(Ports[index].get());
}

void TPmdDevice::ConfigureDirections()
{
    if (!CbwLib().IsLoaded())
        return;
    for (const auto& [caption, port] : DirectionPorts()) {
        // Set here because TPmdModeDevice::ApplyConfig calls this before PropagateAddress, and
        // ApplyDirection would otherwise use the port's old board number.
        port->BaseAddress = BaseAddress;
        port->ApplyDirection();
    }
}

// Works on a copy of the index, so cancelling leaves the pin as it was. The count must be at least
// 1, since the clamp needs an upper bound of 0 or more.
void ExecuteRangeDialog(TPin& pin, const TCbwRange* ranges, size_t count)
{
    QStringList texts;
    for (size_t i = 0; i < count; ++i)
        texts << QString::fromLatin1(ranges[i].Text);
    int32_t range = std::clamp(pin.Params[1], 0, int32_t(count) - 1);
    if (!ExecutePinDialog(pin, [&](TPropScrollbox& rows) {
            rows.AddComboProp(Translate(QStringLiteral("Bereich")), range, texts, 100);
            return std::function<void()>();
        }))
        return;
    pin.Params[1] = range;
    pin.Max = ranges[size_t(range)].Volts;
    pin.Min = -pin.Max;
}
