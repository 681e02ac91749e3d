#include "hardware/usbdev/RunFault.h"

#include "platform/MessageBox.h"

void TRunFault::Tell(const QString& deviceName, const QString& text)
{
    if (m_told)
        return;
    m_told = true;
    m_text = text;
    MessageBoxAfterStep(text, QString(deviceName).replace(QLatin1Char('\r'), QLatin1Char(' ')),
                        mtWarning);
}
