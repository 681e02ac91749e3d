/*
 * Scans the converter's channels over I2C and shows the counts as pin voltages. MachEsJetzt waits
 * out the request delay, then lets the port's scanner make a step, which reaches the chip through
 * Transfer, and updates the pin of the scanner's current channel. Scan state and request time are
 * kept in the port, while the reference and the delay belong to the device. The disabled flag of a
 * pin is set in its own small dialog and asked for again in each step.
 */
#include "hardware/usbdev/KorvanAdc.h"

#include "core/model/SettingsFields.h"
#include "core/model/Translator.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/usbdev/Ch341Library.h"
#include "hardware/usbdev/UsbDevHelp.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/Filer.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>

#include <algorithm>

TKORVAN_ADC_Port::TKORVAN_ADC_Port()
{
    Name = QStringLiteral("ADC");
    // The pin index is the channel number in the scan: 0 to 7 single-ended, 8 to 11 differential
    // (DIF01, DIF23, DIF45, DIF67). Changing the order of these loops would mix up the channels.
    for (int ch = 0; ch < 8; ++ch)
        AddPin(QStringLiteral("Single ended CH") + QString::number(ch),
               QStringLiteral("CH") + QString::number(ch), -2.047L, 4.095L, true);
    for (int ch = 0; ch < 8; ch += 2)
        AddPin(QStringLiteral("Differential CH%1-CH%2").arg(ch).arg(ch + 1),
               QStringLiteral("DIF%1%2").arg(ch).arg(ch + 1), -4.095L, 4.095L, true);
    SetInput(true);
}

const TDeviceDescription TKORVAN_ADC::Description{
    .Name = "TKORVAN_ADC",
    .Ports = {ClassEntry<TKORVAN_ADC_Port>()},
    .Prefix = {"ADC-"},
    .PaletteName = {"Korvan\rUSB ADC"},
    .Caption = {"ADC"},
    .HelpContext = kUsbDevHelpContext,
    .Category = TPaletteCategory::Korvan,
    .MakerFiles = {"CH341DLL.DLL"}};

TKORVAN_ADC::TKORVAN_ADC() : TCh341Device(Ch341Lib(), 255)
{
    Describe(Description);
    ClearPorts();
    Name = QStringLiteral("USB ADC");
    Ports.push_back(std::make_unique<TKORVAN_ADC_Port>());
    BaseAddress = 0;
    BuildPinList();
    PropagateAddress();
}

void TKORVAN_ADC::getKonfigData()
{
    TCh341Device::getKonfigData();
    InstallPinConfiguration();
}

void TKORVAN_ADC::DescribeSettings(TSettingsFields& fields)
{
    TCh341Device::DescribeSettings(fields);
    fields.Caption(Translate(QStringLiteral("Optionen")));
    fields.Add(RefCmp, TStreamKind::Integer).Spin(QStringLiteral("REFCMP [mV]"), 1, 5200, 60);
    fields.Add(RequestDelay, TStreamKind::Integer)
        .Spin(Lang3Q("Abfragepause [ms]", "Request Delay [ms]", "Pause entre requêtes [ms]"), 0,
              1000, 60);
}

void TKORVAN_ADC::InstallPinConfiguration()
{
    PinPortDlg().PinEdit->OnConfigure = [this](TPinEdit* editor) {
        TPin* pin = editor->SelectedPin();
        if (!pin)
            return;
        TDefault_Dlg dialog;
        dialog.HelpContext = 0;
        dialog.setWindowTitle(pin->Description);
        dialog.PinBtn->hide();
        bool disabled = TKORVAN_ADC_Port::Disabled(*pin);
        dialog.PropScrollbox->AddCheckProp(Translate(QStringLiteral("Kanal deaktivieren")),
                                           disabled);
        // The flag is written only on OK, so cancelling leaves the channel as it was.
        if (dialog.Execute() == mrOk)
            pin->Params[0] = disabled ? 1 : 0;
        InstallPinConfiguration();
    };
}

void TKORVAN_ADC::ApplySettings()
{
    // The same limits as in the dialog's spin fields, enforced here for the stored values too.
    RefCmp = std::clamp(RefCmp, 1, 5200);
    RequestDelay = std::clamp(RequestDelay, 0, 1000);
    TCh341Device::ApplySettings();
}

void TKORVAN_ADC::SimStart()
{
    if (!CheckLibrary())
        return;
    PropagateAddress();
    Opened(Ch341Lib().CH341OpenDevice.Call(BaseAddress));
    Ch341Lib().CH341SetStream.Call(BaseAddress, 2);
    TCh341Device::SimStart();
    // Disabled channels start the run at 0 V, so they do not show an earlier reading.
    for (auto& pin : Port().Pins)
        if (TKORVAN_ADC_Port::Disabled(*pin))
            SetPinValue(*pin, 0.0L);
}

void TKORVAN_ADC::SimStop()
{
    StopAndClose(Ch341Lib());
}

int32_t TKORVAN_ADC::Transfer(int32_t ch)
{
    TKORVAN_ADC_Port& port = Port();
    // The request is the converter's address and the command byte for the channel; the two bytes
    // read back form the count.
    uint8_t request[2] = {korvan::kAdcAddress, port.Scan.Command(ch)};
    uint8_t answer[2] = {};
    const auto ok = Ch341Lib().CH341StreamI2C.Call(port.BaseAddress, 2, request, 2, answer);
    // Both a call that could not be made and one that returned 0 count as failed. The scan then
    // gets a count of 0.
    if (!ok || !*ok) {
        NotAnswering();
        return 0;
    }
    return korvan::AdcCount(answer[0], answer[1]);
}

void TKORVAN_ADC::MachEsJetzt()
{
    if (!Running || !Ch341Lib().IsLoaded())
        return;
    TKORVAN_ADC_Port& port = Port();
    IClock& clock = Clock();
    const int64_t now = clock.PerformanceCounter();
    // If the counter has gone backwards, the delay starts again from now instead of blocking until
    // the old time is reached.
    if (now < port.LastRequest)
        port.LastRequest = now;
    // Counter ticks to milliseconds: 50,000 ticks at 10,000,000 per second are 5 ms. With
    // RequestDelay 0, no pass is held back.
    const double elapsedMs =
        double(now - port.LastRequest) / double(clock.PerformanceFrequency()) * 1000.0;
    if (elapsedMs < double(RequestDelay))
        return;
    // Noted before the transfer, so the delay runs from request to request and includes the
    // transfer time.
    port.LastRequest = now;
    const auto enabled = [&port](int32_t ch) {
        return !TKORVAN_ADC_Port::Disabled(*port.Pins[size_t(ch)]);
    };
    port.Scan.Step([this](int32_t ch) { return Transfer(ch); }, enabled);
    const auto cur = size_t(port.Scan.Current);
    // Counts are taken as millivolts, then scaled by the reference: a count of 2000 gives 2.0 V
    // with RefCmp 4095 and about 2.442 V with 5000.
    SetPinValue(*port.Pins[cur],
                Extended(port.Scan.Stored[cur]) / 1000.0L * (Extended(RefCmp) / 4095.0L));
}
