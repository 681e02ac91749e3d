// What a large video's pictures cost the media process: its decoding (TMediaDecoder, as the
// process runs it) of an 8192 x 8192 picture (big-8k.mkv, one picture) and of 8K video
// (uhd-8k.mp4, 7680 x 4320, two pictures), each into a player's box, as a player opens and plays
// it: opened to its first picture ("open_ms"), sought to its middle and shown ("seek_ms"), then
// played from its start to its end ("play_ms", and per picture decoded "picture_ms"). Each
// measurement runs in a process of its own, as the media process is one: the counters are its
// processor time (user and system, what two busy processors have to give), the pages it touched
// first ("faults", each mapped and cleared by the system) and its peak resident memory
// ("peak_mb", with what this program itself maps).
//
// Boxes: Small is a media player element as it is made (124 x 92 shown), Full a player of
// 1920 x 1080.
//
// Run (Release build): build/bench/bench_media_large_video

#include "MediaDecoder.h"

#include "common/BenchMain.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

struct TCost {
    double openMs = 0, seekMs = 0, playMs = 0;
    double pictures = 0, faults = 0, peakMb = 0;
    bool ok = false;
};

double CpuMs()
{
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    return double(used.ru_utime.tv_sec + used.ru_stime.tv_sec) * 1e3 +
           double(used.ru_utime.tv_usec + used.ru_stime.tv_usec) / 1e3;
}

double PeakMb()
{
    FILE* status = std::fopen("/proc/self/status", "r");
    char line[256];
    long kb = 0;
    while (status && std::fgets(line, sizeof line, status))
        if (std::strncmp(line, "VmHWM:", 6) == 0)
            kb = std::strtol(line + 6, nullptr, 10);
    if (status)
        std::fclose(status);
    return double(kb) / 1024;
}

// One open, seek and play, in the process that calls it.
TCost Measure(const std::string& file, const std::string& reader, int width, int height)
{
    TCost cost;
    TMediaDecoder decoder;
    decoder.SetBox(width, height);
    TMediumBytes bytes;
    bytes.fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat s {};
    if (bytes.fd < 0 || ::fstat(bytes.fd, &s) != 0)
        return cost;
    bytes.size = s.st_size;
    media_wire::TFault fault;
    int w = 0, h = 0;
    const auto ending = file.substr(file.rfind('.') + 1);
    double at = CpuMs();
    if (!decoder.Open(std::move(bytes), reader, ending, &fault, &w, &h) || decoder.pictures.empty())
        return cost;
    cost.openMs = CpuMs() - at;
    at = CpuMs();
    decoder.Seek(decoder.LengthMs() / 2);
    while (decoder.pictures.empty() && decoder.Step()) {
    }
    cost.seekMs = CpuMs() - at;
    at = CpuMs();
    decoder.Seek(0);
    size_t pictures = 0;
    while (decoder.Step() || !decoder.pictures.empty()) {
        pictures += decoder.pictures.size();
        decoder.pictures.clear();
    }
    cost.playMs = CpuMs() - at;
    cost.pictures = double(pictures);
    rusage used{};
    ::getrusage(RUSAGE_SELF, &used);
    cost.faults = double(used.ru_minflt);
    cost.peakMb = PeakMb();
    cost.ok = pictures > 0;
    return cost;
}

// Measure in a child process, whose cost alone is counted.
TCost MeasureApart(const std::string& file, const std::string& reader, int width, int height)
{
    int pipe[2];
    if (::pipe(pipe) != 0)
        return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        const TCost cost = Measure(file, reader, width, height);
        [[maybe_unused]] const ssize_t n = ::write(pipe[1], &cost, sizeof cost);
        ::_exit(0);
    }
    ::close(pipe[1]);
    TCost cost;
    if (child < 0 || ::read(pipe[0], &cost, sizeof cost) != ssize_t(sizeof cost))
        cost = {};
    ::close(pipe[0]);
    if (child > 0)
        ::waitpid(child, nullptr, 0);
    return cost;
}

void BM_LargeVideo(benchmark::State& state, const char* medium, const char* reader, int width, int height)
{
    const std::string file = std::string(TAVRINOL_MEDIA_FIXTURES "/") + medium;
    TCost sum;
    int runs = 0;
    for (auto _ : state) {
        const TCost cost = MeasureApart(file, reader, width, height);
        if (!cost.ok) {
            state.SkipWithError("the video was not decoded");
            return;
        }
        sum.openMs += cost.openMs;
        sum.seekMs += cost.seekMs;
        sum.playMs += cost.playMs;
        sum.pictures += cost.pictures;
        sum.faults += cost.faults;
        sum.peakMb = std::max(sum.peakMb, cost.peakMb);
        ++runs;
    }
    state.counters["open_ms"] = sum.openMs / runs;
    state.counters["seek_ms"] = sum.seekMs / runs;
    state.counters["play_ms"] = sum.playMs / runs;
    state.counters["picture_ms"] = sum.playMs / sum.pictures;
    state.counters["faults"] = sum.faults / runs;
    state.counters["peak_mb"] = sum.peakMb;
}

BENCHMARK_CAPTURE(BM_LargeVideo, Big8k/Small, "big-8k.mkv", "matroska", 124, 92)
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeVideo, Big8k/Full, "big-8k.mkv", "matroska", 1920, 1080)
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeVideo, Uhd8k/Small, "uhd-8k.mp4", "mov", 124, 92)
    ->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_LargeVideo, Uhd8k/Full, "uhd-8k.mp4", "mov", 1920, 1080)
    ->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return RunBenchmarks(argc, argv, TBenchApp::Core);
}
