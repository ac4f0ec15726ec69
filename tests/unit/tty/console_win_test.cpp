#include <fcntl.h>
#include <gtest/gtest.h>
#include <io.h>

#include "tty/console.hpp"

namespace {

// The C library's _isatty counts NUL, a character device, as a terminal; output sent there or
// into a pipe must stay free of colour codes and raw mode.
TEST(ConsoleTest, TheNulDeviceAndPipesAreNoConsole) {
  const int nul = _open("NUL", _O_RDWR);
  ASSERT_GE(nul, 0);
  int ends[2];
  ASSERT_EQ(_pipe(ends, 256, _O_BINARY), 0);
  for (int fd : {nul, ends[0], ends[1]}) {
    EXPECT_FALSE(tty::IsTerminal(fd)) << fd;
    EXPECT_TRUE(tty::WindowSize(fd).err) << fd;
    EXPECT_TRUE(tty::MakeRaw(fd).err) << fd;
  }
  for (int fd : {nul, ends[0], ends[1]}) _close(fd);
}

}  // namespace
