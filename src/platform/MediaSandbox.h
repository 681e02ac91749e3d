#pragma once
// What the media process (tools/mediaworker) may do once it has started, set before it reads a
// medium and kept by the kernel for it and every thread it makes, whatever a medium makes its
// decoders do: it starts no other process or program (a process it left behind would hold its
// socket and memory beyond the program's watch and outlive the program), signals no process
// but itself (not the program, whose process group it shares), watches or writes no other
// process, takes no other's descriptors and raises none of its bounds. Threads it may make.
// Plain C++, so that the media process needs no Qt.

namespace media_sandbox {

// Sets the bounds on the calling process; false when the system takes none (the process then
// runs as before).
bool Enter();

} // namespace media_sandbox
