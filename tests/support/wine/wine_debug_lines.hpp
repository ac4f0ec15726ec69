#pragma once
// Wine's own lines on a program's standard error, told apart from the program's as the bytes come
// in. A line of Wine's debug output starts "class:channel:", after the thread's id in hexadecimal
// and a colon (and, with +pid, the process's before it), which a thread that Wine has not set up yet
// has not: "0024:err:module:import_dll ..." or "err:virtual:virtual_alloc_first_teb ...". The
// program's bytes pass as they are, a line as soon as its start can no longer be Wine's, so that a
// prompt without a line end is not held back; only a start that may still become Wine's waits.

#include <cstddef>
#include <string>
#include <string_view>

#include "base/text.hpp"

namespace support {

class WineDebugLines {
 public:
  // `program`: the file name of the program Wine starts ("vandrel.exe"), whose loading Wine's
  // loaddll channel reports.
  explicit WineDebugLines(const std::string& program = {})
      : loaded_(program.empty() ? std::string() : "\\\\" + vandrel::Lower(program) + "\"") {}

  // The bytes of the program among `bytes`, which follow the earlier ones on the stream.
  std::string Feed(std::string_view bytes) {
    std::string passed;
    for (const char c : bytes) {
      if (state_ == State::Passing) {
        passed += c;
        if (c == '\n') state_ = State::Starting;
        continue;
      }
      if (state_ == State::Dropping) {
        if (c == '\n') EndWineLine();
        else if (line_.size() < kKeptOfWineLine) line_ += c;
        continue;
      }
      line_ += c;
      const Start start = LineStart(c == '\n' ? std::string_view(line_).substr(0, line_.size() - 1) : line_);
      if (start == Start::Wine) {
        state_ = State::Dropping;
        if (c == '\n') EndWineLine();
      } else if (start == Start::Program || c == '\n') {
        passed += line_;
        line_.clear();
        state_ = c == '\n' ? State::Starting : State::Passing;
      }
    }
    return passed;
  }

  // What is still held at the stream's end: the program's last line, whose start looked like Wine's.
  std::string Finish() {
    std::string passed;
    if (state_ == State::Starting) passed.swap(line_);
    if (state_ == State::Dropping) EndWineLine();
    state_ = State::Starting;
    return passed;
  }

  // Whether Wine could not set up the program's process: it said it could not map the shared user
  // data, and it never loaded the program. Wine then ends with status 1 before any of the program
  // has run. The same line from a helper that Wine starts beside the program with the same standard
  // error (wineboot.exe, services.exe) says nothing of the program's run.
  bool SawStartFailure() const { return startFailure_ && !programLoaded_; }

 private:
  enum class State { Starting, Passing, Dropping };
  enum class Start { Wine, Maybe, Program };

  // Enough of a Wine line to find what it says in it.
  static constexpr std::size_t kKeptOfWineLine = 512;

  static bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }
  static bool IsChannelChar(char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_'; }

  // Whether a line that starts with `text` is Wine's, is not, or may still become either. Wine
  // writes ids as at least four digits, of eight at most, and keeps a channel's name within 14
  // characters.
  static Start LineStart(std::string_view text) {
    std::size_t at = 0;
    for (int id = 0; id < 2; ++id) {
      std::size_t digits = 0;
      while (at + digits < text.size() && IsHexDigit(text[at + digits])) ++digits;
      if (at + digits == text.size()) return digits <= 8 ? Start::Maybe : Start::Program;
      if (digits < 4 || digits > 8 || text[at + digits] != ':') break;
      at += digits + 1;
    }
    const std::string_view rest = text.substr(at);
    for (const std::string_view level : {"fixme:", "err:", "warn:", "trace:"}) {
      if (rest.size() < level.size()) {
        if (level.starts_with(rest)) return Start::Maybe;
        continue;
      }
      if (!rest.starts_with(level)) continue;
      std::size_t name = 0;
      while (level.size() + name < rest.size() && IsChannelChar(rest[level.size() + name])) ++name;
      if (name > 14) return Start::Program;
      if (level.size() + name == rest.size()) return Start::Maybe;
      return name > 0 && rest[level.size() + name] == ':' ? Start::Wine : Start::Program;
    }
    return Start::Program;
  }

  void EndWineLine() {
    if (line_.find("failed to map the shared user data") != std::string::npos) startFailure_ = true;
    if (!loaded_.empty() && line_.find(":trace:loaddll:") != std::string::npos &&
        vandrel::Lower(line_).find(loaded_) != std::string::npos) {
      programLoaded_ = true;
    }
    line_.clear();
    state_ = State::Starting;
  }

  State state_ = State::Starting;
  std::string line_;  // the line so far while its start may be Wine's, or the Wine line being dropped
  bool startFailure_ = false;
  std::string loaded_;  // how a loaddll line ends the program's path: \\vandrel.exe"
  bool programLoaded_ = false;
};

}  // namespace support
