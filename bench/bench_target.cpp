/*
 * Plays the far end of the benchmarks' streams over plain sockets. TargetHeader builds the nine
 * opening bytes for the client and Serve, handed to the TcpService, takes them apart, so both must
 * keep the same layout. Serve follows one mode per connection and returns at the first failed read
 * or write.
 */
#include "bench_target.hpp"

#include <unistd.h>

#include <algorithm>
#include <vector>

namespace bench {

std::string TargetHeader(char mode, uint64_t count) {
  std::string header(1, mode);
  // Highest byte first: a count of 258 ends in the bytes 1 and 2.
  for (int shift = 56; shift >= 0; shift -= 8) header += static_cast<char>((count >> shift) & 0xff);
  return header;
}

namespace {

bool ReadExactly(int fd, char* buffer, size_t size) {
  while (size > 0) {
    const ssize_t n = ::read(fd, buffer, size);
    if (n <= 0) return false;
    buffer += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

void Serve(int fd) {
  char header[9];
  if (!ReadExactly(fd, header, sizeof header)) return;
  uint64_t count = 0;
  // Without the unsigned cast, a byte of 0x80 or more would be sign-extended where char is signed
  // and spoil the higher bits.
  for (int i = 1; i < 9; ++i) count = (count << 8) | static_cast<unsigned char>(header[i]);
  if (!support::SendAll(fd, "r", 1)) return;
  std::vector<char> buffer(64 * 1024, 'd');
  if (header[0] == 'u') {
    for (uint64_t got = 0; got < count;) {
      const ssize_t n = ::read(fd, buffer.data(), std::min<uint64_t>(buffer.size(), count - got));
      if (n <= 0) return;
      got += static_cast<uint64_t>(n);
    }
    support::SendAll(fd, "k", 1);
  } else if (header[0] == 'd') {
    if (!ReadExactly(fd, buffer.data(), 1)) return;
    for (uint64_t sent = 0; sent < count;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), count - sent));
      if (!support::SendAll(fd, buffer.data(), n)) return;
      sent += n;
    }
  } else {
    for (ssize_t n; (n = ::read(fd, buffer.data(), buffer.size())) > 0;) {
      if (!support::SendAll(fd, buffer.data(), static_cast<size_t>(n))) return;
    }
  }
}

}  // namespace

BenchTarget::BenchTarget() : service_(Serve) {}

}  // namespace bench
