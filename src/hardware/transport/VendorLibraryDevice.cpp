#include "hardware/transport/VendorLibraryDevice.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"
#include "platform/VendorLibrary.h"

bool TVendorLibraryDevice::LibraryReady()
{
    return m_library.Load();
}

QString TVendorLibraryDevice::StatusMessage() const
{
    return m_library.IsLoaded() ? m_callFailure : m_library.LastError();
}

void TVendorLibraryDevice::ReportCallFailure(const char* function, std::optional<int64_t> code)
{
    if (!m_callFailure.isEmpty())
        return;
    const QString name = QString(Name).replace(QLatin1Char('\r'), QLatin1Char(' '));
    const QString call = QString::fromLatin1(function);
    if (code)
        m_callFailure = Lang3Q("Der Aufruf %1 der Treiberbibliothek meldet den Fehler %2. Die "
                               "Pins behalten ihre Werte; die Simulation läuft weiter.",
                               "The driver library's call %1 reports error %2. The pins keep "
                               "their values; the simulation goes on.",
                               "L'appel %1 de la bibliothèque du pilote signale l'erreur %2. Les "
                               "broches gardent leurs valeurs ; la simulation continue.")
                            .arg(call)
                            .arg(*code);
    else
        m_callFailure = Lang3Q("Der Treiberbibliothek fehlt die Funktion %1. Die Pins behalten "
                               "ihre Werte; die Simulation läuft weiter.",
                               "The driver library lacks the function %1. The pins keep their "
                               "values; the simulation goes on.",
                               "La bibliothèque du pilote n'a pas la fonction %1. Les broches "
                               "gardent leurs valeurs ; la simulation continue.")
                            .arg(call);
    MessageBoxAfterStep(m_callFailure, name, mtWarning);
}

void TVendorLibraryDevice::SimStop()
{
    TDriverDevice::SimStop();
    m_callFailure.clear();
}

void LinkPorts(TVendorLibraryDevice& device)
{
    for (auto& port : device.Ports)
        if (auto* linked = dynamic_cast<TVendorLibraryPort*>(port.get()))
            linked->Device = &device;
}
