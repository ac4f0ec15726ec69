#include "vandrel/trust_store.hpp"

#include <openssl/x509.h>
#include <sys/stat.h>

#include <cstdlib>

namespace vandrel {

namespace {

std::string EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool IsOfType(const std::string& path, mode_t type) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace

TrustStore TrustedCertificates() {
  TrustStore named{EnvironmentValue(X509_get_default_cert_file_env()), EnvironmentValue(X509_get_default_cert_dir_env())};
  if (!named.file.empty() || !named.folder.empty()) return named;
  // Distributions fill the bundle, the folder or both; a missing one is no failure.
  TrustStore system{X509_get_default_cert_file(), X509_get_default_cert_dir()};
  if (!IsOfType(system.file, S_IFREG)) system.file.clear();
  if (!IsOfType(system.folder, S_IFDIR)) system.folder.clear();
  return system;
}

}  // namespace vandrel
