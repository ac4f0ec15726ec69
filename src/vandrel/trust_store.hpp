#pragma once
// Where the certificates that a TLS peer must chain to are read from, one rule for the REST client
// and the streams: the bundle named by SSL_CERT_FILE and the folder named by SSL_CERT_DIR replace
// the system's store when either is set, as other clients on Linux have it (a TLS-inspecting proxy's
// authority goes there); otherwise the system's store: on Linux the bundle and the folder where
// OpenSSL places them, on Windows the system's root store, which curl copies into OpenSSL's.

#include <string>

namespace vandrel {

struct TrustStore {
  std::string file;          // a bundle of certificates; empty: none
  std::string folder;        // a folder of hashed certificate files; empty: none
  bool systemRoots = false;  // the system's root store (Windows)
};

TrustStore TrustedCertificates();

// The system's store, for where neither variable is set (trust_store_posix.cpp, trust_store_win.cpp).
TrustStore SystemTrust();

}  // namespace vandrel
