/*
 * Shows the first fault of a run and keeps its text; m_told drops later ones until Reset.
 */
#include "hardware/usbdev/RunFault.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"

void TRunFault::Tell(const QString& deviceName, const QString& text)
{
    if (m_told)
        return;
    m_told = true;
    m_text = text;
    // A carriage return in the name becomes a space to keep the caption on one line.
    MessageBoxAfterStep(text, QString(deviceName).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                        mtWarning);
}

void TRunFault::Tell(const QString& deviceName, const char* german, const char* english,
                     const char* french)
{
    if (!m_told)
        Tell(deviceName, Lang3Q(german, english, french));
}
