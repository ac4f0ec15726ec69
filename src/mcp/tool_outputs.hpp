#pragma once
// Output records that tools of several families share.

#include "operations/nullable.hpp"
#include "operations/response_status.hpp"
#include "vandrel/model_api_response.hpp"
#include "vandrel/record.hpp"

namespace mcp {

// The writes whose call answers without a body.
#define MCP_RESPONSE_STATUS_OUTPUT_FIELDS(REQ, OPT) REQ(Result, "result", operations::Nullable<operations::ResponseStatus>)
VANDREL_RECORD(ResponseStatusOutput, MCP_RESPONSE_STATUS_OUTPUT_FIELDS)

// The calls the platform answers with its result envelope.
#define MCP_API_RESPONSE_OUTPUT_FIELDS(REQ, OPT) REQ(Response, "response", operations::Nullable<vandrel::ApiResponse>)
VANDREL_RECORD(ApiResponseOutput, MCP_API_RESPONSE_OUTPUT_FIELDS)

}  // namespace mcp
