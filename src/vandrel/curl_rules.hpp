#pragma once
// What every connection the program opens takes from curl alike, a REST exchange or a stream, so
// that the two go the same way in one run: the proxy that the environment names for the address's
// scheme (curl's own reading of http_proxy, https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY and
// no_proxy, with its default port), the trusted certificates for the peer and for a TLS proxy,
// HTTP and HTTPS only, and no signals.

#include <curl/curl.h>

#include <string>

#include "base/error.hpp"

namespace vandrel {

void ApplyConnectionRules(CURL* handle);

// Whether the environment names a proxy that curl takes for `url` (the variables above, in curl's
// order; no_proxy as "*", a host name or a domain that ends it), so that a failure can say that the
// proxy, too, may be what failed.
bool ProxyNamedFor(const std::string& url);

// curl's failure as an error: the text curl wrote into its error buffer `message` (or the code's
// own text), with the credentials of any address in it masked: curl quotes a proxy address that
// it cannot use as it was given.
Error CurlError(CURLcode code, const char* message);

}  // namespace vandrel
