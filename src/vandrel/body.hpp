#pragma once
// Request bodies, kept apart from the records: a record, a JSON value or a list reaches the client
// as a function that writes its JSON text. Also the temporary file an answer body can be decoded
// into (APIClient::decode).

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "base/error.hpp"
#include "base/result.hpp"
#include "vandrel/multipart.hpp"

namespace vandrel {

class PostBody {
 public:
  // What the value is; it decides the content type when the operation names none.
  enum class Kind { Text, Bytes, Stream, Record, Map, List, Other };

  static PostBody Text(std::string text) { return PostBody(Kind::Text, std::move(text), nullptr); }
  static PostBody Bytes(std::string bytes) { return PostBody(Kind::Bytes, std::move(bytes), nullptr); }
  // A readable stream such as a file: `read` yields everything it holds.
  static PostBody Stream(std::function<Result<std::string>()> read) { return PostBody(Kind::Stream, "", std::move(read)); }
  // A value encoded only when the content type names JSON; `json` gives its JSON text
  // (HTML-sensitive characters escaped), without the final line break.
  static PostBody Encodable(Kind kind, std::function<Result<std::string>()> json) { return PostBody(kind, "", std::move(json)); }

  Kind kind() const { return kind_; }
  const std::string& bytes() const { return bytes_; }
  const std::function<Result<std::string>()>& produce() const { return produce_; }

 private:
  PostBody(Kind kind, std::string bytes, std::function<Result<std::string>()> produce)
      : kind_(kind), bytes_(std::move(bytes)), produce_(std::move(produce)) {}
  Kind kind_;
  std::string bytes_;
  std::function<Result<std::string>()> produce_;
};

// The body bytes for `contentType`; "invalid body type <type>\n" when they come out empty.
Result<std::string> setBody(const PostBody& body, const std::string& contentType);
std::string detectContentType(const PostBody& body);
// A file part named `fieldName` holding the file at `path`.
Error addFile(MultipartWriter& writer, const std::string& fieldName, const std::string& path);
// "a//b/./c/../d" -> "a/b/d".
std::string CleanPath(const std::string& path);

// A temporary file holding an answer body, positioned at its start.
struct TempFile {
  std::string Name;
  std::shared_ptr<std::FILE> File;
};

}  // namespace vandrel
