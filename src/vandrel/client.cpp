#include "vandrel/client.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "base/text.hpp"
#include "vandrel/curl_client.hpp"
#include "vandrel/multipart.hpp"
#include "vandrel/url.hpp"

namespace vandrel {

namespace {

// The form-encoded query with "[" and "]" restored in keys; values keep their escapes.
std::string EncodeWithKeyBrackets(const QueryValues& values) {
  std::string encoded = EncodeQuery(values);
  std::string out;
  re2::StringPiece input(encoded);
  std::string separator, pair;
  while (re2::RE2::FindAndConsume(&input, queryParamSplit(), &separator, &pair)) {
    size_t eq = pair.find('=');
    out += separator + queryDescape(pair.substr(0, eq)) + (eq == std::string::npos ? "" : pair.substr(eq));
  }
  return out;
}

void Log(const std::string& dump) {
  std::string line = "\n" + dump + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

}  // namespace

PrepareResult APIClient::prepareRequest(const std::optional<Context>& ctx, const std::string& path,
                                        const std::string& method, const std::optional<PostBody>& postBody,
                                        std::map<std::string, std::string>& headerParams,
                                        const QueryValues& queryParams, const QueryValues& formParams,
                                        const std::vector<formFile>& formFiles) const {
  auto fail = [](Error e) { return PrepareResult{{}, std::move(e)}; };
  std::optional<std::string> body;

  if (postBody) {
    std::string& contentType = headerParams["Content-Type"];
    if (contentType.empty()) contentType = detectContentType(*postBody);
    TextResult encoded = setBody(*postBody, contentType);
    if (encoded.err) return fail(encoded.err);
    body = std::move(encoded.text);
  }

  auto contentType = [&] {
    auto it = headerParams.find("Content-Type");
    return it == headerParams.end() ? std::string() : it->second;
  };
  if ((contentType().rfind("multipart/form-data", 0) == 0 && !formParams.empty()) || !formFiles.empty()) {
    if (body) return fail(NewError("Cannot specify postBody and multipart form at the same time."));
    std::string form;
    MultipartWriter writer(form);
    for (const auto& [key, values] : formParams) {
      for (const std::string& value : values) {
        if (!key.empty() && key[0] == '@') {
          if (Error e = addFile(writer, key.substr(1), value)) return fail(e);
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
    headerParams["Content-Type"] = writer.FormDataContentType();
    writer.Close();
    body = std::move(form);
  }

  if (contentType().rfind("application/x-www-form-urlencoded", 0) == 0 && !formParams.empty()) {
    if (body) return fail(NewError("Cannot specify postBody and x-www-form-urlencoded form at the same time."));
    body = EncodeQuery(formParams);
    headerParams["Content-Length"] = std::to_string(body->size());
  }

  URLParseResult parsed = ParseURL(path);
  if (parsed.err) return fail(parsed.err);
  ParsedURL url = parsed.url;
  if (!cfg_->Host.empty()) url.host = cfg_->Host;
  if (!cfg_->Scheme.empty()) url.scheme = cfg_->Scheme;

  QueryValues query = ParseQuery(url.query);
  for (const auto& [key, values] : queryParams) {
    auto& merged = query[key];
    merged.insert(merged.end(), values.begin(), values.end());
  }
  url.query = EncodeWithKeyBrackets(query);

  if (!IsToken(method)) return fail(NewError("invalid method \"" + method + "\""));
  HttpRequest request;
  request.method = method;
  request.url = url.String();
  if (body) request.body = std::move(*body);

  for (const auto& [key, value] : headerParams) request.headers.push_back(Header{key, value});
  AddHeader(request.headers, "User-Agent", cfg_->UserAgent);

  if (ctx) {
    request.context = *ctx;
    if (const std::any* token = ctx->Value(ContextAccessToken)) {
      if (const auto* text = std::any_cast<std::string>(token)) AddHeader(request.headers, "Authorization", "Bearer " + *text);
    }
  }
  for (const auto& [key, value] : cfg_->DefaultHeader) AddHeader(request.headers, CanonicalHeaderKey(key), value);
  return {std::move(request), Error()};
}

HttpResult APIClient::callAPI(const HttpRequest& request) const {
  if (cfg_->Debug) Log(DumpRequest(request));
  // A client made without NewAPIClient still sends through the shared default.
  const auto& http = cfg_->HTTPClient ? cfg_->HTTPClient : PlatformDefaultClient();
  HttpResult result = http->Do(request, request.context);
  if (result.response && cfg_->Debug) Log(DumpResponse(*result.response));
  return result;
}

Error APIClient::decode(const DecodeTarget& target, const std::string& body, const std::string& contentType) const {
  if (body.empty()) return Error();
  switch (target.kind()) {
    case DecodeTarget::Kind::Text: *target.text() = body; return Error();
    case DecodeTarget::Kind::File: {
      const char* dir = std::getenv("TMPDIR");
      std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/HttpClientFileXXXXXX";
      int fd = mkstemp(pattern.data());
      if (fd < 0) return NewError("open " + pattern + ": " + std::strerror(errno));
      std::shared_ptr<std::FILE> file(fdopen(fd, "w+b"), [](std::FILE* f) {
        if (f) std::fclose(f);
      });
      if (!file) {
        ::close(fd);
        return NewError("open " + pattern + ": " + std::strerror(errno));
      }
      if (std::fwrite(body.data(), 1, body.size(), file.get()) != body.size() || std::fflush(file.get()) != 0) {
        return NewError("write " + pattern + ": " + std::strerror(errno));
      }
      if (std::fseek(file.get(), 0, SEEK_SET) != 0) return NewError("seek " + pattern + ": " + std::strerror(errno));
      *target.file() = TempFile{pattern, file};
      return Error();
    }
    case DecodeTarget::Kind::Value: break;
  }
  // Answers are JSON in practice; an XML answer fails plainly instead of decoding half-way.
  if (NamesXml(contentType)) return NewError("cannot decode an XML answer (" + contentType + ")");
  if (NamesJson(contentType)) return target.parseJson()(body);
  return NewError("undefined response type");
}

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
