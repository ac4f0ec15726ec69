/*
 * Carries the program's UTF-8 output to the Windows console, either as plain text or with its
 * escape sequences turned into console calls. Write gathers text and, when translating, steps a
 * state machine one byte at a time; Flush converts the text to UTF-16, and Apply carries out a
 * finished control sequence through the ConsoleScreen. The reading state, colours and unfinished
 * bytes stay in the writer between calls, so a sequence may arrive in pieces. PrepareConsoleOutput
 * must run first: it makes a separate writer for each standard stream that is a console, and
 * ConsoleWriterOf hands them out.
 */
#include "tty/console_output_win.hpp"

#include <io.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "base/wide_text.hpp"
#include "tty/console_found_win.hpp"

namespace tty {

namespace {

// A control sequence longer than this is no sequence the translation knows: it is dropped.
constexpr std::size_t kMaxSequence = 64;
// Larger writes are cut: consoles before Windows 8 refused WriteConsoleW calls of more than a
// heap's worth of text.
constexpr std::size_t kMaxConsoleChunk = 8192;

// The bytes at the end of `text` that begin a UTF-8 character without its last bytes.
std::size_t IncompleteTail(std::string_view text) {
  // Walks back over continuation bytes to the lead byte and compares the length it announces with
  // the bytes present. After "a\xE2\x82" the lead is 2 back but announces 3, so 2 bytes are held.
  // Four continuation bytes without a lead hold nothing back, so malformed input does not wait for
  // an end that cannot come.
  for (std::size_t back = 1; back <= std::min<std::size_t>(text.size(), 4); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    if (byte < 0xC0) return 0;
    const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : 2;
    return back < length ? back : 0;
  }
  return 0;
}

// The console's colour bits (blue 1, green 2, red 4) of the ANSI colour `index` (red 1, green 2,
// blue 4), with the intensity bit for the bright ones (8 to 15).
WORD ConsoleColor(int index) {
  // Red and blue swap places between the two orders: index 1 gives 4, index 3 gives 6 and index 9
  // gives 12.
  WORD color = 0;
  if ((index & 1) != 0) color |= FOREGROUND_RED;
  if ((index & 2) != 0) color |= FOREGROUND_GREEN;
  if ((index & 4) != 0) color |= FOREGROUND_BLUE;
  if ((index & 8) != 0) color |= FOREGROUND_INTENSITY;
  return color;
}

// The numbers of a control sequence's parameters, -1 for one left empty ("1;;3"); large values
// are capped, since no position or code needs more.
std::vector<int> Parameters(std::string_view text) {
  // Starts with one empty value, so callers can read the first element even when the sequence has
  // no parameters.
  std::vector<int> values(1, -1);
  for (char c : text) {
    if (c == ';' || c == ':') {
      values.push_back(-1);
    } else if (c >= '0' && c <= '9') {
      int& value = values.back();
      // The cap applies at each digit, so a long run of digits cannot overflow the int.
      value = std::min(std::max(value, 0) * 10 + (c - '0'), 32767);
    }
  }
  return values;
}

// The upper bound is raised to `low` when it lies below it, since std::clamp is undefined for
// reversed bounds.
SHORT Clamp(int value, int low, int high) { return static_cast<SHORT>(std::clamp(value, low, std::max(low, high))); }

// The screen behind a real console handle, which it borrows and does not close.
class HandleScreen final : public ConsoleScreen {
 public:
  explicit HandleScreen(HANDLE console) : console_(console) {}

  bool Text(std::wstring_view text) override {
    while (!text.empty()) {
      std::size_t chunk = std::min(text.size(), kMaxConsoleChunk);
      // A surrogate pair stays in one call.
      if (chunk < text.size() && text[chunk - 1] >= 0xD800 && text[chunk - 1] <= 0xDBFF) --chunk;
      DWORD written = 0;
      if (WriteConsoleW(console_, text.data(), static_cast<DWORD>(chunk), &written, nullptr) == 0) return false;
      // A success that wrote nothing would repeat this loop forever, so it is made a failure, with
      // an error code set for the caller to find.
      if (written == 0) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
      }
      // The console may take less than the chunk; the next round goes on from what it took.
      text.remove_prefix(std::min<std::size_t>(written, text.size()));
    }
    return true;
  }

  bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) override { return GetConsoleScreenBufferInfo(console_, &info) != 0; }

  bool SetAttributes(WORD attributes) override { return SetConsoleTextAttribute(console_, attributes) != 0; }

  bool SetCursor(COORD position) override { return SetConsoleCursorPosition(console_, position) != 0; }

  bool Erase(COORD from, DWORD cells, WORD attributes) override {
    DWORD done = 0;
    return FillConsoleOutputCharacterW(console_, L' ', cells, from, &done) != 0 &&
           FillConsoleOutputAttribute(console_, attributes, cells, from, &done) != 0;
  }

  bool ShowCursor(bool visible) override {
    CONSOLE_CURSOR_INFO cursor{};
    // Read first, so that the cursor's size is set back unchanged along with the new visibility.
    if (GetConsoleCursorInfo(console_, &cursor) == 0) return false;
    cursor.bVisible = visible ? TRUE : FALSE;
    return SetConsoleCursorInfo(console_, &cursor) != 0;
  }

 private:
  HANDLE console_;
};

struct StandardConsole {
  // Declared before the writer, which keeps a reference to it and so needs it built first and
  // destroyed last.
  HandleScreen screen;
  ConsoleWriter writer;

  StandardConsole(HANDLE console, bool translate, WORD defaults) : screen(console), writer(screen, translate, defaults) {}
};

// Indexed by the descriptor: standard output and standard error.
std::array<std::unique_ptr<StandardConsole>, 3> standard_consoles;

}  // namespace

// Colours are kept as unshifted four-bit values, so that reverse video can simply swap them:
// `defaults` of 0x17 gives foreground 7 and background 1.
ConsoleWriter::ConsoleWriter(ConsoleScreen& screen, bool translate, WORD defaults)
    : screen_(screen),
      translate_(translate),
      defaults_(defaults),
      foreground_(defaults & 0x0F),
      background_((defaults >> 4) & 0x0F) {}

bool ConsoleWriter::Write(std::string_view bytes) {
  if (!translate_) {
    text_.append(bytes);
    return Flush(false);
  }
  for (const char c : bytes) {
    switch (state_) {
      case State::Text:
        if (c == '\x1b') {
          // Text ahead of the escape has to reach the screen before a sequence changes the colour
          // or the cursor. A character cut short by the escape can no longer be completed, so
          // nothing is held back.
          if (!Flush(true)) return false;
          state_ = State::Escape;
        } else {
          text_ += c;
        }
        break;
      case State::StringEscape:
        // ESC \ ends a string; any other escape cancels it and begins anew.
        if (c == '\\') {
          state_ = State::Text;
          break;
        }
        [[fallthrough]];
      case State::Escape:
        if (c == '[') {
          state_ = State::Sequence;
          parameters_.clear();
          ignored_ = false;
        } else if (c == ']' || c == 'P' || c == 'X' || c == '^' || c == '_') {
          state_ = State::String;  // a title, a device control: up to BEL or ESC backslash
        } else if (c >= 0x20 && c <= 0x2F) {
          state_ = State::EscapeIntermediate;  // a character set choice, say: one more byte
        } else {
          state_ = State::Text;
        }
        break;
      case State::EscapeIntermediate:
        if (c < 0x20 || c > 0x2F) state_ = State::Text;
        break;
      case State::Sequence:
        if (c >= 0x30 && c <= 0x3F) {
          // An overlong sequence is still read up to its final byte, so that its remainder does
          // not show as text.
          if (parameters_.size() < kMaxSequence) {
            parameters_ += c;
          } else {
            ignored_ = true;
          }
        } else if (c >= 0x20 && c <= 0x2F) {
          ignored_ = true;
        } else if (c >= 0x40 && c <= 0x7E) {
          // Back to text before Apply runs, so that after a refused call the next write does not
          // start inside this sequence.
          state_ = State::Text;
          if (!ignored_ && !Apply(c)) return false;
        } else if (c == '\x1b') {
          state_ = State::Escape;
        }
        break;
      case State::String:
        if (c == '\x07') {
          state_ = State::Text;
        } else if (c == '\x1b') {
          state_ = State::StringEscape;
        }
        break;
    }
  }
  return Flush(false);
}

