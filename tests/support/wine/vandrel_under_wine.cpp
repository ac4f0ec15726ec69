// Runs the Windows build of the program under Wine as the black-box tests run the Linux one: the
// arguments and standard streams as given, the home of the run as the user's profile folder. The
// program is the one WINE_LAUNCHER_EXE names; Wine is WINE_LAUNCHER_WINE, or Debian's. The
// process becomes Wine's, so that a signal or a kill of the test reaches the program itself.
//
// On a terminal Wine gives the program a console of its own, which on Windows only a program the
// desktop started has: there the program runs as a child of console-parent.exe (beside it, see
// console_parent_win.cpp), which shares its console as a command interpreter does and ends the
// program when it ends itself. This launcher then stays as their parent, which dies with it, and
// passes an interrupt on to the program, as it reaches the program without the parent.

#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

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

// Runs `args` in a process of its own that dies with the launcher, passes interrupts on to the
// Windows program `program`, and ends as that process did.
int RunBeside(const std::string& wine, std::vector<char*>& args, const std::string& program) {
  sigset_t handled;
  sigemptyset(&handled);
  sigaddset(&handled, SIGINT);
  sigaddset(&handled, SIGCHLD);
  sigset_t before;
  sigprocmask(SIG_BLOCK, &handled, &before);
  const pid_t launcher = getpid();
  const pid_t child = fork();
  if (child < 0) {
    std::fprintf(stderr, "vandrel-under-wine: cannot start %s: %s\n", wine.c_str(), std::strerror(errno));
    return 127;
  }
  if (child == 0) {
    sigprocmask(SIG_SETMASK, &before, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != launcher) _exit(127);
    execv(wine.c_str(), args.data());
    std::fprintf(stderr, "vandrel-under-wine: cannot run %s: %s\n", wine.c_str(), std::strerror(errno));
    _exit(127);
  }
  int status = 0;
  for (;;) {
    const int sig = sigwaitinfo(&handled, nullptr);
    if (sig == SIGINT) InterruptProgram(program);
    if (sig != SIGCHLD) continue;
    const pid_t ended = waitpid(child, &status, WNOHANG);
    if (ended == child) break;
    if (ended < 0) return 127;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  signal(WTERMSIG(status), SIG_DFL);
  sigprocmask(SIG_SETMASK, &before, nullptr);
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
  if (onTerminal) return RunBeside(wine, args, start[2]);
  execv(wine.c_str(), args.data());
  std::fprintf(stderr, "vandrel-under-wine: cannot run %s: %s\n", wine.c_str(), std::strerror(errno));
  return 127;
}
