#pragma once
// The transport of the MCP server's API client: it adds the token source's credentials to
// requests for the endpoint's own origin only, and on a 401 renews once and sends once more.

#include <memory>
#include <string>

#include "mcp/token_source.hpp"
#include "vandrel/http.hpp"
#include "vandrel/url.hpp"

namespace mcp {

// The two fixed errors a call fails with; compare with Error::Is.
const vandrel::Error& ErrSessionExpired();
const vandrel::Error& ErrAccessKeyRejected();

class authTransport : public vandrel::HttpClient {
 public:
  std::shared_ptr<vandrel::HttpClient> base;  // does the sending, redirects included
  std::shared_ptr<tokenSource> ts;
  vandrel::ParsedURL origin;  // the endpoint

  vandrel::Result<vandrel::HttpResponse> Do(const vandrel::HttpRequest& request, const vandrel::Context& ctx) const override;
};

// Scheme and host with port equal, ignoring letter case.
bool sameOrigin(const std::string& url, const vandrel::ParsedURL& origin);

// A copy of `request` whose one "Authorization" line is `prefix`, a blank and `token`.
vandrel::HttpRequest withAuth(const vandrel::HttpRequest& request, const std::string& prefix, const std::string& token);

}  // namespace mcp
