#pragma once
// The text protocol of HYGROSENS sensor buses: lines ended by a carriage return, an
// identification line "I…" naming a sensor and value lines "V" + channel (two hexadecimal
// digits) + value (four hexadecimal digits, more for a 32-bit value). Positions are 1-based
// characters of the line; positions beyond its end read as "0"; characters that are no
// hexadecimal digits count as 0.

#include <QString>
#include <cstdint>

namespace hygrosens {

// The longest line taken; the rest of a longer line is dropped.
constexpr int kMaxLine = 50;

// Characters first .. last as a hexadecimal number (its last four digits).
uint16_t Field(const QString& line, int first, int last);
// A 16-bit field taken as two's complement.
constexpr int32_t Signed(uint16_t raw)
{
    return raw > 32767 ? int32_t(raw) - 65536 : int32_t(raw);
}
// The single-precision number whose bits are high word, low word.
float SingleFromWords(uint16_t high, uint16_t low);

} // namespace hygrosens

// Received text cut into lines: bytes up to a zero byte are taken, every complete line can be
// taken out; text without a line end is kept for the next bytes, bounded so that a peer that
// never ends its lines cannot grow it without end.
class THygrosensLineBuffer {
public:
    void Append(const char* data, int32_t count);
    // The next complete line (without its carriage return, cut to kMaxLine); false when none.
    bool TakeLine(QString& line);
    const QString& Pending() const { return m_text; }

private:
    QString m_text;
};
