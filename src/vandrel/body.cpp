/*
 * Turns a PostBody into the bytes to send and picks a content type from its kind or, for raw
 * bytes, from how they begin. The type has to be settled first, since setBody encodes records,
 * maps and lists only under a type that names JSON. The path helpers serve multipart forms, where
 * a file is read whole into memory before it goes to the writer.
 */
#include "vandrel/body.hpp"

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/path_text.hpp"
#include "vandrel/patterns.hpp"

namespace vandrel {

namespace {

constexpr const char* kJsonType = "application/json; charset=utf-8";
constexpr const char* kTextType = "text/plain; charset=utf-8";

// No operation sends raw bytes, so a few signatures and a text test are enough.
std::string Sniff(const std::string& data) {
  static const std::array<std::pair<std::string_view, const char*>, 7> kSignatures = {{
      {"%PDF-", "application/pdf"},
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"\xff\xd8\xff", "image/jpeg"},
      {std::string_view("PK\x03\x04", 4), "application/zip"},
      {"\x1f\x8b\x08", "application/x-gzip"},
  }};
  for (const auto& [magic, type] : kSignatures) {
    if (data.compare(0, magic.size(), magic) == 0) return type;
  }
  // Read as unsigned, so bytes from 0x80 up, as in UTF-8 text, pass as text; a control byte such
  // as 0x00 in the first 512 makes the data binary.
  for (unsigned char c : data.substr(0, 512)) {
    if (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f' && c != 0x1b) return "application/octet-stream";
  }
  return kTextType;
}

}  // namespace

Result<std::string> setBody(const PostBody& body, const std::string& contentType) {
  Result<std::string> out;
  switch (body.kind()) {
    case PostBody::Kind::Stream: out = body.produce()(); break;
    case PostBody::Kind::Text:
    case PostBody::Kind::Bytes: out.value = body.bytes(); break;
    default:
      if (NamesJson(contentType)) {
        out = body.produce()();
        if (!out.err) out.value += "\n";
      } else if (NamesXml(contentType)) {
        out.err = NewError("cannot encode a request body as XML");
      }
  }
  // Checked before the empty test, so a failed producer keeps its own error. A record under
  // "text/plain" was never encoded and ends in the empty case.
  if (out.err) return {"", out.err};
  if (out.value.empty()) return {"", NewError("invalid body type " + contentType + "\n")};
  return out;
}

std::string detectContentType(const PostBody& body) {
  switch (body.kind()) {
    case PostBody::Kind::Text: return kTextType;
    case PostBody::Kind::Bytes: return Sniff(body.bytes());
    case PostBody::Kind::Other: return kTextType;
    default: return kJsonType;
  }
}

std::string CleanPath(const std::string& path) {
  if (path.empty()) return ".";
  bool rooted = path[0] == '/';
  std::vector<std::string> parts;
  std::stringstream in(path);
  for (std::string part; std::getline(in, part, '/');) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // ".." removes only a real name: "../../a" keeps both, "a/.." ends as ".", and "/../a"
      // becomes "/a" because nothing lies above the root.
      if (!parts.empty() && parts.back() != "..") {
        parts.pop_back();
      } else if (!rooted) {
        parts.push_back(part);
      }
      continue;
    }
    parts.push_back(part);
  }
  std::string out = rooted ? "/" : "";
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
  return out.empty() ? "." : out;
}

Error addFile(MultipartWriter& writer, const std::string& fieldName, const std::string& path) {
  std::string cleaned = CleanPath(path);
  // The cleaned path is only for opening; errors and the part's file name come from the path as
  // given.
  std::ifstream file(PathFromUtf8(cleaned), std::ios::binary);
  if (!file) return NewError("open " + path + ": " + std::strerror(errno));
  std::ostringstream content;
  content << file.rdbuf();
  if (file.bad()) return NewError("read " + path + ": " + std::strerror(errno));
  size_t slash = path.find_last_of('/');
  writer.WriteFile(fieldName, slash == std::string::npos ? path : path.substr(slash + 1), content.str());
  return Error();
}

}  // namespace vandrel
