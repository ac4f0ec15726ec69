#pragma once
// One platform lookup of a completion: a context with the completion deadline, the request that
// `send` makes with it, and `candidates` of the answer's value. A failed call, whatever its cause
// (transport, deadline, an answer of status 300 or more), gives no candidates.

#include <optional>
#include <string>
#include <vector>

#include "utils/timeout.hpp"
#include "base/context.hpp"

namespace completion {

template <class Send, class Candidates>
std::vector<std::string> Lookup(Send send, Candidates candidates) {
  auto [ctx, cancel] = vandrel::Context().WithTimeout(utils::CompletionTimeout).WithCancel();
  auto result = send(ctx);
  cancel();
  if (result.err) return {};
  return candidates(result.value);
}

// The name of every element, in the answer's order ("" for one without a name).
template <class List>
std::vector<std::string> Names(const std::optional<List>& list) {
  std::vector<std::string> out;
  if (!list) return out;
  for (const auto& item : *list) out.push_back(item.GetName());
  return out;
}

}  // namespace completion
