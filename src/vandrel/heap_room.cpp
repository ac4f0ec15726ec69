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

void KeepHeapAsSet() { made = true; }

void MakeHeapRoomFor(std::size_t bytes) {
  if (bytes < kLeastAnswer || made.exchange(true)) return;
  const std::size_t room = std::min(bytes * kRoomPerAnswerByte, kLargestRoom);
  // Large blocks from the heap, whose room is kept rather than given back when the top is freed.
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
