#include "mcp/server.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <optional>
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

// Tool calls run on at most this many threads at once; more wait their turn in order, within both
// bounds, and one beyond them is refused at once.
constexpr std::size_t kWorkers = 64;
constexpr std::size_t kMaxWaiting = 1000;
constexpr std::size_t kMaxWaitingBytes = std::size_t{64} << 20;
// Beyond this much output that the client has not taken, neither the reader nor the workers take
// more requests.
constexpr std::size_t kMaxUnsentBytes = std::size_t{64} << 20;
constexpr auto kPauseCheck = std::chrono::milliseconds(50);
// Once serving ends, what is queued for the client may still be written until this much later.
constexpr auto kFlushLimit = std::chrono::milliseconds(750);
constexpr int kServerBusy = -32000;

const char* const kLogLevels[] = {"debug", "info", "notice", "warning", "error", "critical", "alert", "emergency"};

// One tool call in progress or waiting for a worker, as the reader sees it.
struct InFlight {
  std::function<void()> cancel;
  std::shared_ptr<std::atomic<bool>> abandoned;  // cancelled by the client: send nothing more
};

// The state the reader shares with the workers; a worker keeps it alive while it runs.
struct Session {
  Session(int in, int out) : reader(in), writer(out, [this] { reader.Wake(); }) {}

  // A message that cannot be written (a number JSON cannot hold) is dropped; a broken output
  // wakes the reader through the writer.
  void Send(const Message& message) { vandrel::BestEffort(writer.Write(message)); }
  // Whether the client has left so much unread that no more work is taken until it reads.
  bool Unread() { return writer.Unsent() > kMaxUnsentBytes; }

  void Track(const std::string& key, InFlight call) {
    std::lock_guard lock(mu);
    calls[key] = std::move(call);
  }
  // Marks a call abandoned and cancels it, whether it runs or waits.
  void Cancel(const std::string& key) {
    std::lock_guard lock(mu);
    if (auto call = calls.find(key); call != calls.end()) {
      *call->second.abandoned = true;
      call->second.cancel();
      calls.erase(call);
    }
  }
  // Forgets a call that ended, unless its id has since been taken by a new call.
  void Forget(const std::string& key, const std::shared_ptr<std::atomic<bool>>& abandoned) {
    std::lock_guard lock(mu);
    if (auto call = calls.find(key); call != calls.end() && call->second.abandoned == abandoned) calls.erase(call);
  }

  LineReader reader;
  Writer writer;
  std::mutex mu;
  std::map<std::string, InFlight> calls;
};

// A tool call as it waits for a worker: the request's text, parsed again when it runs, so that a
// waiting call holds no more than the bytes the bound counts.
struct Job {
  std::string key;
  nlohmann::json id;
  std::string line;
  const ToolDefinition* tool;
  vandrel::Context ctx;
  std::shared_ptr<std::atomic<bool>> abandoned;
};

// The fixed set of workers and the calls waiting for them, in order. The first call starts one
// worker at once and a thread that starts the rest, so that a burst of calls finds them all ready:
// starting a thread costs up to a millisecond on some machines, and a reader that started them as
// calls came would hold each call of a burst behind the threads of the calls before it. Every
// worker is joined once it has ended, so that none is still tearing down (its thread-local state
// among it) when the session has returned.
class Workers {
 public:
  // `held` tells when the workers take no new call: while the client does not read its answers.
  Workers(std::function<void(Job&)> run, std::function<bool()> held);
  Workers(const Workers&) = delete;
  Workers& operator=(const Workers&) = delete;

  // False when either bound leaves no room, or no worker can be started: the call is then refused.
  bool Submit(Job job);
  // Takes a waiting call out of the line; a call already running is left to its cancellation.
  void Remove(const std::string& key);
  // Drops the waiting calls and waits at most `limit` for the running ones, which their contexts
  // have already been told to end. A worker still running after that is let go.
  void Stop(std::chrono::milliseconds limit);

  ~Workers();

 private:
  struct State;

