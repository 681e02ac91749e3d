#pragma once
// Brings a sound module's sound from its file's rate to its stream's, once, as it is read: a
// Kaiser-windowed sinc of at least 16 taps at the lower rate (more of the file's frames where the
// rate is lowered, in whole blocks of 8), cut at 45 % of the lower rate, at most 256 steps between
// two frames of the file's (the exact ones where the rates make fewer). A tone up to a third of
// the lower rate keeps its loudness within 2 %, with what is made besides it 50 dB down; one from
// 60 % of the lower rate on is 50 dB down, not mirrored. Integer arithmetic of 16-bit taps, each
// step's summing to one, so that a steady value stays what it is; a sound of one channel is
// resampled once for both.

#include <cstdint>
#include <memory>
#include <vector>

struct TResampleFilter;

class TSoundResampler {
public:
    // From `from` to `to` frames a second (1 to 384000); `mono`: the two channels it is given hold
    // the same (a sound of one channel), whose left one is resampled for both.
    TSoundResampler(uint32_t from, uint32_t to, bool mono);

    // Takes `count` interleaved stereo frames, the sound's next; writes at most `room` frames of
    // the new rate to `out` and returns how many.
    int64_t Put(const int16_t* stereo, int64_t count, int16_t* out, int64_t room);
    // After the sound's last frames: what they still make, up to the frame of the new rate the
    // sound ends in.
    int64_t End(int16_t* out, int64_t room);

private:
    // Makes frames as far as the frames held reach, at most `most` in all.
    int64_t Make(int16_t* out, int64_t room, int64_t most);

    uint32_t m_from, m_to;
    bool m_mono;
    std::shared_ptr<const TResampleFilter> m_filter;
    std::vector<int16_t> m_in[2];   // the file's frames still wanted, from m_first on
    int64_t m_first = 0;            // the first one's place in the sound
    int64_t m_put = 0;              // frames taken
    int64_t m_made = 0;             // frames made
    int64_t m_at = 0;               // the next frame made: at m_at + m_fraction / m_to of the file's
    int64_t m_fraction = 0;
};
