#include "mcp/auth_transport.hpp"

namespace mcp {

namespace {

// As the HTTP client reports a failed exchange, so that callers see method and address.
vandrel::Result<vandrel::HttpResponse> Fail(const vandrel::HttpRequest& request, const vandrel::Error& cause) {
  return {{}, vandrel::WrapTransportError(request.method, request.url, cause)};
}

bool Refused(const vandrel::Result<vandrel::HttpResponse>& sent) { return !sent.err && sent.value.statusCode == 401; }

}  // namespace

const vandrel::Error& ErrSessionExpired() {
  static const vandrel::Error err = vandrel::NewError(
      "not logged in or session expired: run `vandrel login`, then retry (the server reloads credentials "
      "automatically; restart it only if the endpoint or active profile changed)");
  return err;
}

const vandrel::Error& ErrAccessKeyRejected() {
  static const vandrel::Error err = vandrel::NewError(
      "access key rejected: it is unknown, disabled or deleted, or its account is inactive; fix --access-key / "
      "VANDREL_ACCESS_KEY in the MCP client configuration and restart the server (`vandrel list access-key` shows "
      "your keys)");
  return err;
}

bool sameOrigin(const std::string& url, const vandrel::ParsedURL& origin) {
  vandrel::Result<vandrel::ParsedURL> parsed = vandrel::ParseURL(url);
  if (parsed.err || origin.host.empty()) return false;
  return vandrel::EqualFold(parsed.value.scheme, origin.scheme) && vandrel::EqualFold(parsed.value.host, origin.host);
}

vandrel::HttpRequest withAuth(const vandrel::HttpRequest& request, const std::string& prefix, const std::string& token) {
  vandrel::HttpRequest copy = request;
  vandrel::SetHeader(copy.headers, "Authorization", prefix + " " + token);
  return copy;
}

vandrel::Result<vandrel::HttpResponse> authTransport::Do(const vandrel::HttpRequest& request, const vandrel::Context& ctx) const {
  // Anything else, a redirect's target included, goes out without the credentials.
  if (!sameOrigin(request.url, origin)) return base->Do(request, ctx);
  tokenSource::Credentials first = ts->current();
  vandrel::Result<vandrel::HttpResponse> sent = base->Do(withAuth(request, first.tokenType, first.accessToken), ctx);
  // A 401 from another origin, after a redirect, says nothing about these credentials.
  if (!Refused(sent) || !sameOrigin(sent.value.request.url, origin)) return sent;
  if (ts->pinned) return Fail(request, ErrAccessKeyRejected());

  // Requests hold their bodies in memory, so the same request can be sent again.
  vandrel::Result<std::string> renewed = ts->refresh(first);
  if (renewed.err) renewed = ts->reloadFromDisk(first.accessToken);
  if (renewed.err) return Fail(request, ErrSessionExpired());
  vandrel::Result<vandrel::HttpResponse> again = base->Do(withAuth(request, ts->current().tokenType, renewed.value), ctx);
  if (Refused(again)) return Fail(request, ErrSessionExpired());
  return again;
}

}  // namespace mcp
