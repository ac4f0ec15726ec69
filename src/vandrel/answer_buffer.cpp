#include "vandrel/answer_buffer.hpp"

#include <algorithm>

#include "vandrel/heap_room.hpp"
#include "vandrel/json_fast.hpp"

namespace vandrel {

namespace {

// Large enough that a block's bookkeeping costs nothing beside it, small enough that the join
// holds little more than the body itself.
constexpr size_t kBlockSize = size_t(1) << 20;

}  // namespace

void AnswerBuffer::Expect(unsigned long long length) {
  // A hint only: a length that lies changes nothing but the room made.
  if (size_ == 0 && length <= bound_) {
    MakeHeapRoomFor(length);
    head_.reserve(length + kFastReadPadding);
  }
}

bool AnswerBuffer::Append(std::string_view bytes) {
  if (bytes.size() > bound_ - size_) return false;
  size_ += bytes.size();
  // Small bodies grow in place, where a copy costs little.
  if (blocks_.empty() && head_.size() + bytes.size() <= std::max(head_.capacity(), kBlockSize)) {
    head_.append(bytes);
    return true;
  }
  while (!bytes.empty()) {
    if (blocks_.empty()) MakeHeapRoomFor(size_);
    if (blocks_.empty() || blocks_.back().size() == blocks_.back().capacity()) {
      blocks_.emplace_back().reserve(kBlockSize);
    }
    std::string& block = blocks_.back();
    size_t taken = std::min(bytes.size(), block.capacity() - block.size());
    block.append(bytes.substr(0, taken));
    bytes.remove_prefix(taken);
  }
  return true;
}

std::string AnswerBuffer::Take() {
  std::string body = std::move(head_);
  if (!blocks_.empty()) {
    body.reserve(size_ + kFastReadPadding);
    // Each block goes as soon as it is copied, so the join holds the body once and a block.
    for (std::string& block : blocks_) {
      body.append(block);
      std::string().swap(block);
    }
    blocks_.clear();
  }
  size_ = 0;
  head_.clear();
  return body;
}

}  // namespace vandrel
