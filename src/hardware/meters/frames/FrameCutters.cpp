#include "hardware/meters/frames/FrameCutters.h"

namespace {

// The read up to its first zero byte.
std::string_view UpToZero(std::string_view bytes)
{
    return bytes.substr(0, bytes.find('\0'));
}

// Appends, dropping the oldest bytes beyond the bound.
void Collect(std::string& text, std::string_view bytes)
{
    text.append(bytes);
    if (text.size() > MaxPendingBytes)
        text.erase(0, text.size() - MaxPendingBytes);
}

} // namespace

void TStxCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, UpToZero(bytes));
    const size_t last = m_text.rfind('\x02');
    if (last == std::string::npos || last == 0)
        return;
    const size_t before = m_text.rfind('\x02', last - 1);
    if (before == std::string::npos)
        return;
    frames.push_back(m_text.substr(before + 1, last - before - 1));
    m_text.erase(0, last);
}

void TLineFeedCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, UpToZero(bytes));
    if (m_text.find('\n') == std::string::npos)
        return;
    frames.push_back(m_text);
    m_text.clear();
}

void TBracketHexCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, bytes);
    for (size_t end = m_text.find(']'); end != std::string::npos; end = m_text.find(']')) {
        // From the character after the opening one up to the one after "]".
        const std::string pairs = m_text.substr(1, end + 1);
        std::string frame;
        for (size_t i = 0; i + 1 < pairs.size(); i += 2) {
            const auto low = static_cast<unsigned char>(pairs[i]);
            const auto high = static_cast<unsigned char>(pairs[i + 1]);
            frame.push_back(static_cast<char>((high * 16 + low) & 0xFF));
        }
        frames.push_back(std::move(frame));
        m_text.erase(0, end + 1);
    }
}

void TSyncNibbleCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, bytes);
    size_t start = 0;
    while (m_text.size() - start >= 2 && (static_cast<unsigned char>(m_text[start]) & 0xF0) != 0x10)
        ++start;
    m_text.erase(0, start);
    if (!m_keepRest) {
        if (m_text.size() > 13) {
            frames.push_back(m_text);
            m_text.clear();
        }
        return;
    }
    while (m_text.size() >= 14) {
        frames.push_back(m_text.substr(0, 14));
        m_text.erase(0, 14);
    }
}

void TFixedLengthCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    for (char c : bytes)
        m_text.push_back(m_mask7 ? static_cast<char>(c & 0x7F) : c);
    while (m_text.size() > 10) {
        if (m_needCrLf && (m_text[9] != '\r' || m_text[10] != '\n')) {
            m_text.clear();
            return;
        }
        frames.push_back(m_text.substr(0, 11));
        m_text.erase(0, 11);
    }
}
