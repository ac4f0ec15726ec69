/*
 * Looks up and edits header lists, checks them for names and values that would break the wire
 * format, and writes exchanges and transport failures as text to read. Edits leave the order of
 * the other lines alone, and names match in any letter case except in AddHeader, which groups
 * lines by exact spelling. The dumps are rebuilt from the request and response records, with
 * credential headers and bodies passing through masking on the way. Nothing here keeps state
 * between calls.
 */
#include "vandrel/http.hpp"

#include <algorithm>
#include <array>
#include <cctype>

#include "base/text.hpp"
#include "vandrel/mask.hpp"

namespace vandrel {

namespace {

bool IsTokenChar(unsigned char c) {
  // The range test below already refuses the space, control characters, DEL and bytes beyond
  // ASCII, so only the printable separators need listing.
  static constexpr std::string_view kSeparators = "\"(),/:;<=>?@[\\]{}";
  return c > 0x20 && c < 0x7f && kSeparators.find(static_cast<char>(c)) == std::string_view::npos;
}

bool IsCredential(std::string_view name) {
  static constexpr std::array<std::string_view, 4> kMasked = {"Authorization", "Proxy-Authorization", "Cookie",
                                                              "Set-Cookie"};
  return std::any_of(kMasked.begin(), kMasked.end(), [&](std::string_view m) { return EqualFold(m, name); });
}

void DumpHeaders(std::string& out, const Headers& headers) {
  for (const Header& h : headers) {
    // The name stays visible when the value is masked, so a dump still shows that the credential
    // was sent.
    out += h.name + ": " + (IsCredential(h.name) ? std::string("***") : h.value) + "\r\n";
  }
  out += "\r\n";
}

// "http://host:8080/a?b" -> {"host:8080", "/a?b"}
std::pair<std::string, std::string> HostAndTarget(const std::string& url) {
  size_t start = url.find("://");
  start = start == std::string::npos ? 0 : start + 3;
  // The host ends at whichever of the three comes first, since a query or fragment may follow it
  // without a path.
  size_t slash = url.find_first_of("/?#", start);
  std::string host = url.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
  std::string target = slash == std::string::npos ? "/" : url.substr(slash);
  if (size_t hash = target.find('#'); hash != std::string::npos) target.resize(hash);
  if (target.empty() || target[0] == '?') target.insert(0, "/");
  return {host, target};
}

}  // namespace

bool EqualFold(std::string_view a, std::string_view b) {
  // The sizes are compared first because std::equal takes its length from `a` alone and would read
  // past a shorter `b`. The casts matter as well: tolower is undefined for a negative char.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

bool IsToken(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return IsTokenChar(static_cast<unsigned char>(c)); });
}

std::string CanonicalHeaderKey(std::string_view name) {
  if (!IsToken(name)) return std::string(name);
  std::string out(name);
  bool upper = true;
  for (char& c : out) {
    c = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(c)) : std::tolower(static_cast<unsigned char>(c)));
    // A hyphen makes the next letter a capital: "x-REQUEST-id" becomes "X-Request-Id".
    upper = c == '-';
  }
  return out;
}

bool HasHeader(const Headers& headers, std::string_view name) {
  return std::any_of(headers.begin(), headers.end(), [&](const Header& h) { return EqualFold(h.name, name); });
}

std::string HeaderValue(const Headers& headers, std::string_view name) {
  for (const Header& h : headers) {
    if (EqualFold(h.name, name)) return h.value;
  }
  // A missing header and one with an empty value look the same here; HasHeader tells them apart.
  return "";
}

std::vector<std::string> HeaderValues(const Headers& headers, std::string_view name) {
  std::vector<std::string> values;
  for (const Header& h : headers) {
    if (EqualFold(h.name, name)) values.push_back(h.value);
  }
  return values;
}

void AddHeader(Headers& headers, std::string name, std::string value) {
  // The search runs from the back, and base() of a reverse iterator points one past the line
  // found, which is just where insert must put the new one. Adding "Accept" to Accept, Cookie,
  // Accept, Host finds index 2 and inserts at index 3, before Host. A name spelled differently,
  // such as "accept", finds nothing and goes to the end.
  auto last = std::find_if(headers.rbegin(), headers.rend(), [&](const Header& h) { return h.name == name; });
  headers.insert(last == headers.rend() ? headers.end() : last.base(), Header{std::move(name), std::move(value)});
}

void SetHeader(Headers& headers, std::string name, std::string value) {
  // The new line takes the place of the first match, so the header keeps its position in the list;
  // later matches are removed.
  auto first = std::find_if(headers.begin(), headers.end(), [&](const Header& h) { return EqualFold(h.name, name); });
  if (first == headers.end()) {
    headers.push_back(Header{std::move(name), std::move(value)});
    return;
  }
  *first = Header{std::move(name), std::move(value)};
  // The comparison uses first->name because `name` has been moved from by now. Starting at first +
  // 1 keeps the line just written out of the removal, and so keeps that reference valid
  // throughout.
  headers.erase(std::remove_if(first + 1, headers.end(), [&](const Header& h) { return EqualFold(h.name, first->name); }),
                headers.end());
}

void DeleteHeader(Headers& headers, std::string_view name) {
  headers.erase(std::remove_if(headers.begin(), headers.end(), [&](const Header& h) { return EqualFold(h.name, name); }),
                headers.end());
}

// Stops at the first bad line. The error quotes the name but not the value, which may be a
// credential.
Error ValidateHeaders(const Headers& headers) {
  for (const Header& h : headers) {
    if (!IsToken(h.name)) {
      return NewError("invalid header field name \"" + h.name + "\"");
    }
    // The length is given because the set contains a NUL, at which a plain literal would end.
    if (h.value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos) {
      return NewError("invalid header field value for \"" + h.name + "\"");
    }
  }
  return Error();
}

std::string UnansweredError::Message() const { return "the connection closed before an answer"; }

Error WrapTransportError(const std::string& method, const std::string& url, const Error& cause) {
  std::string operation = method;
  // Starts at 1 to leave the first letter as it is: "DELETE" becomes "Delete".
  for (size_t i = 1; i < operation.size(); ++i) {
    operation[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(operation[i])));
  }
  // Wrap takes the whole line, so the cause's message is written into it here, while the cause
  // itself goes along for callers that ask for its type.
  return Wrap(operation + " \"" + Echoed(url) + "\": " + cause.Message(), cause);
}

std::string DumpRequest(const HttpRequest& request) {
  auto [host, target] = HostAndTarget(request.url);
  // The Host line comes from the address, and the version is fixed text, not the one the
  // connection used.
  std::string out = request.method + " " + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
  DumpHeaders(out, request.headers);
  return out + MaskedBody(request.body);
}

std::string DumpResponse(const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + response.status + "\r\n";
  DumpHeaders(out, response.headers);
  return out + MaskedBody(response.body);
}

// A code outside the table, such as 418, gives empty text, so a caller must cope with a missing
// phrase.
std::string StatusText(int code) {
  switch (code) {
    case 100: return "Continue";
    case 101: return "Switching Protocols";
    case 200: return "OK";
    case 201: return "Created";
    case 202: return "Accepted";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 409: return "Conflict";
    case 410: return "Gone";
    case 411: return "Length Required";
    case 412: return "Precondition Failed";
    case 413: return "Request Entity Too Large";
    case 415: return "Unsupported Media Type";
    case 422: return "Unprocessable Entity";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "";
  }
}

}  // namespace vandrel
