/*
 * Feeds bytes to a ConsoleWriter and compares the console calls that come out, in order, with the
 * expected ones. A fake screen takes the place of the console: it answers position queries from
 * its own state and turns the other calls into text. With translation on, escape sequences become
 * attribute, cursor and erase calls or are dropped; with it off they pass through as text. The
 * writer keeps unfinished characters and sequences between writes, until their rest arrives or End
 * is called.
 */
#include "tty/console_output_win.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/wide_text.hpp"

namespace {

// A console screen of 80 columns by 300 lines whose window shows lines 100 to 124, with the
// cursor at column 5 of line 110; it records each call as a line of text.
class RecordingScreen final : public tty::ConsoleScreen {
 public:
  RecordingScreen() {
    info_.dwSize = {80, 300};
    info_.srWindow = {0, 100, 79, 124};
    info_.dwCursorPosition = {5, 110};
  }

  bool Text(std::wstring_view text) override { return Record("text " + vandrel::Utf8FromWide(text)); }
  // Not recorded, and successful even while refuse is set, so the writer's queries do not appear
  // among the expected calls.
  bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) override {
    info = info_;
    return true;
  }
  bool SetAttributes(WORD attributes) override { return Record("attributes " + Hex(attributes)); }
  // The stored position moves too, because a later relative move starts from it: from column 5,
  // one forward gives 6, and nine back from there stops at 0.
  bool SetCursor(COORD position) override {
    info_.dwCursorPosition = position;
    return Record("cursor " + std::to_string(position.X) + "," + std::to_string(position.Y));
  }
  // The stored cursor stays where it is; only the start, the number of cells and the attributes
  // are noted.
  bool Erase(COORD from, DWORD cells, WORD attributes) override {
    return Record("erase " + std::to_string(from.X) + "," + std::to_string(from.Y) + " " + std::to_string(cells) +
                  " " + Hex(attributes));
  }
  bool ShowCursor(bool visible) override { return Record(visible ? "show cursor" : "hide cursor"); }

  std::vector<std::string> calls;
  // Makes each recorded call fail from then on; the call is still listed.
  bool refuse = false;

 private:
  static std::string Hex(WORD value) {
    // A WORD has at most four hex digits, so with the terminating zero the text fits.
    char text[8];
    std::snprintf(text, sizeof text, "%04x", value);
    return text;
  }
  // Sets the last error as a failing console function would, so that a test can check that the
  // writer leaves it readable to its caller.
  bool Record(std::string call) {
    calls.push_back(std::move(call));
    if (refuse) SetLastError(ERROR_INVALID_HANDLE);
    return !refuse;
  }

  CONSOLE_SCREEN_BUFFER_INFO info_{};
};

// Light grey on black, the console's usual colours.
constexpr WORD kGreyOnBlack = FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;

using Calls = std::vector<std::string>;

// One screen and one writer serve all the writes of a call, so colours, cursor and unfinished
// bytes carry over from one write to the next, but not from one case to another.
Calls Translated(const std::vector<std::string>& writes, bool translate = true) {
  RecordingScreen screen;
  tty::ConsoleWriter writer(screen, translate, kGreyOnBlack);
  for (const std::string& bytes : writes) EXPECT_TRUE(writer.Write(bytes));
  return screen.calls;
}

// The bytes go out in a single write; the calls must match in number and order as well as in
// content.
struct TranslationCase {
  const char* name;
  std::string bytes;
  Calls calls;
};

// In an attribute the low hex digit is the foreground and the next one the background, with blue
// 1, green 2, red 4 and bright 8. Escape codes number red 1 and blue 4, so the bits must be
// reordered: 31 gives 0004. Blue on white is 0071, and reverse video makes it 0017. The parameters
// of one sequence are gathered into one call. A palette index outside the first 16, such as 200,
// leaves the colour unchanged.
TEST(ConsoleWriterTest, RenditionCodesBecomeAttributes) {
  const TranslationCase cases[] = {
      {"a level label: black on cyan, then reset", "\x1b[30;46m INFO \x1b[0m",
       {"attributes 0030", "text  INFO ", "attributes 0007"}},
      {"bright red on bright red background", "\x1b[91m\x1b[30;101m", {"attributes 000c", "attributes 00c0"}},
      {"bold brightens, 22 takes it back", "\x1b[1;32m\x1b[22m", {"attributes 000a", "attributes 0002"}},
      {"reverse video swaps the colours", "\x1b[34;47;7m", {"attributes 0017"}},
      {"underline", "\x1b[4m\x1b[24m", {"attributes 8007", "attributes 0007"}},
      {"default colours", "\x1b[31;44m\x1b[39m\x1b[49m", {"attributes 0014", "attributes 0017", "attributes 0007"}},
      {"no parameter resets", "\x1b[31m\x1b[m", {"attributes 0004", "attributes 0007"}},
      {"the first 16 of 256 colours", "\x1b[38;5;9m\x1b[48;5;200m", {"attributes 000c", "attributes 000c"}},
      {"a true colour is skipped with its values", "\x1b[38;2;1;2;3;32m", {"attributes 0002"}},
  };
  for (const TranslationCase& c : cases) EXPECT_EQ(Translated({c.bytes}), c.calls) << c.name;
}

