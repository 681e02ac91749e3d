/*
 * Keeps a meter's values, names and display text in step. SetCount sizes values and names
 * together, Rename then changes single names, and Apply merges each decoded frame into what is
 * there.
 */
#include "hardware/meters/MeterChannels.h"

#include "platform/Context.h"

#include <algorithm>
#include <cmath>

void TMeterChannels::SetCount(int count, bool localized)
{
    m_values.assign(static_cast<size_t>(std::max(count, 0)), 0.0);
    m_names.clear();
    m_shortNames.clear();
    const int language = localized ? Ctx().CurrentLanguage : 0;
    const QString name = language == 1 ? QStringLiteral("Channel ")
                       : language == 2 ? QStringLiteral("Canal ")
                                       : QStringLiteral("Kanal ");
    const QString shortName = language == 0 ? QStringLiteral("K") : QStringLiteral("CH");
    for (int n = 1; n <= count; ++n) {
        m_names << name + QString::number(n);
        m_shortNames << shortName + QString::number(n);
    }
}

// Channels count from 1, the lists from 0. A number outside the channels is ignored.
void TMeterChannels::Rename(int channel, const QString& name, const QString& shortName)
{
    if (channel < 1 || channel > Count())
        return;
    m_names[channel - 1] = name;
    m_shortNames[channel - 1] = shortName;
}

// Names, display text and the overload flag stay; ClearDisplay resets the last two.
void TMeterChannels::Zero()
{
    std::fill(m_values.begin(), m_values.end(), 0.0);
}

void TMeterChannels::Apply(const TMeterReading& reading)
{
    // NaN marks a channel the frame does not set: {1.5, NaN} applied to {0, 7} gives {1.5, 7}.
    for (size_t i = 0; i < reading.Values.size() && i < m_values.size(); ++i)
        if (!std::isnan(reading.Values[i]))
            m_values[i] = reading.Values[i];
    // Without a display text, the old text and overload flag both stay.
    if (!reading.Display)
        return;
    m_display = QString::fromStdString(*reading.Display);
    // Kept as a flag, so that the step's read of "ERR" does not search the text.
    m_overload = reading.Overload || m_display.contains(QStringLiteral("O.L"));
}

void TMeterChannels::ClearDisplay()
{
    m_display.clear();
    m_overload = false;
}
