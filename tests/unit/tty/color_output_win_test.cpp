#include "tty/color_output.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "opened_console_win.hpp"
#include "support/scoped_env.hpp"

namespace {

// The C library cannot hold an empty value (_putenv_s removes the variable), so a NO_COLOR defined
// but empty is seen only in a variable the program inherits: no case here.
struct ColorCase {
  const char* name;
  std::optional<std::string> term, noColor, wtSession;
  bool colorOnAConsole;
};

const ColorCase kColorCases[] = {
    {"a terminal session", "xterm-256color", std::nullopt, "5e6f", true},
    {"TERM unset", std::nullopt, std::nullopt, "5e6f", true},
    {"TERM dumb", "dumb", std::nullopt, "5e6f", false},
    {"NO_COLOR set", "xterm", "1", "5e6f", false},
    // Only a terminal that names its session understands the codes; the console host does not.
    {"WT_SESSION unset", "xterm", std::nullopt, std::nullopt, false},
    {"TERM unset and no session", std::nullopt, std::nullopt, std::nullopt, false},
};

bool ColorWith(const ColorCase& c, int fd) {
  support::ScopedEnv term("TERM", c.term), noColor("NO_COLOR", c.noColor), session("WT_SESSION", c.wtSession);
  return tty::AllowsColorOutput(fd);
}

TEST(ColorOutputTest, OutputThatIsNoConsoleIsNeverColoured) {
  const int nul = _open("NUL", _O_WRONLY);
  ASSERT_GE(nul, 0);
  int ends[2];
  ASSERT_EQ(_pipe(ends, 256, _O_BINARY), 0);
  for (const ColorCase& c : kColorCases) {
    for (int fd : {nul, ends[1]}) EXPECT_FALSE(ColorWith(c, fd)) << c.name << " on " << fd;
  }
  for (int fd : {nul, ends[0], ends[1]}) _close(fd);
}

TEST(ColorOutputTest, DecisionOnAConsole) {
  tty_test::OpenedConsole console(L"CONOUT$");
  if (console.fd() < 0) GTEST_SKIP() << "no console";
  for (const ColorCase& c : kColorCases) EXPECT_EQ(ColorWith(c, console.fd()), c.colorOnAConsole) << c.name;
}

}  // namespace
