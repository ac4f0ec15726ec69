/*
 * Runs a program by fork and execve, on three pipes or on a pseudo-terminal, and gathers what it
 * prints on a second thread. The constructor sets up the descriptors and then starts Collect,
 * which appends to the two output texts under mu_ and wakes WaitForOutput through changed_. Wait
 * reaps the program, sets waited_ so that Collect may stop, and joins the reader, so after it the
 * texts no longer change. The destructor kills a program nobody waited for and takes the same
 * path.
 */
#include "child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "process_runner.hpp"

namespace support {

ChildProcess::ChildProcess(const std::string& binary, const ChildOptions& options) {
  std::vector<std::string> argStore = {binary};
  argStore.insert(argStore.end(), options.args.begin(), options.args.end());
  std::vector<std::string> envStore = RunEnvironment(options.home, options.env, options.unset);
  // These pointers lead into argStore and envStore, which must stay unchanged until the execve.
  // All of it is built before the fork, since the child of a process with several threads should
  // not allocate.
  std::vector<char*> argv, envp;
  for (auto& a : argStore) argv.push_back(a.data());
  for (auto& e : envStore) envp.push_back(e.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  // Makes a write to a program that has ended fail with EPIPE, which Write turns into false,
  // instead of ending the test process.
  signal(SIGPIPE, SIG_IGN);

  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (options.terminal) {
    winsize size{};
    size.ws_col = options.cols;
    size.ws_row = options.rows;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) throw std::runtime_error("openpty failed");
    // openpty takes no flags, so close-on-exec is set afterwards. The copies dup2 makes on 0 to 2
    // do not carry the flag and stay open in the program.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
  } else if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) {
    throw std::runtime_error("pipe failed");
  }
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    if (options.terminal) {
      // Only the leader of a session without a terminal can take one as its controlling terminal,
      // so this comes before TIOCSCTTY.
      setsid();
      ioctl(slave_, TIOCSCTTY, 0);
      dup2(slave_, 0);
      dup2(slave_, 1);
      dup2(slave_, 2);
    } else {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
    }
    if (options.openFiles > 0) {
      const rlimit limit{static_cast<rlim_t>(options.openFiles), static_cast<rlim_t>(options.openFiles)};
      setrlimit(RLIMIT_NOFILE, &limit);
    }
    execve(binary.c_str(), argv.data(), envp.data());
    // 127 is also the shell's status for a command it cannot find. _exit leaves the buffers and
    // exit handlers copied from the test process alone.
    _exit(127);
  }
  if (!options.terminal) {
    // While the parent held the writing ends, reading the output would never come to an end.
    close(in[0]);
    close(out[1]);
    close(err[1]);
    in_ = in[1];
    fcntl(in_, F_SETFL, O_NONBLOCK);  // so that a program that stops reading cannot hold a write
    out_ = out[0];
    err_ = err[0];
  }
  if (!options.readOutput) {
    // The reading end stays open, so the program blocks on a full pipe rather than getting EPIPE.
    unread_ = out_;
    out_ = -1;
  }
  reader_ = std::thread([this] { Collect(); });
}

ChildProcess::~ChildProcess() {
  if (!waited_) {
    kill(pid_, SIGKILL);
    Wait(std::chrono::seconds(5));
  }
  if (master_ >= 0) close(master_);  // ends the reader's poll with a hang-up
  if (reader_.joinable()) reader_.join();
  for (int fd : {in_, out_, err_, slave_, unread_}) {
    if (fd >= 0) close(fd);
  }
}

void ChildProcess::Collect() {
  const int first = master_ >= 0 ? master_ : out_;
  // Counts the streams still to be read: one for a terminal, where output and error arrive
  // together in out_text_, two for pipes, one when only the error pipe is read. poll skips an
  // entry whose descriptor is -1.
  int open = master_ >= 0 ? 1 : out_ >= 0 ? 2 : 1;
  pollfd fds[2] = {{first, POLLIN, 0}, {err_, POLLIN, 0}};
  while (open > 0) {
    // The pty's own end never reports the program's exit while the test holds the other side,
    // and a pipe stays open while something the program started holds it: when the program had
    // ended before a poll that finds nothing, what it wrote has all been read.
    bool ended = false;
    {
      std::lock_guard<std::mutex> lock(mu_);
      ended = waited_;
    }
    if (poll(fds, master_ >= 0 ? 1 : 2, 100) <= 0) {
      if (ended) return;
      continue;
    }
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[4096];
      const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
      if (n > 0) {
        std::lock_guard<std::mutex> lock(mu_);
        (i == 0 ? out_text_ : err_text_).append(buffer, static_cast<size_t>(n));
      } else {
        fds[i].fd = -1;
        --open;
      }
      changed_.notify_all();
    }
  }
}

bool ChildProcess::Write(std::string_view bytes, std::chrono::milliseconds timeout) {
  const int fd = master_ >= 0 ? master_ : in_;
  // One deadline for the whole text, looked at only when a write took nothing. If a pipe has room
  // for 65536 of 100000 bytes, the next write gives EAGAIN and poll waits for room for the other
  // 34464.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd ready{fd, POLLOUT, 0};
    poll(&ready, 1, static_cast<int>(left.count()));
  }
  return true;
}

void ChildProcess::CloseInput() {
  if (in_ >= 0) close(in_);
  in_ = -1;
}

bool ChildProcess::WaitForOutput(const std::string& text, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mu_);
  // Searches everything collected since the start, so a text that came before the call matches at
  // once.
  return changed_.wait_for(lock, timeout, [&] { return out_text_.find(text) != std::string::npos; });
}

std::string ChildProcess::Out() {
  std::lock_guard<std::mutex> lock(mu_);
  return out_text_;
}

std::string ChildProcess::Err() {
  std::lock_guard<std::mutex> lock(mu_);
  return err_text_;
}

void ChildProcess::Resize(unsigned short cols, unsigned short rows) {
  winsize size{};
  size.ws_col = cols;
  size.ws_row = rows;
  ioctl(master_, TIOCSWINSZ, &size);
}

termios ChildProcess::TerminalMode() const {
  termios mode{};
  // slave_ is kept open in the parent for this. On pipes the call fails and the mode comes back
  // all zero.
  tcgetattr(slave_, &mode);
  return mode;
}

void ChildProcess::Signal(int sig) { kill(pid_, sig); }

int ChildProcess::Wait(std::chrono::milliseconds timeout) {
  if (waited_) return status_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  int status = 0;
  while (waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &status, 0);
      status = -1;
      timedOut_ = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  {
    // Set before the join below, because with a terminal Collect ends only once it sees waited_.
    std::lock_guard<std::mutex> lock(mu_);
    waited_ = true;
    // exit(3) gives 3; an end by SIGTERM is no normal exit and gives -1.
    status_ = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Output written just before the end is still in the pipe or the terminal.
  if (reader_.joinable()) reader_.join();
  return status_;
}

}  // namespace support
