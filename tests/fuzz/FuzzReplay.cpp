// The test run's driver of a fuzz target, built with the test compiler and linked to the same
// objects as the tests: it feeds the target every file of its corpus, then inputs made from
// them by small seeded changes until the given number of inputs has run. The same seed gives
// the same inputs, so a failure repeats; the input being run lies in a file that the driver
// names at its start, so a crashing one can be kept. Long coverage-guided runs are
// scripts/fuzz.sh's (libFuzzer, clang).
//   fuzz_<target> [-runs=N] [-seed=S] [-last=<file>] <corpus folder>...
// A missing or empty corpus folder, fewer than one input or a declared reader (TFuzzReader)
// that the unchanged corpus never reached fails the run.

#include "FuzzSupport.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

using Bytes = std::vector<uint8_t>;

// Values that readers treat specially: sizes and counts at their edges.
constexpr uint32_t kInteresting[] = {0, 1, 0x7F, 0x80, 0xFF, 0x100, 0x7FFF, 0x8000, 0xFFFF,
                                     0x10000, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu};

Bytes Mutate(const std::vector<Bytes>& corpus, std::mt19937& random)
{
    auto pick = [&](size_t n) { return n == 0 ? size_t(0) : size_t(random() % n); };
    // A stretch of at most `longest` bytes of a non-empty block, as its first and end iterators.
    auto stretch = [&](const Bytes& block, size_t longest) {
        const size_t at = pick(block.size());
        const size_t n = std::min(block.size() - at, 1 + pick(longest));
        return std::pair(block.begin() + std::ptrdiff_t(at), block.begin() + std::ptrdiff_t(at + n));
    };
    Bytes input = corpus[pick(corpus.size())];
    const int changes = 1 + int(random() % 4);
    for (int c = 0; c < changes; ++c) {
        switch (random() % 8) {
        case 0: // flip a bit
            if (!input.empty())
                input[pick(input.size())] ^= uint8_t(1u << (random() % 8));
            break;
        case 1: // a random byte
            if (!input.empty())
                input[pick(input.size())] = uint8_t(random());
            break;
        case 2: { // an edge value over 1, 2 or 4 bytes
            if (input.empty())
                break;
            const uint32_t value = kInteresting[pick(std::size(kInteresting))];
            const size_t width = size_t(1) << (random() % 3);
            const size_t at = pick(input.size());
            for (size_t i = 0; i < width && at + i < input.size(); ++i)
                input[at + i] = uint8_t(value >> (8 * i));
            break;
        }
        case 3: // insert bytes
            input.insert(input.begin() + std::ptrdiff_t(pick(input.size() + 1)), 1 + pick(8),
                         uint8_t(random()));
            break;
        case 4: { // erase a stretch
            if (input.empty())
                break;
            const auto [first, end] = stretch(input, 16);
            input.erase(first, end);
            break;
        }
        case 5: // cut the end off
            input.resize(pick(input.size() + 1));
            break;
        case 6: { // repeat a stretch
            if (input.empty())
                break;
            const auto [first, end] = stretch(input, 64);
            const Bytes piece(first, end);
            input.insert(input.begin() + std::ptrdiff_t(pick(input.size() + 1)), piece.begin(), piece.end());
            break;
        }
        default: { // splice in a stretch of another corpus file
            const Bytes& other = corpus[pick(corpus.size())];
            if (other.empty())
                break;
            const auto [first, end] = stretch(other, 256);
            input.resize(pick(input.size() + 1));
            input.insert(input.end(), first, end);
            break;
        }
        }
    }
    return input;
}

Bytes ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Refuses a run that would check nothing: no corpus folder, an empty one, no input to run, a
// target that names no reader its corpus must reach.
int Refuse(const std::string& why)
{
    std::fprintf(stderr, "fuzz replay: %s\n", why.c_str());
    return 1;
}

std::string Joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ", ") + name;
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    long runs = 1000;
    unsigned seed = 1;
    std::string last = "fuzz-last-input";
    std::vector<std::filesystem::path> files;
    int folders = 0;
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strncmp(arg, "-runs=", 6) == 0)
            runs = std::strtol(arg + 6, nullptr, 10);
        else if (std::strncmp(arg, "-seed=", 6) == 0)
            seed = unsigned(std::strtoul(arg + 6, nullptr, 10));
        else if (std::strncmp(arg, "-last=", 6) == 0)
            last = arg + 6;
        else if (!std::filesystem::is_directory(arg))
            return Refuse(std::string("no corpus folder ") + arg);
        else {
            const size_t before = files.size();
            for (const auto& entry : std::filesystem::directory_iterator(arg))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            if (files.size() == before)
                return Refuse(std::string("the corpus folder ") + arg + " holds no file");
            ++folders;
        }
    }
    if (folders == 0)
        return Refuse("no corpus folder given");
    if (runs < 1)
        return Refuse("a run of " + std::to_string(runs) + " inputs checks nothing");
    if (DeclaredFuzzReaders().empty())
        return Refuse("the target names no reader that its corpus must reach");
    // Opening a project makes its folder the current one: the name is fixed before any input.
    last = std::filesystem::absolute(last).string();
    std::sort(files.begin(), files.end());
    std::vector<Bytes> corpus;
    for (const auto& file : files)
        corpus.push_back(ReadAll(file));
    // The corpus is read whole, unchanged, before the first change of it.
    runs = std::max(runs, long(corpus.size()));
    std::printf("fuzz replay: %zu corpus files, %ld inputs, seed %u; the input being run is in %s\n",
                files.size(), runs, seed, last.c_str());
    std::fflush(stdout);

    std::mt19937 random(seed);
    for (long run = 0; run < runs; ++run) {
        const Bytes input = size_t(run) < corpus.size() ? corpus[size_t(run)] : Mutate(corpus, random);
        {
            std::ofstream out(last, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(input.data()), std::streamsize(input.size()));
        }
        // A buffer of the input's own size, so that a read past its end is caught.
        const std::unique_ptr<uint8_t[]> data(new uint8_t[input.size()]);
        std::copy(input.begin(), input.end(), data.get());
        LLVMFuzzerTestOneInput(data.get(), input.size());
        if (size_t(run) + 1 == corpus.size()) {
            const std::vector<std::string> unreached = UnreachedFuzzReaders();
            if (!unreached.empty())
                return Refuse("the corpus, read unchanged, never reached: " + Joined(unreached));
            std::printf("fuzz replay: the corpus reached %s\n", Joined(DeclaredFuzzReaders()).c_str());
            std::fflush(stdout);
        }
    }
    std::printf("Done %ld runs\n", runs);
    return 0;
}
