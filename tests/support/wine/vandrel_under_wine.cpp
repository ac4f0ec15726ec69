// Runs the Windows build of the program under Wine as the black-box tests run the Linux one: the
// arguments and standard streams as given, the home of the run as the user's profile folder. The
// program is the one WINE_LAUNCHER_EXE names; Wine is WINE_LAUNCHER_WINE, or Debian's. Wine runs
// as the launcher's child, which dies with it: an interrupt or a SIGTERM of the test is passed on
// to it, and a kill of the launcher kills it.
//
// When standard error is no terminal, the program's standard error reaches the test without Wine's
// own lines, and a start that Wine could not set up (about one in 3,000 on two cores; one in 420
// with 14 at once and standard input a terminal, as a shell's completion runs the program) is made
// once more, so that the test sees the program's run and not Wine's failure. With standard error
// a terminal neither holds: Wine's console draws what the program writes there, and a filter would
// make the program's standard error a pipe instead of the console.
//
// On a terminal Wine gives the program a console of its own, which on Windows only a program the
// desktop started has: there the program runs as a child of console-parent.exe (beside it, see
// console_parent_win.cpp), which shares its console as a command interpreter does and ends the
// program when it ends itself. An interrupt is passed on to the program, as it reaches the program
// without the parent.

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/signalfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "wine_debug_lines.hpp"
#include "wine_path.hpp"

namespace {

// Interrupts the processes of the launcher's group that Wine names `program`, the Windows
// program's own and not its parent's nor the console's: Wine delivers a Ctrl-C to each process on
// the console as an interrupt, and one to the console itself would be taken for a key.
void InterruptProgram(const std::string& program) {
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  const pid_t group = getpgrp();
  while (const dirent* entry = readdir(proc)) {
    const int pid = std::atoi(entry->d_name);
    if (pid <= 0 || pid == getpid()) continue;
    const std::string folder = std::string("/proc/") + entry->d_name;
    std::ifstream statFile(folder + "/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // After the name in parentheses: the state, the parent and the process group.
    const std::size_t name_end = stat.rfind(')');
    if (name_end == std::string::npos) continue;
    std::istringstream fields(stat.substr(name_end + 1));
    std::string state;
    long parent = 0;
    long processGroup = 0;
    if (!(fields >> state >> parent >> processGroup) || processGroup != group) continue;
    std::ifstream cmdline(folder + "/cmdline");
    std::string name;
    std::getline(cmdline, name, '\0');
    if (name == program) kill(pid, SIGINT);
  }
  closedir(proc);
}

// The launcher's signals while Wine runs: SIGINT, SIGTERM and SIGCHLD, blocked and read from a
// descriptor, and the mask the launcher was given, which Wine gets back.
struct Signals {
  sigset_t given;
  int fd = -1;
};

Signals TakeSignals() {
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGTERM);
  sigaddset(&handled, SIGCHLD);
  Signals signals;
  sigprocmask(SIG_BLOCK, &handled, &signals.given);
  signals.fd = signalfd(-1, &handled, SFD_CLOEXEC);
  return signals;
}

// Writes all of `bytes` to the launcher's standard error; a reader that went away takes no more.
void WriteError(const std::string& bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = write(STDERR_FILENO, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    written += static_cast<std::size_t>(n);
  }
}

// A start's standard error on its way to the launcher's, without Wine's lines.
struct ErrorStream {
  explicit ErrorStream(const std::string& program) : lines(program) {}

  support::WineDebugLines lines;
  bool programWrote = false;

