/*
 * Opens the device's own COM port at run start, shares that one line object with its shifting
 * ports and drops it again at run end. Dialog and ini set BaseAddress, which reaches the line at
 * the next SimStart.
 */
#include "hardware/kolter/VModulBase.h"

#include "core/model/Translator.h"
#include "hardware/transport/OwnLine.h"
#include "platform/SerialLine.h"
#include "ui/PropertySheet.h"

#include <algorithm>

void TVModulBase::HandLineToPorts()
{
    for (auto& port : Ports)
        if (auto* linePort = dynamic_cast<TModuleLinePort*>(port.get()))
            linePort->Line = Line;
}

void TVModulBase::SimStart()
{
    // A line left from an earlier run is closed first, so the port is free when it is opened again
    // below.
    if (Line)
        Line->Close();
    Line.reset();
    TIOInterface::SimStart();
    if (BaseAddress != 0)
        Line = OpenOwnLine(BaseAddress, Name);
    if (Line && UsbModule()) {
        Line->ApplyFrame(TSerialFrame{256000, 7, 0, 0});
        THandshakeLines lines(Line);
        InitUsbLines(lines);
    }
    // Runs even when no line was opened, so the ports then hold nullptr instead of an old line.
    HandLineToPorts();
}

void TVModulBase::SimStop()
{
    TIOInterface::SimStop();
    if (Line)
        Line->Close();
    Line.reset();
    HandLineToPorts();
}

void TVModulBase::getKonfigData()
{
    TIOInterface::getKonfigData();
    ComList = ComChoices(19, Translate(QStringLiteral("Kein")));
    if (TPropScrollbox* rows = DialogRows())
        rows->AddComboProp(QStringLiteral("COM"), DlgAddress, ComList, kComChoiceWidth);
}

void TVModulBase::ApplySettings()
{
    // 25 becomes 19, and -1 becomes 0, which opens no port.
    BaseAddress = uint16_t(std::clamp(DlgAddress, 0, 19));
    TIOInterface::ApplySettings();
    PropagateAddress();
}

void TVModulBase::writeToIni(TIniFile& ini, const QString& section)
{
    WriteOwnLineKeys(ini, section, Name, BaseAddress);
}

void TVModulBase::readFromIni(TIniFile& ini, const QString& section)
{
    BaseAddress = ReadOwnLineCom(ini, section);
    PropagateAddress();
}
