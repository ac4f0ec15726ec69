/*
 * Asks the platform which choices a configuration's ingresses and identities offer, and decodes
 * the answers into plain structs. Each public call builds a path with configPath and hands
 * postOptions a decoder that fills a local result. postOptions encodes the body, resolves the
 * endpoint, sends the request through the session's client and runs the decoder only on a JSON
 * object from a status below 300. The first error ends the call and comes back beside an empty
 * result, so a partly filled one never reaches the caller.
 */
#include "api/options.hpp"

#include "api/endpoint.hpp"
#include "api/json_fields.hpp"
#include "utils/settings/config_keys.hpp"
#include "vandrel/json_writer.hpp"
#include "vandrel/path_escape.hpp"

namespace api {

namespace {

using Decoder = std::function<vandrel::Error(const nlohmann::json& object)>;

// A list of objects under `key`, each read by `read`.
template <class T, class Read>
vandrel::Error ReadList(const nlohmann::json& object, const std::string& key, std::vector<T>& out, Read read) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {};
  if (!it->is_array()) return TypeMismatch(key, *it);
  // A bad item is reported under the list's key: {"providers":[{"name":"a"},3]} fails with
  // "providers" and an unexpected number. Items read before it stay in `out`, so a caller has to
  // discard the list on error.
  for (const auto& item : *it) {
    if (!item.is_object()) return TypeMismatch(key, item);
    T value;
    if (vandrel::Error e = read(item, value)) return e;
    out.push_back(std::move(value));
  }
  return {};
}

vandrel::Error ReadNamedOptions(const nlohmann::json& object, const std::string& key, std::vector<NamedOption>& out) {
  return ReadList(object, key, out, [](const nlohmann::json& item, NamedOption& option) {
    return ReadField(item, "name", option.Name);
  });
}

vandrel::Error ReadProviders(const nlohmann::json& object, std::vector<IngressProviderOption>& out) {
  return ReadList(object, "providers", out, [](const nlohmann::json& item, IngressProviderOption& p) {
    // The braces run all five reads, in order, before the loop looks at the first result. The
    // earliest error wins, and ReadList then drops the half-read item.
    for (vandrel::Error e : {ReadField(item, "name", p.Name), ReadField(item, "is_default", p.IsDefault),
                             ReadField(item, "display_name", p.DisplayName),
                             ReadField(item, "description", p.Description),
                             ReadField(item, "allow_fqdn", p.AllowFqdn)}) {
      if (e) return e;
    }
    return vandrel::Error();
  });
}

// The member `key` as an object, or nullptr when absent or null.
std::pair<const nlohmann::json*, vandrel::Error> Member(const nlohmann::json& object, const std::string& key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return {nullptr, {}};
  if (!it->is_object()) return {nullptr, TypeMismatch(key, *it)};
  // The pointer leads into `object` and is good only while that lives unchanged.
  return {&*it, {}};
}

vandrel::Error postOptions(const vandrel::Context& ctx, const Session& session, const std::string& uri,
                           const nlohmann::json& body, const Decoder& decode) {
  // The body and the endpoint are settled first, so a failure in either returns before anything is
  // sent.
  vandrel::Result<std::string> json = vandrel::WriteJson(body);
  if (json.err) return json.err;
  utils::ConfigStore& store = session.Store();
  vandrel::Result<std::string> endpoint = RequestEndpoint(store);
  if (endpoint.err) return endpoint.err;
  vandrel::HttpRequest request;
  request.method = "POST";
  request.url = endpoint.value + uri;
  request.body = json.value;
  request.context = ctx;
  vandrel::SetHeader(request.headers, "Authorization", utils::AuthorizationHeader(store));
  vandrel::SetHeader(request.headers, "Content-Type", "application/json");
  vandrel::SetHeader(request.headers, "Accept", "application/json");

  vandrel::Result<vandrel::HttpResponse> sent = session.Http().Do(request, ctx);
  if (sent.err) return sent.err;
  const vandrel::HttpResponse& response = sent.value;
  // The path alone: the endpoint's address has no place in a message about one configuration.
  if (response.statusCode >= 300) return vandrel::NewError(uri + " returned " + response.status);
  // A good status is not enough: a body of [] ends here as a decoding error, not as an answer
  // without options.
  nlohmann::json object;
  if (vandrel::Error e = ParseObject(response.body, object)) return e;
  return decode(object);
}

}  // namespace