  std::shared_ptr<State> state_;
  std::thread starter_;  // starts the workers after the first
};

// What the reader keeps across the messages of one session, shared by the function that handles
// each kind of message.
struct Serving {
  std::shared_ptr<Session> session;
  const std::map<std::string, ToolDefinition>& tools;
  const Message toolList;
  const vandrel::Context& sessionCtx;
  Workers& workers;
  const std::string& name;
  const std::string& version;
  bool initialized = false;
};

// A request, or a notification when it has no id.
struct Request {
  bool hasId;
  nlohmann::json id;
  std::string method;
  nlohmann::json params;
};

// Defined below, in the order the session reaches them.
void RunToolCall(Session& session, const Job& job);
bool ValidId(const nlohmann::json& id);
Message ToolList(const std::map<std::string, ToolDefinition>& tools);
vandrel::Error Serve(const vandrel::Context& ctx, Serving& serving);
void HandleLine(Serving& serving, std::string& line);
std::optional<Request> ParseRequest(Session& session, std::string& line);
std::optional<Request> Refuse(Session& session, const Message& error);
void HandleNotification(Serving& serving, const Request& notification);
std::string IdKey(const nlohmann::json& id);
void HandleRequest(Serving& serving, const Request& request, std::string& line);
void Initialize(Serving& serving, const Request& request);
Message InitializeResult(const nlohmann::json& params, const std::string& name, const std::string& version);
Message Answer(const std::string& method, const nlohmann::json& id, const nlohmann::json& params,
               const Message& toolList);
void CallTool(Serving& serving, const Request& request, std::string& line);

}  // namespace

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
  // The workers keep the tools alive: a worker let go at the end still runs one of them.
  std::shared_ptr<const std::map<std::string, ToolDefinition>> tools = tools_;
  std::stop_callback wakeOnCancel(ctx.StopToken(), [&session] { session->reader.Wake(); });
  auto [sessionCtx, cancelAll] = ctx.WithCancel();
  Workers workers(
      [session, tools](Job& job) {
        RunToolCall(*session, job);
        session->Forget(job.key, job.abandoned);
      },
      [session] { return session->Unread(); });
  Serving serving{session, *tools, ToolList(*tools), sessionCtx, workers, name_, version_};

  vandrel::Error end = Serve(ctx, serving);
  auto ended = std::chrono::steady_clock::now();
  cancelAll();
  workers.Stop(kDrainLimit);
  session->writer.Close(ended + kFlushLimit);
  return end;
}

bool IsNormalShutdown(const vandrel::Error& err) {
  if (!err || err.Is(ErrEndOfInput()) || err.Is(vandrel::ErrCanceled())) return true;
  std::string text = err.Message();
  return text.find("server is closing") != std::string::npos && text.find("EOF") != std::string::npos;
}

std::string NegotiateVersion(const std::string& offered) {
  for (const char* version : kProtocolVersions) {
    if (offered == version) return offered;
  }
  return kProtocolVersions[0];
}

namespace {

struct Workers::State {
  // One more worker, unless the set is full or stopping; false when none was started.
  static bool AddWorker(const std::shared_ptr<State>& state);
  void Work();

