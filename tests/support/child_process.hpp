#pragma once
// A program run in the background for tests that talk to it while it runs: on pipes, or with a
// pseudo-terminal as its standard input, output and error. A reader thread collects the output;
// every wait is bounded, and the destructor kills what is still running. POSIX systems only
// (child_process_posix.cpp).

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace support {

struct ChildOptions {
  std::vector<std::string> args;
  std::map<std::string, std::string> env;  // on top of the clean environment of RunProcess
  std::string home;
  bool terminal = false;  // a pseudo-terminal of cols x rows instead of pipes
  unsigned short cols = 80;
  unsigned short rows = 24;
  int openFiles = 0;  // when set, the program's limit of open descriptors (RLIMIT_NOFILE)
  bool readOutput = true;  // false: standard output (a pipe) is never read, as by a stalled client
  std::vector<std::string> unset = {};  // left out of that environment (NO_COLOR, for colour)
};

class ChildProcess {
 public:
  ChildProcess(const std::string& binary, const ChildOptions& options);
  ~ChildProcess();
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // Writes all of `bytes`; false when the program stopped reading or `timeout` passed first.
  bool Write(std::string_view bytes, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Ends standard input (pipes only).
  void CloseInput();
  // Waits until standard output (the terminal's output) holds `text`; false after `timeout`.
  bool WaitForOutput(const std::string& text, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  std::string Out();
  std::string Err();

  void Resize(unsigned short cols, unsigned short rows);
  // The terminal's current mode, as the program's side sees it.
  termios TerminalMode() const;
  void Signal(int sig);
  // The exit status; -1 when it ended by a signal or had to be killed after `timeout`.
  int Wait(std::chrono::milliseconds timeout = std::chrono::seconds(20));
  pid_t Pid() const { return pid_; }
  // Whether Wait had to kill the program.
  bool TimedOut() const { return timedOut_; }

 private:
  void Collect();

  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  int err_ = -1;
  int unread_ = -1;  // standard output when it is not read
  int master_ = -1;
  int slave_ = -1;
  bool waited_ = false;
  int status_ = -1;
  bool timedOut_ = false;
  std::mutex mu_;
  std::condition_variable changed_;
  std::string out_text_;
  std::string err_text_;
  std::thread reader_;
};

}  // namespace support
