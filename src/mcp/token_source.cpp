#include "mcp/token_source.hpp"

#include <charconv>
#include <optional>
#include <string_view>
#include <vector>

#include "vandrel/http.hpp"

namespace mcp {

namespace {

// The number `text` spells in `base`, digits only (no sign), or none.
std::optional<unsigned long> numberIn(std::string_view text, int base) {
  unsigned long value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// The parts of `text` between `separator`s ("" has none).
std::vector<std::string_view> partsOf(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  if (text.empty()) return parts;
  for (size_t at = text.find(separator);; at = text.find(separator)) {
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// 127.0.0.0/8 in the one form every parser reads alike: four decimal parts without leading zeros.
// The short and octal forms ("127.1", "0177.0.0.1") mean the loopback to some C libraries and
// nothing to others, so they are not taken for this machine.
bool isLoopbackIPv4(std::string_view host) {
  const std::vector<std::string_view> parts = partsOf(host, '.');
  if (parts.size() != 4) return false;
  for (std::string_view part : parts) {
    const std::optional<unsigned long> value = numberIn(part, 10);
    if (!value || *value > 255 || (part.size() > 1 && part[0] == '0')) return false;
  }
  return parts[0] == "127";
}

// ::1 in any of its spellings: groups of one to four hexadecimal digits, at most one "::" for a
// run of zeros. An embedded IPv4 tail or a zone is not taken.
bool isLoopbackIPv6(std::string_view host) {
  const size_t gap = host.find("::");
  std::vector<std::string_view> groups = partsOf(host.substr(0, gap), ':');
  if (gap != std::string_view::npos) {
    const std::vector<std::string_view> tail = partsOf(host.substr(gap + 2), ':');
    if (groups.size() + tail.size() > 7) return false;
    groups.resize(8 - tail.size(), "0");
    groups.insert(groups.end(), tail.begin(), tail.end());
  }
  if (groups.size() != 8) return false;
  for (size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].size() > 4 || numberIn(groups[i], 16) != (i == 7 ? 1ul : 0ul)) return false;
  }
  return true;
}

}  // namespace

bool isPlainHTTPToRemoteHost(const vandrel::ParsedURL& url) {
  if (!vandrel::EqualFold(url.scheme, "http")) return false;
  std::string host = url.Hostname();
  // Byte for byte: "LOCALHOST" may be resolved elsewhere than the loopback by some resolvers.
  if (host == "localhost") return false;
  return !isLoopbackIPv4(host) && !isLoopbackIPv6(host);
}

vandrel::Error CheckAccessKeyTransport(const vandrel::ParsedURL& endpoint) {
  if (!isPlainHTTPToRemoteHost(endpoint)) return {};
  return vandrel::NewError("refusing to send an access key over plain http to " + endpoint.host +
                           "; use an https endpoint (plain http is only accepted for localhost)");
}

vandrel::Result<std::shared_ptr<tokenSource>> newTokenSource(const std::string& endpoint, utils::ConfigStore& store) {
  std::string type = store.GetString("token.token_type");
  std::string token = store.GetString("token.access_token");
  if (type == "access-key") {
    if (token.empty()) {
      return {nullptr, vandrel::NewError(
                           "access-key credential is empty; re-run with a valid --access-key or `vandrel login`")};
    }
    auto source = std::make_shared<tokenSource>(type, token, "", false);
    source->store = &store;
    return {source, {}};
  }
  std::string refresh = store.GetString("token.refresh_token");
  if (token.empty() && refresh.empty()) return {nullptr, vandrel::NewError("not logged in; run `vandrel login` first")};
  vandrel::Result<auth::OIDCClient> made = auth::NewOIDCClient(store.GetString("oidc_id"), endpoint);
  if (made.err) {
    return {nullptr, vandrel::Wrap("failed to reach the identity provider at " + endpoint + ": " + made.err.Message(),
                                   made.err)};
  }
  auto source = std::make_shared<tokenSource>(type.empty() ? "Bearer" : type, token, refresh, false);
  source->oidc = std::move(made.value);
  source->store = &store;
  return {source, {}};
}

tokenSource::Credentials tokenSource::current() const {
  std::lock_guard<std::mutex> lock(mu);
  return {tokenType, accessToken, renewals};
}

vandrel::Result<std::string> tokenSource::refresh(const Credentials& sent) {
  std::unique_lock<std::mutex> lock(mu);
  for (;;) {
    if (accessToken != sent.accessToken) return {accessToken, {}};
    // A renewal that ended after the refused request went out and left its token in place failed:
    // trying again at once would send the same refresh token, which the provider may have spent.
    if (renewals != sent.renewals) return lastFailure ? vandrel::Result<std::string>{"", lastFailure} : vandrel::Result<std::string>{accessToken, {}};
    if (!renewing) break;
    // Bounded by the renewal's own lock wait and exchange deadline.
    renewalEnded.wait(lock, [this] { return !renewing; });
  }
  if (!oidc || refreshToken.empty() || !store) {
    return {"", vandrel::NewError("session expired and cannot be refreshed; run `vandrel login`")};
  }
  renewing = true;
  const std::string held = refreshToken;
  const std::string outdated = outdatedOnDisk;
  lock.unlock();
  auth::RenewalOutcome renewed;
  try {
    renewed = auth::RenewSession(
        *store, held, [this](const std::string& token) { return exchangeRefreshToken(*oidc, token); }, outdated);
  } catch (...) {
    // Waiters must not wait for a renewal that is gone.
    lock.lock();
    renewing = false;
    renewalEnded.notify_all();
    throw;
  }
  lock.lock();
  lastFailure = take(renewed);
  ++renewals;
  renewing = false;
  renewalEnded.notify_all();
  if (lastFailure) return {"", lastFailure};
  return {accessToken, {}};
}

vandrel::Error tokenSource::take(const auth::RenewalOutcome& renewed) {
  if (renewed.err) return renewed.err;
  if (renewed.inMemory) {
    if (!inMemoryReported && reportInMemory) reportInMemory(renewed.inMemory);
    inMemoryReported = true;
  }
  // Another process spent the refresh token this source held; only the stored session lives on.
  if (renewed.adopted) return adopt(renewed.tokens.TokenType, renewed.tokens.AccessToken, renewed.tokens.RefreshToken);
  // Renewed but not stored: what the file holds is older than this source's session, and is never
  // to be taken for another process's renewal.
  if ((renewed.inMemory || renewed.writeErr) && !renewed.storedRefreshToken.empty()) {
    outdatedOnDisk = renewed.storedRefreshToken;
  }
  accessToken = renewed.tokens.AccessToken;
  if (!renewed.tokens.RefreshToken.empty()) refreshToken = renewed.tokens.RefreshToken;
  if (!renewed.tokens.TokenType.empty()) tokenType = renewed.tokens.TokenType;
  if (renewed.writeErr && reportWriteFailure) reportWriteFailure(renewed.writeErr);
  return {};
}

vandrel::Result<std::string> tokenSource::reloadFromDisk(const std::string& staleToken) {
  std::lock_guard<std::mutex> lock(mu);
  if (accessToken != staleToken) return {accessToken, {}};
  if (!store) return {"", vandrel::NewError("no configuration file to reload")};
  if (vandrel::Error err = store->ReadFromDisk()) return {"", vandrel::WrapPrefix("reload config from disk", err)};
  std::string token = store->GetString("token.access_token");
  if (token.empty()) return {"", vandrel::NewError("on-disk config has no access_token after reload")};
  if (token == staleToken) return {"", vandrel::NewError("on-disk access_token unchanged from current")};
  if (!outdatedOnDisk.empty() && store->GetString("token.refresh_token") == outdatedOnDisk) {
    return {"", vandrel::NewError("on-disk session older than the one renewed in memory")};
  }
  if (vandrel::Error err =
          adopt(store->GetString("token.token_type"), token, store->GetString("token.refresh_token"))) {
    return {"", err};
  }
  return {accessToken, {}};
}

vandrel::Error tokenSource::adopt(const std::string& type, const std::string& token, const std::string& refresh) {
  if (token.empty()) return vandrel::NewError("on-disk config has no access_token after reload");
  if (type == "access-key") {
    if (vandrel::Error err = CheckAccessKeyTransport(origin)) return err;
  }
  accessToken = token;
  if (!refresh.empty()) refreshToken = refresh;
  if (!type.empty()) tokenType = type;
  return {};
}

vandrel::Result<auth::OIDCResult> exchangeRefreshToken(const auth::OIDCClient& oidc, const std::string& refreshToken) {
  auth::RefreshGrant grant = oidc.ExchangeRefreshToken(refreshToken);
  if (grant.status != 0 && grant.status != 200) {
    return {{}, vandrel::Wrap("token refresh failed: " + grant.token.err.Message(), grant.token.err)};
  }
  return grant.token;
}

}  // namespace mcp