vandrel::Result<nlohmann::json> IngressComponentOptionsRequest::ToJson() const {
  nlohmann::json out = {{"component", Component}};
  // An unset part becomes a default result, whose null value is no object, so its key is left out;
  // a part that encodes to {} is left out too. With neither part the body holds just "component".
  // The pair is taken by value because elements of a braced list are const and could not be moved
  // from.
  for (auto [key, encoded] : {std::pair{"ingress", Ingress ? Ingress->ToMap() : vandrel::Result<nlohmann::json>{}},
                              std::pair{"local_auth_provider",
                                        LocalAuthProvider ? LocalAuthProvider->ToMap() : vandrel::Result<nlohmann::json>{}}}) {
    if (encoded.err) return {{}, encoded.err};
    if (encoded.value.is_object() && !encoded.value.empty()) out[key] = std::move(encoded.value);
  }
  return {std::move(out), {}};
}

// Only the three names are escaped. Names p, s and c give /pipeline/projects/p/stages/s/configs/c,
// to which callers append a fixed suffix such as "/ingresses/options".
std::string configPath(const std::string& project, const std::string& stage, const std::string& config) {
  return "/pipeline/projects/" + vandrel::PathEscape(project) + "/stages/" + vandrel::PathEscape(stage) +
         "/configs/" + vandrel::PathEscape(config);
}

vandrel::Result<IngressConfigurationOptions> GetIngressOptions(const vandrel::Context& ctx, const Session& session,
                                                             const std::string& project, const std::string& stage,
                                                             const std::string& config) {
  IngressConfigurationOptions out;
  // The decoder writes to `out` by reference, which works because postOptions runs it before
  // returning. The body is an explicit empty object, since a default json value would be sent as
  // null.
  vandrel::Error err = postOptions(ctx, session, configPath(project, stage, config) + "/ingresses/options",
                                   nlohmann::json::object(), [&](const nlohmann::json& o) {
                                     if (vandrel::Error e = ReadNamedOptions(o, "components", out.Components)) return e;
                                     return ReadNamedOptions(o, "auth_types", out.AuthTypes);
                                   });
  if (err) return {{}, err};
  return {std::move(out), {}};
}

vandrel::Result<IngressComponentOptions> GetIngressComponentOptions(const vandrel::Context& ctx, const Session& session,
                                                                  const std::string& project, const std::string& stage,
                                                                  const std::string& config,
                                                                  const IngressComponentOptionsRequest& request) {
  IngressComponentOptions out;
  vandrel::Result<nlohmann::json> body = request.ToJson();
  if (body.err) return {{}, body.err};
  // The decoder spells out its return type because `return {}` gives the compiler nothing to
  // deduce one from.
  vandrel::Error err = postOptions(
      ctx, session, configPath(project, stage, config) + "/ingresses/options/component", body.value,
      [&](const nlohmann::json& o) -> vandrel::Error {
        if (vandrel::Error e = ReadField(o, "ports", out.Ports)) return e;
        if (vandrel::Error e = ReadField(o, "hostname_suffix", out.HostnameSuffix)) return e;
        if (vandrel::Error e = ReadProviders(o, out.Providers)) return e;
        auto [dns, dnsErr] = Member(o, "dns");
        if (dnsErr) return dnsErr;
        // A missing or null "dns" leaves out.Dns as it was, while "dns": {} still assigns a record
        // with default fields.
        if (dns) {
          DnsRecordOption d;
          for (vandrel::Error e : {ReadField(*dns, "type", d.Type), ReadField(*dns, "name", d.Name),
                                   ReadField(*dns, "value", d.Value)}) {
            if (e) return e;
          }
          out.Dns = std::move(d);
        }
        auto [oidc, oidcErr] = Member(o, "oidc");
        if (oidcErr) return oidcErr;
        if (oidc) {
          OidcOption option;
          if (vandrel::Error e = ReadField(*oidc, "oauth_redirect_urls", option.OauthRedirectUrls)) return e;
          out.Oidc = std::move(option);
        }
        return {};
      });
  if (err) return {{}, err};
  return {std::move(out), {}};
}

vandrel::Result<IdentityConfigurationOptions> GetIdentityOptions(const vandrel::Context& ctx, const Session& session,
                                                               const std::string& project, const std::string& stage,
                                                               const std::string& config) {
  IdentityConfigurationOptions out;
  // A missing or null "identities" is no error: the list stays empty and the call succeeds.
  vandrel::Error err = postOptions(ctx, session, configPath(project, stage, config) + "/identities/options",
                                   nlohmann::json::object(),
                                   [&](const nlohmann::json& o) { return ReadNamedOptions(o, "identities", out.Identities); });
  if (err) return {{}, err};
  return {std::move(out), {}};
}

}  // namespace api
