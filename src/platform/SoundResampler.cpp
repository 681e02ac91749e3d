#include "platform/SoundResampler.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <numbers>
#include <numeric>

struct TResampleFilter {
    uint32_t from, to;
    int taps;    // a step's, a multiple of 8
    int steps;   // between two frames of the file's
    std::vector<int16_t> table;   // steps rows of taps, in units of 2^-kShift
};

namespace {

constexpr int kTapsAtLowerRate = 16;
constexpr int kMostSteps = 256;
constexpr double kCutOff = 0.45;   // of the lower rate
constexpr double kKaiserBeta = 7.0;
constexpr int kShift = 14;         // taps in units of 2^-kShift

// The modified Bessel function of the first kind and order zero, by its series.
double BesselI0(double x)
{
    double sum = 1, term = 1;
    for (int k = 1; k < 40 && term > 1e-12 * sum; ++k) {
        term *= (x / (2 * k)) * (x / (2 * k));
        sum += term;
    }
    return sum;
}

// One frame made of a channel's frames by a step's taps: in blocks of 8, each one multiply-add of
// the vector unit; a filter of the fewest taps, most sounds', as one block the compiler lays out.
int16_t Filtered(const int16_t* frames, const int16_t* row, int taps)
{
    int32_t sum = 0;
    if (taps == kTapsAtLowerRate) {
        for (int j = 0; j < kTapsAtLowerRate; ++j)
            sum += int32_t(frames[j]) * row[j];
    } else {
        for (int j = 0; j < taps; j += 8)
            for (int k = 0; k < 8; ++k)
                sum += int32_t(frames[j + k]) * row[j + k];
    }
    return int16_t(std::clamp((sum + (1 << (kShift - 1))) >> kShift, -32768, 32767));
}

std::shared_ptr<const TResampleFilter> MakeFilter(uint32_t from, uint32_t to)
{
    auto f = std::make_shared<TResampleFilter>();
    f->from = from;
    f->to = to;
    // Lowering the rate, the filter spans about as many of the new rate's frames as raising it
    // spans of the file's: more of the file's, in whole blocks of 8, rounded up where more than
    // two taps over one (rounded down, a rate some way below a multiple of the stream's took
    // loudness from tones below a third of it and let tones above its half be heard, mirrored; a
    // rate up to an eighth above the stream's, as 48 kHz, holds no such tones).
    const int64_t span = (kTapsAtLowerRate * int64_t(from) + to - 1) / to;
    f->taps = int(std::max<int64_t>(kTapsAtLowerRate, (span - 2 + 7) / 8 * 8));
    f->steps = int(std::min<uint32_t>(to / std::gcd(from, to), kMostSteps));
    f->table.resize(size_t(f->taps) * size_t(f->steps));
    const double cut = kCutOff * std::min(from, to) / from;   // in cycles a frame of the file's
    const double half = f->taps / 2;
    const double i0Beta = BesselI0(kKaiserBeta);
    std::vector<double> h(size_t(f->taps));
    for (int s = 0; s < f->steps; ++s) {
        double sum = 0;
        for (int j = 0; j < f->taps; ++j) {
            // Tap j weighs the file's frame j - (half - 1) from the one before the new frame.
            const double x = j - (half - 1) - double(s) / f->steps;
            const double u = x / half;
            const double window = BesselI0(kKaiserBeta * std::sqrt(std::max(0.0, 1 - u * u))) / i0Beta;
            const double sinc = x == 0 ? 1 : std::sin(std::numbers::pi * 2 * cut * x) / (std::numbers::pi * 2 * cut * x);
            h[size_t(j)] = 2 * cut * sinc * window;
            sum += h[size_t(j)];
        }
        int16_t* row = f->table.data() + size_t(s) * size_t(f->taps);
        int total = 0;
        for (int j = 0; j < f->taps; ++j)
            total += row[j] = int16_t(std::lrint(h[size_t(j)] / sum * (1 << kShift)));
        // What rounding lost goes to the largest tap: the row sums to one.
        *std::max_element(row, row + f->taps) += int16_t((1 << kShift) - total);
    }
    return f;
}

// A filter is made in some hundred microseconds; the last four made by a thread are kept.
std::shared_ptr<const TResampleFilter> Filter(uint32_t from, uint32_t to)
{
    static thread_local std::vector<std::shared_ptr<const TResampleFilter>> kept;
    const auto found =
        std::find_if(kept.begin(), kept.end(), [&](const auto& f) { return f->from == from && f->to == to; });
    if (found != kept.end())
        return *found;
    if (kept.size() == 4)
        kept.erase(kept.begin());
    return kept.emplace_back(MakeFilter(from, to));
}

} // namespace

