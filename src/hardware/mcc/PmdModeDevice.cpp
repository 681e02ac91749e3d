/*
 * Keeps the input mode, the pins of the analogue port and the board's channel setting in step.
 * SetMode is the common path: the dialog, the settings and the stream all go through it to
 * ApplyConfig, which rebuilds the pins, configures the board and refreshes the pin list. Port 0
 * must be a TPMD1008_AInPort, because AInPort casts it without a check.
 */
#include "hardware/mcc/PmdModeDevice.h"

#include "core/model/Translator.h"
#include "platform/Filer.h"
#include "hardware/framework/device/PinDialog.h"
#include "hardware/framework/device/PinEdit.h"
#include "hardware/mcc/CbwLibrary.h"
#include "hardware/mcc/PmdPorts.h"
#include "ui/PropertySheet.h"

#include <QComboBox>

#include <algorithm>

TPMD1008_AInPort& TPmdModeDevice::AInPort() const
{
    return static_cast<TPMD1008_AInPort&>(*Ports[0]);
}

void TPmdModeDevice::SetMode(bool differential)
{
    Differential = differential;
    ApplyConfig();
}

void TPmdModeDevice::ApplyConfig()
{
    // Leaves the pins and their ranges alone when the channel count already fits, so repeating
    // this at every run start loses nothing.
    AInPort().SetDiffInputs(Differential);
    if (CbwLib().IsLoaded())
        CbwLib().cbSetConfig.Call(cbw::kBoardInfo, BaseAddress, 0, cbw::kAdChannels,
                                  Differential ? 4 : 8);
    ConfigureDirections();
    PropagateAddress();
    BuildPinList();
}

void TPmdModeDevice::getKonfigData()
{
    TPmdDevice::getKonfigData();
    TPropScrollbox* rows = DialogRows();
    if (!rows)
        return;
    AddBoardRow();
    AddDirectionRows();
    rows->AddCaptionProp(Translate(QStringLiteral("Analog")));
    m_dlgMode = Differential ? 1 : 0;
    rows->AddComboProp(Translate(QStringLiteral("Modus")), m_dlgMode,
                       {QStringLiteral("Single-ended"), QStringLiteral("Differential")}, 120);
    m_modeCombo = nullptr;
    // Takes the editor of the last row, so no other row may be added between the mode row and this
    // line.
    if (auto* row = dynamic_cast<TComboPropEditor*>(rows->Rows().back()->Editor)) {
        m_modeCombo = row->Combo;
        QObject::connect(m_modeCombo, &QComboBox::currentIndexChanged, m_modeCombo,
                         [this] { ModeChanged(); });
    }
    InstallPinConfigure(&TPmdModeDevice::ConfigurePin);
}

// Applies the new mode while the dialog is still open, so that the pin editor shows four or eight
// channels at once.
void TPmdModeDevice::ModeChanged()
{
    if (!m_modeCombo)
        return;
    SetMode(m_modeCombo->currentIndex() == 1);
    BuildPinList();
    PinPortDlg().PinEdit->SetPortliste(&Ports);
}

void TPmdModeDevice::ConfigurePin(TPin& pin)
{
    ExecuteRangeDialog(pin, PmdRanges().data(), PmdRanges().size());
}

void TPmdModeDevice::ApplySettings()
{
    TPmdDevice::ApplySettings();
    // The board number and the directions must be in place before SetMode, whose ApplyConfig sends
    // both to the board.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 127));
    ApplyDirectionRows();
    m_modeCombo = nullptr;
    SetMode(m_dlgMode == 1);
}

void TPmdModeDevice::writeToStream(TWriter& writer)
{
    writer.WriteBoolean(Differential);
    TPmdDevice::writeToStream(writer);
}

void TPmdModeDevice::readFromStream(TReader& reader)
{
    // The mode is the first item of the record, as writeToStream puts it, and the pins are rebuilt
    // for it before the base reads the rest.
    SetMode(reader.ReadBoolean());
    TPmdDevice::readFromStream(reader);
}
