/*
 * Chooses certificate sources from the environment, falling back to the system's store.
 */
#include "vandrel/trust_store.hpp"

#include <openssl/x509.h>

#include <cstdlib>

namespace vandrel {

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

}  // namespace

TrustStore TrustedCertificates() {
  TrustStore named{EnvironmentValue(X509_get_default_cert_file_env()), EnvironmentValue(X509_get_default_cert_dir_env())};
  // With only one variable set, the other source stays empty; a variable set to nothing counts as
  // unset.
  if (!named.file.empty() || !named.folder.empty()) return named;
  return SystemTrust();
}

}  // namespace vandrel
