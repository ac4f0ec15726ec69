#include "mcp/server.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

#include "mcp/tool.hpp"
#include "vandrel/json_reader.hpp"
#include "vandrel/json_writer.hpp"

namespace mcp {

namespace {

constexpr auto kDrainLimit = std::chrono::milliseconds(500);

const char* const kLogLevels[] = {"debug", "info", "notice", "warning", "error", "critical", "alert", "emergency"};

// A request id as a map key: its JSON text, so that 1 and "1" stay apart.
std::string IdKey(const nlohmann::json& id) { return vandrel::WriteJson(id).text; }

bool ValidId(const nlohmann::json& id) {
  return id.is_string() || id.is_number() || vandrel::BigIntegerDigits(id).has_value();
}

// One tool call in progress, as the reader sees it.
struct InFlight {
  std::function<void()> cancel;
  std::shared_ptr<std::atomic<bool>> abandoned;  // cancelled by the client: send nothing more
};

// The state the reader shares with the request tasks; a task keeps it alive while it runs.
struct Session {
  Session(int in, int out) : reader(in), writer(out) {}

  void Send(const Message& message) {
    if (writer.Write(message)) reader.Wake();  // a broken output ends the session
  }

  LineReader reader;
  Writer writer;
  std::mutex mu;
  std::condition_variable changed;
  int running = 0;
  std::vector<std::thread::id> finished;  // tasks whose work is done, waiting to be joined
  std::map<std::string, InFlight> calls;
};

// The request tasks' threads. A task's thread is joined once its work is done, so that none is
// still tearing down (its thread-local state among it) when the session has returned.
class Tasks {
 public:
  Tasks() = default;
  Tasks(const Tasks&) = delete;
  Tasks& operator=(const Tasks&) = delete;
  void Add(std::thread thread) { threads_.push_back(std::move(thread)); }

  // Joins the threads whose work is done: each is past its last use of the session.
  void Join(const std::vector<std::thread::id>& done) {
    for (auto& thread : threads_) {
      if (std::find(done.begin(), done.end(), thread.get_id()) != done.end()) thread.join();
    }
    std::erase_if(threads_, [](const std::thread& thread) { return !thread.joinable(); });
  }

  // What still runs after the drain limit is let go: the session does not wait for it any longer.
  ~Tasks() {
    for (auto& thread : threads_) thread.detach();
  }

