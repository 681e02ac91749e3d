#pragma once
// Meters whose frames are not marked by a pause: their frames are cut out of the bytes as they
// arrive, by sync bytes, delimiters or a fixed length. Each cutter keeps what it has not cut
// yet (bounded, so a meter that never sends a frame end cannot grow it).

#include <string>
#include <string_view>
#include <vector>

inline constexpr size_t MaxPendingBytes = 4096;

// GDM 70x, DMM 750: a frame is the text between the last two STX bytes; the bytes after the last
// STX wait for the next one. Each read counts up to its first zero byte.
class TStxCutter {
public:
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    std::string m_text;
};

// VC 635/655/675: everything up to a read that brings a LF is one frame. Each read counts up to
// its first zero byte.
class TLineFeedCutter {
public:
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    std::string m_text;
};

// VC 608: hexadecimal character pairs in brackets, turned into the frame's bytes.
class TBracketHexCutter {
public:
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    std::string m_text;
};

// Frames of 14 bytes whose first byte has the high four bits 1 (0x10 to 0x1F); bytes before
// such a byte are dropped. `keepRest`: the bytes after a frame start the next one (VA18B);
// otherwise everything collected is one frame (DT 4000 ZC).
class TSyncNibbleCutter {
public:
    explicit TSyncNibbleCutter(bool keepRest) : m_keepRest(keepRest) {}
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    bool m_keepRest;
    std::string m_text;
};

// Frames of 11 bytes (panel meters, Benning MM10). `mask7`: every byte's bit 7 cleared.
// `needCrLf`: a frame must end in CR LF, otherwise everything collected is dropped (the meter
// is out of step and the next bytes begin afresh).
class TFixedLengthCutter {
public:
    TFixedLengthCutter(bool mask7, bool needCrLf) : m_mask7(mask7), m_needCrLf(needCrLf) {}
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    bool m_mask7;
    bool m_needCrLf;
    std::string m_text;
};
