/*
 * Decodes an answer's body into an ApiResponse; a failed decode returns a fresh one, never a
 * half-filled one.
 */
#include "vandrel/result_envelope.hpp"

#include "vandrel/json_codec.hpp"

namespace vandrel {

Result<ApiResponse> ReadEnvelope(std::string_view body) {
  ApiResponse envelope;
  if (body.empty()) return {envelope, {}};
  if (Error err = FromJsonText(body, envelope)) return {ApiResponse(), err};
  return {std::move(envelope), {}};
}

}  // namespace vandrel
