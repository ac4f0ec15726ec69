#include "vandrel/heap_room.hpp"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace vandrel {

namespace {

constexpr std::size_t kMiB = std::size_t(1) << 20;
// The bounds glibc's own thresholds grow to after its first large free (its largest on 64 bits),
// taken from the start.
constexpr std::size_t kOneCommandMapFrom = 32 * kMiB;
constexpr std::size_t kOneCommandTrimFrom = 64 * kMiB;
// glibc's defaults, held fixed rather than left to grow after a large free.
constexpr std::size_t kServerMapAndTrimFrom = 128 * 1024;
// One heap per worker thread (glibc's default on many cores) leaves each worker's freed answers
// in a heap of its own; a few shared heaps keep the memory of a client that reads nothing near
// the answers it holds.
constexpr int kServerHeaps = 4;

// Smaller answers take little beside what the heap holds already.
constexpr std::size_t kLeastAnswer = 256 * 1024;
// What a list of records takes beside its answer, measured: the tape and strings of the reading,
// the records, the rows or the output text.
constexpr std::size_t kRoomPerAnswerByte = 12;
// glibc's largest threshold for mapping a block of its own (half its heap size on 64 bits).
constexpr std::size_t kLargestRoom = 24 * kMiB;
constexpr std::uintptr_t kHugePage = 2 * kMiB;

std::atomic<bool> made{false};

}  // namespace

void SetHeapForOneCommand() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOneCommandMapFrom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kOneCommandTrimFrom));
}

void SetHeapForServer() {
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kServerMapAndTrimFrom));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(kServerMapAndTrimFrom));
  mallopt(M_ARENA_MAX, kServerHeaps);
  made = true;
}

void MakeHeapRoomFor(std::size_t bytes) {
  if (bytes < kLeastAnswer || made.exchange(true)) return;
  const std::size_t room = std::min(bytes * kRoomPerAnswerByte, kLargestRoom);
  // The only settings made after the entry point's, since they follow the answer's size: large
  // blocks up to the largest room come from the heap, the heap grows by a room at a time (the
  // first growth, below, is two rooms), and freed memory is kept up to four rooms.
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestRoom + kMiB));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(4 * room));
  mallopt(M_TOP_PAD, static_cast<int>(room));
  // One block of the room's size grows the heap by the room now; freed, it is the room.
  auto start = reinterpret_cast<std::uintptr_t>(sbrk(0));
  void* block = std::malloc(room);
  auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  std::free(block);
  // Only the whole huge pages of what the heap grew by; without the kernel's support the advice
  // fails and the room is made of small pages, which is still one growth.
  start = (start + kHugePage - 1) & ~(kHugePage - 1);
  end &= ~(kHugePage - 1);
  if (block != nullptr && end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace vandrel
