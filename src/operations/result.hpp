#pragma once
// The calling shape of every task-level operation:
//
//   Result<vandrel::Project> GetProject(const vandrel::Context& ctx, const vandrel::APIClient& client,
//                                       GetProjectOptions options);
//
// The context reaches every REST call the operation makes; the options record comes by value and
// is checked before any request; errors are values, nothing is thrown, nothing is printed.

#include <optional>

#include "base/result.hpp"

namespace vandrel {
class APIClient;
class Context;
}  // namespace vandrel

namespace operations {

// The first two arguments of every operation.
using Ctx = vandrel::Context;
using Client = vandrel::APIClient;

// An operation's value may be absent without an error too: an answer without a body.
template <class T>
using Result = vandrel::Result<std::optional<T>>;

}  // namespace operations
