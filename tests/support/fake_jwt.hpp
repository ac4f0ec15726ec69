#pragma once
// Keys made at test time and the tokens signed with them, for the fake identity provider and the
// verification tests.

#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace support {

class TestKey {
 public:
  static TestKey Rsa();  // 2048 bits
  static TestKey Ec();   // P-256

  // PKCS #1 v1.5 over SHA-256 for RSA; DER ECDSA over SHA-256 for EC.
  std::string SignSha256(std::string_view data) const;
  // The public RSA key as a JWK with "kid" = kid, "alg" RS256 and "use" sig.
  nlohmann::json Jwk(const std::string& kid) const;
  // The public key in PEM, as an attacker would use it for a shared-secret signature.
  std::string PublicPem() const;

 private:
  std::shared_ptr<void> key_;  // EVP_PKEY
};

std::string HmacSha256(std::string_view secret, std::string_view data);

// "<header>.<claims>.<signature>" with both objects base64url-encoded and `sign` applied to the
// first two parts.
template <class Sign>
std::string MakeJwt(const nlohmann::json& header, const nlohmann::json& claims, Sign sign);

std::string EncodeJwtPart(const nlohmann::json& object);
std::string EncodeSignature(const std::string& bytes);

template <class Sign>
std::string MakeJwt(const nlohmann::json& header, const nlohmann::json& claims, Sign sign) {
  std::string input = EncodeJwtPart(header) + "." + EncodeJwtPart(claims);
  return input + "." + EncodeSignature(sign(input));
}

// An RS256 token signed with `key` under `kid`.
std::string SignRs256(const TestKey& key, const std::string& kid, const nlohmann::json& claims);

}  // namespace support