bool ConsoleWriter::End() {
  // Only the reading state is reset; colours, bold, underline and reverse carry over to the next
  // write.
  state_ = State::Text;
  return Flush(true);
}

bool ConsoleWriter::Flush(bool whole) {
  const std::size_t keep = whole ? 0 : IncompleteTail(text_);
  if (text_.size() == keep) return true;
  const std::wstring wide = vandrel::WideFromUtf8(std::string_view(text_).substr(0, text_.size() - keep));
  // Removed before the screen is called, so text it refuses is not sent again by the next flush.
  text_.erase(0, text_.size() - keep);
  return screen_.Text(wide);
}

bool ConsoleWriter::Apply(char final) {
  const bool marked = !parameters_.empty() && parameters_[0] >= '<' && parameters_[0] <= '?';
  if (marked) {
    // Of the private modes only the cursor's visibility has a console call.
    if (parameters_ == "?25" && (final == 'h' || final == 'l')) return screen_.ShowCursor(final == 'h');
    return true;
  }
  switch (final) {
    case 'm':
      return ApplyRendition();
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'E':
    case 'F':
    case 'G':
    case 'H':
    case 'f':
    case 'd':
      return MoveCursor(final);
    case 'J':
    case 'K':
      return EraseIn(final);
    // A sequence without a console call counts as done, since false would stop Write in the middle
    // of its bytes.
    default:
      return true;
  }
}

bool ConsoleWriter::ApplyRendition() {
  const std::vector<int> codes = Parameters(parameters_);
  for (std::size_t i = 0; i < codes.size(); ++i) {
    // An empty parameter counts as 0, so a bare "m" resets everything.
    const int code = std::max(codes[i], 0);
    if (code == 0) {
      foreground_ = defaults_ & 0x0F;
      background_ = (defaults_ >> 4) & 0x0F;
      bold_ = underline_ = reverse_ = false;
    } else if (code == 1 || code == 22) {
      bold_ = code == 1;
    } else if (code == 4 || code == 24) {
      underline_ = code == 4;
    } else if (code == 7 || code == 27) {
      reverse_ = code == 7;
    } else if (code >= 30 && code <= 37) {
      foreground_ = ConsoleColor(code - 30);
    } else if (code == 39) {
      foreground_ = defaults_ & 0x0F;
    } else if (code >= 40 && code <= 47) {
      background_ = ConsoleColor(code - 40);
    } else if (code == 49) {
      background_ = (defaults_ >> 4) & 0x0F;
    } else if (code >= 90 && code <= 97) {
      foreground_ = ConsoleColor(code - 90 + 8);
    } else if (code >= 100 && code <= 107) {
      background_ = ConsoleColor(code - 100 + 8);
    } else if (code == 38 || code == 48) {
      // 5;n names one of 256 colours, of which the console has the first 16; 2;r;g;b a colour
      // it does not have.
      const int form = i + 1 < codes.size() ? codes[i + 1] : -1;
      // The colour's own numbers are stepped over, or they would be read as codes. In "38;5;9;1",
      // index 9 makes the foreground bright red, the loop moves on by 2, and 1 then sets bold.
      if (form == 5 && i + 2 < codes.size()) {
        const int index = codes[i + 2];
        if (index >= 0 && index < 16) (code == 38 ? foreground_ : background_) = ConsoleColor(index);
        i += 2;
      } else if (form == 2) {
        i += 4;
      } else {
        // With an unknown or cut-off form there is no telling which numbers belong to the colour,
        // so the rest is left unread; the codes before it still take effect.
        break;
      }
    }
  }
  return screen_.SetAttributes(Attributes());
}

// Bold is added after the swap, so it brightens whichever colour ends up in front. Foreground 7 on
// background 0 gives 0x07, reversed 0x70, and reversed with bold 0x78.
WORD ConsoleWriter::Attributes() const {
  WORD foreground = reverse_ ? background_ : foreground_;
  const WORD background = reverse_ ? foreground_ : background_;
  if (bold_) foreground |= FOREGROUND_INTENSITY;
  return static_cast<WORD>(foreground | (background << 4) | (underline_ ? COMMON_LVB_UNDERSCORE : 0));
}

