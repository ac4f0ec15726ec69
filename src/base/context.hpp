#pragma once
// The context of one call: its cancellation (a std::stop_token), an optional deadline and values
// stored under typed keys. A Context is a cheap, immutable handle; deriving one never changes the
// parent, and cancelling a parent cancels everything derived from it.

#include <any>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <typeinfo>
#include <utility>

#include "base/error.hpp"

namespace vandrel {

// The errors a finished context reports; compare with Error::Is.
Error ErrCanceled();
Error ErrDeadlineExceeded();

class Context {
 public:
  using Clock = std::chrono::steady_clock;

  // A context that is never cancelled, has no deadline and holds no values.
  Context();

  // Cancelled when `token` is stopped or when this context is.
  Context WithStopToken(std::stop_token token) const;
  // A child context and the function that cancels it (and only it, with its own children).
  std::pair<Context, std::function<void()>> WithCancel() const;
  // The earlier of `deadline` and the current deadline.
  Context WithDeadline(Clock::time_point deadline) const;
  Context WithTimeout(Clock::duration timeout) const { return WithDeadline(Clock::now() + timeout); }

  // `value` under `key`; a key matches only a key of the same type that compares equal, so keys
  // of different modules never collide.
  template <class K>
  Context WithValue(K key, std::any value) const {
    Context child = *this;
    child.values_ = std::make_shared<const ValueNode>(ValueNode{std::any(std::move(key)), std::move(value), values_});
    return child;
  }
  // The value stored under `key`, or nullptr.
  template <class K>
  const std::any* Value(const K& key) const {
    for (const ValueNode* n = values_.get(); n; n = n->parent.get()) {
      if (n->key.type() == typeid(K) && *std::any_cast<K>(&n->key) == key) return &n->value;
    }
    return nullptr;
  }

  std::stop_token StopToken() const { return token_; }
  std::optional<Clock::time_point> Deadline() const { return deadline_; }
  // Empty while the context is live; ErrCanceled() or ErrDeadlineExceeded() once it is done.
  Error Err() const;

 private:
  struct ValueNode {
    std::any key;
    std::any value;
    std::shared_ptr<const ValueNode> parent;
  };
  struct Link;  // keeps a child's stop source tied to its parent's token

  std::stop_token token_;
  std::shared_ptr<Link> link_;
  std::optional<Clock::time_point> deadline_;
  std::shared_ptr<const ValueNode> values_;
};

}  // namespace vandrel
