#pragma once
// Runs of wire pieces that the merge pass joins into one segment whatever else it does, so
// that they can be joined at once: collinear pieces that continue one another end to start
// where no third end lies, with no other piece of their line reaching into them. A run stays
// out when something that may still change lies at one of its junctions with the rest (a
// point where three or more ends meet and where pieces that overlap or are points or askew
// end, or a run touching those through such points), since the pass may then join it
// differently.

#include <cstddef>
#include <cstdint>
#include <vector>

class TSegment;

struct TWireRuns {
    // The keys (positions in the list) of each run in ascending order, the runs one after the
    // other; run r is Keys[Starts[r]] .. Keys[Starts[r + 1] - 1].
    std::vector<uint32_t> Keys;
    std::vector<uint32_t> Starts;
    size_t Count() const { return Starts.empty() ? 0 : Starts.size() - 1; }
};

// The runs of two or more pieces in a list of segments (no null entries). Pin segments never
// join a run but count as ends.
TWireRuns FindWireRuns(const std::vector<TSegment*>& segments);
