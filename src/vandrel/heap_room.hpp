#pragma once
// Room on the heap for a large answer, made once before its bytes arrive.

#include <cstddef>

namespace vandrel {

// Readies the heap for an answer of `bytes` (from a size of 256 KiB; smaller answers change
// nothing). Reading, decoding and printing a large list touch several times its size in
// fresh memory, and where each first touch of a 4 KiB page is a fault of its own, those faults
// were most of the time of a large list on a virtual machine. So the heap grows once by room for
// the whole run, in huge pages where the kernel offers them on request (transparent huge pages
// in "madvise" mode), and keeps that room: the large blocks (the body, the parser's tape, the
// records) are taken from it rather than mapped one by one. Once per process; later calls do
// nothing.
void MakeHeapRoomFor(std::size_t bytes);

// For a process that runs for long (`mcp serve`): its allocator settings stay as it set them and
// no room is ever made, since the room would be held for the rest of the run.
void KeepHeapAsSet();

}  // namespace vandrel