  std::function<void(Job&)> run;
  std::function<bool()> held;
  std::mutex mu;
  std::condition_variable changed;
  std::deque<Job> waiting;
  std::size_t waitingBytes = 0;
  std::size_t busy = 0;     // running a call
  std::size_t started = 0;  // workers started, ended ones included
  std::size_t alive = 0;    // workers started and not yet ended
  bool stopping = false;
  std::vector<std::thread> threads;
};

Workers::Workers(std::function<void(Job&)> run, std::function<bool()> held) : state_(std::make_shared<State>()) {
  state_->run = std::move(run);
  state_->held = std::move(held);
}

bool Workers::Submit(Job job) {
  {
    std::lock_guard lock(state_->mu);
    if (state_->busy + state_->waiting.size() >= kWorkers + kMaxWaiting ||
        state_->waitingBytes + job.line.size() > kMaxWaitingBytes) {
      return false;
    }
    state_->waitingBytes += job.line.size();
    state_->waiting.push_back(std::move(job));
    state_->changed.notify_one();
    if (state_->started > 0) return true;
  }
  if (!State::AddWorker(state_)) {
    // Without a worker at all the call would wait for ever; no one else has taken it.
    std::lock_guard lock(state_->mu);
    state_->waitingBytes -= state_->waiting.back().line.size();
    state_->waiting.pop_back();
    return false;
  }
  try {
    starter_ = std::thread([state = state_] {
      while (State::AddWorker(state)) {
      }
    });
  } catch (const std::system_error&) {
    // The one worker serves alone.
  }
  return true;
}

void Workers::Remove(const std::string& key) {
  std::lock_guard lock(state_->mu);
  auto& waiting = state_->waiting;
  auto job = std::find_if(waiting.begin(), waiting.end(), [&](const Job& j) { return j.key == key; });
  if (job == waiting.end()) return;
  state_->waitingBytes -= job->line.size();
  waiting.erase(job);
}

void Workers::Stop(std::chrono::milliseconds limit) {
  {
    std::lock_guard lock(state_->mu);
    state_->stopping = true;
    state_->waiting.clear();
    state_->changed.notify_all();
  }
  // It starts no worker once stopping is set, so the list below is whole.
  if (starter_.joinable()) starter_.join();
  std::unique_lock lock(state_->mu);
  bool ended = state_->changed.wait_for(lock, limit, [&] { return state_->alive == 0; });
  std::vector<std::thread> threads;
  threads.swap(state_->threads);
  lock.unlock();
  for (auto& thread : threads) {
    if (ended) {
      thread.join();
    } else {
      thread.detach();
    }
  }
}

Workers::~Workers() { Stop(std::chrono::milliseconds(0)); }

bool Workers::State::AddWorker(const std::shared_ptr<State>& state) {
  {
    std::lock_guard lock(state->mu);
    if (state->stopping || state->started == kWorkers) return false;
    ++state->started;
    ++state->alive;
  }
  try {
    std::thread thread([state] { state->Work(); });
    std::lock_guard lock(state->mu);
    state->threads.push_back(std::move(thread));
    return true;
  } catch (const std::system_error&) {
    std::lock_guard lock(state->mu);
    --state->started;
    --state->alive;
    state->changed.notify_all();
    return false;
  }
}

void Workers::State::Work() {
  std::unique_lock lock(mu);
  for (;;) {
    changed.wait(lock, [&] { return stopping || !waiting.empty(); });
    if (stopping) break;
    if (held()) {
      changed.wait_for(lock, kPauseCheck);
      continue;
    }
    Job job = std::move(waiting.front());
    waiting.pop_front();
    waitingBytes -= job.line.size();
    ++busy;
    lock.unlock();
    run(job);
    lock.lock();
    --busy;
  }
  --alive;
  changed.notify_all();
}

void RunToolCall(Session& session, const Job& job) {
  // A call cancelled, or whose session ended, while it waited has no one to run for.
  if (*job.abandoned || job.ctx.Err()) return;
  nlohmann::json params = ParseMessage(job.line).value["params"];
  nlohmann::json arguments = nlohmann::json::object();
  if (params.contains("arguments") && !params["arguments"].is_null()) arguments = params["arguments"];

  ToolCall::ProgressSink progress;
  if (params.contains("_meta") && params["_meta"].is_object() && params["_meta"].contains("progressToken")) {
    nlohmann::json token = params["_meta"]["progressToken"];
    if (ValidId(token)) {
      progress = [&session, token, abandoned = job.abandoned](double done, double total, const std::string& message) {
        if (*abandoned) return;
        session.Send(Notification("notifications/progress", {{"progressToken", vandrel::ToJsonDocument(token)},
                                                              {"progress", done},
                                                              {"total", total},
                                                              {"message", message}}));
      };
    }
  }

  Message result;
  if (vandrel::Error err = ValidateArguments(job.tool->inputSchema, arguments)) {
    result = ErrorResult("validating \"arguments\": " + err.Message());
  } else {
    result = job.tool->call(ToolCall(job.ctx, std::move(progress)), arguments);
  }
  // A call that failed because the session ended has no one to tell.
  bool failedByEnd = result.value("isError", false) && job.ctx.Err();
  if (!*job.abandoned && !failedByEnd) session.Send(Reply(job.id, std::move(result)));
}

bool ValidId(const nlohmann::json& id) {
  return id.is_string() || id.is_number() || vandrel::NumberText(id).has_value();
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

// Reads and handles messages until the input ends, `ctx` is cancelled or the transport fails;
// returns which.
vandrel::Error Serve(const vandrel::Context& ctx, Serving& serving) {
  Session& session = *serving.session;
  vandrel::Error end;
  while (!end) {
    // A client that does not read its answers gets no more work done until it does; its going
    // away still ends the session.
    LineReader::Result next = session.Unread() ? session.reader.WaitForHangUp(kPauseCheck) : session.reader.Next();
    switch (next.event) {
      case LineReader::Event::Line: HandleLine(serving, next.line); break;
      case LineReader::Event::TooLong:
        session.Send(ErrorReply(nullptr, kParseError, "parse error: message longer than 16 MiB"));
        break;
      case LineReader::Event::End: end = ErrEndOfInput(); break;
      case LineReader::Event::Failed: end = next.err; break;
      case LineReader::Event::Woken:
        end = ctx.Err() ? vandrel::ErrCanceled() : session.writer.Failure();
        if (!end) end = vandrel::NewError("the session was woken without a cause");
        break;
    }
  }
  return end;
}

void HandleLine(Serving& serving, std::string& line) {
  if (line.find_first_not_of(" \t\r") == std::string::npos) return;
  std::optional<Request> request = ParseRequest(*serving.session, line);
  if (!request) return;
  if (!request->hasId) return HandleNotification(serving, *request);
  HandleRequest(serving, *request, line);
}

// The request or notification that `line` holds. Anything else is answered here with its error,
// and an answer from the client dropped: both give nullopt.
std::optional<Request> ParseRequest(Session& session, std::string& line) {
  // A number id is taken as written and stands in the parsed line as 0, so that the answer
  // echoes its text and one the parser cannot hold (1e400) still gets its answer.
  std::optional<nlohmann::json> numberId;
  // The id as its own text reads, for the answer to a line that is no JSON as a whole.
  nlohmann::json writtenId;
  if (std::optional<IdSpan> span = FindIdSpan(line)) {
    std::string_view text = std::string_view(line).substr(span->offset, span->length);
    numberId = NumberId(text);
    if (numberId) {
      writtenId = *numberId;
      line.replace(span->offset, span->length, "0");
    } else if (vandrel::Result<nlohmann::json> read = vandrel::ParseJson(text); !read.err && ValidId(read.value)) {
      writtenId = std::move(read.value);
    }
  }
  vandrel::Result<nlohmann::json> parsed = ParseMessage(line);
  // A line whose id could be read is an invalid request of that id, which the client can match;
  // a parse error is for the line that names none.
  if (parsed.err) {
    int code = writtenId.is_null() ? kParseError : kInvalidRequest;
    return Refuse(session, ErrorReply(writtenId, code, "parse error: " + parsed.err.Message()));
  }
  const nlohmann::json& message = parsed.value;
  if (message.is_array()) return Refuse(session, ErrorReply(nullptr, kInvalidRequest, "batches are not supported"));
  if (!message.is_object()) return Refuse(session, ErrorReply(nullptr, kInvalidRequest, "not a JSON-RPC message"));

  bool hasId = message.contains("id");
  nlohmann::json id = numberId ? *numberId : hasId && ValidId(message["id"]) ? message["id"] : nlohmann::json();
  bool hasMethod = message.contains("method") && message["method"].is_string();
  // An answer from the client: the server sends no requests, so there is nothing to match.
  if (!hasMethod && hasId && (message.contains("result") || message.contains("error"))) return std::nullopt;
  if (!hasMethod || message.value("jsonrpc", nlohmann::json()) != "2.0" || (hasId && id.is_null())) {
    return Refuse(session, ErrorReply(id, kInvalidRequest, "invalid request"));
  }
  return Request{hasId, std::move(id), message["method"].get<std::string>(),
                 message.contains("params") ? message["params"] : nlohmann::json::object()};
}

std::optional<Request> Refuse(Session& session, const Message& error) {
  session.Send(error);
  return std::nullopt;
}

// notifications/initialized and any other notification but a cancellation need nothing.
void HandleNotification(Serving& serving, const Request& notification) {
  const nlohmann::json& params = notification.params;
  if (notification.method != "notifications/cancelled" || !params.is_object() || !params.contains("requestId")) {
    return;
  }
  std::string key = IdKey(params["requestId"]);
  serving.session->Cancel(key);
  serving.workers.Remove(key);
}

// A request id as a map key: its JSON text, so that 1 and "1" stay apart, and a number as its value
// writes it, so that a cancellation naming 1.0 as 1 still finds it.
std::string IdKey(const nlohmann::json& id) {
  if (std::optional<std::string> digits = vandrel::NumberText(id)) {
    vandrel::Result<nlohmann::json> number = vandrel::ParseJson(*digits);
    if (!number.err) return vandrel::WriteJson(number.value).value;
  }
  return vandrel::WriteJson(id).value;
}

void HandleRequest(Serving& serving, const Request& request, std::string& line) {
  if (request.method == "initialize") return Initialize(serving, request);
  if (!serving.initialized && request.method != "ping") {
    return serving.session->Send(ErrorReply(request.id, kInvalidRequest, "the session is not initialized"));
  }
  // Everything but a tool call is answered here at once, so a ping is answered while calls wait.
  if (request.method != "tools/call") {
    return serving.session->Send(Answer(request.method, request.id, request.params, serving.toolList));
  }
  CallTool(serving, request, line);
}

void Initialize(Serving& serving, const Request& request) {
  if (serving.initialized) {
    return serving.session->Send(ErrorReply(request.id, kInvalidRequest, "initialize was already received"));
  }
  serving.initialized = true;
  serving.session->Send(Reply(request.id, InitializeResult(request.params, serving.name, serving.version)));
}

Message InitializeResult(const nlohmann::json& params, const std::string& name, const std::string& version) {
  std::string offered;
  if (params.is_object() && params.contains("protocolVersion") && params["protocolVersion"].is_string()) {
    offered = params["protocolVersion"].get<std::string>();
  }
  return {{"protocolVersion", NegotiateVersion(offered)},
          {"capabilities", {{"logging", Message::object()}, {"tools", {{"listChanged", true}}}}},
          {"serverInfo", {{"name", name}, {"version", version}}}};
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

// Hands a tool call to the workers with the text of its line, or refuses it when they have no room.
void CallTool(Serving& serving, const Request& request, std::string& line) {
  Session& session = *serving.session;
  const nlohmann::json& params = request.params;
  const nlohmann::json* name = params.is_object() && params.contains("name") ? &params["name"] : nullptr;
  if (!name || !name->is_string()) {
    return session.Send(ErrorReply(request.id, kInvalidParams, "tools/call needs a name"));
  }
  auto tool = serving.tools.find(name->get<std::string>());
  if (tool == serving.tools.end()) {
    return session.Send(ErrorReply(request.id, kInvalidParams, "unknown tool: " + name->get<std::string>()));
  }
  auto [callCtx, cancel] = serving.sessionCtx.WithCancel();
  auto abandoned = std::make_shared<std::atomic<bool>>(false);
  std::string key = IdKey(request.id);
  session.Track(key, InFlight{cancel, abandoned});
  if (!serving.workers.Submit(Job{key, request.id, std::move(line), &tool->second, callCtx, abandoned})) {
    session.Forget(key, abandoned);
    session.Send(ErrorReply(request.id, kServerBusy, "too many calls in flight"));
  }
}

}  // namespace

}  // namespace mcp
