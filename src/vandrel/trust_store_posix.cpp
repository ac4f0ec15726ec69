#include "vandrel/trust_store.hpp"

#include <openssl/x509.h>
#include <sys/stat.h>

namespace vandrel {

namespace {

bool IsOfType(const std::string& path, mode_t type) {
  struct stat st {};
  return !path.empty() && ::stat(path.c_str(), &st) == 0 && (st.st_mode & S_IFMT) == type;
}

}  // namespace

TrustStore SystemTrust() {
  // Distributions fill the bundle, the folder or both; a missing one is no failure.
  TrustStore system{X509_get_default_cert_file(), X509_get_default_cert_dir()};
  if (!IsOfType(system.file, S_IFREG)) system.file.clear();
  if (!IsOfType(system.folder, S_IFDIR)) system.folder.clear();
  return system;
}

}  // namespace vandrel