TEST(ConsoleWriterTest, CursorAndEraseCodesMoveAndBlankInTheWindow) {
  const TranslationCase cases[] = {
      {"up", "\x1b[2A", {"cursor 5,108"}},
      {"down as far as the window goes", "\x1b[999B", {"cursor 5,124"}},
      {"forward, and back past the first column", "\x1b[C\x1b[9D", {"cursor 6,110", "cursor 0,110"}},
      {"next and previous line", "\x1b[2E\x1b[F", {"cursor 0,112", "cursor 0,111"}},
      {"column", "\x1b[20G", {"cursor 19,110"}},
      {"home is the window's top left", "\x1b[H", {"cursor 0,100"}},
      {"row and column count from 1", "\x1b[3;4H\x1b[2;200f", {"cursor 3,102", "cursor 79,101"}},
      {"the spinner's erased line", "\r\x1b[2K", {"text \r", "erase 0,110 80 0007"}},
      {"to the line's end and from its start", "\x1b[K\x1b[1K", {"erase 5,110 75 0007", "erase 0,110 6 0007"}},
      {"to the window's end", "\x1b[J", {"erase 5,110 1195 0007"}},
      {"from the window's start", "\x1b[1J", {"erase 0,100 806 0007"}},
      {"the window, in the colours set", "\x1b[44m\x1b[2J", {"attributes 0017", "erase 0,100 2000 0017"}},
      {"the cursor hidden and shown", "\x1b[?25l\x1b[?25h", {"hide cursor", "show cursor"}},
  };
  for (const TranslationCase& c : cases) EXPECT_EQ(Translated({c.bytes}), c.calls) << c.name;
}

TEST(ConsoleWriterTest, SequencesWithoutAConsoleCallAreDroppedNotShown) {
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"a window title ended by BEL", "\x1b]0;remote: ~\x07"},
      {"a window title ended by ESC backslash", "\x1b]2;title\x1b\\"},
      {"a character set", "\x1b(B"},
      {"the other screen", "\x1b[?1049h"},
      {"a scroll region", "\x1b[1;20r"},
      {"a sequence with an intermediate byte", "\x1b[2 q"},
      {"a keypad mode", "\x1b="},
      {"a sequence too long to be one", "\x1b[" + std::string(100, '1') + "m"},
  };
  // The letters on both sides show that the text before a sequence is written, and that plain text
  // resumes right after its last byte.
  for (const Case& c : cases) EXPECT_EQ(Translated({"a" + c.bytes + "b"}), (Calls{"text a", "text b"})) << c.name;
}

TEST(ConsoleWriterTest, ACharacterOrSequenceSplitBetweenWritesWaitsForItsRest) {
  EXPECT_EQ(Translated({"caf\xc3", "\xa9!"}), (Calls{"text caf", "text é!"}));
  // Four bytes of one character in three writes: the first two writes succeed without any call to
  // the screen.
  EXPECT_EQ(Translated({"\xf0\x9f", "\x98", "\x80"}), (Calls{"text 😀"}));
  EXPECT_EQ(Translated({"a\x1b", "[3", "1mb"}), (Calls{"text a", "attributes 0004", "text b"}));
  EXPECT_EQ(Translated({"\x1b]0;ti", "tle\x07", "x"}), (Calls{"text x"}));
  // Without translation the sequences are text for the console to read, split characters alike.
  EXPECT_EQ(Translated({"\x1b[31mr\xc3", "\xa9"}, false), (Calls{"text \x1b[31mr", "text é"}));
}

// The remote side of exec is such a source: what it leaves unfinished must neither wait for bytes
// that never come nor take the program's next line into a sequence.
TEST(ConsoleWriterTest, TheEndOfASourceWritesWhatItLeftUnfinished) {
  // Ending after a completed character adds no call; a lone first byte comes out as U+FFFD, the
  // bytes ef bf bd, with or without translation.
  for (const bool translate : {true, false}) {
    SCOPED_TRACE(translate);
    RecordingScreen screen;
    tty::ConsoleWriter writer(screen, translate, kGreyOnBlack);
    EXPECT_TRUE(writer.Write("caf\xc3"));
    EXPECT_TRUE(writer.Write("\xa9"));
    EXPECT_TRUE(writer.End());
    EXPECT_TRUE(writer.Write("\xc3"));
    EXPECT_TRUE(writer.End());
    EXPECT_EQ(screen.calls, (Calls{"text caf", "text é", "text \xef\xbf\xbd"}));
  }
  RecordingScreen screen;
  tty::ConsoleWriter writer(screen, true, kGreyOnBlack);
  // End discards the open sequence without showing it. Were it kept, the 1 of the next write would
  // be read as part of the parameter 31 and be lost from the text.
  EXPECT_TRUE(writer.Write("\x1b[3"));
  EXPECT_TRUE(writer.End());
  EXPECT_TRUE(writer.Write("1 line"));
  EXPECT_EQ(screen.calls, (Calls{"text 1 line"}));
}

TEST(ConsoleWriterTest, InvalidBytesShowAsReplacementCharacters) {
  // The literal is split because b is a hex digit and would otherwise be read as part of the \xff
  // escape.
  EXPECT_EQ(Translated({"a\xff" "b"}), (Calls{"text a\xef\xbf\xbd" "b"}));
  // A character cut short by an escape sequence is not held back.
  EXPECT_EQ(Translated({"a\xc3\x1b[0m"}), (Calls{"text a\xef\xbf\xbd", "attributes 0007"}));
}

TEST(ConsoleWriterTest, ARefusedCallFailsTheWrite) {
  RecordingScreen screen;
  screen.refuse = true;
  tty::ConsoleWriter writer(screen, true, kGreyOnBlack);
  // Both a text call and an attribute call must pass the refusal on. The last error is read
  // directly after the first write, before another call can replace it.
  EXPECT_FALSE(writer.Write("text"));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(writer.Write("\x1b[31m"));
}

}  // namespace
