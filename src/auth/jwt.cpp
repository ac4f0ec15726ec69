/*
 * Takes a compact token apart and decides whether a key set vouches for it. ParseJwt splits and
 * decodes without judging, VerifyJwt picks the key by the header's "kid" and checks signature and
 * times, and ClaimsFrom copies the claims into a plain struct. Claims from ParseJwt alone are
 * therefore just what the token says about itself; a caller that relies on them has to pass
 * VerifyJwt first. OpenSSL objects are held in owning pointers, so an early return frees them.
 */
#include "auth/jwt.hpp"

#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <memory>
#include <optional>

#include "auth/base64url.hpp"
#include "vandrel/json_reader.hpp"

namespace auth {

namespace {

std::optional<nlohmann::json> DecodeObject(std::string_view part) {
  std::optional<std::string> bytes = Base64UrlDecode(part);
  if (!bytes) return std::nullopt;
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(*bytes);
  if (parsed.err || !parsed.value.is_object()) return std::nullopt;
  return parsed.value;
}

// A missing key and a value of another type both read as empty text, so telling them apart takes a
// separate contains check.
std::string Text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The free function is part of the type, so an Owned is built from the raw pointer alone.
template <class T, void (*Free)(T*)>
struct Deleter {
  void operator()(T* p) const { Free(p); }
};
template <class T, void (*Free)(T*)>
using Owned = std::unique_ptr<T, Deleter<T, Free>>;

void FreeBn(BIGNUM* b) { BN_free(b); }
using Bn = Owned<BIGNUM, FreeBn>;
using ParamBld = Owned<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>;
using Params = Owned<OSSL_PARAM, OSSL_PARAM_free>;
using PkeyCtx = Owned<EVP_PKEY_CTX, EVP_PKEY_CTX_free>;
using Pkey = Owned<EVP_PKEY, EVP_PKEY_free>;
using MdCtx = Owned<EVP_MD_CTX, EVP_MD_CTX_free>;

// The public RSA key of a JWK's modulus and exponent.
Pkey RsaKey(const std::string& n, const std::string& e) {
  // Both numbers arrive as big-endian bytes: the common exponent "AQAB" decodes to 01 00 01, which
  // is 65537.
  Bn modulus(BN_bin2bn(reinterpret_cast<const unsigned char*>(n.data()), static_cast<int>(n.size()), nullptr));
  Bn exponent(BN_bin2bn(reinterpret_cast<const unsigned char*>(e.data()), static_cast<int>(e.size()), nullptr));
  ParamBld bld(OSSL_PARAM_BLD_new());
  if (!modulus || !exponent || !bld) return nullptr;
  if (!OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_N, modulus.get()) ||
      !OSSL_PARAM_BLD_push_BN(bld.get(), OSSL_PKEY_PARAM_RSA_E, exponent.get())) {
    return nullptr;
  }
  // The builder refers to the two numbers until this call, so modulus and exponent have to be
  // alive here.
  Params params(OSSL_PARAM_BLD_to_param(bld.get()));
  PkeyCtx ctx(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
  if (!params || !ctx || EVP_PKEY_fromdata_init(ctx.get()) != 1) return nullptr;
  EVP_PKEY* key = nullptr;
  if (EVP_PKEY_fromdata(ctx.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1) return nullptr;
  return Pkey(key);
}

bool VerifySha256(EVP_PKEY* key, const std::string& data, const std::string& signature) {
  MdCtx md(EVP_MD_CTX_new());
  if (!md || EVP_DigestVerifyInit(md.get(), nullptr, EVP_sha256(), nullptr, key) != 1) return false;
  // OpenSSL answers 1 for a match, 0 for a mismatch and possibly a negative value on an error, so
  // nothing but 1 counts.
  return EVP_DigestVerify(md.get(), reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                          reinterpret_cast<const unsigned char*>(data.data()), data.size()) == 1;
}

// The RSA signing key of `kid`, or an error naming why there is none.
std::pair<Pkey, vandrel::Error> KeyFor(const nlohmann::json& jwks, const std::string& kid) {
  auto keys = jwks.find("keys");
  if (keys == jwks.end() || !keys->is_array()) return {nullptr, vandrel::NewError("key set holds no keys")};
  for (const auto& jwk : *keys) {
    // A key without a "kid" reads as empty here, so it matches just a token whose own "kid" is
    // missing or empty.
    if (!jwk.is_object() || Text(jwk, "kid") != kid) continue;
    if (Text(jwk, "kty") != "RSA") continue;
    // A key meant for encryption, or for another algorithm, never signs an ID token.
    if (jwk.contains("use") && Text(jwk, "use") != "sig") continue;
    // A key that names no algorithm is accepted; an "alg" that is present but not text reads as
    // empty and rules the key out.
    if (jwk.contains("alg") && Text(jwk, "alg") != "RS256") continue;
    std::optional<std::string> n = Base64UrlDecode(Text(jwk, "n"));
    std::optional<std::string> e = Base64UrlDecode(Text(jwk, "e"));
    // A malformed key ends the search, even if a later entry has the same "kid".
    if (!n || !e || n->empty() || e->empty()) return {nullptr, vandrel::NewError("key " + kid + " is malformed")};
    Pkey key = RsaKey(*n, *e);
    if (!key) return {nullptr, vandrel::NewError("key " + kid + " is malformed")};
    return {std::move(key), vandrel::Error()};
  }
  return {nullptr, vandrel::NewError("no RS256 signing key with kid \"" + kid + "\" in the key set")};
}

std::optional<double> Seconds(const nlohmann::json& claims, const char* key) {
  auto it = claims.find(key);
  if (it == claims.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

}  // namespace

vandrel::Result<Jwt> ParseJwt(std::string_view token) {
  size_t first = token.find('.');
  // For "aa.bb.cc" first is 2 and second is 5, so the claims are the 2 characters from 3 and the
  // signing input is "aa.bb". Without any dot second is npos too, and one test covers both.
  size_t second = first == std::string_view::npos ? first : token.find('.', first + 1);
  if (second == std::string_view::npos || token.find('.', second + 1) != std::string_view::npos) {
    return {{}, vandrel::NewError("token is malformed: token contains an invalid number of segments")};
  }
  std::optional<nlohmann::json> header = DecodeObject(token.substr(0, first));
  if (!header) return {{}, vandrel::NewError("token is malformed: could not decode the header")};
  std::optional<nlohmann::json> claims = DecodeObject(token.substr(first + 1, second - first - 1));
  if (!claims) return {{}, vandrel::NewError("token is malformed: could not decode the claims")};
  std::optional<std::string> signature = Base64UrlDecode(token.substr(second + 1));
  if (!signature) return {{}, vandrel::NewError("token is malformed: could not decode the signature")};
  // The signed text is kept as sent, since writing the parsed JSON out again could change spacing
  // or order and break the signature.
  return {Jwt{std::move(*header), std::move(*claims), std::string(token.substr(0, second)), std::move(*signature)}, {}};
}

vandrel::Error VerifyJwt(const Jwt& token, const nlohmann::json& jwks, std::chrono::system_clock::time_point now) {
  std::string alg = Text(token.header, "alg");
  if (alg != "RS256") return vandrel::NewError("token is unverifiable: unexpected signing method: " + alg);
  auto [key, keyErr] = KeyFor(jwks, Text(token.header, "kid"));
  if (keyErr) return vandrel::Wrap("token is unverifiable: " + keyErr.Message(), keyErr);
  if (!VerifySha256(key.get(), token.signingInput, token.signature)) {
    return vandrel::NewError("token signature is invalid");
  }
  double at = std::chrono::duration<double>(now.time_since_epoch()).count();
  // Both bounds are exact, with no leeway for clock drift: at second 1000 an "exp" of 1000 has
  // expired, while an "nbf" of 1000 is already met.
  if (auto exp = Seconds(token.claims, "exp"); exp && !(at < *exp)) return vandrel::NewError("token is expired");
  if (auto nbf = Seconds(token.claims, "nbf"); nbf && at < *nbf) return vandrel::NewError("token is not valid yet");
  return {};
}

// Valid stays false here; OIDCClient::VerifyToken sets it after the checks.
JWTClaims ClaimsFrom(const nlohmann::json& claims) {
  JWTClaims out;
  out.Audience = Text(claims, "aud");
  out.Name = Text(claims, "name");
  out.Email = Text(claims, "email");
  if (auto it = claims.find("email_verified"); it != claims.end() && it->is_boolean()) out.EmailVerified = it->get<bool>();
  out.ExpiresAt = Seconds(claims, "exp").value_or(0);
  out.IssuedAt = Seconds(claims, "iat").value_or(0);
  if (auto it = claims.find("groups"); it != claims.end() && it->is_array()) out.Groups = *it;
  out.Issuer = Text(claims, "iss");
  out.Subject = Text(claims, "sub");
  return out;
}

}  // namespace auth
