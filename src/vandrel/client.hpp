#pragma once
// The REST client core: turns one operation's inputs into an HTTP request, sends it with the
// configured HTTP client and decodes an answer's body by its content type. Every endpoint
// operation goes through it: the shared worker (api_request.cpp) prepares and sends the request
// and decodes an error answer's envelope, and each request's Execute() decodes a successful
// answer's body into its result type.

#include <any>
#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "vandrel/api_default.hpp"
#include "vandrel/api_pipeline.hpp"
#include "vandrel/body.hpp"
#include "vandrel/configuration.hpp"
#include "base/context.hpp"
#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/http.hpp"
#include "vandrel/json_codec.hpp"
#include "vandrel/parameters.hpp"
#include "vandrel/patterns.hpp"
#include "vandrel/query.hpp"

namespace vandrel {

// The error of a failed call: the answer's body, the message, and the decoded ApiResponse
// envelope when the error answer held one.
class GenericOpenAPIError : public ErrorValue {
 public:
  GenericOpenAPIError(std::string body, std::string error, std::any model = {})
      : body_(std::move(body)), error_(std::move(error)), model_(std::move(model)) {}
  std::string Message() const override { return error_; }
  std::string Error() const { return error_; }
  const std::string& Body() const { return body_; }
  const std::any& Model() const { return model_; }

 private:
  std::string body_;
  std::string error_;
  std::any model_;
};

// One file part of a multipart form.
struct formFile {
  std::string fileBytes;
  std::string fileName;  // its last path element names the part's file
  std::string formFileName;
};

class APIClient {
 public:
  // Refers to `cfg`: later changes (a replaced "Authorization" default) reach every later request.
  explicit APIClient(std::shared_ptr<Configuration> cfg) : cfg_(std::move(cfg)) {}
  APIClient(const APIClient&) = delete;
  APIClient& operator=(const APIClient&) = delete;

  std::shared_ptr<Configuration> GetConfig() const { return cfg_; }

  // The client's two services; they refer back to it, which is why a client is never copied.
  DefaultAPIService DefaultAPI{{this}};
  PipelineAPIService PipelineAPI{{this}};

  // `path` is the whole address. May add "Content-Type" and "Content-Length" to `headerParams`.
  Result<HttpRequest> prepareRequest(const std::optional<Context>& ctx, const std::string& path, const std::string& method,
                               const std::optional<PostBody>& postBody,
                               std::map<std::string, std::string>& headerParams, const QueryValues& queryParams,
                               const QueryValues& formParams, const std::vector<formFile>& formFiles) const;
  // Sends under the request's context; dumps both sides to standard error when cfg.Debug is on.
  Result<HttpResponse> callAPI(const HttpRequest& request) const;
  // Fills `out` from an answer's `body`; an empty body leaves `out` as it is. A text takes the body
  // whatever its content type; a file is a new temporary file holding it, positioned at its start.
  Error decode(std::string& out, const std::string& body, const std::string& contentType) const;
  Error decode(TempFile& out, const std::string& body, const std::string& contentType) const;
  // Records, lists and JSON values are read from JSON text only, `spare` as for FromJsonText.
  template <class T>
  Error decode(T& out, const std::string& body, const std::string& contentType, std::size_t spare = 0) const {
    if (body.empty()) return Error();
    if (Error err = RefuseNonJson(contentType)) return err;
    return FromJsonText(body, out, spare);
  }

 private:
  // Why an answer of `contentType` is not read as JSON; none when the type names JSON.
  static Error RefuseNonJson(const std::string& contentType);

  std::shared_ptr<Configuration> cfg_;
};

// Puts the platform's shared HTTP client into `cfg` when it has none.
std::shared_ptr<APIClient> NewAPIClient(std::shared_ptr<Configuration> cfg);

// "" for none; "application/json" when listed (any letter case); else the first entry.
std::string selectHeaderContentType(const std::vector<std::string>& contentTypes);
// "" for none; "application/json" when listed (any letter case); else all joined with ",".
std::string selectHeaderAccept(const std::vector<std::string>& accepts);
// The status line ("404 Not Found") trimmed; the envelope adds nothing to it.
std::string formatErrorMessage(const std::string& status, const std::any& model);

}  // namespace vandrel
