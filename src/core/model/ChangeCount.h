#pragma once
// Program-wide counts of changes. Whoever derives something from what a count covers keeps the
// count it saw and derives anew once the count moved.

#include <atomic>
#include <cstdint>

class TChangeCount {
public:
    uint64_t Get() const { return m_count.load(std::memory_order_relaxed); }
    // A plain store, not a locked increment: a reader only asks whether the count moved, and two
    // writers that meet still move it.
    void Note() { m_count.store(Get() + 1, std::memory_order_relaxed); }

private:
    std::atomic<uint64_t> m_count{0};
};

// The wiring of component pins: sources, inversions (a pin end clicked during the run), shared
// nets and "$" names.
extern TChangeCount PinWiringCount;
