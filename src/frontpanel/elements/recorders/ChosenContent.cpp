#include "frontpanel/elements/recorders/ChosenContent.h"

#include "platform/MessageBox.h"

#include <QFileInfo>

#include <utility>

TChosenContent::TChosenContent(std::function<int64_t()> replacements, std::function<bool()> busy,
                               TTexts texts)
    : m_replacements(std::move(replacements)), m_busy(std::move(busy)), m_texts(std::move(texts)),
      m_atClick(m_replacements())
{
}

bool TChosenContent::TellsBusy(const QString& name) const
{
    if (!m_busy || !m_busy())
        return false;
    MessageDlg(m_texts.busy.arg(name), mtInformation, mbOK);
    return true;
}

bool TChosenContent::MayActOn(const QString& file) const
{
    const QString name = QFileInfo(file).fileName();
    if (TellsBusy(name))
        return false;
    const int64_t asked = m_replacements();
    if (asked == m_atClick)
        return true;
    if (MessageDlg(m_texts.changed.arg(name), mtConfirmation, mbYesNo, 0, mrNo) != mrYes)
        return false;
    // The run stepped while the question stood, as it did while the file was chosen.
    if (TellsBusy(name))
        return false;
    if (m_replacements() != asked) {
        MessageDlg(m_texts.changedAgain.arg(name), mtInformation, mbOK);
        return false;
    }
    return true;
}
