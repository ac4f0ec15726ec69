#pragma once
// ID tokens: compact JSON Web Signatures checked against the identity provider's key set. Only
// RS256 is accepted, whatever the token's header claims, so that a token cannot choose a weaker
// algorithm or use the public key as a shared secret.

#include <chrono>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "base/error.hpp"
#include "base/result.hpp"

namespace auth {

// What the program reads from an ID token.
struct JWTClaims {
  bool Valid = false;  // passed verification
  std::string Audience;  // "aud" when it is a text
  std::string Name;
  std::string Email;
  bool EmailVerified = false;
  double ExpiresAt = 0;  // "exp", seconds since 1970
  double IssuedAt = 0;   // "iat"
  nlohmann::json Groups = nlohmann::json::array();
  std::string Issuer;
  std::string Subject;
};

// A token split into its parts; header and claims are JSON objects.
struct Jwt {
  nlohmann::json header;
  nlohmann::json claims;
  std::string signingInput;  // "<header>.<claims>" as sent
  std::string signature;     // decoded bytes
};

// Fails unless the token is three dot-separated base64url parts whose first two are JSON objects.
vandrel::Result<Jwt> ParseJwt(std::string_view token);

// Checks an RS256 signature against the key of the token's "kid" in `jwks` ({"keys": [...]}),
// then "exp" (must lie after `now`) and "nbf" (must not lie after `now`) where present.
vandrel::Error VerifyJwt(const Jwt& token, const nlohmann::json& jwks, std::chrono::system_clock::time_point now);

// The claims table filled from `claims`; a claim of another JSON type stays empty.
JWTClaims ClaimsFrom(const nlohmann::json& claims);

}  // namespace auth
