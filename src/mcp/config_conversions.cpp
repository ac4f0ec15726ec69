/*
 * Converts config data and ingress settings between the forms the agent uses and the platform's
 * records. On the way out a value becomes canonical base64; on the way back it is decoded, and a
 * test of its runes decides whether the agent gets text or base64 marked as binary. Ingress input
 * is copied field by field into new records, and the auth providers get a last pass that prepares
 * their passwords. The functions share no state, and the first bad value ends a conversion with an
 * error naming its key.
 */
#include "mcp/config_conversions.hpp"

#include "message/width.hpp"
#include "operations/quote.hpp"
#include "operations/stage_config.hpp"
#include "utils/formats/base64.hpp"
#include "utils/text.hpp"
#include "vandrel/json_codec.hpp"

namespace mcp {

VANDREL_RECORD_CODEC(ConfigDataEntryOutput)

namespace {

// How the errors name an entry.
std::string EntryName(const std::string& key) { return "config-data " + operations::Quote(key); }

// The controls, general category Cc; those that are white space are text all the same.
bool IsControlRune(char32_t r) { return r < 0x20 || (r >= 0x7F && r <= 0x9F); }

// Letters, marks, numbers, punctuation and symbols, or white space. The printable table holds
// those plus the controls and the space separators, every one of which is white space.
bool IsTextRune(char32_t r) {
  // U+FFFD is itself a symbol, so the printable test below would let it through.
  if (r == message::kReplacementRune) return false;
  // A tab (0x09) is a control but passes as white space; an escape (0x1B) fails both halves.
  return utils::IsWhiteSpaceRune(r) || (utils::IsPrintableRune(r) && !IsControlRune(r));
}

}  // namespace

operations::Result<std::string> encodeConfigDataValue(const std::string& key, const std::string& value,
                                                      const std::string& valueBase64) {
  // Being empty is the only sign that an argument was not given, so "" beside a base64 value is no
  // conflict: the base64 is used.
  if (!value.empty() && !valueBase64.empty()) {
    return {std::nullopt, vandrel::NewError(EntryName(key) + " must use either value or value_base64, not both")};
  }
  if (value.empty() && !valueBase64.empty()) {
    vandrel::Result<std::string> decoded = utils::Base64DecodeSkippingLineBreaks(valueBase64);
    if (decoded.err) {
      return {std::nullopt, vandrel::WrapPrefix(EntryName(key) + " value_base64 is not valid base64", decoded.err)};
    }
    // "aGVs" and "bG8=" on two lines decode to "hello" and are stored as "aGVsbG8=".
    return {utils::Base64Encode(decoded.value), vandrel::Error()};
  }
  // Reached with a text, "hi" giving "aGk=", or with neither argument, which encodes the empty
  // string.
  return {utils::Base64Encode(value), vandrel::Error()};
}

operations::Result<vandrel::List<ConfigDataEntryOutput>> configDataOutputFromAPI(
    const vandrel::List<vandrel::ConfigurationData>& entries, bool withValues) {
  vandrel::List<ConfigDataEntryOutput> out;
  out.reserve(entries.size());
  for (const vandrel::ConfigurationData& entry : entries) {
    ConfigDataEntryOutput& converted = out.emplace_back();
    converted.SetKey(entry.GetKey());
    // The key is already set, so an entry that has no value still appears, looking just as it does
    // when values were not asked for.
    if (!withValues || !entry.HasValue()) continue;
    vandrel::Result<std::string> decoded = utils::Base64DecodeSkippingLineBreaks(entry.GetValue());
    if (decoded.err) {
      return {std::nullopt, vandrel::WrapPrefix(EntryName(entry.GetKey()) + " value is not valid base64", decoded.err)};
    }
    if (isPrintableConfigData(decoded.value)) {
      converted.SetValue(std::move(decoded.value));
    } else {
      // The bytes 0x00 0x01 come back as "AAE=" with the binary mark. They are encoded anew, so
      // line breaks in the platform's base64 are not passed on.
      converted.SetValueBase64(utils::Base64Encode(decoded.value));
      converted.SetBinary(true);
    }
  }
  return {std::move(out), vandrel::Error()};
}

bool isPrintableConfigData(std::string_view bytes) {
  // An invalid sequence decodes as U+FFFD, which is refused as it stands.
  for (std::size_t i = 0; i < bytes.size();) {
    // DecodeRune moves `i` past what it read; the loop has no step of its own. Empty input never
    // enters it and counts as text.
    if (!IsTextRune(message::DecodeRune(bytes, i))) return false;
  }
  return true;
}

namespace {

// The members are assigned whole, not through setters, so that a field the agent left out stays
// left out.
vandrel::IngressComponentConfiguration IngressEntryFromInput(const IngressEntryInput& in) {
  vandrel::IngressComponentConfiguration entry;
  entry.Port_ = in.Port;
  entry.Provider_ = in.Provider;
  entry.AuthProvider_ = in.AuthProvider;
  entry.AllowedIps_ = in.AllowedIps;
  entry.Host_ = in.Host;
  entry.Fqdn_ = in.Fqdn;
  entry.Path_ = in.Path;
  entry.Sticky_ = in.Sticky;
  return entry;
}

vandrel::IngressComponent IngressComponentFromInput(const IngressComponentInput& in) {
  vandrel::IngressComponent component;
  component.SetName(in.Name);
  // An empty list is treated like a missing one; the platform's list comes into being only when
  // there is an entry to put in it.
  if (in.Ingresses && !in.Ingresses->empty()) {
    vandrel::List<vandrel::IngressComponentConfiguration>& entries = component.Ingresses_.emplace();
    for (const IngressEntryInput& entry : *in.Ingresses) entries.push_back(IngressEntryFromInput(entry));
  }
  return component;
}

// `Users_` is copied with any "" passwords still in it; ingressConfigFromInput turns them into
// null once the list is complete, so a record taken straight from here is not ready to send.
vandrel::AuthProvider AuthProviderFromInput(const AuthProviderInput& in) {
  vandrel::AuthProvider provider;
  provider.SetName(in.Name);
  provider.SetType(in.Type);
  provider.UserNameHeader_ = in.UserNameHeader;
  provider.Users_ = in.Users;
  provider.OidcDiscoveryUrl_ = in.OidcDiscoveryUrl;
  provider.TlsVerify_ = in.TlsVerify;
  provider.ClientId_ = in.ClientId;
  provider.ClientSecret_ = in.ClientSecret;
  provider.OauthCallbackUri_ = in.OauthCallbackUri;
  provider.OauthScopes_ = in.OauthScopes;
  provider.Groups_ = in.Groups;
  return provider;
}

}  // namespace

vandrel::IngressConfiguration ingressConfigFromInput(const std::optional<vandrel::List<IngressComponentInput>>& components,
                                                     const std::optional<vandrel::List<AuthProviderInput>>& providers) {
  vandrel::IngressConfiguration configuration;
  // The two lists are judged apart: components given as [] with one provider yield a configuration
  // holding only `LocalAuthProviders_`.
  if (components && !components->empty()) {
    vandrel::List<vandrel::IngressComponent>& out = configuration.Components_.emplace();
    for (const IngressComponentInput& component : *components) out.push_back(IngressComponentFromInput(component));
  }
  if (providers && !providers->empty()) {
    vandrel::List<vandrel::AuthProvider>& out = configuration.LocalAuthProviders_.emplace();
    for (const AuthProviderInput& provider : *providers) out.push_back(AuthProviderFromInput(provider));
    // The same form as a read written back: "" becomes null, "keep the stored password".
    operations::PrepareAuthProvidersForResend(out);
  }
  return configuration;
}

}  // namespace mcp
