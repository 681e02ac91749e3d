/*
 * Turns fault bits into a message for the user and a status text. m_told collects the bits already
 * told; Note returns early for those, and Clear empties bits and text together so that a new run
 * starts without old faults.
 */
#include "hardware/modules/ModuleFaults.h"

#include "platform/Context.h"
#include "platform/MessageBox.h"

void TModuleFaults::Note(uint8_t fault, const QString& deviceName, int32_t com)
{
    // The early return leaves the status alone too: after silent, garbled and silent again, it
    // still shows the garbled text.
    if ((m_told & fault) == fault)
        return;
    m_told = uint8_t(m_told | fault);
    // A carriage return in the name would break the sentence and the box title.
    const QString name = QString(deviceName).replace(QLatin1Char('\r'), QLatin1Char(' '));
    if (fault & kSilent)
        m_status = Lang3Q("Das Gerät %1 an COM %2 antwortet nicht. Die Anfrage wird wiederholt; "
                          "die Pins behalten ihre Werte.",
                          "The device %1 on COM %2 gives no answer. The request is repeated; the "
                          "pins keep their values.",
                          "L'appareil %1 sur COM %2 ne donne pas de réponse. La demande est "
                          "répétée ; les broches gardent leurs valeurs.")
                       .arg(name)
                       .arg(com);
    else
        m_status = Lang3Q("Das Gerät %1 an COM %2 sendet unlesbare Antworten. Sie werden "
                          "verworfen; die Pins behalten ihre Werte.",
                          "The device %1 on COM %2 sends answers that cannot be read. They are "
                          "dropped; the pins keep their values.",
                          "L'appareil %1 sur COM %2 envoie des réponses illisibles. Elles sont "
                          "rejetées ; les broches gardent leurs valeurs.")
                       .arg(name)
                       .arg(com);
    // The box appears after the step, so the exchange that noted the fault can finish first.
    MessageBoxAfterStep(m_status, name, mtWarning);
}

void TModuleFaults::Clear()
{
    m_told = 0;
    m_status.clear();
}
