// A sample file (".smp") played back by the sampler: loaded into its working file when "RUN"
// rises with "P/R" low, then one frame per step on its outputs, once through and in a loop.
// Then the input's bytes, taken as values, are recorded and saved when "RUN" falls: into the
// sample file, or, where it cannot be written, kept under a new name in the Data folder.

#include "FuzzSupport.h"

#include "components/file/FileBlock.h"
#include "components/file/Sampler.h"
#include "core/model/Iobt.h"
#include "platform/Clock.h"
#include "platform/Context.h"
#include "platform/MessageBox.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <memory>

namespace {

TFuzzReader played("sample frames on the outputs");
TFuzzReader saved("a recording saved to the sample file");
TFuzzReader kept("a recording kept where the sample file cannot be written");

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    TScopedMessageResponder& boxes = FuzzSetUp();
    static TScopedFakeClock* clock = new TScopedFakeClock();
    // The channel count comes from the input's length, so that frames of every width are met.
    const int channels = 1 + int(size % TBTSampler::kMaxChannels);
    TBTSampler sampler;
    sampler.SetInputCount(channels + 2);
    sampler.SetOutputCount(channels + 2);
    sampler.PeriodMs = 1;
    sampler.RecordToFile = true;
    sampler.Loop = size % 2 == 0;
    const QString input = WriteFuzzInput(data, size, ".smp");
    sampler.SampleFile = input;
    TBauteilPin run;
    TBauteilPin play;
    std::array<TBauteilPin, TBTSampler::kMaxChannels> values;
    run.Value = 5;
    play.Value = 0;
    sampler.Inputs[size_t(TBTSampler::InRun)]->SetSource(&run);
    sampler.Inputs[size_t(TBTSampler::InPlayRecord)]->SetSource(&play);
    for (int k = 0; k < channels; ++k)
        sampler.Inputs[size_t(TBTSampler::InFirstChannel + k)]->SetSource(&values[size_t(k)]);
    sampler.SimReset();
    const size_t steps = std::min<size_t>(size / 4 + 4, 4096);
    for (size_t k = 0; k < steps; ++k) {
        sampler.Calculate();
        for (int k = 0; k < channels; ++k)
            if (sampler.Outputs[size_t(k)]->Value != 0)
                played.Reached();
        clock->clock.AdvanceMs(1);
    }

    // Recorded: each frame holds the input's next bytes as values.
    run.Value = 0;
    sampler.Calculate();
    play.Value = 5;
    run.Value = 5;
    const size_t frames = std::min<size_t>(size / (4 * size_t(channels)), 1024);
    for (size_t frame = 0; frame <= frames; ++frame) {
        for (size_t k = 0; k < size_t(channels); ++k) {
            const size_t at = 4 * (frame * size_t(channels) + k);
            values[k].Value = at + 4 <= size ? qFromLittleEndian<float>(data + at) : 0.0f;
        }
        sampler.Calculate();
        clock->clock.AdvanceMs(1);
    }
    // The sample file is written, or its name is a folder's, so that the recording is kept.
    const bool writable = size % 3 != 0;
    const QString target = Ctx().ProgramFolder + (writable ? QStringLiteral("saved.smp")
                                                           : QStringLiteral("kept.smp"));
    sampler.SampleFile = target;
    if (writable)
        QFile::remove(target);
    else
        QDir().mkpath(target);
    run.Value = 0;
    sampler.Calculate();
    const qint64 recorded = qint64(frames + 1) * 4 * channels;
    if (writable && QFileInfo(target).size() == recorded)
        saved.Reached();
    QDir folder(FileWrites::DataFolder());
    for (const QString& copy : folder.entryList({QStringLiteral("kept-*.SMP")}, QDir::Files)) {
        if (!writable && QFileInfo(folder.filePath(copy)).size() == recorded)
            kept.Reached();
        folder.remove(copy);
    }
    sampler.SimEnd();
    boxes.Clear();
    return 0;
}