TSoundResampler::TSoundResampler(uint32_t from, uint32_t to, bool mono)
    : m_from(from), m_to(to), m_mono(mono), m_filter(Filter(from, to))
{
    // Silence before the sound, as far as the first frame's filter reaches back.
    const int before = m_filter->taps / 2 - 1;
    for (int c = 0; c < (m_mono ? 1 : 2); ++c)
        m_in[c].assign(size_t(before), 0);
    m_first = -before;
}

int64_t TSoundResampler::Put(const int16_t* stereo, int64_t count, int16_t* out, int64_t room)
{
    for (int c = 0; c < (m_mono ? 1 : 2); ++c) {
        std::vector<int16_t>& in = m_in[c];
        const size_t held = in.size();
        in.resize(held + size_t(count));
        for (int64_t i = 0; i < count; ++i)
            in[held + size_t(i)] = stereo[2 * i + c];
    }
    m_put += count;
    return Make(out, room, std::numeric_limits<int64_t>::max());
}

int64_t TSoundResampler::End(int16_t* out, int64_t room)
{
    // Silence after the sound, as far as the filter of its last frame reaches on (which may take
    // the step after it); the sound ends in the frame of the new rate its last frame of the
    // file's ends in.
    for (int c = 0; c < (m_mono ? 1 : 2); ++c)
        m_in[c].resize(m_in[c].size() + size_t(m_filter->taps / 2 + 1), 0);
    return Make(out, room, (m_put * m_to + m_from - 1) / m_from);
}

int64_t TSoundResampler::Make(int16_t* out, int64_t room, int64_t most)
{
    const TResampleFilter& f = *m_filter;
    const int taps = f.taps;
    const int back = taps / 2 - 1;
    const int64_t held = m_first + int64_t(m_in[0].size());
    const int16_t* const left = m_in[0].data();
    const int16_t* const right = m_in[1].data();
    const double stepsPerFraction = double(f.steps) / m_to;
    const int64_t whole = m_from / m_to, part = m_from % m_to;
    int64_t at = m_at, fraction = m_fraction;
    int64_t made = 0;
    for (const int64_t last = std::min(room, most - m_made); made < last;) {
        // The step nearest to where the frame falls between two of the file's.
        int64_t nearest = at;
        int step = int(double(fraction) * stepsPerFraction + 0.5);
        if (step >= f.steps) {
            ++nearest;
            step = 0;
        }
        if (nearest + taps / 2 >= held)
            break;
        const int16_t* const row = f.table.data() + size_t(step) * size_t(taps);
        const size_t from = size_t(nearest - back - m_first);
        const int16_t l = Filtered(left + from, row, taps);
        out[2 * made] = l;
        out[2 * made + 1] = m_mono ? l : Filtered(right + from, row, taps);
        ++made;
        at += whole;
        fraction += part;
        if (fraction >= m_to) {
            fraction -= m_to;
            ++at;
        }
    }
    m_at = at;
    m_fraction = fraction;
    m_made += made;
    // The frames no later frame's filter reaches.
    const int64_t unwanted = std::clamp<int64_t>(m_at - back - m_first, 0, int64_t(m_in[0].size()));
    for (int c = 0; c < (m_mono ? 1 : 2); ++c)
        m_in[c].erase(m_in[c].begin(), m_in[c].begin() + unwanted);
    m_first += unwanted;
    return made;
}
