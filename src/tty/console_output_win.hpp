#pragma once
// Output to a console screen on Windows. The program writes UTF-8 with escape sequences (its
// colours, the spinner's erased line, and whatever the remote side of exec sends); the console
// takes UTF-16 through WriteConsoleW, and a console older than virtual-terminal processing would
// show the sequences as text. There they are translated into the console's own calls: the SGR
// codes of colour, bold, underline and reverse video, cursor movement and position, erasing in
// the display and in the line, and showing or hiding the cursor. Other sequences (window titles,
// character sets, 256 and true colours, scroll regions) are dropped rather than shown.

#include <windows.h>

#include <string>
#include <string_view>

namespace tty {

// The console calls the translation makes, an interface so that its reading of a byte stream can
// be followed without a console. Each returns false when the call failed (GetLastError says why).
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  virtual bool Text(std::wstring_view text) = 0;
  virtual bool Info(CONSOLE_SCREEN_BUFFER_INFO& info) = 0;
  virtual bool SetAttributes(WORD attributes) = 0;
  virtual bool SetCursor(COORD position) = 0;
  // Blanks `cells` cells from `from` on, in the current attributes.
  virtual bool Erase(COORD from, DWORD cells, WORD attributes) = 0;
  virtual bool ShowCursor(bool visible) = 0;
};

// Turns UTF-8 bytes into text and calls on a screen. The bytes of a character or of an escape
// sequence that a write splits wait for the next write. Without `translate` (the console reads
// escape sequences itself) they go to the screen as text.
class ConsoleWriter {
 public:
  // `defaults` are the attributes a reset returns to: the console's when the program began.
  ConsoleWriter(ConsoleScreen& screen, bool translate, WORD defaults);

  // False when the screen refused a call.
  bool Write(std::string_view bytes);

  // The end of bytes from a source of their own (the remote side of exec): the first bytes of a
  // character they left unfinished show as a replacement character, and a sequence they began is
  // dropped, so that the next write is read afresh. False as Write.
  bool End();

 private:
  enum class State { Text, Escape, EscapeIntermediate, Sequence, String, StringEscape };

  bool Flush(bool whole);
  bool Apply(char final);
  bool ApplyRendition();
  bool MoveCursor(char final);
  bool EraseIn(char final);
  WORD Attributes() const;

  ConsoleScreen& screen_;
  const bool translate_;
  const WORD defaults_;
  WORD foreground_;
  WORD background_;
  bool bold_ = false;
  bool underline_ = false;
  bool reverse_ = false;
  State state_ = State::Text;
  std::string text_;        // text not yet written, perhaps ending in part of a character
  std::string parameters_;  // of the control sequence being read
  bool ignored_ = false;    // the sequence read is one the translation leaves out
};

// Readies standard output and standard error where they are a console: virtual-terminal
// processing where the console has it, the translation where it does not.
void PrepareConsoleOutput();

// The writer of the standard stream `fd` (1 or 2) when it is a console; null otherwise, and
// before PrepareConsoleOutput. Its caller holds the stream's lock.
ConsoleWriter* ConsoleWriterOf(int fd);

}  // namespace tty
