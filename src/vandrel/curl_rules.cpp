/*
 * Sets the trust and protocol rules on a curl handle, tells from the environment whether a proxy
 * applies to an address, and turns a curl failure into an Error. ProxyNamedFor first needs a proxy
 * variable for the scheme, then checks the host against the no_proxy list through Excluded.
 */
#include "vandrel/curl_rules.hpp"

#include <cstdlib>
#include <string_view>

#include "base/text.hpp"
#include "vandrel/mask.hpp"
#include "vandrel/trust_store.hpp"
#include "vandrel/url.hpp"

namespace vandrel {

void ApplyConnectionRules(CURL* handle) {
  const TrustStore trust = TrustedCertificates();
  // The pointers reach into trust, which must outlive the calls below. An empty path becomes null,
  // which unsets the option instead of naming a file "".
  const char* file = trust.file.empty() ? nullptr : trust.file.c_str();
  const char* folder = trust.folder.empty() ? nullptr : trust.folder.c_str();
  curl_easy_setopt(handle, CURLOPT_CAINFO, file);
  curl_easy_setopt(handle, CURLOPT_CAPATH, folder);
  // An https proxy has a TLS handshake of its own, so the same trust is set for it separately.
  curl_easy_setopt(handle, CURLOPT_PROXY_CAINFO, file);
  curl_easy_setopt(handle, CURLOPT_PROXY_CAPATH, folder);
  const long roots = trust.systemRoots ? CURLSSLOPT_NATIVE_CA : 0;
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, roots);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_OPTIONS, roots);
  // Keeps libcurl from using signals for timeouts, which is needed when several threads run
  // transfers.
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
}

namespace {

std::string EnvironmentValue(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  // Unset and empty look the same to the callers, so an empty variable falls through to the next
  // one.
  return value ? value : "";
}

// curl reads only the lower-case http_proxy, so that a CGI program's HTTP_PROXY (a request header)
// cannot choose it; for https the lower case comes first.
std::string ProxyVariable(const std::string& scheme) {
  std::string named = EnvironmentValue(scheme + "_proxy");
  if (named.empty() && scheme == "https") named = EnvironmentValue("HTTPS_PROXY");
  if (named.empty()) named = EnvironmentValue("all_proxy");
  if (named.empty()) named = EnvironmentValue("ALL_PROXY");
  return named;
}

// An entry covers the host itself and its subdomains: ".corp" is trimmed to "corp" and matches
// "corp" and "api.corp", but not "mycorp", which lacks the dot before it. In "a, b" the empty
// piece between comma and space is skipped.
bool Excluded(const std::string& host, std::string_view list) {
  for (std::size_t start = 0; start <= list.size();) {
    std::size_t end = list.find_first_of(", ", start);
    if (end == std::string_view::npos) end = list.size();
    std::string entry = Lower(TrimAny(list.substr(start, end - start), "."));
    start = end + 1;
    if (entry.empty()) continue;
    if (entry == "*" || host == entry) return true;
    if (host.size() > entry.size() && host.ends_with(entry) && host[host.size() - entry.size() - 1] == '.') return true;
  }
  return false;
}

}  // namespace

bool ProxyNamedFor(const std::string& url) {
  const ParsedURL parts = SplitURL(url);
  if (ProxyVariable(Lower(parts.scheme)).empty()) return false;
  std::string noProxy = EnvironmentValue("no_proxy");
  if (noProxy.empty()) noProxy = EnvironmentValue("NO_PROXY");
  return !Excluded(Lower(TrimAny(parts.Hostname(), ".")), noProxy);
}

Error CurlError(CURLcode code, const char* message) {
  // The error buffer can be empty even on failure, so curl's general text for the code stands in.
  return NewError(MaskUserinfo(message != nullptr && message[0] != '\0' ? message : curl_easy_strerror(code)));
}

}  // namespace vandrel
