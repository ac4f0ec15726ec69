#pragma once
// The check before creating a project or a stage: only "not found" leaves the name free. Any other failure (a refused
// credential, a server error, no answer) tells nothing about the name, so nothing may be created on it.

#include <optional>
#include <string>

#include "base/error.hpp"
#include "vandrel/http.hpp"

namespace commands::create {

enum class Existence { Free, Exists, Unknown };

struct ExistenceCheck {
  Existence state = Existence::Unknown;
  vandrel::Error err;  // for Unknown: the reported failure of the check
};

// Reads the answer of the read of the name; for Unknown reports the failure with `failure`.
ExistenceCheck CheckExistence(const std::optional<vandrel::HttpResponse>& response, const vandrel::Error& err,
                              const std::string& failure);

}  // namespace commands::create
