/*
 * Pins how an error carries its chain: the text is built from the outside in, while type and
 * identity lookups reach the cause through two wrappers.
 */
#include "base/error.hpp"

#include <gtest/gtest.h>

namespace {

struct NotFound : vandrel::ErrorValue {
  std::string Message() const override { return "not found"; }
};

TEST(Error, EmptyMeansNoError) {
  vandrel::Error e;
  EXPECT_FALSE(e);
  EXPECT_EQ(e.Message(), "");
  EXPECT_EQ(e.As<NotFound>(), nullptr);
}

TEST(Error, WrapKeepsTheChain) {
  vandrel::Error cause = vandrel::MakeError<NotFound>();
  vandrel::Error wrapped = vandrel::WrapPrefix("failed to get build", cause);
  vandrel::Error outer = vandrel::Wrap("outer", wrapped);
  EXPECT_EQ(wrapped.Message(), "failed to get build: not found");
  EXPECT_NE(outer.As<NotFound>(), nullptr);
  EXPECT_TRUE(outer.Is(cause));
  // Identity counts, not type or text: a second NotFound does not match.
  EXPECT_FALSE(outer.Is(vandrel::MakeError<NotFound>()));
}

}  // namespace
