/*
 * Makes RSA and EC keys with OpenSSL, signs with them and encodes JSON objects and signatures as
 * the base64url parts of a token. SignRs256 is the whole path: MakeJwt encodes header and claims,
 * hands the joined text to the signing function and appends the encoded signature. The key lives
 * behind a shared_ptr<void> that Own fills and Pkey casts back, so copies of a TestKey share one
 * key.
 */
#include "fake_jwt.hpp"

#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>

#include <stdexcept>

#include "auth/base64url.hpp"
#include "vandrel/json_writer.hpp"

namespace support {

namespace {

EVP_PKEY* Pkey(const std::shared_ptr<void>& key) { return static_cast<EVP_PKEY*>(key.get()); }

// Takes over `key` and frees it with the last copy of the pointer; a null, OpenSSL's sign of
// failure, throws.
std::shared_ptr<void> Own(EVP_PKEY* key) {
  if (!key) throw std::runtime_error("key generation failed");
  return std::shared_ptr<void>(key, [](void* p) { EVP_PKEY_free(static_cast<EVP_PKEY*>(p)); });
}

// Big-endian bytes without leading zeros, the form a JWK needs: the exponent 65537 gives 01 00 01.
std::string BnBytes(EVP_PKEY* key, const char* name) {
  BIGNUM* bn = nullptr;
  if (EVP_PKEY_get_bn_param(key, name, &bn) != 1) throw std::runtime_error("no key parameter");
  std::string out(static_cast<size_t>(BN_num_bytes(bn)), '\0');
  BN_bn2bin(bn, reinterpret_cast<unsigned char*>(out.data()));
  BN_free(bn);
  return out;
}

}  // namespace

TestKey TestKey::Rsa() {
  TestKey k;
  // The size passes through variadic arguments and is read back as a size_t, so a plain int would
  // have the wrong type.
  k.key_ = Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048)));
  return k;
}

TestKey TestKey::Ec() {
  TestKey k;
  k.key_ = Own(EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256"));
  return k;
}

std::string TestKey::SignSha256(std::string_view data) const {
  EVP_MD_CTX* md = EVP_MD_CTX_new();
  size_t size = 0;
  std::string out;
  if (EVP_DigestSignInit(md, nullptr, EVP_sha256(), nullptr, Pkey(key_)) == 1 &&
      EVP_DigestSign(md, nullptr, &size, reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1) {
    out.resize(size);
    EVP_DigestSign(md, reinterpret_cast<unsigned char*>(out.data()), &size,
                   reinterpret_cast<const unsigned char*>(data.data()), data.size());
    out.resize(size);
  }
  EVP_MD_CTX_free(md);
  if (out.empty()) throw std::runtime_error("signing failed");
  return out;
}

// For RSA keys only: an EC key has no modulus, so BnBytes throws.
nlohmann::json TestKey::Jwk(const std::string& kid) const {
  return {{"kty", "RSA"},
          {"kid", kid},
          {"use", "sig"},
          {"alg", "RS256"},
          {"n", auth::Base64UrlEncode(BnBytes(Pkey(key_), OSSL_PKEY_PARAM_RSA_N))},
          {"e", auth::Base64UrlEncode(BnBytes(Pkey(key_), OSSL_PKEY_PARAM_RSA_E))}};
}

std::string TestKey::PublicPem() const {
  BIO* bio = BIO_new(BIO_s_mem());
  PEM_write_bio_PUBKEY(bio, Pkey(key_));
  char* data = nullptr;
  long size = BIO_get_mem_data(bio, &data);
  // The bytes belong to the BIO, so they are copied before it is freed.
  std::string out(data, static_cast<size_t>(size));
  BIO_free(bio);
  return out;
}

std::string HmacSha256(std::string_view secret, std::string_view data) {
  unsigned char out[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()), reinterpret_cast<const unsigned char*>(data.data()),
       data.size(), out, &size);
  return std::string(reinterpret_cast<char*>(out), size);
}

std::string EncodeJwtPart(const nlohmann::json& object) { return auth::Base64UrlEncode(vandrel::WriteJson(object).value); }

std::string EncodeSignature(const std::string& bytes) { return auth::Base64UrlEncode(bytes); }

std::string SignRs256(const TestKey& key, const std::string& kid, const nlohmann::json& claims) {
  return MakeJwt({{"alg", "RS256"}, {"kid", kid}, {"typ", "JWT"}}, claims,
                 [&](const std::string& input) { return key.SignSha256(input); });
}

}  // namespace support
