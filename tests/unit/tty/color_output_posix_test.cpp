/*
 * Checks the colour decision against a real pseudo-terminal and /dev/null while TERM, NO_COLOR and
 * WT_SESSION change from row to row of one table. An absent value stands for an unset variable, so
 * that an empty NO_COLOR is tested apart from a missing one.
 */
#include "tty/color_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/scoped_env.hpp"

namespace {

TEST(ColorOutputTest, DecisionOnAPseudoTerminal) {
  int master = -1, slave = -1;
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  int file = open("/dev/null", O_WRONLY);
  ASSERT_GE(file, 0);
  using Env = std::optional<std::string>;
  struct Case {
    const char* name;
    int fd;
    Env term, no_color, wt_session;
    bool color;
  } cases[] = {
      {"terminal with a session", slave, "xterm", std::nullopt, "1", true},
      {"TERM unset", slave, std::nullopt, std::nullopt, "1", true},
      {"TERM dumb", slave, "dumb", std::nullopt, "1", false},
      {"NO_COLOR empty", slave, "xterm", "", "1", false},
      {"NO_COLOR set", slave, "xterm", "1", "1", false},
      // Every terminal of this platform understands colour codes, whatever WT_SESSION says.
      {"WT_SESSION empty", slave, "xterm", std::nullopt, "", true},
      {"WT_SESSION unset", slave, "xterm", std::nullopt, std::nullopt, true},
      {"not a terminal", file, "xterm", std::nullopt, "1", false},
  };
  for (const Case& c : cases) {
    // Declared inside the loop, so that one row's settings are in place for its call and end with
    // it.
    support::ScopedEnv term("TERM", c.term), no_color("NO_COLOR", c.no_color), session("WT_SESSION", c.wt_session);
    // The row's name is printed on failure, since the descriptor alone does not tell the cases
    // apart.
    EXPECT_EQ(tty::AllowsColorOutput(c.fd), c.color) << c.name;
  }
  close(file);
  close(slave);
  close(master);
}

}  // namespace
