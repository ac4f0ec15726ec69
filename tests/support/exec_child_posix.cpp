/*
 * Starts a command by fork and execvp and hands its three streams to blocking Read and Write
 * calls. The constructor returns only when the exec has succeeded or failed, so Failure is settled
 * by then. Finish ends the input and reaps the process; the destructor calls it before closing the
 * output pipes.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "exec_child.hpp"

namespace support {

ExecChild::ExecChild(const std::vector<std::string>& command, const std::string& workdir) {
  int in[2], out[2], err[2], started[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(started, O_CLOEXEC)) {
    failure_ = "cannot start the command";
    return;
  }
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    int code = 0;
    if (chdir(workdir.c_str()) != 0) code = errno;
    if (code == 0) {
      dup2(in[0], 0);
      dup2(out[1], 1);
      dup2(err[1], 2);
      execvp(argv[0], argv.data());
      code = errno;
    }
    // The exec's own failure travels back on a pipe that a successful exec closes unwritten.
    if (write(started[1], &code, sizeof code) < 0) _exit(126);
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  // The parent's copy must go before the read below, which would otherwise wait forever after a
  // successful exec.
  close(started[1]);
  int code = 0;
  // A successful exec closes the pipe and the read gives 0 bytes; a command that does not exist
  // sends ENOENT, whose text becomes the failure.
  const bool failed = pid > 0 && read(started[0], &code, sizeof code) == sizeof code;
  close(started[0]);
  if (pid < 0 || failed) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    if (pid > 0) waitpid(pid, nullptr, 0);
    failure_ = pid < 0 ? "cannot start the command" : std::strerror(code);
    return;
  }
  process_ = pid;
  in_ = in[1];
  out_ = out[0];
  err_ = err[0];
}

ExecChild::~ExecChild() {
  Finish();
  for (int fd : {out_, err_}) {
    if (fd >= 0) close(fd);
  }
}

long ExecChild::Read(int channel, char* buffer, size_t size) {
  const ssize_t n = read(channel == 1 ? out_ : err_, buffer, size);
  return n > 0 ? static_cast<long>(n) : 0;
}

void ExecChild::Write(std::string_view bytes) {
  for (size_t done = 0; done < bytes.size();) {
    const ssize_t n = write(in_, bytes.data() + done, bytes.size() - done);
    if (n <= 0) break;
    done += static_cast<size_t>(n);
  }
}

void ExecChild::Finish() {
  // Closed first, since a command such as cat ends only at the end of its input.
  if (in_ >= 0) close(in_);
  in_ = -1;
  if (process_ < 0) return;
  int status = 0;
  for (int waited = 0; waitpid(process_, &status, WNOHANG) == 0; ++waited) {
    // 200 rounds of 10 ms are about two seconds. The signal goes out once, and the loop runs on
    // until the process is reaped.
    if (waited == 200) kill(process_, SIGKILL);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  process_ = -1;
}

}  // namespace support
