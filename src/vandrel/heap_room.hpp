#pragma once
// How the process's heap is set: by its entry point, once, for the kind of run it is; and, in a
// single command, room made once before a large answer's bytes arrive. The settings are glibc's
// (heap_room_posix.cpp); on Windows, whose heap has none of them, the calls change nothing.

#include <cstddef>

namespace vandrel {

// A single command ends soon after its answer: large blocks come from the heap rather than from
// mappings of their own, and what is freed stays for the next block instead of going back to the
// system, so a freed reader's buffers hold the table rather than their pages being faulted in
// again. A large answer's room then sets what depends on its size (MakeHeapRoomFor).
void SetHeapForOneCommand();

// A long-running server (`mcp serve`): freed memory goes back to the system as glibc does by
// default, a few heaps are shared by the workers, and no room is ever made, since it would be held
// for the rest of the run.
void SetHeapForServer();

// Readies the heap for an answer of `bytes` (from a size of 256 KiB; smaller answers change
// nothing). Reading, decoding and printing a large list touch several times its size in
// fresh memory, and where each first touch of a 4 KiB page is a fault of its own, those faults
// were most of the time of a large list on a virtual machine. So the heap grows once by room for
// the whole run, in huge pages where the kernel offers them on request (transparent huge pages
// in "madvise" mode), and keeps that room: the large blocks (the body, the parser's tape, the
// records) are taken from it rather than mapped one by one. Once per process, and never after
// SetHeapForServer; later calls do nothing.
void MakeHeapRoomFor(std::size_t bytes);

}  // namespace vandrel