 private:
  std::vector<std::thread> threads_;
};

Message InitializeResult(const nlohmann::json& params, const std::string& name, const std::string& version) {
  std::string offered;
  if (params.is_object() && params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
    offered = params["protocolVersion"].get<std::string>();
  }
  return {{"protocolVersion", NegotiateVersion(offered)},
          {"capabilities", {{"logging", Message::object()}, {"tools", {{"listChanged", true}}}}},
          {"serverInfo", {{"name", name}, {"version", version}}}};
}

Message ToolList(const std::map<std::string, ToolDefinition>& tools) {
  Message list = Message::array();
  for (const auto& [name, tool] : tools) {
    list.push_back({{"name", tool.name},
                    {"description", tool.description},
                    {"inputSchema", tool.inputSchema},
                    {"annotations", tool.annotations}});
  }
  return {{"tools", std::move(list)}};
}

// The answer to a request other than initialize and tools/call.
Message Answer(const std::string& method, const nlohmann::json& id, const nlohmann::json& params,
               const Message& toolList) {
  if (method == "ping") return Reply(id, Message::object());
  if (method == "tools/list") return Reply(id, toolList);
  if (method == "logging/setLevel") {
    // The server logs nothing of its own; a valid level is accepted and changes nothing.
    const nlohmann::json* level = params.is_object() && params.contains("level") ? &params["level"] : nullptr;
    if (!level || !level->is_string() ||
        std::find(std::begin(kLogLevels), std::end(kLogLevels), level->get<std::string>()) == std::end(kLogLevels)) {
      return ErrorReply(id, kInvalidParams, "invalid log level");
    }
    return Reply(id, Message::object());
  }
  return ErrorReply(id, kMethodNotFound, "method not found: " + method);
}

void RunToolCall(Session& session, const ToolDefinition& tool, const nlohmann::json& id, const nlohmann::json& params,
                 const vandrel::Context& ctx, const std::shared_ptr<std::atomic<bool>>& abandoned) {
  nlohmann::json arguments = nlohmann::json::object();
  if (params.contains("arguments") && !params["arguments"].is_null()) arguments = params["arguments"];

  ToolCall::ProgressSink progress;
  if (params.contains("_meta") && params["_meta"].is_object() && params["_meta"].contains("progressToken")) {
    nlohmann::json token = params["_meta"]["progressToken"];
    if (ValidId(token)) {
      progress = [&session, token, abandoned](double done, double total, const std::string& message) {
        if (*abandoned) return;
        session.Send(Notification("notifications/progress", {{"progressToken", vandrel::ToJsonDocument(token)},
                                                              {"progress", done},
                                                              {"total", total},
                                                              {"message", message}}));
      };
    }
  }

  Message result;
  if (vandrel::Error err = ValidateArguments(tool.inputSchema, arguments)) {
    result = ErrorResult("validating \"arguments\": " + err.Message());
  } else {
    result = tool.call(ToolCall(ctx, std::move(progress)), arguments);
  }
  // A call that failed because the session ended has no one to tell.
  bool failedByEnd = result.value("isError", false) && ctx.Err();
  if (!*abandoned && !failedByEnd) session.Send(Reply(id, std::move(result)));
}

}  // namespace

std::string NegotiateVersion(const std::string& offered) {
  for (const char* version : kProtocolVersions) {
    if (offered == version) return offered;
  }
  return kProtocolVersions[0];
}

Server::Server(std::string name, std::string version)
    : name_(std::move(name)),
      version_(std::move(version)),
      tools_(std::make_shared<std::map<std::string, ToolDefinition>>()) {}

void Server::Register(ToolDefinition tool) {
  std::string name = tool.name;
  if (!tools_->emplace(name, std::move(tool)).second) {
    std::fprintf(stderr, "tool %s is registered twice\n", name.c_str());
    std::abort();
  }
}

vandrel::Error Server::Run(const vandrel::Context& ctx, int in, int out) {
  auto session = std::make_shared<Session>(in, out);
  std::shared_ptr<const std::map<std::string, ToolDefinition>> tools = tools_;
  auto toolList = std::make_shared<const Message>(ToolList(*tools));
  std::stop_callback wakeOnCancel(ctx.StopToken(), [&session] { session->reader.Wake(); });
  auto [sessionCtx, cancelAll] = ctx.WithCancel();
  bool initialized = false;

  Tasks tasks;
  auto spawn = [&](const nlohmann::json& id, std::function<void()> work) {
    std::vector<std::thread::id> done;
    {
      std::lock_guard lock(session->mu);
      done.swap(session->finished);
      ++session->running;
    }
    tasks.Join(done);
    auto task = [session, work = std::move(work)] {
      work();
      std::lock_guard lock(session->mu);
      --session->running;
      session->finished.push_back(std::this_thread::get_id());
      session->changed.notify_all();
    };
    try {
      tasks.Add(std::thread(std::move(task)));
    } catch (const std::system_error&) {
      {
        std::lock_guard lock(session->mu);
        --session->running;
      }
      session->Send(ErrorReply(id, kInternalError, "cannot start a task for the request"));
    }
  };

  auto handle = [&](const std::string& line) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) return;
    vandrel::JsonValueResult parsed = vandrel::ParseJson(line);
    if (parsed.err) return session->Send(ErrorReply(nullptr, kParseError, "parse error: " + parsed.err.Message()));
    const nlohmann::json& message = parsed.value;
    if (message.is_array()) return session->Send(ErrorReply(nullptr, kInvalidRequest, "batches are not supported"));
    if (!message.is_object()) return session->Send(ErrorReply(nullptr, kInvalidRequest, "not a JSON-RPC message"));

