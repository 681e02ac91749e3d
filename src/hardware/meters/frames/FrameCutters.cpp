/*
 * Cuts the bytes a meter sends into frames. Each Cut call adds the new bytes to m_text, appends
 * the complete frames to the caller's vector without clearing it, and erases the used front part,
 * so that the rest waits for the next call. The cutters differ in how they recognise a frame: by a
 * delimiter, by numbered bytes or by length.
 */
#include "hardware/meters/frames/FrameCutters.h"

#include <algorithm>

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
    // This runs before the search for frames, so a single read longer than the bound loses its
    // first bytes uncut.
    if (text.size() > MaxPendingBytes)
        text.erase(0, text.size() - MaxPendingBytes);
}

} // namespace

void TStxCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, UpToZero(bytes));
    const size_t last = m_text.rfind('\x02');
    // Position 0 has nothing before it: last - 1 would wrap round and the next search would find
    // the same STX again.
    if (last == std::string::npos || last == 0)
        return;
    const size_t before = m_text.rfind('\x02', last - 1);
    if (before == std::string::npos)
        return;
    frames.push_back(m_text.substr(before + 1, last - before - 1));
    // The last STX stays in front as the opening of the next frame: STX AB STX CD gives AB and
    // leaves STX CD.
    m_text.erase(0, last);
}

void TLineFeedCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    Collect(m_text, UpToZero(bytes));
    size_t start = 0;
    for (size_t end = m_text.find('\n'); end != std::string::npos;
         end = m_text.find('\n', start)) {
        frames.push_back(m_text.substr(start, end + 1 - start));
        start = end + 1;
    }
    m_text.erase(0, start);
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
    constexpr size_t Length = 14;
    auto position = [this](size_t i) {
        return size_t(static_cast<unsigned char>(m_text[i]) >> 4);
    };
    Collect(m_text, bytes);
    size_t start = 0;
    while (start < m_text.size()) {
        if (position(start) != 1) {
            ++start;
            continue;
        }
        // How many bytes from `start` on follow in order.
        size_t run = 1;
        while (run < Length && start + run < m_text.size()
               && position(start + run) == run + 1)
            ++run;
        if (run == Length) {
            frames.push_back(m_text.substr(start, Length));
            start = m_keepRest ? start + Length : m_text.size();
        } else if (start + run == m_text.size()) {
            break; // in order so far: the rest has not arrived yet
        } else {
            // Only the first byte of a run is numbered 1. With positions 1 2 3 1 the run is 3, and
            // the search goes on at the second 1.
            start += run; // out of order: the next frame can begin no earlier
        }
    }
    m_text.erase(0, start);
}

void TFixedLengthCutter::Cut(std::string_view bytes, std::vector<std::string>& frames)
{
    constexpr size_t Length = 11;
    for (char c : bytes)
        m_text.push_back(m_mask7 ? static_cast<char>(c & 0x7F) : c);
    size_t start = 0;
    for (;;) {
        if (m_outOfStep) {
            const size_t end = m_text.find("\r\n", start);
            if (end == std::string::npos) {
                // Keep a last CR: its LF may come with the next read.
                start = std::max(start, m_text.size() - (m_text.ends_with('\r') ? 1 : 0));
                break;
            }
            start = end + 2;
            m_outOfStep = false;
        }
        if (m_text.size() - start < Length)
            break;
        if (!m_needCrLf
            || (m_text[start + Length - 2] == '\r' && m_text[start + Length - 1] == '\n')) {
            frames.push_back(m_text.substr(start, Length));
            start += Length;
        } else {
            // The start stays put, so the search for CR LF covers these 11 bytes too. If a frame
            // lost one byte, its CR LF sits at offsets 8 and 9, and the next cut begins at offset
            // 10.
            m_outOfStep = true;
        }
    }
    // At most 10 bytes, or a single CR when out of step, outlive a call, so this text needs no
    // Collect.
    m_text.erase(0, start);
}
