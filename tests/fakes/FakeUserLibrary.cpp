// A user library (DLL component) that tells when it is loaded: loading runs its initialisation,
// which appends a line to the file that TAVRINOL_LOADED_MARKER names. Three inputs, two outputs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void MarkLoaded()
{
    const char* file = std::getenv("TAVRINOL_LOADED_MARKER");
    if (!file)
        return;
    if (FILE* out = std::fopen(file, "a")) {
        std::fputs("loaded\n", out);
        std::fclose(out);
    }
}

} // namespace

extern "C" {

uint8_t NumInputs(void)
{
    return 3;
}

uint8_t NumOutputs(void)
{
    return 2;
}
}
