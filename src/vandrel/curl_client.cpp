#include "vandrel/curl_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <stop_token>

#include "base/text.hpp"
#include "internal/version/version.hpp"
#include "vandrel/answer_buffer.hpp"
#include "vandrel/connection_pool.hpp"
#include "vandrel/curl_rules.hpp"
#include "vandrel/stall_watch.hpp"

namespace vandrel {

namespace {

constexpr int kMaxRedirects = 10;
// Limits on what a peer can make an exchange wait for or hold; the two times are the build's
// (version::ConnectLimit, version::StallLimit), lower for the tests, so that tests of them take
// seconds. Once connected, an exchange must move at least kLeastMovement bytes in every stall
// limit until its answer is complete.
constexpr size_t kLeastMovement = 1024;
// As a stream's message: a larger answer is a fault or a hostile peer, never a platform's list.
constexpr size_t kMaxAnswerSize = size_t(64) << 20;

// What is trimmed off the parts of a header line: the HTTP whitespace and the line's own end.
constexpr std::string_view kHeaderLineSpace = " \t\r\n";

struct Exchange {
  const Context* ctx = nullptr;
  int code = 0;
  std::string status;
  Headers headers;
  AnswerBuffer body{kMaxAnswerSize};
  StallWatch watch{version::StallLimit(), kLeastMovement};
  curl_off_t sent = 0;
  bool stalled = false;
  bool tooLarge = false;
  int attempts = 0;  // curl's: more than one when it sent the request again
};

size_t OnBody(char* data, size_t size, size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  ex->watch.Received(size * n, std::chrono::steady_clock::now());
  if (ex->body.Size() == 0) ex->body.Expect(std::strtoull(HeaderValue(ex->headers, "Content-Length").c_str(), nullptr, 10));
  if (!ex->body.Append(std::string_view(data, size * n))) {
    ex->tooLarge = true;
    return 0;
  }
  return size * n;
}

// Every status line (an interim 100, each hop of a proxy tunnel) starts the answer's headers anew.
size_t OnHeader(char* data, size_t size, size_t n, void* user) {
  auto* ex = static_cast<Exchange*>(user);
  ex->watch.Received(size * n, std::chrono::steady_clock::now());
  std::string_view line(data, size * n);
  if (line.substr(0, 5) == "HTTP/") {
    ex->headers.clear();
    std::string rest = TrimAny(line.substr(std::min(line.find(' '), line.size())), kHeaderLineSpace);
    ex->code = std::atoi(rest.c_str());
    std::string reason = TrimAny(rest.substr(std::min(rest.find(' '), rest.size())), kHeaderLineSpace);
    if (reason.empty()) reason = StatusText(ex->code);
    ex->status = TrimAny(std::to_string(ex->code) + " " + reason, kHeaderLineSpace);
  } else if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
    if (!ex->headers.empty()) ex->headers.back().value += " " + TrimAny(line, kHeaderLineSpace);
  } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
    ex->headers.push_back(
        Header{std::string(line.substr(0, colon)), TrimAny(line.substr(colon + 1), kHeaderLineSpace)});
  }
  return size * n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent) {
  auto* ex = static_cast<Exchange*>(user);
  if (ex->ctx->StopToken().stop_requested()) return 1;
  auto now = std::chrono::steady_clock::now();
  if (sent != ex->sent) {
    ex->sent = sent;
    ex->watch.Sent(now);
  }
  if (ex->watch.Stalled(now)) {
    ex->stalled = true;
    return 1;
  }
  return 0;
}

// The connection is up, new or kept: from here the exchange must keep moving. Until then only the
// connect limit counts.
int OnConnected(void* user, char*, char*, int, int) {
  auto* ex = static_cast<Exchange*>(user);
  ++ex->attempts;
  ex->watch.Start(std::chrono::steady_clock::now());
  return CURL_PREREQFUNC_OK;
}

// Methods that the transport may send again when a kept connection turns out closed before any
// of the answer came: doing them twice does what doing them once does.
bool IsIdempotent(const std::string& method) {
  static constexpr std::array<std::string_view, 5> kIdempotent = {"GET", "HEAD", "PUT", "DELETE", "OPTIONS"};
  return std::find(kIdempotent.begin(), kIdempotent.end(), method) != kIdempotent.end();
}

// Methods that change something on the platform.
bool IsWrite(const std::string& method) { return method != "GET" && method != "HEAD" && method != "OPTIONS"; }

// Whether the connection closed with the request out and nothing of the answer in.
bool ClosedBeforeAnswer(CURLcode rc, CURL* h, const Exchange& ex) {
  if (rc != CURLE_GOT_NOTHING && rc != CURLE_RECV_ERROR && rc != CURLE_SEND_ERROR) return false;
  long requestSize = 0;
  return ex.code == 0 && curl_easy_getinfo(h, CURLINFO_REQUEST_SIZE, &requestSize) == CURLE_OK && requestSize > 0;
}

