/*
 * Fixes the exact JSON text of a terminal size, zeros included.
 */
#include "tty/terminal_size.hpp"

#include <gtest/gtest.h>

namespace {

TEST(TerminalSize, EncodesWidthThenHeightCompact) {
  EXPECT_EQ(tty::ToJson({80, 25}), "{\"Width\":80,\"Height\":25}");
  EXPECT_EQ(tty::ToJson({0, 0}), "{\"Width\":0,\"Height\":0}");
}

}  // namespace
