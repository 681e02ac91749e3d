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

// VC 635/655/675: each line up to and including its LF is one frame; what follows waits for the
// next LF. Each read counts up to its first zero byte.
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

// DT 4000 ZC and VA18B: frames of 14 bytes, each byte carrying its position (1 to 14) in its
// high four bits. A frame is cut only where 14 bytes follow in that order; a byte out of order
// is dropped with what came before it, and the search goes on at the next byte whose high bits
// are 1, so a lost byte or noise costs only the frame it hit. `keepRest`: the bytes after a
// frame start the next one; otherwise what a read brings after a frame is dropped.
class TSyncNibbleCutter {
public:
    explicit TSyncNibbleCutter(bool keepRest = true) : m_keepRest(keepRest) {}
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    bool m_keepRest;
    std::string m_text;
};

// Frames of 11 bytes (panel meters, Benning MM10). `mask7`: every byte's bit 7 cleared.
// `needCrLf`: a frame ends in CR LF. A cut that does not means the meter is out of step:
// everything up to the next CR LF is dropped and counting begins afresh after it, so one lost
// or extra byte costs only the frames it hit. Without `needCrLf` every 11 bytes are a frame.
class TFixedLengthCutter {
public:
    TFixedLengthCutter(bool mask7, bool needCrLf) : m_mask7(mask7), m_needCrLf(needCrLf) {}
    void Cut(std::string_view bytes, std::vector<std::string>& frames);

private:
    bool m_mask7;
    bool m_needCrLf;
    bool m_outOfStep = false;
    std::string m_text;
};
