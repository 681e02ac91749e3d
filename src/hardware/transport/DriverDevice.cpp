/*
 * Decides what the user hears when a device's driver, control or service is missing or a call
 * fails, and how often. Two memories last for one run: m_toldThisRun for the presence checks and
 * m_runFault for faults during the steps. Failed calls pass from ReportCallFailure to
 * ReportRunFault, which keeps the first text and shows it after the step. SimStop clears both
 * memories, so the next run can report again.
 */
#include "hardware/transport/DriverDevice.h"

#include "hardware/framework/device/HardwareHelpers.h"
#include "platform/Context.h"
#include "platform/IniFile.h"
#include "platform/MessageBox.h"
#include "ui/PropertySheet.h"
#include "ui/SettingsDialog.h"

#include <QToolButton>

// CheckDriver and CheckService share this one flag, so a device that fails both checks shows only
// the first message of the run. The flag is set before tell runs, so a check repeated while the
// message is up stays quiet.
bool TDriverDevice::TellOnce(bool present, const std::function<void()>& tell)
{
    if (!present && !m_toldThisRun) {
        m_toldThisRun = true;
        tell();
    }
    return present;
}

bool TDriverDevice::CheckDriver(bool present)
{
    return TellOnce(present, [this] { ShowDriverNeeded(Name, NeededLibrary()); });
}

bool TDriverDevice::CheckService(bool present, const QString& reason)
{
    return TellOnce(present, [&] {
        // A carriage return in Name becomes a space, which keeps the caption on one line.
        MessageBoxText(reason, QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')), mbOK,
                       mtWarning);
    });
}

bool TDriverDevice::CheckDriverForDialog(bool present)
{
    // Neither reads nor sets m_toldThisRun, so opening the dialog does not use up the run's own
    // message.
    if (!present)
        ShowDriverNeeded(Name, NeededLibrary());
    return present;
}

int32_t TDriverDevice::DeclineDialog(int32_t result)
{
    // The cast gives null for no dialog or one of another type; then only result is passed back.
    if (auto* dialog = dynamic_cast<TDefault_Dlg*>(SettingsDialog)) {
        dialog->PropScrollbox->Clear();
        dialog->PinBtn->hide();
    }
    return result;
}

void TDriverDevice::WriteAddressKeys(TIniFile& ini, const QString& section,
                                     const QString& address) const
{
    ini.WriteString(section, QStringLiteral("Name"), Name);
    ini.WriteString(section, QStringLiteral("ADDRESS"), address);
}

QString TDriverDevice::ReadAddressKey(const TIniFile& ini, const QString& section,
                                      const QString& fallback)
{
    return ini.ReadString(section, QStringLiteral("ADDRESS"), fallback);
}

void TDriverDevice::SimStop()
{
    // The base stops first, so a fault it reports while stopping is still measured against this
    // run's memory and then forgotten with it.
    TIOInterface::SimStop();
    m_toldThisRun = false;
    m_runFault.clear();
}

void TDriverDevice::MachEsJetzt()
{
    if (Running || !StepsOnlyWhileRunning)
        TIOInterface::MachEsJetzt();
}

void TDriverDevice::ReportCallFailure(const char* function, std::optional<int64_t> code)
{
    // ReportRunFault checks this too; returning here saves building the text when a call fails in
    // every step.
    if (!m_runFault.isEmpty())
        return;
    const QString call = QString::fromLatin1(function);
    if (code)
        ReportRunFault(Lang3Q("Der Aufruf %1 der Treiberbibliothek meldet den Fehler %2. Die "
                              "Pins behalten ihre Werte; die Simulation läuft weiter.",
                              "The driver library's call %1 reports error %2. The pins keep "
                              "their values; the simulation goes on.",
                              "L'appel %1 de la bibliothèque du pilote signale l'erreur %2. Les "
                              "broches gardent leurs valeurs ; la simulation continue.")
                           .arg(call)
                           .arg(*code));
    else
        ReportRunFault(Lang3Q("Der Aufruf %1 des Treibers ist nicht möglich. Die Pins behalten "
                              "ihre Werte; die Simulation läuft weiter.",
                              "The driver's call %1 cannot be made. The pins keep their "
                              "values; the simulation goes on.",
                              "L'appel %1 du pilote n'est pas possible. Les broches gardent "
                              "leurs valeurs ; la simulation continue.")
                           .arg(call));
}

void TDriverDevice::ReportRunFault(const QString& text)
{
    // An empty m_runFault means that no fault was told, so an empty text cannot be stored as one
    // and is refused.
    if (!m_runFault.isEmpty() || text.isEmpty())
        return;
    m_runFault = text;
    MessageBoxAfterStep(text, QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                        mtWarning);
}

void TDriverDevice::ReportRunFault(const char* german, const char* english, const char* french)
{
    if (m_runFault.isEmpty())
        ReportRunFault(Lang3Q(german, english, french));
}

void LinkPorts(TDriverDevice& device)
{
    // Ports of other classes are skipped. The link is a plain pointer that owns nothing, and a
    // port added later stays unlinked until this runs again.
    for (auto& port : device.Ports)
        if (auto* linked = dynamic_cast<TDriverPort*>(port.get()))
            linked->Device = &device;
}
