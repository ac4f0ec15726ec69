#pragma once
// A self-signed certificate made on the spot for TLS servers in tests: installed in a server
// context, and written as PEM so that a client can be told to trust it (SSL_CERT_FILE).

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <boost/asio/ssl/context.hpp>
#include <cstdio>
#include <string>

namespace support {

// `subjectAltName` such as "IP:127.0.0.1" or "DNS:localhost"; `pemPath`, when given, receives
// the certificate.
inline void SelfSigned(boost::asio::ssl::context& tls, const std::string& subjectAltName = "IP:127.0.0.1",
                       const std::string& pemPath = "") {
  EVP_PKEY* key = EVP_RSA_gen(2048);
  X509* cert = X509_new();
  X509_set_version(cert, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
  X509_gmtime_adj(X509_getm_notBefore(cert), 0);
  X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
  X509_set_pubkey(cert, key);
  X509_NAME* name = X509_get_subject_name(cert);
  X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("vandrel test"), -1, -1, 0);
  X509_set_issuer_name(cert, name);
  X509V3_CTX v3;
  X509V3_set_ctx_nodb(&v3);
  X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
  if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, subjectAltName.c_str())) {
    X509_add_ext(cert, san, -1);
    X509_EXTENSION_free(san);
  }
  if (X509_EXTENSION* ca = X509V3_EXT_conf_nid(nullptr, &v3, NID_basic_constraints, "critical,CA:TRUE")) {
    X509_add_ext(cert, ca, -1);
    X509_EXTENSION_free(ca);
  }
  X509_sign(cert, key, EVP_sha256());
  SSL_CTX_use_certificate(tls.native_handle(), cert);
  SSL_CTX_use_PrivateKey(tls.native_handle(), key);
  if (!pemPath.empty()) {
    if (FILE* out = std::fopen(pemPath.c_str(), "w")) {
      PEM_write_X509(out, cert);
      std::fclose(out);
    }
  }
  X509_free(cert);
  EVP_PKEY_free(key);
}

}  // namespace support
