/*
 * Builds a multipart form by appending each part to the caller's string, which must outlive the
 * writer. Fields and files share BeginPart, and Close ends the form with the same boundary that
 * FormDataContentType announces.
 */
#include "vandrel/multipart.hpp"

#include <random>

namespace vandrel {

namespace {

std::string RandomBoundary() {
  static constexpr char kHex[] = "0123456789abcdef";
  std::random_device random;
  std::string boundary;
  // 60 hex digits stay under the 70 characters MIME allows for a boundary.
  for (int i = 0; i < 60; ++i) boundary += kHex[random() % 16];
  return boundary;
}

// A name inside a quoted disposition parameter.
std::string Quote(const std::string& s) {
  std::string out;
  for (char c : s) {
    // Unescaped, a quote in the name would end the parameter early.
    if (c == '\\' || c == '"') out += '\\';
    out += c;
  }
  return "\"" + out + "\"";
}

}  // namespace

MultipartWriter::MultipartWriter(std::string& out) : out_(out), boundary_(RandomBoundary()) {}

void MultipartWriter::BeginPart(const std::string& disposition, const std::string& contentType) {
  // The line break before a boundary belongs to the delimiter, not to the preceding content; the
  // first part has none to end.
  out_ += (first_ ? "--" : "\r\n--") + boundary_ + "\r\n";
  first_ = false;
  out_ += "Content-Disposition: " + disposition + "\r\n";
  if (!contentType.empty()) out_ += "Content-Type: " + contentType + "\r\n";
  out_ += "\r\n";
}

void MultipartWriter::WriteField(const std::string& name, const std::string& value) {
  BeginPart("form-data; name=" + Quote(name), "");
  out_ += value;
}

void MultipartWriter::WriteFile(const std::string& fieldName, const std::string& fileName, const std::string& content) {
  BeginPart("form-data; name=" + Quote(fieldName) + "; filename=" + Quote(fileName), "application/octet-stream");
  out_ += content;
}

void MultipartWriter::Close() { out_ += (first_ ? "--" : "\r\n--") + boundary_ + "--\r\n"; }

}  // namespace vandrel
