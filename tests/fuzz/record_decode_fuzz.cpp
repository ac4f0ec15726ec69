// libFuzzer entry: arbitrary bytes into record decoding (see record_decode_fuzz_body.hpp).
#include <cstdio>
#include <cstdlib>

#include "record_decode_fuzz_body.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string failure = fuzz::CheckInput(data, size);
  if (!failure.empty()) {
    std::fprintf(stderr, "%s\n", failure.c_str());
    std::abort();
  }
  return 0;
}
