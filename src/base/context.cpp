/*
 * Derives child contexts and reports why one is done. Stop callbacks pass a parent's cancellation
 * on to the child's own source, but a deadline is only a stored time that Err compares with the
 * clock: its passing stops no token.
 */
#include "base/context.hpp"

#include <vector>

namespace vandrel {

struct Context::Link {
  std::stop_source source;
  std::vector<std::unique_ptr<std::stop_callback<std::function<void()>>>> callbacks;
  std::shared_ptr<Link> parent;  // the parent's own links stay alive as long as the child
};

Error ErrCanceled() {
  static const Error e = NewError("context canceled");
  return e;
}

Error ErrDeadlineExceeded() {
  static const Error e = NewError("context deadline exceeded");
  return e;
}

Context::Context() = default;

Context Context::WithStopToken(std::stop_token token) const {
  Context child = *this;
  auto link = std::make_shared<Link>();
  link->parent = link_;
  for (const std::stop_token& t : {token_, token}) {
    if (!t.stop_possible()) continue;
    // The callback copies the source, which shares its stop state, and not the Link, so no
    // ownership cycle forms. A token already stopped runs it at once.
    link->callbacks.push_back(std::make_unique<std::stop_callback<std::function<void()>>>(
        t, std::function<void()>([src = link->source]() mutable { src.request_stop(); })));
  }
  child.token_ = link->source.get_token();
  child.link_ = std::move(link);
  return child;
}

std::pair<Context, std::function<void()>> Context::WithCancel() const {
  Context child = WithStopToken(std::stop_token());
  std::stop_source source = child.link_->source;
  return {child, [source]() mutable { source.request_stop(); }};
}

Context Context::WithDeadline(Clock::time_point deadline) const {
  Context child = *this;
  // With 5 s left, asking for 10 s keeps the 5 s.
  if (!child.deadline_ || deadline < *child.deadline_) child.deadline_ = deadline;
  return child;
}

Error Context::Err() const {
  // Cancellation wins when the deadline has passed too.
  if (token_.stop_requested()) return ErrCanceled();
  if (deadline_ && Clock::now() >= *deadline_) return ErrDeadlineExceeded();
  return Error();
}

}  // namespace vandrel
