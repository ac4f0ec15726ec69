#pragma once
// The calling shape of every task-level operation:
//
//   Result<vandrel::Project> GetProject(const vandrel::Context& ctx, const vandrel::APIClient& client,
//                                       GetProjectOptions options);
//
// The context reaches every REST call the operation makes; the options record comes by value and
// is checked before any request; errors are values, nothing is thrown, nothing is printed. The
// value is absent whenever the error is set, and may be absent without an error too (an answer
// without a body), which callers must allow for.

#include <optional>

#include "base/error.hpp"

namespace vandrel {
class APIClient;
class Context;
}  // namespace vandrel

namespace operations {

// The first two arguments of every operation.
using Ctx = vandrel::Context;
using Client = vandrel::APIClient;

template <class T>
struct Result {
  std::optional<T> value;
  vandrel::Error err;
};

}  // namespace operations
