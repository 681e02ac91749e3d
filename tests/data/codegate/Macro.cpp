// Fixture of the code-gate check: a macro standing for a loader counts where it is defined.

#define OPEN_LIBRARY(name) dlopen(name, 2)

void* Open()
{
    return OPEN_LIBRARY("libx.so");
}
