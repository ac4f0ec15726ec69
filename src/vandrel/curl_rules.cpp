#include "vandrel/curl_rules.hpp"

#include "vandrel/mask.hpp"
#include "vandrel/trust_store.hpp"

namespace vandrel {

void ApplyConnectionRules(CURL* handle) {
  const TrustStore trust = TrustedCertificates();
  const char* file = trust.file.empty() ? nullptr : trust.file.c_str();
  const char* folder = trust.folder.empty() ? nullptr : trust.folder.c_str();
  curl_easy_setopt(handle, CURLOPT_CAINFO, file);
  curl_easy_setopt(handle, CURLOPT_CAPATH, folder);
  curl_easy_setopt(handle, CURLOPT_PROXY_CAINFO, file);
  curl_easy_setopt(handle, CURLOPT_PROXY_CAPATH, folder);
  const long roots = trust.systemRoots ? CURLSSLOPT_NATIVE_CA : 0;
  curl_easy_setopt(handle, CURLOPT_SSL_OPTIONS, roots);
  curl_easy_setopt(handle, CURLOPT_PROXY_SSL_OPTIONS, roots);
  curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
}

Error CurlError(CURLcode code, const char* message) {
  return NewError(MaskUserinfo(message != nullptr && message[0] != '\0' ? message : curl_easy_strerror(code)));
}

}  // namespace vandrel
