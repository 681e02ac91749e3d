/*
 * Cuts received bytes into lines and decodes their hexadecimal fields.
 */
#include "hardware/hygrosens/HygrosensLines.h"

#include "hardware/framework/device/HardwareHelpers.h"

#include <cstring>

namespace {
// Text kept without a line end: far more than a line, far less than a run's traffic.
constexpr qsizetype kMaxPending = 1024;
} // namespace

uint16_t hygrosens::Field(const QString& line, int first, int last)
{
    QString digits;
    // Missing digits are filled in as zeros at the right: positions 4 to 7 of "V010A" read as
    // 0A00, so callers check the line length first.
    for (int position = first; position <= last; ++position)
        digits += position <= line.size() ? line[position - 1] : QLatin1Char('0');
    return HexToWord(digits);
}

float hygrosens::SingleFromWords(uint16_t high, uint16_t low)
{
    const uint32_t bits = uint32_t(high) << 16 | low;
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void THygrosensLineBuffer::Append(const char* data, int32_t count)
{
    const void* zero = std::memchr(data, 0, size_t(count));
    if (zero)
        count = int32_t(static_cast<const char*>(zero) - data);
    m_text += QString::fromLatin1(data, count);
    // Only text without a carriage return is trimmed, so complete lines waiting to be taken are
    // not lost.
    if (m_text.size() > kMaxPending && !m_text.contains(QLatin1Char('\r')))
        m_text = m_text.right(hygrosens::kMaxLine);
}

bool THygrosensLineBuffer::TakeLine(QString& line)
{
    const qsizetype end = m_text.indexOf(QLatin1Char('\r'));
    if (end < 0)
        return false;
    line = m_text.left(qMin(end, qsizetype(hygrosens::kMaxLine)));
    // The whole line goes, including what was cut off beyond kMaxLine, so the excess does not
    // start the next line.
    m_text.remove(0, end + 1);
    return true;
}
