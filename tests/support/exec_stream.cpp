#include "exec_stream.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

namespace support {

namespace {

struct Child {
  pid_t pid = -1;
  int in = -1;
  int out = -1;
  int err = -1;
};

Child Spawn(const std::vector<std::string>& command, const std::string& workdir) {
  int in[2], out[2], err[2];
  if (pipe2(in, O_CLOEXEC) || pipe2(out, O_CLOEXEC) || pipe2(err, O_CLOEXEC)) return {};
  std::vector<char*> argv;
  for (const std::string& word : command) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(workdir.c_str()) != 0) _exit(126);
    dup2(in[0], 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  close(err[1]);
  return {pid, in[1], out[0], err[0]};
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
      s.Send(2, "\x03" "cannot start the command");
      return;
    }
    std::thread output([&] {
      std::thread errors([&] { Pump(s, child.err, '\x02'); });
      Pump(s, child.out, '\x01');
      errors.join();
      s.SendClose(1000, "");
    });
    while (std::optional<WsMessage> message = s.Read()) {
      if (message->opcode != 2 || message->payload.empty() || message->payload[0] != '\0') continue;
      const std::string& payload = message->payload;
      for (size_t done = 1; done < payload.size();) {
        const ssize_t n = write(child.in, payload.data() + done, payload.size() - done);
        if (n <= 0) break;
        done += static_cast<size_t>(n);
      }
    }
    close(child.in);
    int status = 0;
    for (int waited = 0; waitpid(child.pid, &status, WNOHANG) == 0; ++waited) {
      if (waited == 200) kill(child.pid, SIGKILL);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    output.join();
  };
}

void ServeExec(FakePlatform& platform, const std::string& execPath, const std::string& basePath,
               const std::string& workdir) {
  auto next = std::make_shared<std::atomic<int>>(0);
  platform.Handle("POST", execPath, [&platform, basePath, workdir, next](const RecordedRequest& request) {
    std::vector<std::string> command;
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_object() && body["command"].is_array()) {
      for (const auto& word : body["command"]) command.push_back(word.is_string() ? word.get<std::string>() : "");
    }
    const std::string uri = "/ws/exec/" + std::to_string(++*next);
    platform.Streams().Stream(basePath + uri, ExecStream(command, workdir));
    return Answer::Json(200, "{\"ws_uri\":\"" + uri + "\"}");
  });
}

}  // namespace support