// Rows count from the top of the visible window, columns from the left edge of the buffer. With
// the window's top at 100, "3;10H" goes to row 102, column 9, and a bare "H" to row 100, column 0.
bool ConsoleWriter::MoveCursor(char final) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!screen_.Info(info)) return false;
  const std::vector<int> values = Parameters(parameters_);
  // A count of 0 moves as far as 1 does; a position counts from 1.
  const int count = std::max(values[0], 1);
  const SMALL_RECT& window = info.srWindow;
  int x = info.dwCursorPosition.X;
  int y = info.dwCursorPosition.Y;
  switch (final) {
    case 'A':
      y -= count;
      break;
    case 'B':
      y += count;
      break;
    case 'C':
      x += count;
      break;
    case 'D':
      x -= count;
      break;
    case 'E':
      y += count;
      x = 0;
      break;
    case 'F':
      y -= count;
      x = 0;
      break;
    case 'G':
      x = count - 1;
      break;
    case 'd':
      y = window.Top + count - 1;
      break;
    default:  // H and f: row;column
      y = window.Top + count - 1;
      x = std::max(values.size() > 1 ? values[1] : 1, 1) - 1;
      break;
  }
  // A move past an edge stops there, so moving down does not scroll the window. Clamping also
  // brings the sums into SHORT's range before they are narrowed.
  return screen_.SetCursor({Clamp(x, 0, info.dwSize.X - 1), Clamp(y, window.Top, window.Bottom)});
}

// Each case becomes a start cell and a count that runs on across line ends. With width 80, window
// rows 0 to 24 and the cursor at column 10 of row 20, "K" blanks 70 cells, "1K" 11 including the
// cursor's own, "J" 4 * 80 + 70 = 390 and "1J" 20 * 80 + 11 = 1611.
bool ConsoleWriter::EraseIn(char final) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!screen_.Info(info)) return false;
  const int mode = std::max(Parameters(parameters_)[0], 0);
  const SMALL_RECT& window = info.srWindow;
  const int width = info.dwSize.X;
  const int x = info.dwCursorPosition.X;
  const int y = info.dwCursorPosition.Y;
  COORD from{0, static_cast<SHORT>(y)};
  int cells = 0;
  if (final == 'K') {
    if (mode == 0) from.X = static_cast<SHORT>(x);
    cells = mode == 0 ? width - x : mode == 1 ? x + 1 : width;
  } else if (mode == 0) {
    from.X = static_cast<SHORT>(x);
    cells = (window.Bottom - y) * width + width - x;
  } else if (mode == 1) {
    from.Y = window.Top;
    cells = (y - window.Top) * width + x + 1;
  } else if (mode == 2) {
    from.Y = window.Top;
    cells = (window.Bottom - window.Top + 1) * width;
  } else {
    // 3: the lines scrolled out of the window as well.
    from.Y = 0;
    cells = width * info.dwSize.Y;
  }
  // A cursor below the window can make the count negative, which as a DWORD would be enormous.
  if (cells <= 0) return true;
  return screen_.Erase(from, static_cast<DWORD>(cells), Attributes());
}

void PrepareConsoleOutput() {
  for (int fd : {1, 2}) {
    const auto console = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
    DWORD mode = 0;
    // Fails for a file or a pipe, whose slot then stays empty.
    if (GetConsoleMode(console, &mode) == 0) continue;
    // The mode is changed only where the flag is not yet set; a console that refuses it gets the
    // translation.
    const bool understands = (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0 ||
                             ChangeConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    // Only the two colour nibbles are kept. When the console cannot be asked, white on black
    // without intensity stands in.
    const WORD defaults = GetConsoleScreenBufferInfo(console, &info) != 0 ? static_cast<WORD>(info.wAttributes & 0xFF)
                                                                           : FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
    // A repeated call replaces the writer, so pointers ConsoleWriterOf gave out before it no
    // longer hold.
    standard_consoles[fd] = std::make_unique<StandardConsole>(console, !understands, defaults);
  }
}

ConsoleWriter* ConsoleWriterOf(int fd) {
  // The range is checked first, because the descriptor indexes the array directly.
  if (fd < 1 || fd > 2 || !standard_consoles[fd]) return nullptr;
  return &standard_consoles[fd]->writer;
}

}  // namespace tty