std::string Seconds(std::chrono::seconds limit) {
  return std::to_string(limit.count()) + (limit.count() == 1 ? " second" : " seconds");
}

struct Origin {
  std::string scheme, host, port;
  bool operator==(const Origin&) const = default;
};

Origin OriginOf(const std::string& url) {
  Origin o;
  CURLU* u = curl_url();
  if (curl_url_set(u, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
    std::array<std::pair<CURLUPart, std::string*>, 3> parts = {
        {{CURLUPART_SCHEME, &o.scheme}, {CURLUPART_HOST, &o.host}, {CURLUPART_PORT, &o.port}}};
    for (auto& [part, out] : parts) {
      char* v = nullptr;
      if (curl_url_get(u, part, &v, CURLU_DEFAULT_PORT) == CURLUE_OK) *out = Lower(v);
      curl_free(v);
    }
  }
  curl_url_cleanup(u);
  return o;
}

bool IsExcludedFromWire(const std::string& name) {
  // Curl writes these from the request itself, as the URL and the body say.
  static constexpr std::array<std::string_view, 4> kOwn = {"host", "content-length", "transfer-encoding", "trailer"};
  return std::any_of(kOwn.begin(), kOwn.end(), [&](std::string_view own) { return EqualFold(own, name); });
}

struct SList {
  curl_slist* list = nullptr;
  ~SList() { curl_slist_free_all(list); }
  void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// Runs the transfer on the lane's multi handle, which a cancellation wakes at once: the easy
// interface notices one only at its next progress call, which comes a good while later on an idle
// connection. A transfer cut short closes its connection; a finished one leaves it to the lane.
CURLcode PerformCancellable(CURL* h, CURLM* multi, const Context& ctx) {
  if (curl_multi_add_handle(multi, h) != CURLM_OK) return CURLE_OUT_OF_MEMORY;
  CURLcode result = CURLE_FAILED_INIT;
  {
    std::stop_callback wake(ctx.StopToken(), [multi] { curl_multi_wakeup(multi); });
    for (;;) {
      int running = 0;
      if (curl_multi_perform(multi, &running) != CURLM_OK) break;
      if (running == 0) {
        int left = 0;
        CURLMsg* msg = curl_multi_info_read(multi, &left);
        result = msg && msg->msg == CURLMSG_DONE ? msg->data.result : CURLE_RECV_ERROR;
        break;
      }
      if (ctx.StopToken().stop_requested()) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      if (curl_multi_poll(multi, nullptr, 0, 1000, nullptr) != CURLM_OK) break;
    }
  }
  curl_multi_remove_handle(multi, h);
  return result;
}

// One request and its answer, without following a redirect.
Error Perform(ConnectionPool& pool, const HttpRequest& req, const Context& ctx, Exchange& ex, std::string& location) {
  ex.ctx = &ctx;
  std::unique_ptr<ConnectionPool::Lane> lane = pool.Borrow();
  if (!lane) return NewError("cannot create an HTTP handle");
  CURL* h = curl_easy_init();
  if (!h) return NewError("cannot create an HTTP handle");
  std::unique_ptr<CURL, void (*)(CURL*)> handle(h, curl_easy_cleanup);

  SList lines;
  bool userAgentSent = false;
  for (const Header& hd : req.headers) {
    if (IsExcludedFromWire(hd.name)) continue;
    if (EqualFold(hd.name, "User-Agent")) {
      // Only the first value counts; an empty one means no user agent at all.
      if (userAgentSent) continue;
      userAgentSent = true;
      if (hd.value.empty()) continue;
    }
    // "Name;" is how curl sends a header with an empty value; "Name:" would remove it.
    lines.Add(hd.value.empty() ? hd.name + ";" : hd.name + ": " + hd.value);
  }
  lines.Add("Expect:");
  if (!HasHeader(req.headers, "Accept")) lines.Add("Accept:");
  if (!HasHeader(req.headers, "Content-Type")) lines.Add("Content-Type:");

  curl_easy_setopt(h, CURLOPT_URL, req.url.c_str());
  curl_easy_setopt(h, CURLOPT_SHARE, pool.Share());
  ApplyConnectionRules(h);
  curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
  curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
  curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(h, CURLOPT_HTTPHEADER, lines.list);
  // curl sends a request again on a new connection when the kept one it went on closes before
  // any answer, which the platform may have acted on all the same: a request that must not go
  // twice takes a connection of its own, which nothing sends again (and which is kept afterwards).
  const bool idempotent = IsIdempotent(req.method);
  if (!idempotent) curl_easy_setopt(h, CURLOPT_FRESH_CONNECT, 1L);

  bool sendsBody = !req.body.empty() || req.method == "POST" || req.method == "PUT" || req.method == "PATCH";
  if (req.method == "HEAD") {
    curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
  } else if (req.method == "GET" && !sendsBody) {
    curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
  } else {
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, req.method.c_str());
  }
  if (sendsBody) {
    // A bodiless POST, PUT or PATCH still says "Content-Length: 0": strict servers want it.
    curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req.body.size()));
    curl_easy_setopt(h, CURLOPT_POSTFIELDS, req.body.data());
  }

  curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(h, CURLOPT_WRITEDATA, &ex);
  curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(h, CURLOPT_HEADERDATA, &ex);
  curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(h, CURLOPT_XFERINFODATA, &ex);
  curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(h, CURLOPT_PREREQFUNCTION, OnConnected);
  curl_easy_setopt(h, CURLOPT_PREREQDATA, &ex);
  curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(version::ConnectLimit().count() * 1000));
  // Refuses an answer that declares its size too large before any of it comes.
  curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxAnswerSize));
  if (auto deadline = ctx.Deadline()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Context::Clock::now()).count();
    if (left <= 0) return ErrDeadlineExceeded();
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(left));
  }
  char message[CURL_ERROR_SIZE] = {0};
  curl_easy_setopt(h, CURLOPT_ERRORBUFFER, message);

  CURLcode rc = PerformCancellable(h, lane->Multi(), ctx);
  if (rc != CURLE_OK) {
    if (Error e = ctx.Err()) return e;
    if (ex.stalled) {
      const char* sender = ProxyNamedFor(req.url) ? "the platform or proxy" : "the platform";
      return NewError(std::string(sender) + " sent less than 1 KiB in " + Seconds(version::StallLimit()));
    }
    if (ex.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) return NewError("the answer is larger than 64 MiB");
    if (IsWrite(req.method) && ClosedBeforeAnswer(rc, h, ex)) return MakeError<UnansweredError>();
    if (rc == CURLE_OPERATION_TIMEDOUT) {
      // curl counts whole milliseconds and may give up just before the deadline's instant; any
      // other time limit of curl's is the connection's.
      auto slack = std::chrono::milliseconds(100);
      if (auto deadline = ctx.Deadline(); deadline && Context::Clock::now() + slack >= *deadline) {
        return ErrDeadlineExceeded();
      }
      return NewError("no connection within " + Seconds(version::ConnectLimit()));
    }
    return CurlError(rc, message);
  }
  char* next = nullptr;
  if (curl_easy_getinfo(h, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) location = next;
  return Error();
}

}  // namespace

