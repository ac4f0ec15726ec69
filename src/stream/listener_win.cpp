#include "stream/listener.hpp"

namespace stream {

// Sockets are kernel objects without a per-process limit to reserve against: a shortage there
// (WSAENOBUFS) is the system's memory, which one held handle would not make room in.
void SpareDescriptor::Give() {}

void SpareDescriptor::Take() {}

// The same as the POSIX side's cap, for the same callers' arithmetic.
int FreeDescriptors() { return 1 << 20; }

}  // namespace stream