    bool hasId = message.contains("id");
    nlohmann::json id = hasId && ValidId(message["id"]) ? message["id"] : nlohmann::json();
    bool hasMethod = message.contains("method") && message["method"].is_string();
    // An answer from the client: the server sends no requests, so there is nothing to match.
    if (!hasMethod && hasId && (message.contains("result") || message.contains("error"))) return;
    if (!hasMethod || message.value("jsonrpc", nlohmann::json()) != "2.0" || (hasId && id.is_null())) {
      return session->Send(ErrorReply(id, kInvalidRequest, "invalid request"));
    }
    std::string method = message["method"].get<std::string>();
    nlohmann::json params = message.contains("params") ? message["params"] : nlohmann::json::object();

    if (!hasId) {
      if (method == "notifications/cancelled" && params.is_object() && params.contains("requestId")) {
        std::lock_guard lock(session->mu);
        if (auto call = session->calls.find(IdKey(params["requestId"])); call != session->calls.end()) {
          *call->second.abandoned = true;
          call->second.cancel();
        }
      }
      return;  // notifications/initialized and any other notification need nothing
    }
    if (method == "initialize") {
      if (initialized) return session->Send(ErrorReply(id, kInvalidRequest, "initialize was already received"));
      initialized = true;
      return session->Send(Reply(id, InitializeResult(params, name_, version_)));
    }
    if (!initialized && method != "ping") {
      return session->Send(ErrorReply(id, kInvalidRequest, "the session is not initialized"));
    }
    if (method != "tools/call") {
      return spawn(id, [session, method, id, params, toolList] { session->Send(Answer(method, id, params, *toolList)); });
    }

    const nlohmann::json* name = params.is_object() && params.contains("name") ? &params["name"] : nullptr;
    if (!name || !name->is_string()) return session->Send(ErrorReply(id, kInvalidParams, "tools/call needs a name"));
    auto tool = tools->find(name->get<std::string>());
    if (tool == tools->end()) {
      return session->Send(ErrorReply(id, kInvalidParams, "unknown tool: " + name->get<std::string>()));
    }
    auto [callCtx, cancel] = sessionCtx.WithCancel();
    auto abandoned = std::make_shared<std::atomic<bool>>(false);
    std::string key = IdKey(id);
    {
      std::lock_guard lock(session->mu);
      session->calls[key] = InFlight{cancel, abandoned};
    }
    spawn(id, [session, tools, definition = &tool->second, id, params, callCtx, abandoned, key] {
      RunToolCall(*session, *definition, id, params, callCtx, abandoned);
      std::lock_guard lock(session->mu);
      if (auto call = session->calls.find(key); call != session->calls.end() && call->second.abandoned == abandoned) {
        session->calls.erase(call);
      }
    });
  };

  vandrel::Error end;
  while (!end) {
    LineReader::Result next = session->reader.Next();
    switch (next.event) {
      case LineReader::Event::Line: handle(next.line); break;
      case LineReader::Event::TooLong:
        session->Send(ErrorReply(nullptr, kParseError, "parse error: message longer than 16 MiB"));
        break;
      case LineReader::Event::End: end = ErrEndOfInput(); break;
      case LineReader::Event::Failed: end = next.err; break;
      case LineReader::Event::Woken:
        end = ctx.Err() ? vandrel::ErrCanceled() : session->writer.Failure();
        if (!end) end = vandrel::NewError("the session was woken without a cause");
        break;
    }
  }

  cancelAll();
  std::unique_lock lock(session->mu);
  session->changed.wait_for(lock, kDrainLimit, [&] { return session->running == 0; });
  std::vector<std::thread::id> done;
  done.swap(session->finished);
  lock.unlock();
  tasks.Join(done);
  session->writer.Close();
  return end;
}

bool IsNormalShutdown(const vandrel::Error& err) {
  if (!err || err.Is(ErrEndOfInput()) || err.Is(vandrel::ErrCanceled())) return true;
  std::string text = err.Message();
  return text.find("server is closing") != std::string::npos && text.find("EOF") != std::string::npos;
}

}  // namespace mcp
