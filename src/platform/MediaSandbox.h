#pragma once
// What the media process (tools/mediaworker) may do once it has started, set before it reads a
// medium and kept by the kernel for it and every thread it makes, whatever a medium makes its
// decoders do. Its system calls are an allow-list of what reading, decoding and playing need:
// its socket, pipe and the descriptors handed to it (read, written, polled, closed: the media,
// and the sockets on which the program plays their sound; it has no sound server's), memory,
// threads, clocks and its own bounds read. Any other call fails with an error, so a decoder's
// stray call fails instead of ending the process: it opens no name, makes no socket and connects
// none, starts no process or program, signals no process but itself (neither directly nor as a
// descriptor's owner), watches or writes no other process and raises none of its bounds. Where
// the kernel offers them, it is also made non-dumpable (no other process of the user may read or
// trace it) and takes no file and no TCP port by Landlock. A layer the kernel refuses is left
// out and the process runs with the others (docs/decisions.md says which stand where).
// Plain C++, so that the media process needs no Qt.

namespace media_sandbox {

// The layers that were set.
struct TLayers {
    bool notDumpable = false;
    int landlock = 0;   // the Landlock version in force, 0 for none
    bool filter = false;
};

// Sets the bounds on the calling process, each layer the system takes.
TLayers Enter();

} // namespace media_sandbox
