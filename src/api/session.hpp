#pragma once
// The process's one API session: made on first use with the active endpoint and the
// "Authorization" value of that moment, then kept for the life of the process.

#include <memory>

#include "vandrel/client.hpp"

namespace api {

// Safe from several threads; only the first call takes the lock and builds the session.
std::shared_ptr<vandrel::APIClient> API();

}  // namespace api
