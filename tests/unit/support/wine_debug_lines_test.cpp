/*
 * Checks the filter that removes Wine's debug lines from a program's standard error and notes
 * whether Wine failed to start the program. Input goes in through Feed in pieces of any size, and
 * Finish settles what was held back at the end. The bytes passed on and the failure flag must not
 * depend on where the reads were split.
 */
#include "support/wine/wine_debug_lines.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kStartFailureLine =
    "err:virtual:virtual_alloc_first_teb wine: failed to map the shared user data: c0000018\n";

struct WineLinesCase {
  const char* name;
  std::string in;
  std::string passed;
  bool startFailure;
};

TEST(WineDebugLines, DropsWineLinesAndPassesTheProgramsBytesWhateverTheReads) {
  // A line is dropped only if it begins like Wine's from its first byte. "abc:err:x:y" stays
  // because its id has three digits rather than four, and "part 0024:err:x:y z" stays because the
  // match is not at the line's start.
  const WineLinesCase cases[] = {
      {"Wine's lines, with a thread's id, a process's and none",
       "0024:err:module:import_dll Library x\n0020:0024:fixme:ntdll:NtQuery y\nwarn:virtual:z\nprogram\n",
       "program\n", false},
      {"the start-up failure", kStartFailureLine, "", true},
      {"the same words from the program", "wine: failed to map the shared user data\n",
       "wine: failed to map the shared user data\n", false},
      {"lines that only look alike",
       "error: denied\nerr: x\nwarn:Upper:x\nabc:err:x:y\n0024:\ndeadbeef\nfixme\nerr:a_channel_too_long:f\n",
       "error: denied\nerr: x\nwarn:Upper:x\nabc:err:x:y\n0024:\ndeadbeef\nfixme\nerr:a_channel_too_long:f\n", false},
      {"binary bytes and a last line without its end that began like Wine's",
       std::string("\0\xff\x1b[31m\r\n", 9) + "0024:err:x:y\nerr",
       std::string("\0\xff\x1b[31m\r\n", 9) + "err", false},
      {"a Wine line without its end at the stream's end", "out\n0024:err:virtual:f no end", "out\n", false},
      {"a Wine line within the program's line", "part 0024:err:x:y z\n", "part 0024:err:x:y z\n", false},
  };
  for (const WineLinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    support::WineDebugLines whole;
    std::string passed = whole.Feed(c.in);
    // Finish decides about an unfinished last line: a bare "err" might still have become Wine's
    // and is released here, while "0024:err:virtual:f no end" is already known to be Wine's and is
    // dropped.
    passed += whole.Finish();
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(whole.SawStartFailure(), c.startFailure);
    support::WineDebugLines bytewise;
    passed.clear();
    // One byte per call splits every prefix at every possible place, so the filter has to carry
    // its state between calls.
    for (const char ch : c.in) passed += bytewise.Feed(std::string(1, ch));
    passed += bytewise.Finish();
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(bytewise.SawStartFailure(), c.startFailure);
  }
}

// Helpers that Wine starts beside the program (wineboot.exe, services.exe) write to the same
// standard error: their failure to start is not the program's once the program was loaded.
TEST(WineDebugLines, AStartFailureCountsOnlyBeforeTheProgramIsLoaded) {
  const std::string helperLoaded =
      "002c:trace:loaddll:build_module Loaded L\"C:\\\\windows\\\\system32\\\\wineboot.exe\" at 0000000140000000: builtin\n";
  const std::string programLoaded =
      "0024:trace:loaddll:build_module Loaded L\"Z:\\\\tmp\\\\Vandrel.exe\" at 0000000140000000: native\n";
  // Loading the program also clears a failure seen earlier, as the last case shows; loading a
  // helper leaves the flag alone.
  const WineLinesCase cases[] = {
      {"a failure beside a helper's loading", helperLoaded + kStartFailureLine, "", true},
      {"a failure once the program is loaded", programLoaded + "out\n" + kStartFailureLine, "out\n", false},
      {"a helper's failure before the program is loaded", kStartFailureLine + programLoaded, "", false},
  };
  for (const WineLinesCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The name is given in lower case while the trace line says "Vandrel.exe", so the match must
    // ignore case.
    support::WineDebugLines lines("vandrel.exe");
    std::string passed = lines.Feed(c.in);
    passed += lines.Finish();
    EXPECT_EQ(passed, c.passed);
    EXPECT_EQ(lines.SawStartFailure(), c.startFailure);
  }
}

TEST(WineDebugLines, APromptWithoutALineEndPassesAtOnce) {
  support::WineDebugLines lines;
  EXPECT_EQ(lines.Feed("Access key: "), "Access key: ");
  // This "e" continues a line already passed on, so it cannot begin a Wine line and is not held.
  EXPECT_EQ(lines.Feed("e"), "e");
  // After the line end, "er" could still grow into "err:", so it is held; the next piece makes it
  // "error: ", and all of it comes out together.
  EXPECT_EQ(lines.Feed("\ner"), "\n");
  EXPECT_EQ(lines.Feed("ror: "), "error: ");
}

}  // namespace
