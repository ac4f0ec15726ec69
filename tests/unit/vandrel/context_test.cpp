/*
 * Checks how contexts derived from one another share cancellation, keep the earliest deadline and
 * look up values.
 */
#include "base/context.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace std::chrono_literals;
using vandrel::Context;

// Lookup compares keys by type and value, so a key type needs equality.
struct OtherKey {
  std::string text;
  bool operator==(const OtherKey&) const = default;
};

TEST(Context, CancellationReachesDerivedContextsOnly) {
  auto [parent, cancelParent] = Context().WithCancel();
  auto [child, cancelChild] = parent.WithTimeout(10s).WithCancel();
  Context sibling = parent.WithValue(OtherKey{"k"}, 1);
  cancelChild();
  EXPECT_TRUE(child.Err().Is(vandrel::ErrCanceled()));
  EXPECT_FALSE(parent.Err());
  // Cancelling from another thread must work; the join ensures it has happened before the checks.
  std::thread([cancel = cancelParent] { cancel(); }).join();
  EXPECT_TRUE(sibling.Err().Is(vandrel::ErrCanceled()));
  EXPECT_TRUE(sibling.StopToken().stop_requested());

  std::stop_source external;
  Context bound = Context().WithStopToken(external.get_token());
  EXPECT_FALSE(bound.Err());
  external.request_stop();
  EXPECT_TRUE(bound.Err().Is(vandrel::ErrCanceled()));
}

TEST(Context, DeadlinesTakeTheEarlier) {
  Context c = Context().WithTimeout(1h).WithTimeout(10h);
  ASSERT_TRUE(c.Deadline());
  // The longer timeout, set last, must not extend the first: the deadline stays about 1h away, not
  // 10h.
  EXPECT_LT(*c.Deadline(), Context::Clock::now() + 2h);
  EXPECT_TRUE(Context().WithTimeout(-1ms).Err().Is(vandrel::ErrDeadlineExceeded()));
  EXPECT_FALSE(Context().Deadline());
}

TEST(Context, ValuesAreFoundByKeyTypeAndValue) {
  // The newest value for an equal key wins, so 3 hides 1, while the string "a" keeps its own
  // entry.
  Context c = Context().WithValue(OtherKey{"a"}, 1).WithValue(std::string("a"), 2).WithValue(OtherKey{"a"}, 3);
  EXPECT_EQ(std::any_cast<int>(*c.Value(OtherKey{"a"})), 3);
  EXPECT_EQ(std::any_cast<int>(*c.Value(std::string("a"))), 2);
  EXPECT_EQ(c.Value(OtherKey{"b"}), nullptr);
}

}  // namespace
