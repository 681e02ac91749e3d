#pragma once
// Counts the heap allocations this thread makes while a piece of code runs, and their bytes,
// through the address sanitizer's allocation hooks (the tests run under it), so that a test can
// hold a component's step to allocating nothing, or a paint to what it shows. Without the
// sanitizer there is nothing to count: -1.

#include <cstddef>

extern "C" int __sanitizer_install_malloc_and_free_hooks(
    void (*onMalloc)(const volatile void*, size_t), void (*onFree)(const volatile void*))
    __attribute__((weak));

namespace step_allocations {

inline thread_local bool t_counting = false;
inline thread_local long t_count = 0;
inline thread_local long t_bytes = 0;

inline void OnMalloc(const volatile void*, size_t size)
{
    if (t_counting) {
        ++t_count;
        t_bytes += long(size);
    }
}
inline void OnFree(const volatile void*) {}

inline bool Install()
{
    // The sanitizer takes only a few hooks: once per process.
    static const bool installed = __sanitizer_install_malloc_and_free_hooks
                                  && __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
    return installed;
}

} // namespace step_allocations

// The allocations of this thread while code runs; -1 when they cannot be counted (the code
// runs all the same).
template <class TCode>
long AllocationsOf(TCode&& code)
{
    if (!step_allocations::Install()) {
        code();
        return -1;
    }
    step_allocations::t_count = 0;
    step_allocations::t_bytes = 0;
    step_allocations::t_counting = true;
    code();
    step_allocations::t_counting = false;
    return step_allocations::t_count;
}

// The bytes this thread allocates while code runs; -1 when they cannot be counted.
template <class TCode>
long AllocatedBytesOf(TCode&& code)
{
    return AllocationsOf(code) < 0 ? -1 : step_allocations::t_bytes;
}
