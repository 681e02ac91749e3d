// A sound module's WAV file, read at a run's start into frames as the sound server takes them
// (platform/SoundSample.h): a sound taken has a format the server takes and whole frames, no
// more bytes than the file holds.

#include "FuzzSupport.h"

#include "platform/MessageBox.h"
#include "platform/SoundSample.h"

#include <pulse/sample.h>

#include <map>

namespace {

TFuzzReader u8("a sound of 8-bit samples taken");
TFuzzReader s16("a sound of 16-bit samples taken");
TFuzzReader s24("a sound of 24-bit samples taken");
TFuzzReader s32("a sound of 32-bit samples taken");
TFuzzReader float32("a sound of 32-bit floats taken");
TFuzzReader many("a sound of more than two channels taken");
TFuzzReader refused("a file refused as no sound");

// Each format's reader and the bytes of one of its samples.
struct TFormat {
    TFuzzReader* reader;
    int bytes;
};
const std::map<int, TFormat>& ByFormat()
{
    static const std::map<int, TFormat> formats = {{PA_SAMPLE_U8, {&u8, 1}},
                                                   {PA_SAMPLE_S16LE, {&s16, 2}},
                                                   {PA_SAMPLE_S24LE, {&s24, 3}},
                                                   {PA_SAMPLE_S32LE, {&s32, 4}},
                                                   {PA_SAMPLE_FLOAT32LE, {&float32, 4}}};
    return formats;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    const auto sample = ReadSoundSample(WriteFuzzInput(data, size, ".wav"));
    if (!sample) {
        refused.Reached();
        boxes.Clear();
        return 0;
    }
    // What the server takes: up to PA_CHANNELS_MAX channels, up to PA_RATE_MAX frames a second.
    const auto format = ByFormat().find(sample->format);
    if (format == ByFormat().end() || sample->channels < 1 || sample->channels > PA_CHANNELS_MAX ||
        sample->rate < 1 || sample->rate > PA_RATE_MAX || size_t(sample->frames.size()) > size ||
        sample->frames.size() % (format->second.bytes * sample->channels) != 0)
        __builtin_trap();
    format->second.reader->Reached();
    if (sample->channels > 2)
        many.Reached();
    boxes.Clear();
    return 0;
}
