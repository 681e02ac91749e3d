// Garbage on the line: every decoder and frame cutter takes random bytes of any length without
// reading outside them (the sanitizers watch) and without producing an infinite value.
#include "hardware/meters/frames/AnnunciatorFrames.h"
#include "hardware/meters/frames/DigitFrames.h"
#include "hardware/meters/frames/EnvironmentFrames.h"
#include "hardware/meters/frames/FrameCutters.h"
#include "hardware/meters/frames/FreeTextFrames.h"
#include "hardware/meters/frames/MetexHidFrames.h"
#include "hardware/meters/frames/NibbleFrames.h"
#include "hardware/meters/frames/RangeFunctionFrames.h"
#include "hardware/meters/frames/SegmentFrames.h"
#include "hardware/meters/frames/TextLineFrames.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

// Throws random bytes at the decoders and fails if any value comes out infinite; NaN is let
// through. Each round decodes one raw string directly, then hands the same string to the cutters
// and decodes whatever frames they produce. The stateful decoders and the cutters live through all
// rounds, so each also meets whatever state earlier garbage left in it.
TEST(MeterGarbageTest, RandomBytesNeitherCrashNorGiveInfiniteValues)
{
    THC608Frames hc608;
    TVC1008Frames vc1008;
    TVC870Frames vc870;
    // The last three lambdas hold references, so their decoders must outlive this table and keep
    // their state between calls.
    const std::function<std::optional<TMeterReading>(std::string_view)> decoders[] = {
        DecodeAnemometer8903, DecodeHygrometer8711, DecodeManometer82xxx, DecodeSartorius,
        [](std::string_view f) { return DecodeThermometer8851(f, 2); },
        [](std::string_view f) { return DecodeMetex(f, 1); },
        [](std::string_view f) { return DecodeMetex(f, 4); }, DecodeVC6x0, DecodePR506,
        DecodeGDM70x, DecodeVC350, DecodeVC6x5, DecodeMS1280, DecodeLX1108, DecodeDPM8xx,
        DecodeBenningMM10, DecodeVC8x0, DecodeDT4000ZC, DecodeVA18B, DecodeVC9x0, DecodeUT803,
        DecodeUT70B, DecodeUT70D, DecodeVC850, DecodeMetexHid,
        [&](std::string_view f) { return hc608.Decode(f); },
        [&](std::string_view f) { return vc1008.Decode(f); },
        [&](std::string_view f) { return vc870.Decode(f); }};
    TStxCutter stx;
    TLineFeedCutter lf;
    TBracketHexCutter hex;
    TSyncNibbleCutter dt(false), va(true);
    TFixedLengthCutter dpm(false, true), benning(true, false);

    // The fixed seed gives the same bytes on every run, so the round printed with a failure can be
    // reproduced.
    std::mt19937 random(46);
    std::vector<std::string> frames;
    for (int round = 0; round < 3000; ++round) {
        // Lengths run from 0 to 47, so empty input is covered too.
        std::string bytes(random() % 48, '\0');
        for (char& c : bytes) // mostly printable, now and then a control or high byte
            c = char(random() % 4 == 0 ? random() % 256 : 0x20 + random() % 0x60);
        for (const auto& decode : decoders) {
            const auto reading = decode(bytes);
            if (!reading)
                continue;
            for (double v : reading->Values) {
                EXPECT_FALSE(std::isinf(v)) << round;
            }
        }
        frames.clear();
        stx.Cut(bytes, frames);
        lf.Cut(bytes, frames);
        hex.Cut(bytes, frames);
        dt.Cut(bytes, frames);
        va.Cut(bytes, frames);
        dpm.Cut(bytes, frames);
        benning.Cut(bytes, frames);
        // Results are dropped here: cut frames are decoded only to exercise the memory accesses,
        // and their values are not checked for infinity.
        for (const std::string& frame : frames)
            for (const auto& decode : decoders)
                decode(frame);
    }
}
