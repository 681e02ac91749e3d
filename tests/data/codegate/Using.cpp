// Fixture of the code-gate check: a loader called through a using-declaration (refused).
#include <dlfcn.h>

namespace fixture_loading {
using ::dlopen;

void* ByDeclaration()
{
    return dlopen("libx.so", RTLD_NOW);
}
} // namespace fixture_loading
