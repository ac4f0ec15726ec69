#pragma once
// The HTTP exchange as plain records and the client interface every transport implements, so that
// wrappers (a user agent, a time limit, authorisation with a retry) can stack on the curl client.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/context.hpp"
#include "base/error.hpp"
#include "base/result.hpp"

namespace vandrel {

struct Header {
  std::string name;
  std::string value;
};
// Header lines in wire order; duplicates and the spelling of names are kept.
using Headers = std::vector<Header>;

// "content-type" -> "Content-Type"; a name with a byte that no header name may hold stays as it is.
std::string CanonicalHeaderKey(std::string_view name);
// ASCII comparison ignoring letter case.
bool EqualFold(std::string_view a, std::string_view b);
// Whether `s` is a non-empty HTTP token (a valid header name or method).
bool IsToken(std::string_view s);
// Name comparison ignores letter case.
bool HasHeader(const Headers& headers, std::string_view name);
// The first value under `name`, or empty text.
std::string HeaderValue(const Headers& headers, std::string_view name);
std::vector<std::string> HeaderValues(const Headers& headers, std::string_view name);
// Adds a line after the last one spelled the same, so the values of one name stay together.
void AddHeader(Headers& headers, std::string name, std::string value);
// Replaces every line of `name` with one line.
void SetHeader(Headers& headers, std::string name, std::string value);
void DeleteHeader(Headers& headers, std::string_view name);

struct HttpRequest {
  std::string method;
  std::string url;
  Headers headers;
  std::string body;  // empty: no body
  Context context;   // the context the request was prepared under
};

struct HttpResponse {
  int statusCode = 0;
  std::string status;  // "404 Not Found"
  Headers headers;
  std::string body;     // read whole; stays readable after the call
  HttpRequest request;  // the request this answers (the last one after redirects)
  // What reading the body into its result left out, and why: one debug line each.
  std::vector<std::string> leftOut;
  // A write that the transport sent again on a new connection, the kept one having closed before
  // any answer: the platform may have carried out the first, and this answers the second.
  bool sentAgain = false;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  // Sends `request` under `ctx` (its cancellation and deadline) and reads the whole answer.
  virtual Result<HttpResponse> Do(const HttpRequest& request, const Context& ctx) const = 0;
};

// Refuses a header whose name is not a token or whose value holds CR, LF or NUL: such a value
// would let outside input add lines to the request.
Error ValidateHeaders(const Headers& headers);

// The transport's failure when the connection closed after a write (any method but GET, HEAD and
// OPTIONS) had gone out, and before any of the answer came: the platform may have carried the
// request out. PUT and DELETE are sent once more when the connection was a kept one; this is
// their failure only when that one goes unanswered too. Its text is "the connection closed before
// an answer"; a caller's FailureText says what may have happened.
class UnansweredError : public ErrorValue {
 public:
  std::string Message() const override;
};

// A failed exchange as the HTTP client reports it: `Get "<url>": <cause>`, wrapping `cause`.
Error WrapTransportError(const std::string& method, const std::string& url, const Error& cause);

// Dumps for diagnosis, as the exchange looks on the wire; credential values are masked.
std::string DumpRequest(const HttpRequest& request);
std::string DumpResponse(const HttpResponse& response);

// The standard reason phrase of `code`, or empty text.
std::string StatusText(int code);

}  // namespace vandrel
