/*
 * Decides whether a user has a usable session on an endpoint. Authenticate checks the endpoint's
 * format, lets NewOIDCClient discover the provider, then takes one of two paths: the device login,
 * or the stored ID token with a renewal when it does not verify. Both paths meet in the store's
 * "token." keys, which the device login fills and the stored-session path reads. Failures come
 * back as the types of auth/errors.hpp or as a fatal error, for the caller to act on.
 */
#include "auth/authenticator.hpp"

#include "auth/errors.hpp"
#include "auth/renewal.hpp"
#include "message/output.hpp"
#include "message/printers.hpp"
#include "message/spinner.hpp"
#include "utils/check.hpp"
#include "utils/settings/config_active.hpp"
#include "utils/signals.hpp"
#include "utils/update_check.hpp"

namespace auth {

namespace {
// The text "nil" counts as no token, just like an empty value.
bool IsMissing(const std::string& token) { return token.empty() || token == "nil"; }
}  // namespace

vandrel::Error Authenticator::Authenticate() {
  if (!utils::IsEndpointValid(Endpoint, [](const std::string& line) { message::Debug(line); })) {
    return NewInvalidEndpointError("Invalid endpoint format");
  }
  vandrel::Result<OIDCClient> made = NewOIDCClient(store_->GetString("oidc_id"), Endpoint);
  if (made.err) {
    utils::CheckErr(made.err, "Failed to create OIDC client");
    return NewInvalidEndpointError(made.err.Message());
  }
  if (UseDeviceFlow) {
    vandrel::Error err = deviceFlow(made.value);
    utils::CheckErr(err, "Failed to authenticate using device flow");
    return err;
  }
  vandrel::Error err = cachedFlow(made.value);
  // A fatal error goes back to the caller without passing through CheckErr here; other outcomes do
  // pass through it.
  if (!err.As<utils::FatalError>()) utils::CheckErr(err, "Failed to authenticate using cached flow");
  return err;
}

vandrel::Error Authenticator::cachedFlow(const OIDCClient& client) {
  std::string idToken = store_->GetString("token.id_token");
  std::string refreshToken = store_->GetString("token.refresh_token");
  if (IsMissing(idToken)) return NewNoPermissionError("You are not logged in. Please login first.");
  message::Debug("[Cached-Flow]");
  message::Debug("Token found in config, trying to use it...");
  // VerifyToken fetches the provider's key set, so even a valid stored token costs a request. Any
  // failure, not expiry alone, leads on to the renewal.
  if (!client.VerifyToken(idToken).err) return {};

  // The callback exchanges the token that RenewSession passes in, which need not be the
  // refreshToken read above.
  RenewalOutcome renewed = RenewSession(*store_, refreshToken, [&](const std::string& held) {
    return client.RefreshToken(held);
  });
  // Fatal errors keep their type here instead of turning into an expired session.
  if (renewed.err.As<utils::FatalError>()) return renewed.err;
  if (renewed.err) {
    utils::CheckErr(renewed.err, "Failed to refresh token");
    return NewInvalidSessionError("Your session has expired. Please login again.");
  }
  // These values must be in the store before the check below, which reads the ID token back from
  // there.
  for (const auto& [key, value] : StoredTokenValues(renewed.tokens)) store_->Set(key, value);
  // Renewed without the lock or without a write: the provider may have spent the old refresh token,
  // so the next run may find no session; this one goes on with the renewed tokens. One line on
  // standard error, which scripts keep apart from results.
  if (const vandrel::Error& unsaved = renewed.inMemory ? renewed.inMemory : renewed.writeErr) {
    message::Write(message::Stream::Err,
                   message::FormatLine(message::Level::Warning,
                                       "Failed to write config: " + unsaved.Message() +
                                           " (the renewed session holds for this command only; the next one may "
                                           "ask you to log in again)"));
  }
  vandrel::Result<auth::JWTClaims> verified = client.VerifyToken(store_->GetString("token.id_token"));
  message::Debug("Token refreshed");
  if (verified.err) {
    utils::CheckErr(verified.err, "Failed to verify session");
    return NewInvalidSessionError("Your session has expired. Please login again.");
  }
  return {};
}

vandrel::Error Authenticator::deviceFlow(const OIDCClient& client) {
  message::Debug("[Device-Flow]");
  vandrel::Result<DeviceFlowResponse> started = client.InitDeviceFlow();
  if (started.err) {
    utils::CheckErr(started.err, "Failed to initialize device flow");
    return NewDeviceFlowError(started.err.Message());
  }
  message::PrintStyled("To log in, please open the following URL in your browser and make sure it displays the code " +
                       started.value.UserCode + ":");
  message::Space();
  message::PrintStyled("    " + message::StyledText(started.value.VerificationURIComplete, "1"));
  message::Space();
  message::Print("Then follow the instructions in your browser and come back.");

  auto spinner = message::NewSpinner();
  vandrel::BestEffort(spinner->Start("I hold the fort for as long..."));  // cosmetic
  // Polling sets no deadline on its requests, so the listener has to be in place before it starts.
  utils::InterruptListener("Login cancelled, please try again.");
  vandrel::Result<OIDCResult> polled = client.PollDeviceFlow(started.value);
  // Stopped before the result is looked at, so the spinner ends on failure as well as on success.
  utils::CheckErr(spinner->Stop(), "Failed to stop spinner");
  message::Space();
  if (polled.err) return NewDeviceFlowError(polled.err.Message());

  vandrel::Result<auth::JWTClaims> verified = client.VerifyToken(polled.value.IdToken);
  if (verified.err) {
    utils::CheckErr(verified.err, "Failed to verify token");
    return NewInvalidTokenError(verified.err.Message());
  }
  // Read before the tokens are set: whether the active configuration had an endpoint at all.
  bool storeEndpoint = utils::GetActiveEndpoint(*store_).empty();
  // Nothing is set until the new ID token has verified, so a login that fails before this point
  // leaves the stored session untouched.
  store_->Set("token.id_token", polled.value.IdToken);
  store_->Set("token.expires_in", polled.value.ExpiresIn);
  store_->Set("token.refresh_token", polled.value.RefreshToken);
  store_->Set("token.access_token", polled.value.AccessToken);
  store_->Set("token.token_type", polled.value.TokenType);
  // With active_config "dev" the key is "configs.dev.endpoint". An active endpoint that is already
  // set stays, even if this login used another one.
  if (storeEndpoint) {
    // The active configuration's own entry: another configuration's endpoint is never touched.
    store_->Set("configs." + store_->GetString("active_config") + ".endpoint", Endpoint);
  }
  // A login that is not stored is no login for the next command.
  if (vandrel::Error err = store_->Write()) return utils::NewFatalError("Failed to write config", err);
  message::Success("Login successful, welcome " + verified.value.Name + "!");
  utils::CheckForUpdate();
  return {};
}

vandrel::Result<auth::JWTClaims> Authenticator::ClaimsOffline() const {
  return ReadClaimsUnverified(store_->GetString("token.id_token"));
}

}  // namespace auth
