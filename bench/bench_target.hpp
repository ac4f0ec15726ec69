#pragma once
// The TCP server behind the benchmarks' streams. A connection starts with a mode byte and an
// eight-byte count (big-endian); the server answers "r" at once, so that the clock can start once
// the stream is open, and then:
//   'u'  takes `count` bytes and answers "k";
//   'd'  waits for one byte, then sends `count` bytes;
//   'e'  echoes every byte.

#include <cstdint>
#include <string>

#include "support/tcp_service.hpp"

namespace bench {

std::string TargetHeader(char mode, uint64_t count);

class BenchTarget {
 public:
  BenchTarget();
  void Start() { service_.Start(); }
  void Stop() { service_.Stop(); }
  unsigned short Port() const { return service_.Port(); }

 private:
  support::TcpService service_;
};

}  // namespace bench
