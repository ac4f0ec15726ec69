#pragma once
// Local authentication providers read from the platform, made ready to be written back. The
// platform never sends a stored password: a user it keeps is read with an empty one, and written
// back as null, which the platform takes as "keep the stored password".

#include "vandrel/model_auth_provider.hpp"

namespace operations {

// Every provider with users gets them as the extra key "users" (an empty password as null, any
// other as it is) and its own users field cleared; nothing else of it changes.
void PrepareAuthProvidersForResend(vandrel::List<vandrel::AuthProvider>& providers);

}  // namespace operations