CurlHttpClient::CurlHttpClient(std::chrono::milliseconds timeLimit)
    : limit_(timeLimit), pool_(std::make_shared<ConnectionPool>()) {}

Result<HttpResponse> CurlHttpClient::Do(const HttpRequest& request, const Context& ctx) const {
  Context scoped = limit_.count() > 0 ? ctx.WithTimeout(limit_) : ctx;
  auto fail = [&](const std::string& url, Error cause) {
    return Result<HttpResponse>{{}, WrapTransportError(request.method, url, cause)};
  };
  size_t colon = request.url.find(':');
  std::string scheme = colon == std::string::npos ? "" : Lower(request.url.substr(0, colon));
  if (scheme != "http" && scheme != "https") {
    return fail(request.url, NewError("unsupported protocol scheme \"" + scheme + "\""));
  }
  if (Error e = ValidateHeaders(request.headers)) return fail(request.url, e);
  if (Error e = scoped.Err()) return fail(request.url, e);

  HttpRequest current = request;
  for (int redirects = 0;; ++redirects) {
    Exchange ex;
    std::string location;
    if (Error e = Perform(*pool_, current, scoped, ex, location)) return fail(current.url, e);
    bool redirect = ex.code == 301 || ex.code == 302 || ex.code == 303 || ex.code == 307 || ex.code == 308;
    if (!redirect || location.empty()) {
      HttpResponse answer{ex.code, ex.status, std::move(ex.headers), ex.body.Take(), std::move(current), {}, false};
      answer.sentAgain = ex.attempts > 1 && IsWrite(answer.request.method);
      return Result<HttpResponse>{std::move(answer), Error()};
    }
    if (redirects + 1 > kMaxRedirects) return fail(location, NewError("stopped after 10 redirects"));
    HttpRequest next = current;
    next.url = location;
    if (ex.code != 307 && ex.code != 308 && current.method != "GET" && current.method != "HEAD") {
      next.method = "GET";
      next.body.clear();
    }
    if (!(OriginOf(location) == OriginOf(current.url))) {
      // Credentials meant for one origin never travel to another.
      for (const char* name : {"Authorization", "Proxy-Authorization", "Cookie"}) DeleteHeader(next.headers, name);
    }
    current = std::move(next);
  }
}

std::shared_ptr<HttpClient> PlatformDefaultClient() {
  // Never destroyed: a call still running on another thread as the process ends keeps its pool.
  static const std::shared_ptr<HttpClient> client(new CurlHttpClient(), [](HttpClient*) {});
  return client;
}

}  // namespace vandrel
