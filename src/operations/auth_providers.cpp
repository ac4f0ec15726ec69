/*
 * Rebuilds each provider's users as a JSON object among its additional properties, where an empty
 * password can be written as null.
 */
#include "operations/auth_providers.hpp"

namespace operations {

void PrepareAuthProvidersForResend(vandrel::List<vandrel::AuthProvider>& providers) {
  for (vandrel::AuthProvider& provider : providers) {
    if (!provider.HasUsers()) continue;
    vandrel::AnyValue users = vandrel::AnyValue::object();
    for (const auto& [name, password] : provider.GetUsers()) {
      users[name] = password.empty() ? vandrel::AnyValue() : vandrel::AnyValue(password);
    }
    provider.AdditionalProperties["users"] = std::move(users);
    // Cleared only now, after the loop has read it.
    provider.Users_.reset();
  }
}

}  // namespace operations
