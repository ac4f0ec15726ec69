#pragma once
// A multipart/form-data writer with a random boundary; the whole form is built in memory.

#include <string>

namespace vandrel {

class MultipartWriter {
 public:
  // Appends the form to `out`.
  explicit MultipartWriter(std::string& out);
  std::string FormDataContentType() const { return "multipart/form-data; boundary=" + boundary_; }
  void WriteField(const std::string& name, const std::string& value);
  void WriteFile(const std::string& fieldName, const std::string& fileName, const std::string& content);
  // Writes the closing boundary; nothing may be written afterwards.
  void Close();

 private:
  void BeginPart(const std::string& disposition, const std::string& contentType);

  std::string& out_;
  std::string boundary_;
  bool first_ = true;
};

}  // namespace vandrel
