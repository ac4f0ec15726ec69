#pragma once

#include <string>

#include "operations/exec.hpp"
#include "operations/result.hpp"

namespace operations {

// Reads the exec stream at `address` until it ends; a cancelled context closes the connection.
Result<ExecSessionResult> collectExecOutput(const Ctx& ctx, const std::string& address);

}  // namespace operations
