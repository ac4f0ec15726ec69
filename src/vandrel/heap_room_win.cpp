#include "vandrel/heap_room.hpp"

// The Windows heap grows and gives memory back by its own rules and has no settings like glibc's
// thresholds, so the kind of run changes nothing here.

namespace vandrel {

void SetHeapForOneCommand() {}

void SetHeapForServer() {}

void MakeHeapRoomFor(std::size_t) {}

}  // namespace vandrel