  void Take(std::string_view bytes) { Pass(lines.Feed(bytes)); }
  void End() { Pass(lines.Finish()); }
  void Pass(const std::string& bytes) {
    if (bytes.empty()) return;
    programWrote = true;
    WriteError(bytes);
  }
};

// Runs `args` in a process of its own that dies with the launcher and returns its wait status. An
// interrupt goes on through `interrupt`, a SIGTERM to the process; with `errors` its standard error
// comes through a pipe, read until the process has ended: what a process it started may still
// hold open is not waited for.
int RunBeside(const std::string& wine, std::vector<char*>& args, const Signals& signals,
              const std::function<void(pid_t)>& interrupt, ErrorStream* errors) {
  int errorPipe[2] = {-1, -1};
  if (errors != nullptr && pipe2(errorPipe, O_CLOEXEC) != 0) {
    std::fprintf(stderr, "vandrel-under-wine: cannot make a pipe: %s\n", std::strerror(errno));
    return W_EXITCODE(127, 0);
  }
  const pid_t launcher = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "vandrel-under-wine: cannot start %s: %s\n", wine.c_str(), std::strerror(errno));
    return W_EXITCODE(127, 0);
  }
  if (child == 0) {
    sigprocmask(SIG_SETMASK, &signals.given, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launcher) _exit(127);
    if (errors != nullptr) dup2(errorPipe[1], STDERR_FILENO);
    execv(wine.c_str(), args.data());
    std::fprintf(stderr, "vandrel-under-wine: cannot run %s: %s\n", wine.c_str(), std::strerror(errno));
    _exit(127);
  }
  if (errors != nullptr) close(errorPipe[1]);
  pollfd ready[2] = {{signals.fd, POLLIN, 0}, {errorPipe[0], POLLIN, 0}};
  char buffer[4096];
  int status = 0;
  for (;;) {
    if (poll(ready, errors != nullptr ? 2 : 1, -1) < 0) {
      if (errno == EINTR) continue;
      return W_EXITCODE(127, 0);
    }
    if (ready[1].fd >= 0 && (ready[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
      const ssize_t n = read(ready[1].fd, buffer, sizeof buffer);
      if (n > 0) {
        errors->Take(std::string_view(buffer, static_cast<std::size_t>(n)));
      } else if (n == 0 || errno != EINTR) {
        close(ready[1].fd);
        ready[1].fd = -1;
      }
    }
    signalfd_siginfo info{};
    if ((ready[0].revents & POLLIN) == 0 || read(signals.fd, &info, sizeof info) != sizeof info) continue;
    if (info.ssi_signo == SIGINT) interrupt(child);
    if (info.ssi_signo == SIGTERM) kill(child, SIGTERM);
    if (info.ssi_signo != SIGCHLD) continue;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0) return W_EXITCODE(127, 0);
  }
  if (ready[1].fd >= 0) {
    // All the process wrote before it ended is in the pipe.
    fcntl(ready[1].fd, F_SETFL, O_NONBLOCK);
    for (ssize_t n; (n = read(ready[1].fd, buffer, sizeof buffer)) > 0;) {
      errors->Take(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
    close(ready[1].fd);
  }
  if (errors != nullptr) errors->End();
  return status;
}

// Ends the launcher as the process of `status` ended.
int EndAs(int status, const Signals& signals) {
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  signal(WTERMSIG(status), SIG_DFL);
  sigprocmask(SIG_SETMASK, &signals.given, nullptr);
  raise(WTERMSIG(status));
  return 128 + WTERMSIG(status);
}

}  // namespace

int main(int argc, char** argv) {
  const char* exe = std::getenv("WINE_LAUNCHER_EXE");
  if (exe == nullptr || *exe == '\0') {
    std::fprintf(stderr, "vandrel-under-wine: WINE_LAUNCHER_EXE names no program\n");
    return 127;
  }
  const char* named = std::getenv("WINE_LAUNCHER_WINE");
  const std::string wine = named != nullptr && *named != '\0' ? named : "/usr/lib/wine/wine64";
  const std::string program = exe;

  // A Windows program finds its home in USERPROFILE, as a Windows path. HOME goes, so that the
  // program cannot take the Linux path for its own.
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
    setenv("USERPROFILE", support::WinePath(home).c_str(), 1);
    unsetenv("HOME");
  }
  unsetenv("WINE_LAUNCHER_EXE");
  unsetenv("WINE_LAUNCHER_WINE");

  // Wine makes a console for a program any of whose standard streams is a terminal. The parent
  // is given the program as Windows names it, and passes the arguments on as they came.
  const bool onTerminal = isatty(STDIN_FILENO) || isatty(STDOUT_FILENO) || isatty(STDERR_FILENO);
  std::vector<std::string> start = {wine, program};
  if (onTerminal) {
    const std::string parent = program.substr(0, program.find_last_of('/') + 1) + "console-parent.exe";
    if (program[0] != '/' || access(parent.c_str(), R_OK) != 0) {
      std::fprintf(stderr, "vandrel-under-wine: %s is no full path with console-parent.exe beside it\n", program.c_str());
      return 127;
    }
    start = {wine, parent, support::WinePath(program)};
  }
  std::vector<char*> args;
  for (std::string& arg : start) args.push_back(arg.data());
  for (int i = 1; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  const Signals signals = TakeSignals();
  if (signals.fd < 0) {
    std::fprintf(stderr, "vandrel-under-wine: cannot read signals: %s\n", std::strerror(errno));
    return 127;
  }
  const std::function<void(pid_t)> interrupt =
      onTerminal ? std::function<void(pid_t)>([&](pid_t) { InterruptProgram(start[2]); })
                 : std::function<void(pid_t)>([](pid_t wineProcess) { kill(wineProcess, SIGINT); });
  if (isatty(STDERR_FILENO)) return EndAs(RunBeside(wine, args, signals, interrupt, nullptr), signals);

  // Why Wine could not set up a start it says only on its virtual memory channel's errors, which a
  // run of the program does not otherwise show, and whether it loaded the first program of the
  // start (the parent, on a terminal) on its loaddll channel: the helpers Wine starts beside it
  // share its standard error and may fail alone. A start that failed ends with status 1 while Wine
  // sets up the process's first thread, before it loads that program: nothing of the run can have
  // reached standard output, which stays the test's own, nor read any input, nor made a console.
  // Such a start goes once more.
  setenv("WINEDEBUG", "-all,err+virtual,+loaddll", 1);
  const std::string& first = start[1];
  int status = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    ErrorStream errors(first.substr(first.find_last_of('/') + 1));
    status = RunBeside(wine, args, signals, interrupt, &errors);
    const bool unstarted = WIFEXITED(status) && WEXITSTATUS(status) == 1 && errors.lines.SawStartFailure();
    if (!unstarted || errors.programWrote) break;
  }
  return EndAs(status, signals);
}
