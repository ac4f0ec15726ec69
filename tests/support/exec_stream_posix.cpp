/*
 * Runs a command as a child process and carries its input and output over a WebSocket session,
 * where the first byte of each binary message names the channel: 0 for input, 1 and 2 for the two
 * outputs, 3 for a failure text. A POST route takes the command from a JSON body, registers a
 * stream under a new path and answers with that path. The process starts only when a client
 * connects there and the script runs. ServeShell asks ShellRefusal first, and a refused command
 * gets a message in place of a process.
 */
#include "exec_stream.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

namespace support {

namespace {

struct Child {
  // Below zero when nothing was started; `failure` then holds the reason.
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
  std::string failure;  // why the command could not start, such as an argument list too long
};

// Returns once the child has either become the command or reported why it could not, so a missing
// program comes back as `failure` and not as an early end of output.
Child Spawn(const std::vector<std::string>& command, const std::string& workdir) {
  int in[2], out[2], err[2], started[2];
  // Close-on-exec leaves the command only the copies dup2 makes on 0, 1 and 2. With its own copy
  // of in[1] it would never see the end of its input.
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC) || pipe2(started, O_CLOEXEC)) {
    return {.failure = "cannot start the command"};
  }
  std::vector<char*> argv;
  // Built before the fork: a child forked from a process with several threads should not allocate.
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
  // Copies of the child's ends kept here would hold back end of file, from the pumps on out and
  // err and from the read below on `started`.
  close(in[0]);
  close(out[1]);
  close(err[1]);
  close(started[1]);
  int code = 0;
  // After a successful exec the read returns 0; after a failure it returns the whole int, such as
  // ENOENT for a program that does not exist.
  const bool failed = pid > 0 && read(started[0], &code, sizeof code) == sizeof code;
  close(started[0]);
  if (pid < 0 || failed) {
    for (int fd : {in[1], out[0], err[0]}) close(fd);
    if (pid > 0) waitpid(pid, nullptr, 0);
    return {.failure = pid < 0 ? "cannot start the command" : std::strerror(code)};
  }
  return {pid, in[1], out[0], err[0], ""};
}

void Pump(WsSession& s, int fd, char channel) {
  char buffer[4096];
  for (;;) {
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    s.Send(2, std::string(1, channel) + std::string(buffer, static_cast<size_t>(n)));
  }
  close(fd);
}

}  // namespace

WsScript ExecStream(std::vector<std::string> command, std::string workdir) {
  return [command, workdir](WsSession& s) {
    if (command.empty()) {
      s.Send(2, "\x03no command");
      return;
    }
    Child child = Spawn(command, workdir);
    if (child.pid < 0) {
      s.Send(2, "\x03" + child.failure);
      return;
    }
    // This thread blocks in Read, so output needs its own, and each pipe a separate one, or a
    // child that fills the unread pipe would stall. The close goes out after both pipes have
    // ended.
    std::thread output([&] {
      std::thread errors([&] { Pump(s, child.err, '\x02'); });
      Pump(s, child.out, '\x01');
      errors.join();
      s.SendClose(1000, "");
    });
    while (std::optional<WsMessage> message = s.Read()) {
      if (message->opcode != 2 || message->payload.empty() || message->payload[0] != '\0') continue;
      const std::string& payload = message->payload;
      // Starts at 1 to skip the channel byte, and loops because a pipe may take only part of the
      // data.
      for (size_t done = 1; done < payload.size();) {
        const ssize_t n = write(child.in, payload.data() + done, payload.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
    // Gives the command end of input, so one that reads to the end can finish by itself.
    close(child.in);
    int status = 0;
    for (int waited = 0; waitpid(child.pid, &status, WNOHANG) == 0; ++waited) {
      // 200 waits of 10 ms give the command about two seconds; the loop then goes on until the
      // killed child is reaped.
      if (waited == 200) kill(child.pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The thread uses `s` and `child` by reference, so it must end before they do.
    output.join();
  };
}

// Returns the reason for a refusal, or an empty string to accept. With workdir /t, "cat /t/a >
// /t/b" splits into cat, /t/a and /t/b and passes, while "cat /etc/hosts" is refused, and so is
// the relative path a/b.
std::string ShellRefusal(const std::vector<std::string>& command, const std::string& workdir) {
  if (command.size() != 3 || command[0] != "sh" || command[1] != "-c") return "only sh -c SCRIPT runs here";
  const std::string& script = command[2];
  // The script's words as the shell reads them: quotes and backslashes taken away, split at
  // blanks and at the characters that end a word.
  std::vector<std::string> words(1);
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\'') {
      const size_t end = script.find('\'', i + 1);
      if (end == std::string::npos) return "unbalanced quote";
      words.back() += script.substr(i + 1, end - i - 1);
      // Stops on the closing quote, which the loop's own step passes; a'b c'd becomes the one word
      // "ab cd".
      i = end;
    } else if (c == '\\' && i + 1 < script.size()) {
      words.back() += script[++i];
    } else if (std::strchr(" \t\n()\"|;&<>$`", c) != nullptr) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  // The slash keeps a sibling out: /t does not admit /tx/a.
  const std::string under = workdir + "/";
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    // The content of a copy is base64 data, whatever characters it holds.
    const bool data = i >= 2 && words[i - 2] == "printf" && words[i - 1] == "%s";
    if (data || word.find('/') == std::string::npos) continue;
    if (word.compare(0, under.size(), under) != 0 || word.find("/..") != std::string::npos) {
      return "a path outside the test's folder: " + word;
    }
  }
  return "";
}

namespace {

void ServeWith(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
               std::function<WsScript(const std::vector<std::string>&)> script) {
  auto next = std::make_shared<std::atomic<int>>(0);
  platform.Handle("POST", execPath, [&platform, basePath, script, next](const RecordedRequest& request) {
    std::vector<std::string> command;
    // A body that does not parse gives a discarded value instead of an exception, and the command
    // stays empty.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_object() && body["command"].is_array()) {
      for (const auto& word : body["command"]) command.push_back(word.is_string() ? word.get<std::string>() : "");
    }
    const std::string uri = "/ws/exec/" + std::to_string(++*next);
    // Registered before the answer leaves, so the client can connect as soon as it has read the
    // path.
    platform.Streams().Stream(basePath + uri, script(command));
    return Answer::Json(200, "{\"ws_uri\":\"" + uri + "\"}");
  });
}

}  // namespace

void ServeExec(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
               const std::string& workdir) {
  ServeWith(platform, execPath, basePath,
            [workdir](const std::vector<std::string>& command) { return ExecStream(command, workdir); });
}

void ServeShell(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
                const std::string& workdir) {
  ServeWith(platform, execPath, basePath, [workdir](const std::vector<std::string>& command) -> WsScript {
    if (std::string refusal = ShellRefusal(command, workdir); !refusal.empty()) {
      return [refusal](WsSession& s) {
        s.Send(2, "\x03refused: " + refusal);
        s.SendClose(1000, "");
      };
    }
    // command[2] exists because ShellRefusal accepts only three words.
    return ExecStream({"/bin/sh", "-c", command[2]}, workdir);
  });
}

}  // namespace support
