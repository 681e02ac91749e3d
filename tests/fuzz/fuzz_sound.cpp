// A sound module's WAV file, read and converted to the stream's 16-bit stereo at 44.1 kHz
// (platform/SoundSample.h): a sound played holds whole frames, about as many as its rate makes
// of what the file holds, at most ten minutes; a format refused is one no sound module plays.

#include "FuzzSupport.h"

#include "platform/MessageBox.h"
#include "platform/SoundSample.h"

#include <QtEndian>

#include <map>

namespace {

TFuzzReader u8("a sound of 8-bit samples played");
TFuzzReader s16("a sound of 16-bit samples played");
TFuzzReader s24("a sound of 24-bit samples played");
TFuzzReader s32("a sound of 32-bit samples played");
TFuzzReader float32("a sound of 32-bit floats played");
TFuzzReader many("a sound of more than two channels played");
TFuzzReader resampled("a sound of another rate played");
TFuzzReader refused("a format refused");
TFuzzReader nothing("a file that is no sound");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    const TSoundFrames sound = SoundOfWave(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    const TSoundFormat& f = sound.format;
    if (sound.refused) {
        if (sound.played)
            __builtin_trap();
        refused.Reached();
    } else if (!sound.played) {
        nothing.Reached();
    } else {
        static const std::map<int, TFuzzReader*> readers = {{8, &u8}, {16, &s16}, {24, &s24}, {32, &s32}};
        const auto reader = f.tag == 3 ? &float32 : readers.count(f.bits) ? readers.at(f.bits) : nullptr;
        // What the file holds, in frames, at most; brought to the stream's rate.
        const double held = double(size) / (f.channels * (f.bits / 8));
        if (!reader || f.channels < 1 || f.channels > 32 || f.rate < 1 || f.rate > 384000 || !sound.samples ||
            double(sound.frames) > held * kSoundModuleRate / f.rate + 1 || sound.frames > size_t(kSoundModuleRate) * 600)
            __builtin_trap();
        reader->Reached();
        if (f.channels > 2)
            many.Reached();
        if (f.rate != kSoundModuleRate)
            resampled.Reached();
    }
    boxes.Clear();
    return 0;
}
