/*
 * Builds an HTTP request from an operation's inputs, sends it and decodes the answer's body.
 * prepareRequest encodes the body before it gathers the headers, because encoding writes the
 * content type into the header map that AddHeaders copies. callAPI then needs only the finished
 * request, which carries its context. Both read the configuration the client shares with its
 * creator, so a change made there shows in the next call. Failures come back as error values, and
 * the first one ends the step.
 */
#include "vandrel/client.hpp"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.hpp"
#include "vandrel/curl_client.hpp"
#include "vandrel/multipart.hpp"
#include "vandrel/temp_file.hpp"
#include "vandrel/url.hpp"

namespace vandrel {

namespace {

// The form-encoded query with "[" and "]" restored in keys; values keep their escapes.
std::string EncodeWithKeyBrackets(const QueryValues& values) {
  std::string encoded = EncodeQuery(values);
  std::string out;
  // Only a view that the matching moves forward, so `encoded` has to outlive the loop.
  re2::StringPiece input(encoded);
  std::string separator, pair;
  while (re2::RE2::FindAndConsume(&input, queryParamSplit(), &separator, &pair)) {
    size_t eq = pair.find('=');
    // Only the part before the first "=" is unescaped: "f%5Ba%5D=%5B1%5D" comes out as
    // "f[a]=%5B1%5D".
    out += separator + queryDescape(pair.substr(0, eq)) + (eq == std::string::npos ? "" : pair.substr(eq));
  }
  return out;
}

void Log(const std::string& dump) {
  std::string line = "\n" + dump + "\n";
  // Written by length, so a zero byte in a dumped body does not cut the output short.
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

std::string ContentType(const std::map<std::string, std::string>& headerParams) {
  auto it = headerParams.find("Content-Type");
  return it == headerParams.end() ? std::string() : it->second;
}

// The fields (a key "@name" sends the file at the value's path as part "name") and then the files;
// a file without bytes or name is left out.
Error EncodeMultipart(const QueryValues& formParams, const std::vector<formFile>& formFiles,
                      std::map<std::string, std::string>& headerParams, std::string& form) {
  MultipartWriter writer(form);
  for (const auto& [key, values] : formParams) {
    for (const std::string& value : values) {
      // Key "@doc" with value "in/a.pdf" sends that file as part "doc" under the name "a.pdf". A
      // file that cannot be read fails the whole form.
      if (!key.empty() && key[0] == '@') {
        if (Error e = addFile(writer, key.substr(1), value)) return e;
      } else {
        writer.WriteField(key, value);
      }
    }
  }
  for (const formFile& file : formFiles) {
    if (file.fileBytes.empty() || file.fileName.empty()) continue;
    size_t slash = file.fileName.find_last_of('/');
    writer.WriteFile(file.formFileName, slash == std::string::npos ? file.fileName : file.fileName.substr(slash + 1),
                     file.fileBytes);
  }
  // Replaces whatever type the caller gave, because the header has to carry the boundary this
  // writer put between the parts.
  headerParams["Content-Type"] = writer.FormDataContentType();
  writer.Close();
  return Error();
}

// The body, if the request has one: the post body, a multipart form or a form-encoded one, only
// one of them at a time. Sets the "Content-Type" it takes, and a form-encoded one's "Content-Length".
Error EncodeBody(const std::optional<PostBody>& postBody, const QueryValues& formParams,
                 const std::vector<formFile>& formFiles, std::map<std::string, std::string>& headerParams,
                 std::optional<std::string>& body) {
  if (postBody) {
    // A reference into the map, so a detected type is stored there too and goes out as the
    // request's header.
    std::string& contentType = headerParams["Content-Type"];
    if (contentType.empty()) contentType = detectContentType(*postBody);
    Result<std::string> encoded = setBody(*postBody, contentType);
    if (encoded.err) return encoded.err;
    body = std::move(encoded.value);
  }
  // Files force a multipart form whatever the content type says; fields alone become one only when
  // the type already asks for it.
  if ((ContentType(headerParams).rfind("multipart/form-data", 0) == 0 && !formParams.empty()) || !formFiles.empty()) {
    if (body) return NewError("Cannot specify postBody and multipart form at the same time.");
    std::string form;
    if (Error e = EncodeMultipart(formParams, formFiles, headerParams, form)) return e;
    body = std::move(form);
  }
  // With no form fields this is passed over, so a post body may itself be sent under the
  // form-encoded type.
  if (ContentType(headerParams).rfind("application/x-www-form-urlencoded", 0) == 0 && !formParams.empty()) {
    if (body) return NewError("Cannot specify postBody and x-www-form-urlencoded form at the same time.");
    body = EncodeQuery(formParams);
    headerParams["Content-Length"] = std::to_string(body->size());
  }
  return Error();
}

// `path` with the configured host and scheme in place of its own, and `queryParams` after the
// query it already has.
Result<ParsedURL> BuildURL(const Configuration& cfg, const std::string& path, const QueryValues& queryParams) {
  Result<ParsedURL> parsed = ParseURL(path);
  if (parsed.err) return parsed;
  ParsedURL& url = parsed.value;
  if (!cfg.Host.empty()) url.host = cfg.Host;
  if (!cfg.Scheme.empty()) url.scheme = cfg.Scheme;

  QueryValues query = ParseQuery(url.query);
  // Values under a key the path already has are added after its own: "?tag=a" with tag=b sends
  // both, "a" first.
  for (const auto& [key, values] : queryParams) {
    auto& merged = query[key];
    merged.insert(merged.end(), values.begin(), values.end());
  }
  url.query = EncodeWithKeyBrackets(query);
  return parsed;
}

// The operation's headers, then the client's own beside them: the user agent, the context's
// access token and the configured defaults.
void AddHeaders(HttpRequest& request, const Configuration& cfg, const std::optional<Context>& ctx,
                const std::map<std::string, std::string>& headerParams) {
  for (const auto& [key, value] : headerParams) request.headers.push_back(Header{key, value});
  AddHeader(request.headers, "User-Agent", cfg.UserAgent);
  if (ctx) {
    request.context = *ctx;
    if (const std::any* token = ctx->Value(ContextAccessToken)) {
      // The pointer form of any_cast gives null for another type, so a token not stored as
      // std::string adds no header instead of throwing.
      if (const auto* text = std::any_cast<std::string>(token)) AddHeader(request.headers, "Authorization", "Bearer " + *text);
    }
  }
  for (const auto& [key, value] : cfg.DefaultHeader) AddHeader(request.headers, CanonicalHeaderKey(key), value);
}

}  // namespace

// The first failure is returned with an empty request, in the order body, address, method.
// `headerParams` may have been changed by then, since encoding the body writes to it.
Result<HttpRequest> APIClient::prepareRequest(const std::optional<Context>& ctx, const std::string& path,
                                        const std::string& method, const std::optional<PostBody>& postBody,
                                        std::map<std::string, std::string>& headerParams,
                                        const QueryValues& queryParams, const QueryValues& formParams,
                                        const std::vector<formFile>& formFiles) const {
  std::optional<std::string> body;
  if (Error e = EncodeBody(postBody, formParams, formFiles, headerParams, body)) return {{}, std::move(e)};
  Result<ParsedURL> url = BuildURL(*cfg_, path, queryParams);
  if (url.err) return {{}, std::move(url.err)};
  if (!IsToken(method)) return {{}, NewError("invalid method \"" + method + "\"")};

  HttpRequest request;
  request.method = method;
  request.url = url.value.String();
  if (body) request.body = std::move(*body);
  AddHeaders(request, *cfg_, ctx, headerParams);
  return {std::move(request), Error()};
}

Result<HttpResponse> APIClient::callAPI(const HttpRequest& request) const {
  // Dumped before sending, so a request that fails in transport is still logged; an answer is
  // dumped only when one came.
  if (cfg_->Debug) Log(DumpRequest(request));
  // A client made without NewAPIClient still sends through the shared default.
  const auto& http = cfg_->HTTPClient ? cfg_->HTTPClient : PlatformDefaultClient();
  Result<HttpResponse> result = http->Do(request, request.context);
  if (!result.err && cfg_->Debug) Log(DumpResponse(result.value));
  return result;
}

Error APIClient::decode(std::string& out, const std::string& body, const std::string&) const {
  if (!body.empty()) out = body;
  return Error();
}

// `out` is assigned only after the write and the rewind succeed, so on an error it keeps its
// earlier file.
Error APIClient::decode(TempFile& out, const std::string& body, const std::string&) const {
  if (body.empty()) return Error();
  Result<TempFile> created = CreateTempFile("HttpClientFile");
  if (created.err) return created.err;
  const TempFile& temp = created.value;
  std::FILE* file = temp.File.get();
  // Flushed here so that a write error held back by buffering, such as a full disk, is reported
  // now and not lost later.
  if (std::fwrite(body.data(), 1, body.size(), file) != body.size() || std::fflush(file) != 0) {
    return NewError("write " + temp.Name + ": " + std::strerror(errno));
  }
  if (std::fseek(file, 0, SEEK_SET) != 0) return NewError("seek " + temp.Name + ": " + std::strerror(errno));
  out = temp;
  return Error();
}

// Answers are JSON in practice; an XML answer fails plainly instead of decoding half-way.
Error APIClient::RefuseNonJson(const std::string& contentType) {
  if (NamesXml(contentType)) return NewError("cannot decode an XML answer (" + contentType + ")");
  if (NamesJson(contentType)) return Error();
  return NewError("undefined response type");
}

// `cfg` must not be null. The default client is stored in the caller's own object, so other
// holders of that configuration see it too.
std::shared_ptr<APIClient> NewAPIClient(std::shared_ptr<Configuration> cfg) {
  if (!cfg->HTTPClient) cfg->HTTPClient = PlatformDefaultClient();
  return std::make_shared<APIClient>(std::move(cfg));
}

std::string selectHeaderContentType(const std::vector<std::string>& contentTypes) {
  if (contentTypes.empty()) return "";
  for (const std::string& t : contentTypes) {
    if (EqualFold(t, "application/json")) return "application/json";
  }
  return contentTypes.front();
}

// JSON anywhere in the list drops what was joined so far: "text/plain" and "application/JSON" give
// "application/json", while "text/plain" and "text/csv" give "text/plain,text/csv".
std::string selectHeaderAccept(const std::vector<std::string>& accepts) {
  if (accepts.empty()) return "";
  std::string joined;
  for (const std::string& a : accepts) {
    if (EqualFold(a, "application/json")) return "application/json";
    joined += (joined.empty() ? "" : ",") + a;
  }
  return joined;
}

std::string formatErrorMessage(const std::string& status, const std::any&) { return TrimAny(status, " \t\r\n"); }

}  // namespace vandrel
