/*
 * Answers exec requests with a WebSocket stream that runs the command through ExecChild. ServeWith
 * reads the command from the request, registers a script for it under a new numbered path and
 * returns that path, which the client then opens. In the script one thread each carries output and
 * error to the client while the calling thread feeds the input. ServeShell lets ShellRefusal judge
 * the command first.
 */
#include "exec_stream.hpp"

#include <atomic>
#include <cstring>
#include <nlohmann/json.hpp>
#include <thread>

#include "exec_child.hpp"

namespace support {

namespace {

void Pump(WsSession& s, ExecChild& child, int stream) {
  char buffer[4096];
  for (long n; (n = child.Read(stream, buffer, sizeof buffer)) > 0;) {
    // Each binary message starts with the channel's number as a byte: "hi" on standard output goes
    // out as "\x01hi".
    s.Send(2, std::string(1, static_cast<char>(stream)) + std::string(buffer, static_cast<size_t>(n)));
  }
}

}  // namespace

WsScript ExecStream(std::vector<std::string> command, std::string workdir) {
  return [command, workdir](WsSession& s) {
    if (command.empty()) {
      s.Send(2, "\x03no command");
      return;
    }
    ExecChild child(command, workdir);
    if (!child.Failure().empty()) {
      s.Send(2, "\x03" + child.Failure());
      return;
    }
    // Output and error are read at the same time, because a command that fills one pipe while only
    // the other is read would stall. The close follows the end of both, so no output comes after
    // it.
    std::thread output([&] {
      std::thread errors([&] { Pump(s, child, 2); });
      Pump(s, child, 1);
      errors.join();
      s.SendClose(1000, "");
    });
    while (std::optional<WsMessage> message = s.Read()) {
      // Only binary messages for channel 0 are input; the others are skipped.
      if (message->opcode != 2 || message->payload.empty() || message->payload[0] != '\0') continue;
      child.Write(std::string_view(message->payload).substr(1));
    }
    // The output thread still reads while the command ends, and is joined before `child`, which it
    // uses, goes away.
    child.Finish();
    output.join();
  };
}

std::string ShellRefusal(const std::vector<std::string>& command, const std::string& workdir) {
  if (command.size() != 3 || command[0] != "sh" || command[1] != "-c") return "only sh -c SCRIPT runs here";
  const std::string& script = command[2];
  // The script's words as the shell reads them: quotes and backslashes taken away, split at
  // blanks and at the characters that end a word.
  std::vector<std::string> words(1);
  // For cat '/w/a b'>/w/c the words are "cat", "/w/a b" and "/w/c": the quoted blank stays inside
  // its word, and ">" ends it.
  for (size_t i = 0; i < script.size(); ++i) {
    const char c = script[i];
    if (c == '\'') {
      const size_t end = script.find('\'', i + 1);
      if (end == std::string::npos) return "unbalanced quote";
      words.back() += script.substr(i + 1, end - i - 1);
      i = end;
    } else if (c == '\\' && i + 1 < script.size()) {
      words.back() += script[++i];
    } else if (std::strchr(" \t\n()\"|;&<>$`", c) != nullptr) {
      if (!words.back().empty()) words.emplace_back();
    } else {
      words.back() += c;
    }
  }
  // The slash at the end keeps out neighbours: with the folder /tmp/t, /tmp/t2/x is refused. So is
  // the bare /tmp/t.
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
  // Shared by the copies of the handler, and atomic so that requests served at the same time get
  // different numbers.
  auto next = std::make_shared<std::atomic<int>>(0);
  platform.Handle("POST", execPath, [&platform, basePath, script, next](const RecordedRequest& request) {
    std::vector<std::string> command;
    // Parsed without exceptions: a body that is not JSON, or has no "command" array, gives an
    // empty command, which the scripts report on channel 3.
    nlohmann::json body = nlohmann::json::parse(request.body, nullptr, false);
    if (body.is_object() && body["command"].is_array()) {
      for (const auto& word : body["command"]) command.push_back(word.is_string() ? word.get<std::string>() : "");
    }
    const std::string uri = "/ws/exec/" + std::to_string(++*next);
    // Registered before the answer names it, so the stream exists when the client connects. The
    // path in the answer leaves out `basePath`.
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
    // An empty refusal means there are exactly three words, so command[2] exists.
    return ExecStream({"/bin/sh", "-c", command[2]}, workdir);
  });
}

}  // namespace support
