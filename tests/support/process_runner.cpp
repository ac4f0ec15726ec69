/*
 * Starts a program with a filtered environment, feeds its input and collects both output streams
 * from one poll loop under a single deadline. The argument and environment strings are built
 * first, then the pipes, then the child; the loop ends when both outputs reach their end or time
 * runs out, and the child is reaped last.
 */
#include "process_runner.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

extern char** environ;

namespace support {

namespace {

// The caller's proxies, HOME, colour choice and program settings never leak into a run.
bool Inherited(const std::string& name) {
  // Proxy variables occur in upper and lower case, so the name is lowered before the comparison.
  // The VANDREL_ prefix is matched as written.
  std::string lower;
  for (char c : name) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* dropped : {"http_proxy", "https_proxy", "all_proxy", "no_proxy", "home", "no_color"}) {
    if (lower == dropped) return false;
  }
  return name.rfind("VANDREL_", 0) != 0;
}

}  // namespace

TempDir::TempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "vandrel-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

TempDir::~TempDir() {
  // The overload with an error code reports a failed removal there instead of throwing from a
  // destructor.
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);
}

std::vector<std::string> RunEnvironment(const std::string& home, const std::map<std::string, std::string>& extra) {
  std::map<std::string, std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    size_t eq = entry.find('=');
    if (eq != std::string::npos && Inherited(entry.substr(0, eq))) env[entry.substr(0, eq)] = entry.substr(eq + 1);
  }
  // Assignment order sets the precedence: `extra` comes last, so a test can replace even HOME and
  // NO_COLOR.
  env["HOME"] = home;
  env["NO_COLOR"] = "1";
  for (const auto& [k, v] : extra) env[k] = v;
  std::vector<std::string> entries;
  for (const auto& [k, v] : env) entries.push_back(k + "=" + v);
  return entries;
}

RunResult RunProcess(const std::string& binary, const RunOptions& options) {
  std::optional<TempDir> freshHome;
  if (!options.home) freshHome.emplace();
  std::vector<std::string> envStore = RunEnvironment(options.home ? *options.home : freshHome->Path(), options.env);
  std::vector<std::string> argStore = {binary};
  argStore.insert(argStore.end(), options.args.begin(), options.args.end());
  // These arrays point into the strings of argStore and envStore, which must stay unchanged until
  // the spawn. Both arrays end with a null pointer, as exec requires.
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);

  int in[2], out[2], err[2];
  // Close-on-exec leaves the child just the dup2 copies on 0, 1 and 2. If it inherited the write
  // end of its own input, it would never see the end of that input.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  pid_t pid = 0;
  int rc = posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the child's ends; while it held a write end, reading an output would never
  // reach its end.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  if (rc != 0) {
    close(in[1]);
    close(out[0]);
    close(err[0]);
    throw std::runtime_error("cannot start " + binary);
  }

  RunResult result;
  std::string input = options.input.value_or("");
  size_t written = 0;
  int inFd = in[1];
  if (input.empty()) {
    close(inFd);
    inFd = -1;
  } else {
    // A blocking write of a large input could hang while the child waits for its full output pipe
    // to be drained.
    fcntl(inFd, F_SETFL, O_NONBLOCK);
  }
  // Writing to a child that has closed its input now fails with an error, which closes inFd below,
  // instead of killing the test program.
  signal(SIGPIPE, SIG_IGN);
  auto deadline = std::chrono::steady_clock::now() + options.timeout;
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      kill(pid, SIGKILL);
      result.timedOut = true;
      break;
    }
    // A finished stream has descriptor -1, which poll skips, so the slots keep their meaning.
    pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {inFd, POLLOUT, 0}};
    if (poll(fds, inFd >= 0 ? 3 : 2, static_cast<int>(left.count())) < 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[4096];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(n));
      } else {
        close(i == 0 ? out[0] : err[0]);
        (i == 0 ? out[0] : err[0]) = -1;
        --open;
      }
    }
    if (inFd >= 0 && (fds[2].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t n = write(inFd, input.data() + written, input.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      if (n < 0 || written == input.size()) {
        close(inFd);
        inFd = -1;
      }
    }
  }
  for (int fd : {out[0], err[0], inFd}) {
    if (fd >= 0) close(fd);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

}  // namespace support
