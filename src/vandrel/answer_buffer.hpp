#pragma once
// An answer's body as it arrives, held within a bound: a body that declared its length goes into
// room made once; one that did not goes into blocks, so that no growing copy ever holds the bytes
// twice, and is joined once at its end. Either way the body comes out as one string with the
// padding that the fast JSON reading reads in place.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace vandrel {

class AnswerBuffer {
 public:
  explicit AnswerBuffer(size_t bound) : bound_(bound) {}

  // Room for a body of `length` bytes (a declared length); a length past the bound makes none.
  void Expect(unsigned long long length);
  // False, keeping nothing more, when the bytes would take the body past the bound.
  bool Append(std::string_view bytes);
  size_t Size() const { return size_; }
  // The whole body; the buffer is empty afterwards.
  std::string Take();

 private:
  size_t bound_;
  size_t size_ = 0;
  std::string head_;                  // the body while it fits the room made for it
  std::vector<std::string> blocks_;  // what came beyond that room
};

}  // namespace vandrel
