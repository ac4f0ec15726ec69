#pragma once
// The platform's result envelope (ApiResponse), in which an answer carries the platform's own
// messages: every error answer and some others. The REST client's error of an answer, the
// operations' errors and the command line's report all read it here, and each words what it
// finds in its own way.

#include <string_view>

#include "base/result.hpp"
#include "vandrel/model_api_response.hpp"

namespace vandrel {

// `body` as the envelope; an empty body is an empty envelope. A body that is not the envelope
// (another record, a proxy's page) fails with the decoder's error.
Result<ApiResponse> ReadEnvelope(std::string_view body);

}  // namespace vandrel
