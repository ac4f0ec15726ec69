/*
 * Words the decoding errors of small JSON answers and admits only text whose top level is an
 * object.
 */
#include "api/json_fields.hpp"

#include "vandrel/json_reader.hpp"

namespace api {

vandrel::Error TypeMismatch(const std::string& key, const nlohmann::json& value) {
  return vandrel::NewError("json: cannot decode member \"" + key + "\": unexpected " + value.type_name());
}

vandrel::Error ParseObject(const std::string& text, nlohmann::json& out) {
  vandrel::Result<nlohmann::json> parsed = vandrel::ParseJson(text);
  if (parsed.err) return parsed.err;
  if (!parsed.value.is_object()) {
    return vandrel::NewError(std::string("json: cannot decode ") + parsed.value.type_name() + " into an object");
  }
  // Reached only on success, so after an error the caller's `out` still holds what it held before.
  out = std::move(parsed.value);
  return {};
}

}  // namespace api
